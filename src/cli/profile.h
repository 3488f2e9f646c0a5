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

// The values of the profile's block; null when the profile leaves the block out.
const Values* BlockValues(const Profile& profile, Block block);

// The boot lines and the GPS server share the radio's memory from 0x0080: a profile holds the
// one the radio uses. In GPS mode "server" that is the GPS server, and the boot lines are left
// out; in any other mode it is the boot lines, and the GPS block holds the mode alone, unless
// the boot lines hold nothing usable and the GPS server's fields do: then the GPS block keeps
// the server beside its mode.
struct LeftOut {
    Block block;
    QString reason;
};
// What save keeps of the blocks it read: the shared memory once, from its owner, and only the
// blocks whose values a load could write back; the rest is left out, with the reason.
std::vector<LeftOut> KeepWritableBlocks(Profile& profile);

// The blocks a load of these blocks overwrites, in profile order: the shared memory's two
// blocks together when the profile holds either, so that a backup of them holds its owner.
std::vector<Block> OverwrittenBlocks(const Profile& profile);

// One field where the radio does not hold what the profile gives. A value the radio holds in no
// known form is null.
struct Difference {
    Block block;
    QString field;
    QJsonValue profile;
    QJsonValue radio;
};
// The fields a load of the block would set, compared with what the radio holds: an absent value
// counts as what the write would send for it, and in any GPS mode but "server" only the mode
// (the shared memory then belongs to the boot lines).
std::vector<Difference> Differences(const ProfileBlock& wanted, const Values& held);

// A field by its path, as verify prints it and as --set and a fleet list name it: "main.account".
struct FieldPath {
    Block block;
    QString key;
};
std::optional<FieldPath> FieldPathNamed(const QString& path);

// Gives a field of the profile a value of its own. Refused for an unknown path, and for a block
// the profile leaves out: the block's other values would be missing, and a radio never gets half
// a block. The value itself is checked with its block (CheckedProfileWrite).
std::optional<Refusal> SetProfileValue(Profile& profile, const QString& path, const QString& value);

// A value given for a field the write leaves out is refused: it would never reach the radio.
// In any GPS mode but "server" the radio keeps no GPS server, phone or terminal ID.
std::optional<Refusal> RefuseUnwrittenValue(const Profile& profile, const QString& path);

// Accepts only what a write can take: known blocks, known names, every value a write needs, and
// the shared memory from one block only.

std::variant<Profile, Refusal> ParseProfile(const QByteArray& json);

} // namespace pttprog::cli
