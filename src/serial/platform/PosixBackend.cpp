#include "serial/platform/PosixBackend.h"

#include "serial/platform/pty.h"

// The kernel's termios2 (not <termios.h>, which clashes with it) takes any speed in baud.
#include <algorithm>
#include <array>
#include <asm/termbits.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <linux/serial.h>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string_view>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace pttprog::platform {

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

// How often the line error and modem counters are read while the driver keeps them.
constexpr Milliseconds kCounterPollPeriod{50};

// When a read completes, from the time-outs in force when it starts.
struct ReadPlan {
    std::optional<Milliseconds> total;    // from the start of the read
    std::optional<Milliseconds> interval; // from the latest byte
    bool completeOnAnyByte = false;
};

ReadPlan planRead(const Timeouts& t, std::size_t size) {
    if (t.readInterval == kNoWait && t.readTotalMultiplier == 0 && t.readTotalConstant == 0) {
        // Reads that return at once would make the receive loop spin on empty completions;
        // waiting for the first byte and returning what is there gives the same data.
        return {std::nullopt, std::nullopt, true};
    }
    if (t.readInterval == kNoWait && t.readTotalMultiplier == kNoWait && t.readTotalConstant != 0 &&
        t.readTotalConstant != kNoWait)
        return {Milliseconds{t.readTotalConstant}, std::nullopt, true};
    ReadPlan plan;
    const uint64_t total = uint64_t{t.readTotalMultiplier} * size + t.readTotalConstant;
    if (total != 0)
        plan.total = Milliseconds{total};
    if (t.readInterval != 0)
        plan.interval = Milliseconds{t.readInterval};
    return plan;
}

std::optional<Milliseconds> writeLimit(const Timeouts& t, std::size_t size) {
    const uint64_t total = uint64_t{t.writeTotalMultiplier} * size + t.writeTotalConstant;
    if (total == 0)
        return std::nullopt;
    return Milliseconds{total};
}

constexpr Clock::time_point kNoDeadline = Clock::time_point::max();

// poll() time-out until the deadline: -1 for none, rounded up so a wake-up is never early.
int pollTimeout(Clock::time_point deadline) {
    if (deadline == kNoDeadline)
        return -1;
    const auto left = std::chrono::ceil<Milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<int64_t>(left, 0, 24 * 3600 * 1000));
}

int shorterTimeout(int timeout, int other) {
    return timeout < 0 ? other : std::min(timeout, other);
}

