#pragma once
// A kernel pseudo-terminal pair for the simulated radio and the tests: the radio keeps the
// master side, the program opens the slave side by its path like any serial port.
// Plain C++ over the OS; no Qt.

#include "serial/platform/unique_fd.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace pttprog::platform {

class PseudoTerminal {
public:
    // Opens a new pair; throws std::system_error on failure. The master is non-blocking.
    // keepSlaveOpen holds one slave descriptor so that the master never sees a hang-up while
    // the program closes and reopens the port between attempts.
    explicit PseudoTerminal(bool keepSlaveOpen = true);

    const std::string& slavePath() const { return slavePath_; }
    int masterFd() const { return master_.get(); }

    // The line speed the program has set on its side (the slave's termios), in baud.
    uint32_t slaveBaudRate() const;

    // The slave's terminal settings as the program left them (flag words as the kernel's
    // termios2 has them). A pseudo-terminal keeps most of them but always shows 8 data bits
    // without parity generation.
    struct Termios {
        uint32_t iflag = 0, oflag = 0, cflag = 0, lflag = 0;
        uint32_t ispeed = 0, ospeed = 0;
        unsigned char vmin = 0, vtime = 0, vstart = 0, vstop = 0;
    };
    std::optional<Termios> slaveTermios() const;

    // Raw master-side I/O; -1 with errno set on failure (EAGAIN when nothing is there).
    long readMaster(void* buffer, std::size_t size);
    long writeMaster(const void* data, std::size_t size);

    // Drops the master side, as a pulled cable: the program's reads fail from then on.
    void hangUp();

private:
    UniqueFd master_;
    UniqueFd slaveHold_;
    std::string slavePath_;
};

} // namespace pttprog::platform
