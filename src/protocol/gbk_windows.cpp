#include "protocol/gbk.h"

#include <windows.h>

namespace pttprog {

namespace {

constexpr UINT kGbkCodePage = 936;

// Code page 936 holds all of glibc's GBK, byte for byte, and 2149 more characters: the private
// use ones U+E000 to U+E864 in GBK's user-defined areas (compared over the whole BMP under
// Wine). The radio's GBK is glibc's, so those are refused both ways.
bool IsPrivateUse(char16_t character) {
    return character >= 0xE000 && character <= 0xF8FF;
}

// One GBK character at the start of bytes (one byte below 0x80, else two), or nothing when the
// code page has none there.
std::optional<QChar> DecodeOne(const char* bytes, int length) {
    wchar_t character = 0;
    if (::MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, bytes, length, &character, 1) != 1 ||
        IsPrivateUse(static_cast<char16_t>(character)))
        return std::nullopt;
    return QChar(static_cast<char16_t>(character));
}

} // namespace

std::optional<QByteArray> EncodeGbk(const QString& text) {
    if (text.isEmpty())
        return QByteArray();
    for (const QChar character : text)
        if (IsPrivateUse(character.unicode()))
            return std::nullopt;
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const int length = static_cast<int>(text.size());
    // No best-fit: a character without its own code is reported through usedDefault rather
    // than sent as a look-alike.
    BOOL usedDefault = FALSE;
    const int size = ::WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0,
                                           nullptr, &usedDefault);
    if (size <= 0 || usedDefault)
        return std::nullopt;
    QByteArray bytes(size, '\0');
    ::WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide, length, bytes.data(), size, nullptr,
                          &usedDefault);
    if (usedDefault)
        return std::nullopt;
    return bytes;
}

namespace {

// Byte by byte, so that an invalid byte costs one U+FFFD and the rest still reads, as glibc's
// converter does it on Linux; or, strictly, the first one ends the decoding.
std::optional<QString> Decode(const QByteArray& bytes, bool strictly) {
    QString text;
    for (qsizetype i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const int length = ::IsDBCSLeadByteEx(kGbkCodePage, lead) ? 2 : 1;
        const std::optional<QChar> character =
            i + length <= bytes.size() ? DecodeOne(bytes.constData() + i, length) : std::nullopt;
        if (character) {
            text.append(*character);
            i += length;
        } else if (strictly) {
            return std::nullopt;
        } else {
            text.append(QChar(0xFFFD));
            ++i;
        }
    }
    return text;
}

} // namespace

QString DecodeGbk(const QByteArray& bytes) {
    return *Decode(bytes, false);
}

std::optional<QString> DecodeGbkStrictly(const QByteArray& bytes) {
    return Decode(bytes, true);
}

} // namespace pttprog
