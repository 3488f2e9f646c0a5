#pragma once
// The serial device as the component needs it: open by name, configure the line, and blocking
// receive/write calls that a stop signal (the close event) interrupts. Plain C++; each operating
// system supplies its own backend, and tests swap in a scripted one.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace pttprog::platform {

enum class DtrMode { Enable, Disable, Handshake };
enum class RtsMode { Enable, Disable, Handshake, Toggle };
enum class ParityMode { None, Odd, Even, Mark, Space };
enum class StopBitsMode { One, OneAndHalf, Two };

struct LineSettings {
    uint32_t baudRate = 9600;
    bool parityCheck = false;
    bool outxCtsFlow = false;
    bool outxDsrFlow = false;
    DtrMode dtrControl = DtrMode::Enable;
    bool dsrSensitivity = false;
    bool txContinueOnXoff = true;
    bool outXonXoff = true;
    bool inXonXoff = true;
    bool replaceOnParityError = false;
    bool discardNulls = false;
    RtsMode rtsControl = RtsMode::Enable;
    uint16_t xonLimit = 500;
    uint16_t xoffLimit = 500;
    int dataBits = 8;
    ParityMode parity = ParityMode::None;
    StopBitsMode stopBits = StopBitsMode::One;
    char xonChar = 0x11;
    char xoffChar = 0x13;
    char replacementChar = 0;

    bool operator==(const LineSettings&) const = default;
};

// Milliseconds. A read completes when the interval passes without a new byte after the first,
// when the total (multiplier * size + constant, if either is set) has passed, or when full.
struct Timeouts {
    uint32_t readInterval = 0;
    uint32_t readTotalMultiplier = 0;
    uint32_t readTotalConstant = 0;
    uint32_t writeTotalMultiplier = 0;
    uint32_t writeTotalConstant = 0;

    bool operator==(const Timeouts&) const = default;
};
inline constexpr uint32_t kNoWait = 0xFFFFFFFF; // the "return at once" marker in the read fields

// Line error bits, as reported to the component's error event.
inline constexpr uint32_t kErrorRxOverflow = 0x0001;
inline constexpr uint32_t kErrorOverrun = 0x0002;
inline constexpr uint32_t kErrorParity = 0x0004;
inline constexpr uint32_t kErrorFrame = 0x0008;
inline constexpr uint32_t kErrorBreak = 0x0010;

// Modem line change bits, as reported to the component's modem event.
inline constexpr uint32_t kModemRing = 0x04;
inline constexpr uint32_t kModemCarrierDetect = 0x08;

// What purge() drops: aborting wakes nothing by itself (the stop signal does), clearing drops
// the bytes the driver still holds in that direction.
enum PurgeFlags : unsigned {
    kPurgeTxAbort = 0x1,
    kPurgeRxAbort = 0x2,
    kPurgeTxClear = 0x4,
    kPurgeRxClear = 0x8,
};

enum class IoStatus {
    Done,    // bytes moved (possibly none) or an event taken
    Stopped, // the stop signal is set
    Closed,  // the device is gone from under the call; end quietly
    Failed,  // any other error; systemError says which
};

struct ReceiveResult {
    enum class Kind { Data, LineError, ModemChange, End };
    Kind kind = Kind::End;
    IoStatus status = IoStatus::Done;
    std::size_t count = 0; // Data: bytes in the buffer (0 when a total time-out expired empty)
    uint32_t bits = 0;     // LineError / ModemChange
    int systemError = 0;
};

// The backends' results, built the same way on every system.
inline ReceiveResult endOfReceive(IoStatus status, int systemError = 0) {
    ReceiveResult result;
    result.kind = ReceiveResult::Kind::End;
    result.status = status;
    result.systemError = systemError;
    return result;
}

inline ReceiveResult receivedBytes(std::size_t count) {
    ReceiveResult result;
    result.kind = ReceiveResult::Kind::Data;
    result.count = count;
    return result;
}

inline ReceiveResult lineEvent(ReceiveResult::Kind kind, uint32_t bits) {
    ReceiveResult result;
    result.kind = kind;
    result.bits = bits;
    return result;
}

struct WriteResult {
    IoStatus status = IoStatus::Done;
    std::size_t written = 0;
    int systemError = 0;
};

// An open serial device. receive() is called by one thread, write() by another, the rest by
// the owner; the implementation makes that safe.
class Port {
public:
    virtual ~Port() = default;

    virtual void applyTimeouts(const Timeouts& timeouts) = 0;
    virtual void applySettings(const LineSettings& settings) = 0;
    virtual void purge(unsigned flags) = 0;

    // The close event: once set it stays set, and every wait of receive() and write() sees it.
    virtual void signalStop() = 0;
    virtual bool stopSignalled() const = 0;

    // Waits for the next completed chunk (up to size bytes, per the read time-outs), a line
    // error, a modem line change, the stop signal or a failure.
    virtual ReceiveResult receive(char* buffer, std::size_t size) = 0;

    // Bytes already taken into the chunk receive() is completing, or into the chunk it last
    // returned, until the next call: the receiving thread hands that one over in between.
    // Any thread.
    virtual std::size_t chunkBytes() const = 0;

    // Writes some of the bytes; waits while the device takes none, per the write time-outs.
    virtual WriteResult write(const char* data, std::size_t size) = 0;
};

// Where opening stopped.
enum class OpenStep { Open, CharDevice, SetupBuffers, StopSignal };
enum class OpenError { None, NotFound, Busy, PermissionDenied, NotCharDevice, Other };

struct OpenResult {
    std::unique_ptr<Port> port; // empty on failure, and then nothing is left open
    OpenStep failedStep = OpenStep::Open;
    OpenError error = OpenError::None;
    int systemError = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    // Opens the device for exclusive use, with driver queues of the given sizes.
    virtual OpenResult open(const std::string& portName, std::size_t inQueue, std::size_t outQueue) = 0;
};

// The backend of the system the program runs on.
std::shared_ptr<Backend> systemBackend();

// The system's name of the device a port name stands for: "\\.\COM5" for "COM5" on Windows,
// "/dev/ttyUSB0" for "ttyUSB0" on Linux.
std::string devicePathFor(const std::string& portName);

// Why the device at path must not be used as a port, or "" when nothing speaks against it: on
// Linux, it is this process's controlling terminal or its standard input, output or error.
// Bytes meant for a radio (the login with the dealer password) would land on the user's
// screen, and the line settings would leave the terminal raw. open() refuses such a device as
// busy. A COM port on Windows is never a console.
std::string ownTerminalUse(const std::string& path);

} // namespace pttprog::platform
