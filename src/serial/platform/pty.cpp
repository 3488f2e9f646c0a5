/*
 * Creates a kernel pseudo-terminal pair and gives direct access to its master descriptor, while
 * the slave side is reached by path like a serial device. The constructor opens the master,
 * unlocks it and records the slave's path, and can keep one slave descriptor open in raw mode. The
 * two query methods read the slave's settings through the master with TCGETS2. hangUp closes both
 * descriptors.
 */
#include "serial/platform/pty.h"

// The kernel's termios2 (not <termios.h>, which clashes with it) gives the speed in baud.
#include <asm/termbits.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <system_error>
#include <unistd.h>

namespace pttprog::platform {

namespace {
// Reads errno at the throw, so it must be called straight after the failing call, before anything
// else can change errno.
[[noreturn]] void throwErrno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}
} // namespace

PseudoTerminal::PseudoTerminal(bool keepSlaveOpen) {
    master_.reset(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!master_.valid())
        throwErrno("posix_openpt");
    // Both calls are needed before the slave can be opened; a failure of either is reported as
    // "unlockpt".
    if (grantpt(master_.get()) != 0 || unlockpt(master_.get()) != 0)
        throwErrno("unlockpt");
    char name[128];
    // A slave path longer than the 128-byte buffer makes ptsname_r fail, which throws here.
    if (ptsname_r(master_.get(), name, sizeof name) != 0)
        throwErrno("ptsname_r");
    slavePath_ = name;
    if (keepSlaveOpen) {
        // O_NOCTTY keeps the slave from becoming this process's controlling terminal.
        slaveHold_.reset(::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
        if (!slaveHold_.valid())
            throwErrno("open slave");
        // Raw from the start, so nothing the radio writes is altered before the program
        // configures the line itself.
        struct termios2 tio {};
        // When the query fails, the slave keeps the kernel's default settings and no error is
        // raised.
        if (::ioctl(slaveHold_.get(), TCGETS2, &tio) == 0) {
            tio.c_iflag = 0;
            tio.c_oflag = 0;
            tio.c_lflag = 0;
            // CSIZE and PARENB are cleared before CS8 is set, giving 8 data bits without parity;
            // CREAD enables the receiver and CLOCAL ignores the modem lines.
            tio.c_cflag = (tio.c_cflag & ~(CSIZE | PARENB)) | CS8 | CREAD | CLOCAL;
            ::ioctl(slaveHold_.get(), TCSETS2, &tio);
        }
    }
}

uint32_t PseudoTerminal::slaveBaudRate() const {
    // Termios requests on the master act on the slave's settings.
    struct termios2 tio {};
    if (::ioctl(master_.get(), TCGETS2, &tio) != 0)
        return 0;
    // A failed query also returns 0.
    return tio.c_ospeed;
}

std::optional<PseudoTerminal::Termios> PseudoTerminal::slaveTermios() const {
    struct termios2 tio {};
    if (::ioctl(master_.get(), TCGETS2, &tio) != 0)
        return std::nullopt;
    Termios seen;
    seen.iflag = tio.c_iflag;
    seen.oflag = tio.c_oflag;
    seen.cflag = tio.c_cflag;
    seen.lflag = tio.c_lflag;
    seen.ispeed = tio.c_ispeed;
    seen.ospeed = tio.c_ospeed;
    // Only these four control characters are copied; the others in c_cc are not reported.
    seen.vmin = tio.c_cc[VMIN];
    seen.vtime = tio.c_cc[VTIME];
    seen.vstart = tio.c_cc[VSTART];
    seen.vstop = tio.c_cc[VSTOP];
    return seen;
}

long PseudoTerminal::readMaster(void* buffer, std::size_t size) {
    return ::read(master_.get(), buffer, size);
}

long PseudoTerminal::writeMaster(const void* data, std::size_t size) {
    return ::write(master_.get(), data, size);
}

void PseudoTerminal::hangUp() {
    // The held slave descriptor is closed before the master.
    slaveHold_.reset();
    master_.reset();
}

} // namespace pttprog::platform
