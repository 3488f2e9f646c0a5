/*
 * Splits a burst of received bytes into commands by scanning from each position in turn. scan
 * picks a scanner by the first byte, and the scanner reports the command's length and whether it
 * is complete. parse then cuts the command off, or keeps the unfinished tail for a later burst,
 * or, when the burst is final, turns one byte into an Unknown command and tries again.
 * Neighbouring unknown bytes merge into one command. parseBurst leaves a tail open, while
 * parseFinalBurst closes everything.
 */
#include "sim/commands.h"

#include <algorithm>
#include <string_view>

namespace pttprog::sim {

namespace {

constexpr std::string_view kEchoOff = "ATE0\r";
constexpr std::string_view kVersion = "Ver_R";
constexpr std::string_view kLoginPrefix = "DLHK_DMM";
constexpr std::size_t kFrameHeader = 4; // "R" or "W", address high, address low, count

bool startsWith(std::span<const uint8_t> bytes, std::string_view text) {
    return bytes.size() >= text.size() && std::equal(text.begin(), text.end(), bytes.begin());
}

// True when bytes are shorter than whole and its start.
template <typename Sequence> bool isStartOf(std::span<const uint8_t> bytes, const Sequence& whole) {
    // Requires a strictly shorter span, so "ATE" against "ATE0\r" is true but all five bytes are
    // false; startsWith covers the full match.
    return bytes.size() < std::size(whole) && std::equal(bytes.begin(), bytes.end(), std::begin(whole));
}

// True when bytes begin with text, or are cut short but as far as they go agree with it.
bool mayBe(std::span<const uint8_t> bytes, std::string_view text) {
    return startsWith(bytes, text) || isStartOf(bytes, text);
}

// When complete is false, length is the whole rest, since the command's end is not known yet.
struct Scan {
    CommandKind kind;
    std::size_t length;
    bool complete = true;
    bool usableUnfinished = false; // at the very end, taken as it stands instead of as unknown
};

Scan scanLiteral(std::span<const uint8_t> rest, std::string_view text, CommandKind kind) {
    if (startsWith(rest, text))
        return {kind, text.size()};
    // Reached only when mayBe matched a cut-short prefix, such as "Ver" at the end of the burst.
    return {kind, rest.size(), false};
}

Scan scanFrame(std::span<const uint8_t> rest, CommandKind kind) {
    if (rest.size() < kFrameHeader)
        return {kind, rest.size(), false};
    // A Read is always 4 bytes; a Write adds its count byte of data, so "W", 0x00, 0x10, 0x02 and
    // two data bytes make 6.
    const std::size_t length = kFrameHeader + (kind == CommandKind::Write ? rest[3] : 0);
    if (rest.size() < length)
        return {kind, rest.size(), false};
    return {kind, length};
}

Scan scanLogin(std::span<const uint8_t> rest, std::span<const uint8_t> expectedPassword) {
    if (!startsWith(rest, kLoginPrefix))
        return {CommandKind::Login, rest.size(), false};
    // No length and no terminator: the password runs to the end of the burst.
    const bool unfinished = isStartOf(rest.subspan(kLoginPrefix.size()), expectedPassword);
    // usableUnfinished lets a final burst take the login as heard. With expected "470258",
    // "DLHK_DMM47" is unfinished, while "DLHK_DMM470258" is complete. With an empty expected
    // password, isStartOf is never true, so the login is always complete.
    return {CommandKind::Login, rest.size(), !unfinished, true};
}

Scan scan(std::span<const uint8_t> rest, std::span<const uint8_t> expectedPassword) {
    // rest is never empty here, because parse loops only while bytes remain; 'R' and 'W' are taken
    // as frames without any further check.
    switch (rest.front()) {
    case 'A':
        if (mayBe(rest, kEchoOff))
            return scanLiteral(rest, kEchoOff, CommandKind::EchoOff);
        break;
    case 'V':
        if (mayBe(rest, kVersion))
            return scanLiteral(rest, kVersion, CommandKind::Version);
        break;
    case 'D':
        if (mayBe(rest, kLoginPrefix))
            return scanLogin(rest, expectedPassword);
        break;
    case 'R':
        return scanFrame(rest, CommandKind::Read);
    case 'W':
        return scanFrame(rest, CommandKind::Write);
    default:
        break;
    }
    return {CommandKind::Unknown, 1};
}

void append(std::vector<Command>& commands, CommandKind kind, std::span<const uint8_t> bytes) {
    // A run of bytes that start nothing is one unknown command.
    if (kind == CommandKind::Unknown && !commands.empty() && commands.back().kind == CommandKind::Unknown) {
        commands.back().bytes.insert(commands.back().bytes.end(), bytes.begin(), bytes.end());
        return;
    }
    commands.push_back({kind, {bytes.begin(), bytes.end()}});
}

// final decides what an incomplete scan means: keep it for later, or resolve it now.
ParsedBurst parse(std::span<const uint8_t> burst, std::span<const uint8_t> expectedPassword, bool final) {
    ParsedBurst parsed;
    std::size_t at = 0;
    while (at < burst.size()) {
        const auto rest = burst.subspan(at);
        const Scan found = scan(rest, expectedPassword);
        // The whole rest is kept as incomplete, even bytes that might parse on their own; the next
        // burst starts with them.
        if (!found.complete && !final) {
            parsed.incomplete.assign(rest.begin(), rest.end());
            break;
        }
        // An incomplete frame or literal in a final burst gives up one byte as Unknown, and
        // scanning resumes at the next byte.
        if (!found.complete && !found.usableUnfinished) {
            append(parsed.commands, CommandKind::Unknown, rest.first(1));
            at += 1;
            continue;
        }
        append(parsed.commands, found.kind, rest.first(found.length));
        at += found.length;
    }
    return parsed;
}

} // namespace

// Relies on parse having cut Login commands after the full prefix and Write commands after the
// full header plus data.
std::span<const uint8_t> Command::payload() const {
    const std::span<const uint8_t> all = bytes;
    switch (kind) {
    case CommandKind::Login:
        return all.subspan(kLoginPrefix.size());
    case CommandKind::Write:
        return all.subspan(kFrameHeader);
    default:
        return {};
    }
}

ParsedBurst parseBurst(std::span<const uint8_t> burst, std::span<const uint8_t> expectedPassword) {
    return parse(burst, expectedPassword, false);
}

std::vector<Command> parseFinalBurst(std::span<const uint8_t> burst) {
    // The empty expected password makes every login that has the full prefix complete.
    return parse(burst, {}, true).commands;
}

} // namespace pttprog::sim
