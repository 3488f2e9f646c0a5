#pragma once
// What the simulated radio can be told: its line speeds, its dealer password, its memory file,
// and the faults it can be made to show. The executable fills these from its command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pttprog::sim {

struct AddressRange {
    uint16_t first = 0;
    uint16_t last = 0; // inclusive
    bool contains(uint32_t address) const { return address >= first && address <= last; }
};

struct Options {
    std::vector<uint32_t> baudRates{4800};        // the radio understands the line only at these
    std::string password = "470258";              // initial dealer password (1 to 7 bytes)
    std::string versionText = "PTT-SIM V1.0\r\n"; // answer to "Ver_R"
    std::string memoryFile;                       // 512-byte image, loaded at start, saved on writes
    std::string link;                             // symlink to the program's side, removed on exit
    bool echo = false;                            // echo what it hears until "ATE0" + CR
    bool wireEcho = false;                        // echo all it hears, "ATE0" or not (one-wire cable)
    bool log = false;                             // every frame on stderr
    bool absent = false;                          // starts unplugged: the line is there, the radio not

    // Faults.
    bool silent = false;                          // never answers
    bool okLogin = false;                         // answers every login with "OK"
    bool nakWrites = false;                       // answers writes with 0x15 and stores nothing
    std::optional<AddressRange> ignoreWrites;     // acknowledged, but these bytes are not stored
    std::optional<AddressRange> ignoreWritesOnce; // as ignoreWrites, for the first write there only
    std::optional<AddressRange> unackedWriteOnce; // the first write there is stored, its ack lost
    bool split = false;                  // each reply in three deliveries (two if long), 120 ms apart
    bool extraByte = false;              // one stray byte after each read or write reply
    std::optional<uint64_t> hangupAfter; // drops the line once this many bytes were received
};

// The outcome of reading a command line: options to run with, or help to show, or an error.
struct CommandLine {
    Options options;
    bool help = false;
    bool version = false;
    std::string error; // empty when the arguments were understood
};

// args excludes the program name.
CommandLine parseCommandLine(const std::vector<std::string>& args);
std::string usageText(const std::string& programName);

} // namespace pttprog::sim
