/*
 * Converts between text and GBK bytes through iconv. Each direction opens one converter on first
 * use and keeps it for the program's life. One loop, Convert, runs either converter and either
 * refuses or replaces the bytes it cannot convert.
 */
#include "protocol/gbk.h"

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
    // iconv_open reports failure as (iconv_t)-1, not null. Turning that into an empty handle makes
    // Convert return nothing on every later call.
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
    // Resets the shift state first, because the converter is shared by every call.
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
        // A return other than -1 means all input was consumed. E2BIG only means the 256-byte
        // buffer filled, and it has just been drained, so the loop goes on. Anything else is an
        // invalid or incomplete sequence.
        if (result != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        if (onInvalid == Invalid::Refuse)
            return std::nullopt;
        out.append(replacement);
        // Skips exactly one byte and then resets the state. For example, an invalid byte followed
        // by "AB" yields U+FFFD and then "AB".
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

} // namespace

std::optional<QByteArray> EncodeGbk(const QString& text) {
    static const Converter encoder = OpenConverter("GBK", "UTF-8");
    return Convert(encoder, text.toUtf8(), Invalid::Refuse);
}

namespace {
const Converter& GbkDecoder() {
    static const Converter decoder = OpenConverter("UTF-8", "GBK");
    return decoder;
}
} // namespace

QString DecodeGbk(const QByteArray& bytes) {
    auto utf8 = Convert(GbkDecoder(), bytes, Invalid::Replace, QStringLiteral("\uFFFD").toUtf8());
    // With Replace the conversion never refuses, so value_or only applies when the decoder could
    // not be opened, and the result is then empty text.
    return QString::fromUtf8(utf8.value_or(QByteArray()));
}

std::optional<QString> DecodeGbkStrictly(const QByteArray& bytes) {
    const auto utf8 = Convert(GbkDecoder(), bytes, Invalid::Refuse);
    if (!utf8)
        return std::nullopt;
    return QString::fromUtf8(*utf8);
}

} // namespace pttprog
