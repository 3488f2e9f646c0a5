#include "protocol/codecs.h"

#include <cerrno>
#include <iconv.h>
#include <memory>

namespace pttprog {

namespace {

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using Converter = std::unique_ptr<void, IconvCloser>;

Converter OpenConverter(const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return nullptr;
    return Converter(cd);
}

enum class Invalid { Refuse, Replace };

// Runs iconv over the whole input; on an invalid sequence either gives up or, when decoding
// what the radio sent, puts U+FFFD in place of one byte and goes on.
std::optional<QByteArray> Convert(const Converter& converter, const QByteArray& input, Invalid onInvalid,
                                  const QByteArray& replacement = {}) {
    if (!converter)
        return std::nullopt;
    auto cd = static_cast<iconv_t>(converter.get());
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    QByteArray out;
    char buffer[256];
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<qsizetype>(outPtr - buffer));
        if (result != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        if (onInvalid == Invalid::Refuse)
            return std::nullopt;
        out.append(replacement);
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

int HexValue(const QString& text, qsizetype position) {
    if (position < 0 || position + 2 > text.size())
        return -1;
    bool ok = false;
    int value = text.mid(position, 2).toInt(&ok, 16);
    return ok ? value : -1;
}

bool IsBlank(QChar c) {
    return c.unicode() >= 1 && c.unicode() <= 32;
}

} // namespace

std::optional<QByteArray> ToRadioText(const QString& text) {
    static const Converter encoder = OpenConverter("GBK", "UTF-8");
    // A lone surrogate would leave the UTF-8 step as "?": refuse it rather than send a guess.
    if (text.contains(QChar(0)) || !text.isValidUtf16())
        return std::nullopt;
    auto bytes = Convert(encoder, text.toUtf8(), Invalid::Refuse);
    // The converter drops some characters without a word (tag characters, for one): only bytes
    // that read back as the same text are sent.
    if (!bytes || FromRadioText(*bytes) != text)
        return std::nullopt;
    return bytes;
}

namespace {
const Converter& GbkDecoder() {
    static const Converter decoder = OpenConverter("UTF-8", "GBK");
    return decoder;
}
} // namespace

QString FromRadioText(const QByteArray& bytes) {
    auto utf8 = Convert(GbkDecoder(), bytes, Invalid::Replace, QStringLiteral("\uFFFD").toUtf8());
    return QString::fromUtf8(utf8.value_or(QByteArray()));
}

std::optional<QString> FromGbkStrictly(const QByteArray& bytes) {
    const auto utf8 = Convert(GbkDecoder(), bytes, Invalid::Refuse);
    if (!utf8)
        return std::nullopt;
    return QString::fromUtf8(*utf8);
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

QByteArray ReadFrame(quint16 address, quint8 count) {
    QByteArray frame("R");
    frame.append(static_cast<char>(address >> 8));
    frame.append(static_cast<char>(address & 0xFF));
    frame.append(static_cast<char>(count));
    return frame;
}

QByteArray WriteFrame(quint16 address, const QByteArray& data) {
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

int ReplyByte(const QString& reply, int offset) {
    return HexValue(reply, kReplyHeaderChars + 2 * offset);
}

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
            qsizetype start = p;
            while (p < end && source[p].unicode() > 32 && source[p] != delimiter)
                ++p;
            item = source.mid(start, p - start);
        }
        items.append(item);
        skipBlanks();
        if (p < end && source[p] == delimiter) {
            if (p + 1 == end)
                items.append(QString());
            ++p;
            skipBlanks();
        }
    }
    return items;
}

} // namespace pttprog
