#pragma once
// The profile file: one radio's settings by block and by name, never its raw memory, so that a
// technician can read, edit and keep it. JSON in UTF-8, with a format name and version.

#include "cli/blocks.h"

#include <QByteArray>
#include <variant>
#include <vector>

namespace pttprog::cli {

inline constexpr int kProfileVersion = 1;

struct ProfileBlock {
    Block block;
    Values values;
};
using Profile = std::vector<ProfileBlock>; // in the order of kProfileOrder

QByteArray ProfileJson(const Profile& profile);

// Accepts only what a write can take: known blocks, known names, every value a write needs.
std::variant<Profile, Refusal> ParseProfile(const QByteArray& json);

} // namespace pttprog::cli
