// Block decoders and read-back checks on any reply: a decoded field never reaches past its
// field, and a text decoded from a reply, if the checks accept it, is what the reply holds.
#include "protocol/codecs.h"
#include "protocol/radio.h"

#include <cstdlib>

using namespace pttprog;

namespace {

void Expect(bool condition) {
    if (!condition)
        std::abort();
}

// The counted field at offset, written back as the windows write it.
bool WritesBack(const QString& reply, int offset, int width, const QString& text) {
    const CountedField field = DecodeCountedField(reply, offset, width);
    const auto bytes = ToRadioText(text);
    if (!field.hasText)
        return text.isEmpty();
    return bytes && *bytes == field.text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // The first byte picks a header quirk: a proper reply, or hex text with odd characters.
    const QByteArray body(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    const QString reply =
        (data[0] & 1) ? QString::fromLatin1(body) : QStringLiteral("52001040") + ToHex(body);

    for (int width : {8, 16, 19, 32, 64}) {
        const CountedField field = DecodeCountedField(reply, 0, width);
        Expect(field.text.size() <= width - 1);
        Expect(!field.hasText || field.text.size() == field.length);
    }

    const QString url = radio::DecodeUrlBlock(reply);
    if (!radio::RefuseUrl(url))
        Expect(WritesBack(reply, 0, 64, url));
    const radio::ApnSettings apn = radio::DecodeApnBlock(reply);
    if (!radio::RefuseApnInput(apn)) {
        Expect(WritesBack(reply, 0, 32, apn.name));
        Expect(WritesBack(reply, 32, 16, apn.password));
    }
    const radio::StoredBootLines boot = radio::DecodeStoredBootLines(reply);
    if (boot.line1 && boot.line2 && !radio::RefuseBootLines({*boot.line1, *boot.line2})) {
        Expect(WritesBack(reply, 0, 19, *boot.line1));
        Expect(WritesBack(reply, 19, 19, *boot.line2));
    }
    const QString dealer = radio::DecodeDealerPassword(reply);
    if (!radio::RefuseDealerPassword(dealer))
        Expect(WritesBack(reply, 0, 8, dealer));

    const radio::MainValues main = radio::DecodeMainBlock(reply);
    (void)main;
    const radio::GpsServer gps = radio::DecodeGpsBlock(reply);
    (void)radio::GpsReadBackMatches(reply, gps);
    return 0;
}