speed_t standardSpeedCode(uint32_t baud) {
    static constexpr std::array<std::pair<uint32_t, speed_t>, 30> codes{{
        {50, B50},           {75, B75},           {110, B110},         {134, B134},
        {150, B150},         {200, B200},         {300, B300},         {600, B600},
        {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
        {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
        {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
        {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
        {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
        {3500000, B3500000}, {4000000, B4000000},
    }};
    for (const auto& [rate, code] : codes)
        if (rate == baud)
            return code;
    return BOTHER;
}

tcflag_t dataBitsFlag(int dataBits) {
    switch (dataBits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

tcflag_t parityFlags(ParityMode parity) {
    switch (parity) {
    case ParityMode::None:
        return 0;
    case ParityMode::Odd:
        return PARENB | PARODD;
    case ParityMode::Even:
        return PARENB;
    case ParityMode::Mark:
        return PARENB | PARODD | CMSPAR;
    case ParityMode::Space:
        return PARENB | CMSPAR;
    }
    return 0;
}

// Raw 8-bit line, nothing altered by the terminal layer; reads wake on the first byte.
void encodeSettings(const LineSettings& s, struct termios2& tio) {
    tio.c_iflag = IGNBRK;
    if (s.parityCheck)
        tio.c_iflag |= INPCK;
    if (s.outXonXoff)
        tio.c_iflag |= IXON;
    if (s.inXonXoff)
        tio.c_iflag |= IXOFF;
    tio.c_oflag = 0;
    tio.c_lflag = 0;

    tcflag_t cflag = tio.c_cflag & ~(CBAUD | CIBAUD | CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
    cflag |=
        CREAD | CLOCAL | dataBitsFlag(s.dataBits) | parityFlags(s.parity) | standardSpeedCode(s.baudRate);
    // Linux has no 1.5 stop bits setting; the UART sends 1.5 for 5 data bits under CSTOPB.
    if (s.stopBits != StopBitsMode::One)
        cflag |= CSTOPB;
    if (s.outxCtsFlow || s.rtsControl == RtsMode::Handshake)
        cflag |= CRTSCTS;
    tio.c_cflag = cflag;
    tio.c_ispeed = s.baudRate;
    tio.c_ospeed = s.baudRate;

    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    tio.c_cc[VSTART] = static_cast<cc_t>(s.xonChar);
    tio.c_cc[VSTOP] = static_cast<cc_t>(s.xoffChar);
}

uint32_t errorBitsBetween(const serial_icounter_struct& before, const serial_icounter_struct& after) {
    uint32_t bits = 0;
    if (after.buf_overrun != before.buf_overrun)
        bits |= kErrorRxOverflow;
    if (after.overrun != before.overrun)
        bits |= kErrorOverrun;
    if (after.parity != before.parity)
        bits |= kErrorParity;
    if (after.frame != before.frame)
        bits |= kErrorFrame;
    if (after.brk != before.brk)
        bits |= kErrorBreak;
    return bits;
}

uint32_t modemBitsBetween(const serial_icounter_struct& before, const serial_icounter_struct& after) {
    uint32_t bits = 0;
    if (after.dcd != before.dcd)
        bits |= kModemCarrierDetect;
    if (after.rng != before.rng)
        bits |= kModemRing;
    return bits;
}

ReceiveResult endOfReceive(IoStatus status, int systemError = 0) {
    ReceiveResult result;
    result.kind = ReceiveResult::Kind::End;
    result.status = status;
    result.systemError = systemError;
    return result;
}

ReceiveResult receivedBytes(std::size_t count) {
    ReceiveResult result;
    result.kind = ReceiveResult::Kind::Data;
    result.count = count;
    return result;
}

ReceiveResult lineEvent(ReceiveResult::Kind kind, uint32_t bits) {
    ReceiveResult result;
    result.kind = kind;
    result.bits = bits;
    return result;
}

class PosixPort final : public Port {
public:
    PosixPort(UniqueFd device, UniqueFd stopEvent)
        : device_(std::move(device))
        , stopEvent_(std::move(stopEvent)) {
        lineEventsSupported_ = ::ioctl(device_.get(), TIOCGICOUNT, &counters_) == 0;
        struct termios2 found {};
        if (::ioctl(device_.get(), TCGETS2, &found) == 0)
            foundSettings_ = found;
    }

    ~PosixPort() override {
        // The line as it was found (a terminal's echo and speed, say), and the exclusive flag,
        // which root ignores and others do not.
        if (foundSettings_)
            ::ioctl(device_.get(), TCSETS2, &*foundSettings_);
        ::ioctl(device_.get(), TIOCNXCL);
    }

    void applyTimeouts(const Timeouts& t) override {
        readInterval_.store(t.readInterval);
        readTotalMultiplier_.store(t.readTotalMultiplier);
        readTotalConstant_.store(t.readTotalConstant);
        writeTotalMultiplier_.store(t.writeTotalMultiplier);
        writeTotalConstant_.store(t.writeTotalConstant);
    }

    void applySettings(const LineSettings& settings) override {
        struct termios2 tio {};
        if (::ioctl(device_.get(), TCGETS2, &tio) != 0)
            return;
        encodeSettings(settings, tio);
        ::ioctl(device_.get(), TCSETS2, &tio);
        discardNulls_.store(settings.discardNulls);
        setModemLine(TIOCM_DTR, settings.dtrControl != DtrMode::Disable);
        if (settings.rtsControl != RtsMode::Handshake)
            setModemLine(TIOCM_RTS, settings.rtsControl != RtsMode::Disable);
    }

    void purge(unsigned flags) override {
        const bool input = flags & (kPurgeRxAbort | kPurgeRxClear);
        const bool output = flags & (kPurgeTxAbort | kPurgeTxClear);
        if (input || output)
            ::ioctl(device_.get(), TCFLSH, input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH);
    }

    void signalStop() override {
        stopped_.store(true);
        const uint64_t one = 1;
        // The counter only grows and nobody reads it, so every later poll() sees it set.
        [[maybe_unused]] const auto written = ::write(stopEvent_.get(), &one, sizeof one);
    }

    bool stopSignalled() const override { return stopped_.load(); }

    ReceiveResult receive(char* buffer, std::size_t size) override;
    std::size_t chunkBytes() const override { return chunkBytes_.load(); }
    WriteResult write(const char* data, std::size_t size) override;

private:
    Timeouts timeouts() const {
        return {readInterval_.load(), readTotalMultiplier_.load(), readTotalConstant_.load(),
                writeTotalMultiplier_.load(), writeTotalConstant_.load()};
    }

    void setModemLine(int line, bool on) { ::ioctl(device_.get(), on ? TIOCMBIS : TIOCMBIC, &line); }

    std::size_t keepReceived(char* bytes, std::size_t count) const {
        if (!discardNulls_.load())
            return count;
        return static_cast<std::size_t>(std::remove(bytes, bytes + count, '\0') - bytes);
    }

    ReceiveResult receiveChunk(char* buffer, std::size_t size);
    std::optional<ReceiveResult> takeLineEvent();

    UniqueFd device_;
    std::optional<struct termios2> foundSettings_; // put back on close
    UniqueFd stopEvent_;
    std::atomic<bool> stopped_{false};
    std::atomic<bool> discardNulls_{false};
    std::atomic<uint32_t> readInterval_{0};
    std::atomic<uint32_t> readTotalMultiplier_{0};
    std::atomic<uint32_t> readTotalConstant_{0};
    std::atomic<uint32_t> writeTotalMultiplier_{0};
    std::atomic<uint32_t> writeTotalConstant_{0};
    std::atomic<std::size_t> chunkBytes_{0};

    // Used by the receiving thread only.
    bool lineEventsSupported_ = false; // pseudo-terminals and many adapters keep no counters
    serial_icounter_struct counters_{};
    uint32_t pendingModemBits_ = 0;
    std::optional<ReceiveResult> pendingEnd_; // a failure seen while a chunk was being completed
};

std::optional<ReceiveResult> PosixPort::takeLineEvent() {
    if (lineEventsSupported_) {
        serial_icounter_struct now{};
        if (::ioctl(device_.get(), TIOCGICOUNT, &now) != 0) {
            lineEventsSupported_ = false;
        } else {
            const uint32_t errors = errorBitsBetween(counters_, now);
            pendingModemBits_ |= modemBitsBetween(counters_, now);
            counters_ = now;
            if (errors != 0)
                return lineEvent(ReceiveResult::Kind::LineError, errors);
        }
    }
    if (pendingModemBits_ != 0)
        return lineEvent(ReceiveResult::Kind::ModemChange, std::exchange(pendingModemBits_, 0));
    return std::nullopt;
}

ReceiveResult PosixPort::receive(char* buffer, std::size_t size) {
    chunkBytes_.store(0); // the receiving thread queued the previous chunk before this call
    ReceiveResult result = receiveChunk(buffer, size);
    if (result.kind != ReceiveResult::Kind::Data)
        chunkBytes_.store(0); // an incomplete chunk was dropped
    return result;
}

ReceiveResult PosixPort::receiveChunk(char* buffer, std::size_t size) {
    if (stopSignalled())
        return endOfReceive(IoStatus::Stopped);
    if (pendingEnd_)
        return *std::exchange(pendingEnd_, std::nullopt);
    if (auto event = takeLineEvent())
        return *event;

    const ReadPlan plan = planRead(timeouts(), size);
    const auto start = Clock::now();
    std::optional<Clock::time_point> latestByte;
    std::size_t count = 0;
    for (;;) {
        Clock::time_point deadline = plan.total ? start + *plan.total : kNoDeadline;
        if (latestByte && plan.interval)
            deadline = std::min(deadline, *latestByte + *plan.interval);
        int timeout = pollTimeout(deadline);
        if (lineEventsSupported_)
            timeout = shorterTimeout(timeout, static_cast<int>(kCounterPollPeriod.count()));

        pollfd fds[2] = {{stopEvent_.get(), POLLIN, 0}, {device_.get(), POLLIN, 0}};
        if (::poll(fds, 2, timeout) < 0) {
            if (errno == EINTR)
                continue;
            return endOfReceive(IoStatus::Failed, errno);
        }
        if (fds[0].revents != 0)
            return endOfReceive(IoStatus::Stopped); // bytes of an incomplete chunk are dropped
        if (fds[1].revents & POLLNVAL)
            return endOfReceive(IoStatus::Closed, EBADF);
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = ::read(device_.get(), buffer + count, size - count);
            if (got > 0) {
                count += keepReceived(buffer + count, static_cast<std::size_t>(got));
                chunkBytes_.store(count);
                latestByte = Clock::now();
                if (count == size || (plan.completeOnAnyByte && count > 0))
                    return receivedBytes(count);
                continue;
            }
            const bool hungUp = fds[1].revents & (POLLHUP | POLLERR);
            if (got < 0 && (errno == EAGAIN || errno == EINTR) && !hungUp)
                continue;
            // End of file on a terminal means it was hung up: the device is gone.
            const ReceiveResult failure = endOfReceive(IoStatus::Failed, got < 0 ? errno : EIO);
            if (count == 0)
                return failure;
            pendingEnd_ = failure;
            return receivedBytes(count);
        }
        if (deadline != kNoDeadline && Clock::now() >= deadline)
            return receivedBytes(count);
        if (count == 0)
            if (auto event = takeLineEvent())
                return *event;
    }
}

WriteResult PosixPort::write(const char* data, std::size_t size) {
    const auto limit = writeLimit(timeouts(), size);
    const Clock::time_point deadline = limit ? Clock::now() + *limit : kNoDeadline;
    for (;;) {
        if (stopSignalled())
            return {IoStatus::Stopped, 0, 0};
        const ssize_t written = ::write(device_.get(), data, size);
        if (written >= 0)
            return {IoStatus::Done, static_cast<std::size_t>(written), 0};
        if (errno == EINTR)
            continue;
        if (errno == EBADF)
            return {IoStatus::Closed, 0, errno};
        if (errno != EAGAIN)
            return {IoStatus::Failed, 0, errno};

        // The driver's queue is full: wait until it takes more, or the write time-out passes.
        pollfd fds[2] = {{stopEvent_.get(), POLLIN, 0}, {device_.get(), POLLOUT, 0}};
        const int ready = ::poll(fds, 2, pollTimeout(deadline));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return {IoStatus::Failed, 0, errno};
        }
        if (ready == 0)
            return {IoStatus::Done, 0, 0};
        if (fds[0].revents != 0)
            return {IoStatus::Stopped, 0, 0};
        if (fds[1].revents & POLLNVAL)
            return {IoStatus::Closed, 0, EBADF};
        if ((fds[1].revents & (POLLERR | POLLHUP)) && !(fds[1].revents & POLLOUT))
            return {IoStatus::Failed, 0, EIO};
    }
}

OpenResult openFailure(OpenStep step, OpenError error, int systemError) {
    OpenResult result;
    result.failedStep = step;
    result.error = error;
    result.systemError = systemError;
    return result;
}

// The controlling terminal's device, from the kernel's process status (its seventh field,
// tty_nr); none when the process has no terminal.
std::optional<dev_t> controllingTerminal() {
    std::ifstream status("/proc/self/stat");
    std::string line;
    if (!std::getline(status, line))
        return std::nullopt;
    const auto nameEnd = line.rfind(')'); // the command name may hold spaces
    if (nameEnd == std::string::npos)
        return std::nullopt;
    std::istringstream fields(line.substr(nameEnd + 1));
    std::string state;
    long long parent = 0, group = 0, session = 0, terminal = 0;
    if (!(fields >> state >> parent >> group >> session >> terminal) || terminal == 0)
        return std::nullopt;
    const auto encoded = static_cast<unsigned long long>(terminal);
    return makedev((encoded >> 8) & 0xfff, (encoded & 0xff) | ((encoded >> 12) & 0xfff00));
}

// The device behind one of the process's standard descriptors, if it is a device.
std::optional<dev_t> standardDevice(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode))
        return std::nullopt;
    return status.st_rdev;
}

std::string ownTerminalUseOf(dev_t device) {
    // /dev/tty stands for whatever the controlling terminal is.
    if (device == makedev(5, 0) || device == controllingTerminal())
        return "it is this process's controlling terminal";
    constexpr std::array<std::pair<int, const char*>, 3> kStandard{
        {{0, "standard input"}, {1, "standard output"}, {2, "standard error"}}};
    for (const auto& [fd, name] : kStandard)
        if (standardDevice(fd) == device)
            return std::string("it is this process's ") + name;
    return {};
}

std::string ownTerminalUseOf(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode))
        return {};
    return ownTerminalUseOf(status.st_rdev);
}

bool heldExclusivelyByOthers(int fd) {
    int exclusive = 0;
    return ::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}

} // namespace

std::string devicePathFor(const std::string& portName) {
    constexpr std::string_view kDevicePrefix = "\\\\.\\";
    std::string_view name = portName;
    if (name.starts_with(kDevicePrefix))
        name.remove_prefix(kDevicePrefix.size());
    // A name with a slash is a path as given (relative to the working directory or not);
    // only a bare name is a device under /dev.
    if (name.find('/') != std::string_view::npos)
        return std::string(name);
    return "/dev/" + std::string(name);
}

std::string ownTerminalUse(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISCHR(status.st_mode))
        return {};
    return ownTerminalUseOf(status.st_rdev);
}

