// The profile reader: any bytes are read or refused without harm, and a profile it reads is
// written out and read back as the same profile.
#include "cli/profile.h"

#include <cstdlib>

using namespace pttprog::cli;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto parsed = ParseProfile(json);
    const auto* profile = std::get_if<Profile>(&parsed);
    if (!profile)
        return 0;
    for (const auto& [block, values] : *profile)
        (void)CheckedWrite(block, values);
    const auto again = ParseProfile(ProfileJson(*profile));
    const auto* reread = std::get_if<Profile>(&again);
    if (!reread || reread->size() != profile->size())
        std::abort();
    for (size_t i = 0; i < profile->size(); ++i)
        if ((*reread)[i].block != (*profile)[i].block || (*reread)[i].values != (*profile)[i].values)
            std::abort();
    return 0;
}
