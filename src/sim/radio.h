#pragma once
// The simulated radio: answers the programming tool on a fresh pseudo-terminal from a thread
// of its own. Plain C++ (no event loop), so tests on any thread can run it in the background.
// All accessors are thread-safe.

#include "sim/options.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pttprog::sim {

enum class Direction {
    Heard,   // understood: received while the line was at one of the radio's speeds
    Sent,    // echo or reply, as the radio put it on the line
    Ignored, // received while the line was at a foreign speed: garbage to the radio
};

struct Frame {
    Direction direction;
    std::vector<uint8_t> bytes;
    uint32_t baud;                  // the program's line speed at the time
    std::chrono::microseconds time; // since the radio started
};

// "   12.345   4800 heard   41 54 45 30 0D"
std::string describe(const Frame& frame);

class Radio {
public:
    // Opens the pseudo-terminal and starts answering; throws on a bad password, an unreadable
    // memory file, or a link that cannot be made.
    explicit Radio(Options options = {});
    ~Radio(); // stops the thread and removes the link
    Radio(const Radio&) = delete;
    Radio& operator=(const Radio&) = delete;

    // The terminal the program opens, like a serial port.
    const std::string& path() const;

    std::vector<uint8_t> memory(uint16_t address, uint16_t count) const;
    void setMemory(uint16_t address, const std::vector<uint8_t>& bytes);

    std::vector<Frame> frames() const;
    void clearFrames();
    // The bytes of each command heard from the program, in order. A burst holding several
    // commands ("ATE0" + CR and more) gives one entry per command.
    std::vector<std::vector<uint8_t>> heard() const;

    // The radio on the cable: an absent one hears nothing and answers nothing, and its session
    // ends. A fresh one is a new radio from the box (erased memory, the initial dealer
    // password), plugged in.
    void setPresent(bool present);
    bool present() const;
    void plugInFreshRadio();

    int loginCount() const; // logins accepted so far
    bool loggedIn() const;
    bool hungUp() const; // after --hangup-after dropped the line
    uint64_t bytesReceived() const;

private:
    class Engine;
    std::unique_ptr<Engine> engine_;
};

} // namespace pttprog::sim
