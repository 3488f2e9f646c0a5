// Text codecs: what the radio text encoder accepts comes back unchanged, and any name the
// system gives survives the trip through a QString.
#include "protocol/codecs.h"
#include "serial/osname.h"

#include <cstdlib>

using namespace pttprog;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (NameToOs(NameFromOs(bytes)) != bytes)
        std::abort();

    // Arbitrary UTF-16, lone surrogates included.
    const QString text = NameFromOs(bytes);
    if (const auto encoded = ToRadioText(text)) {
        if (FromRadioText(*encoded) != text)
            std::abort(); // accepted, then altered
    }
    if (const auto encoded = ToRadioText(FromRadioText(bytes)))
        (void)encoded;
    return 0;
}