OpenError openErrorFromErrno(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:        // a symbolic link that leads nowhere
    case ENAMETOOLONG: // no device has such a name
    case ENODEV:
    case ENXIO:
    case EIO: // a terminal whose other end is gone
        return OpenError::NotFound;
    case EBUSY:
    case EWOULDBLOCK:
        return OpenError::Busy;
    case EACCES:
    case EPERM:
        return OpenError::PermissionDenied;
    case ENOTTY:
    case EISDIR:
        return OpenError::NotCharDevice;
    default:
        return OpenError::Other;
    }
}

OpenResult PosixBackend::open(const std::string& portName, std::size_t, std::size_t) {
    // The terminal layer's queues are fixed in size; there is nothing to set up for them.
    const std::string path = devicePathFor(portName);
    UniqueFd device(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!device.valid())
        return openFailure(OpenStep::Open, openErrorFromErrno(errno), errno);

    struct termios2 tio {};
    if (::ioctl(device.get(), TCGETS2, &tio) != 0)
        return openFailure(OpenStep::CharDevice, OpenError::NotCharDevice, errno);
    // Before anything is set on it: the user's own terminal is in use, by the user.
    if (!ownTerminalUseOf(device.get()).empty())
        return openFailure(OpenStep::Open, OpenError::Busy, EBUSY);

    // Another instance of this program holds the lock; another program may only have set the
    // exclusive flag, which root would otherwise walk through.
    if (::flock(device.get(), LOCK_EX | LOCK_NB) != 0)
        return openFailure(OpenStep::Open, openErrorFromErrno(errno), errno);
    if (heldExclusivelyByOthers(device.get()))
        return openFailure(OpenStep::Open, OpenError::Busy, EBUSY);

    UniqueFd stopEvent(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!stopEvent.valid())
        return openFailure(OpenStep::StopSignal, OpenError::Other, errno);

    ::ioctl(device.get(), TIOCEXCL);
    OpenResult result;
    result.port = std::make_unique<PosixPort>(std::move(device), std::move(stopEvent));
    return result;
}

std::shared_ptr<Backend> systemBackend() {
    return std::make_shared<PosixBackend>();
}

} // namespace pttprog::platform
