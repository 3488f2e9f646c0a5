#pragma once
// Splits what the radio heard in one burst into the commands it knows, in order.

#include <cstdint>
#include <span>
#include <vector>

namespace pttprog::sim {

enum class CommandKind {
    EchoOff, // "ATE0" + CR
    Version, // "Ver_R"
    Login,   // "DLHK_DMM" + password, up to the end of the burst
    Read,    // "R", address high, address low, count
    Write,   // "W", address high, address low, count, data
    Unknown, // bytes that start no command
};

struct Command {
    CommandKind kind;
    std::vector<uint8_t> bytes; // the whole command as heard

    uint16_t address() const { return static_cast<uint16_t>(bytes.at(1) << 8 | bytes.at(2)); }
    uint8_t count() const { return bytes.at(3); }
    std::span<const uint8_t> payload() const; // login: the password; write: the data
};

struct ParsedBurst {
    std::vector<Command> commands;
    // A command cut short at the end of the burst (a frame shorter than its count, or a login
    // whose password so far is the start of the expected one): the rest may still come.
    std::vector<uint8_t> incomplete;
};

// expectedPassword lets a login that stops part-way through the password count as unfinished.
ParsedBurst parseBurst(std::span<const uint8_t> burst, std::span<const uint8_t> expectedPassword);

// The same, with nothing left open: an unfinished command is taken as it stands.
std::vector<Command> parseFinalBurst(std::span<const uint8_t> burst);

} // namespace pttprog::sim
