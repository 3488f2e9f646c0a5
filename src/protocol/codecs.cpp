/*
 * Converts text to and from the GBK bytes the radio uses, builds the read, write and login frames,
 * and reads data bytes out of hex replies. A frame is a letter, the address high byte first, a
 * count byte, then the data. A reply is hex text whose data starts after kReplyHeaderChars
 * characters, and every reply reader here goes through HexValue. Counted text fields are packed
 * with a length byte and unpacked the same way. Any length limit throws UnsendableText rather than
 * cutting the text. DelimitedSplit and ControlsMadeVisible prepare lines and texts for reading and
 * showing.
 */
#include "protocol/codecs.h"

#include "protocol/gbk.h"

namespace pttprog {

namespace {

// Reads the two characters at position as one hex byte. It returns -1 when they run past the end
// or do not parse, which is the signal the reply readers stop on.
int HexValue(const QString& text, qsizetype position) {
    if (position < 0 || position + 2 > text.size())
        return -1;
    bool ok = false;
    int value = text.mid(position, 2).toInt(&ok, 16);
    return ok ? value : -1;
}

// Blanks are space and the C0 controls, but not zero, which DelimitedSplit has already cut off.
bool IsBlank(QChar c) {
    return c.unicode() >= 1 && c.unicode() <= 32;
}

} // namespace

std::optional<QByteArray> ToRadioText(const QString& text) {
    // A lone surrogate would leave the UTF-8 step as "?": refuse it rather than send a guess.
    if (text.contains(QChar(0)) || !text.isValidUtf16())
        return std::nullopt;
    auto bytes = EncodeGbk(text);
    // The converter drops some characters without a word (tag characters, for one): only bytes
    // that read back as the same text are sent.
    if (!bytes || FromRadioText(*bytes) != text)
        return std::nullopt;
    return bytes;
}

QString FromRadioText(const QByteArray& bytes) {
    return DecodeGbk(bytes);
}

std::optional<QString> FromGbkStrictly(const QByteArray& bytes) {
    return DecodeGbkStrictly(bytes);
}

QString ToHex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QByteArray RadioTextOrThrow(const QString& text) {
    auto bytes = ToRadioText(text);
    if (!bytes)
        throw UnsendableText("text the radio's character set cannot hold");
    return *bytes;
}

// Example: ReadFrame(0x0048, 16) gives 'R', 0x00, 0x48, 0x10.
QByteArray ReadFrame(quint16 address, quint8 count) {
    QByteArray frame("R");
    frame.append(static_cast<char>(address >> 8));
    frame.append(static_cast<char>(address & 0xFF));
    frame.append(static_cast<char>(count));
    return frame;
}

QByteArray WriteFrame(quint16 address, const QByteArray& data) {
    // The count byte holds at most 255, so 255 data bytes is the most one frame carries.
    constexpr qsizetype kMaxData = 0xFF;
    if (data.size() > kMaxData)
        throw UnsendableText("write frame data longer than its count byte can give");
    QByteArray frame("W");
    frame.append(static_cast<char>(address >> 8));
    frame.append(static_cast<char>(address & 0xFF));
    frame.append(static_cast<char>(data.size()));
    frame.append(data);
    return frame;
}

QByteArray LoginFrame(const QByteArray& password) {
    return kLoginPrefix + password;
}

// Offset counts data bytes: offset 3 reads hex characters 14 and 15, after the 8 header
// characters.
int ReplyByte(const QString& reply, int offset) {
    return HexValue(reply, kReplyHeaderChars + 2 * offset);
}

// Stops at the first byte the reply lacks, so a short reply yields fewer than count bytes.
QByteArray ReplyBytes(const QString& reply, int offset, int count) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        int value = ReplyByte(reply, offset + i);
        if (value < 0)
            break;
        bytes.append(static_cast<char>(value));
    }
    return bytes;
}

// Example: "ABC" gives 0x03, "ABC", then twelve 0xFF bytes, 16 in all. Fifteen bytes is the
// longest text, leaving room for the length byte.
QByteArray CountedTextField(const QByteArray& text) {
    constexpr int kWidth = 16;
    if (text.size() > kWidth - 1)
        throw UnsendableText("text longer than its 16-byte field");
    QByteArray field = ShortCountedText(text);
    field.append(kWidth - field.size(), static_cast<char>(0xFF));
    return field;
}

QByteArray ShortCountedText(const QByteArray& text) {
    constexpr qsizetype kMaxText = 0xFF - 1; // the frame's count byte covers the length byte too
    if (text.size() > kMaxText)
        throw UnsendableText("text longer than one write frame holds");
    return QByteArray(1, static_cast<char>(text.size())) + text;
}

QByteArray ShortTextWriteFrame(quint16 address, const QByteArray& text) {
    return WriteFrame(address, ShortCountedText(text));
}

// A length of 0 or above maxLength leaves text empty. hasText also stays false when the reply ends
// before length bytes.
CountedField DecodeCountedField(const QString& reply, int offset, int width, int maxLength) {
    if (maxLength < 0)
        maxLength = width - 1;
    CountedField field;
    field.length = ReplyByte(reply, offset);
    if (field.length >= 1 && field.length <= maxLength) {
        field.text = ReplyBytes(reply, offset + 1, field.length);
        field.hasText = field.text.size() == field.length;
    }
    return field;
}

QStringList DelimitedSplit(const QString& text, QChar delimiter) {
    // A zero character ends the text, as it would a C string.
    const QString source = text.left(text.indexOf(QChar(0)) < 0 ? text.size() : text.indexOf(QChar(0)));
    const QChar quote('"');
    QStringList items;
    qsizetype p = 0;
    const qsizetype end = source.size();
    auto skipBlanks = [&] {
        while (p < end && IsBlank(source[p]))
            ++p;
    };
    skipBlanks();
    while (p < end) {
        QString item;
        // Inside quotes, a doubled quote stands for one quote, and an unclosed quote runs to the
        // end.
        if (source[p] == quote) {
            ++p;
            while (p < end) {
                if (source[p] == quote) {
                    if (p + 1 < end && source[p + 1] == quote) {
                        item.append(quote);
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item.append(source[p++]);
            }
        } else {
            // A blank ends an unquoted item, and what follows it before the delimiter becomes an
            // item of its own.
            qsizetype start = p;
            while (p < end && source[p].unicode() > 32 && source[p] != delimiter)
                ++p;
            item = source.mid(start, p - start);
        }
        items.append(item);
        skipBlanks();
        // Example with ',': 'a, "x""y" ,' gives "a", 'x"y' and a last empty item; "a,,b" gives
        // "a", "", "b".
        if (p < end && source[p] == delimiter) {
            if (p + 1 == end)
                items.append(QString());
            ++p;
            skipBlanks();
        }
    }
    return items;
}

QString ControlsMadeVisible(const QString& text, bool keepLineEnds) {
    const auto isControl = [](QChar c) {
        return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F);
    };
    // A CR counts as a line end only when an LF follows it, so a lone CR is still shown as \x0d.
    const auto endsLine = [&text](qsizetype i) {
        return text[i] == '\n' || (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
    };
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Example: a tab becomes \x09 and U+0085 becomes \x85.
        if (isControl(c) && !(keepLineEnds && endsLine(i)))
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar('0'));
        else
            shown += c;
    }
    return shown;
}

} // namespace pttprog
