/*
 * Decodes system name bytes into a QString one UTF-8 sequence at a time. Each byte that starts no
 * well-formed sequence is put into the text as U+DC00 plus the byte, and encoding reverses that. A
 * byte below 0x80 always decodes, so escapes only fall in U+DC80..U+DCFF, the range NameToOs turns
 * back into bytes. Surrogate pairs go back out as UTF-8.
 */
#include "serial/osname.h"

namespace pttprog {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 sequence at position, or 0 when there is none (overlong
// forms, encoded surrogates and values above U+10FFFF are not well-formed).
qsizetype SequenceLength(const QByteArray& bytes, qsizetype position, char32_t& code) {
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes[position + i]); };
    const unsigned char lead = at(0);
    qsizetype length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the bytes is ill-formed, so each of its bytes is escaped on
    // its own.
    if (position + length > bytes.size())
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        if (!IsContinuation(at(i)))
            return 0;
        code = (code << 6) | (at(i) & 0x3F);
    }
    // Example: C0 AF decodes to 0x2F, below the two-byte minimum of 0x80, so C0 is escaped as
    // U+DCC0; AF then fails as a lead byte and becomes U+DCAF.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

QString NameFromOs(const QByteArray& bytes) {
    QString name;
    name.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t code = 0;
        const qsizetype length = SequenceLength(bytes, i, code);
        if (length == 0) {
            name.append(QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[i]))));
            ++i;
            continue;
        }
        name.append(QString::fromUcs4(&code, 1));
        i += length;
    }
    return name;
}

QByteArray NameToOs(const QString& name) {
    QByteArray bytes;
    bytes.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool pair = c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate();
        if (pair) {
            bytes += QStringView(name).mid(i, 2).toUtf8();
            ++i;
        } else if (c.unicode() >= kEscapeBase + 0x80 && c.unicode() <= kEscapeBase + 0xFF) {
            bytes += static_cast<char>(c.unicode() - kEscapeBase);
        } else {
            bytes += QStringView(&c, 1).toUtf8();
        }
    }
    return bytes;
}

} // namespace pttprog
