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

// The boot lines and the GPS server share the radio's memory from 0x0080: a profile holds the
// one the radio uses. In GPS mode "server" that is the GPS server, and the boot lines are left
// out; in any other mode it is the boot lines, and the GPS block holds the mode alone.
struct LeftOut {
    Block block;
    QString reason;
};
// What save keeps of the blocks it read: the shared memory once, from its owner, and only the
// blocks whose values a load could write back; the rest is left out, with the reason.
std::vector<LeftOut> KeepWritableBlocks(Profile& profile);

// Accepts only what a write can take: known blocks, known names, every value a write needs, and
// the shared memory from one block only.

std::variant<Profile, Refusal> ParseProfile(const QByteArray& json);

} // namespace pttprog::cli
