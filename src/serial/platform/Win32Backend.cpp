#include "serial/platform/Win32Backend.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace pttprog::platform {

namespace {

// A kernel handle with one owner.
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle)
        : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept
        : handle_(std::exchange(other.handle_, nullptr)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() {
        if (handle_)
            ::CloseHandle(handle_);
    }

    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != nullptr; }

private:
    HANDLE handle_ = nullptr;
};

UniqueHandle manualResetEvent() {
    return UniqueHandle(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
}

std::wstring wideFromUtf8(const std::string& text) {
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

BYTE parityCode(ParityMode parity) {
    switch (parity) {
    case ParityMode::None:
        return NOPARITY;
    case ParityMode::Odd:
        return ODDPARITY;
    case ParityMode::Even:
        return EVENPARITY;
    case ParityMode::Mark:
        return MARKPARITY;
    case ParityMode::Space:
        return SPACEPARITY;
    }
    return NOPARITY;
}

BYTE stopBitsCode(StopBitsMode stopBits) {
    switch (stopBits) {
    case StopBitsMode::One:
        return ONESTOPBIT;
    case StopBitsMode::OneAndHalf:
        return ONE5STOPBITS;
    case StopBitsMode::Two:
        return TWOSTOPBITS;
    }
    return ONESTOPBIT;
}

DWORD dtrCode(DtrMode mode) {
    switch (mode) {
    case DtrMode::Enable:
        return DTR_CONTROL_ENABLE;
    case DtrMode::Disable:
        return DTR_CONTROL_DISABLE;
    case DtrMode::Handshake:
        return DTR_CONTROL_HANDSHAKE;
    }
    return DTR_CONTROL_ENABLE;
}

DWORD rtsCode(RtsMode mode) {
    switch (mode) {
    case RtsMode::Enable:
        return RTS_CONTROL_ENABLE;
    case RtsMode::Disable:
        return RTS_CONTROL_DISABLE;
    case RtsMode::Handshake:
        return RTS_CONTROL_HANDSHAKE;
    case RtsMode::Toggle:
        return RTS_CONTROL_TOGGLE;
    }
    return RTS_CONTROL_ENABLE;
}

void encodeSettings(const LineSettings& s, DCB& dcb) {
    dcb.BaudRate = s.baudRate;
    dcb.fBinary = TRUE;
    dcb.fParity = s.parityCheck;
    dcb.fOutxCtsFlow = s.outxCtsFlow;
    dcb.fOutxDsrFlow = s.outxDsrFlow;
    dcb.fDtrControl = dtrCode(s.dtrControl) & 0x3; // a two-bit field
    dcb.fDsrSensitivity = s.dsrSensitivity;
    dcb.fTXContinueOnXoff = s.txContinueOnXoff;
    dcb.fOutX = s.outXonXoff;
    dcb.fInX = s.inXonXoff;
    dcb.fErrorChar = s.replaceOnParityError;
    dcb.fNull = s.discardNulls;
    dcb.fRtsControl = rtsCode(s.rtsControl) & 0x3;
    dcb.fAbortOnError = FALSE; // an error must not stall every later read until cleared
    dcb.XonLim = s.xonLimit;
    dcb.XoffLim = s.xoffLimit;
    dcb.ByteSize = static_cast<BYTE>(s.dataBits);
    dcb.Parity = parityCode(s.parity);
    dcb.StopBits = stopBitsCode(s.stopBits);
    dcb.XonChar = s.xonChar;
    dcb.XoffChar = s.xoffChar;
    dcb.ErrorChar = s.replacementChar;
}

COMMTIMEOUTS encodeTimeouts(const Timeouts& t) {
    COMMTIMEOUTS c{t.readInterval, t.readTotalMultiplier, t.readTotalConstant, t.writeTotalMultiplier,
                   t.writeTotalConstant};
    if (t.readInterval == kNoWait && t.readTotalMultiplier == 0 && t.readTotalConstant == 0) {
        // Reads that return at once would make the receive loop spin on empty completions;
        // waiting for the first byte and returning what is there gives the same data.
        c.ReadTotalTimeoutMultiplier = MAXDWORD;
        c.ReadTotalTimeoutConstant = MAXDWORD - 1;
    }
    return c;
}

// The line error bits of ClearCommError are the ones the component reports.
static_assert(CE_RXOVER == kErrorRxOverflow && CE_OVERRUN == kErrorOverrun && CE_RXPARITY == kErrorParity &&
              CE_FRAME == kErrorFrame && CE_BREAK == kErrorBreak);
static_assert(PURGE_TXABORT == kPurgeTxAbort && PURGE_RXABORT == kPurgeRxAbort &&
              PURGE_TXCLEAR == kPurgeTxClear && PURGE_RXCLEAR == kPurgeRxClear);

constexpr DWORD kErrorBitsMask = CE_RXOVER | CE_OVERRUN | CE_RXPARITY | CE_FRAME | CE_BREAK;
constexpr DWORD kWatchedEvents = EV_ERR | EV_RLSD | EV_RING;

uint32_t modemBitsFor(DWORD events) {
    uint32_t bits = 0;
    if (events & EV_RLSD)
        bits |= kModemCarrierDetect;
    if (events & EV_RING)
        bits |= kModemRing;
    return bits;
}

// The handle is gone from under the call (closed by its owner): end quietly. Anything else
// (109 when the far end of a pseudo-terminal closes under Wine, 22, 31 or 995 when a USB
// adapter is pulled on Windows) is a failure the component treats as a hang-up.
IoStatus statusFor(DWORD error) {
    return error == ERROR_INVALID_HANDLE ? IoStatus::Closed : IoStatus::Failed;
}

// One overlapped operation on the device: its event and OVERLAPPED block stay put while the
// driver may still write into them.
struct Overlapped {
    Overlapped()
        : event(manualResetEvent()) {
        block.hEvent = event.get();
    }
    void rearm() {
        std::memset(&block, 0, sizeof block);
        block.hEvent = event.get();
        ::ResetEvent(event.get());
    }

    UniqueHandle event;
    OVERLAPPED block{};
    bool pending = false;
};

class Win32Port final : public Port {
public:
    Win32Port(UniqueHandle device, UniqueHandle stopEvent)
        : device_(std::move(device))
        , stopEvent_(std::move(stopEvent)) {
        lineEventsSupported_ = ::SetCommMask(device_.get(), kWatchedEvents) != 0;
    }

    ~Win32Port() override {
        // Closing with I/O pending leaves the driver writing into freed blocks (Wine reports 676
        // at CloseHandle then): cancel and wait for each first.
        finish(read_);
        finish(commEvent_);
        finish(write_);
    }

    void applyTimeouts(const Timeouts& t) override {
        COMMTIMEOUTS timeouts = encodeTimeouts(t);
        ::SetCommTimeouts(device_.get(), &timeouts);
    }

    void applySettings(const LineSettings& settings) override {
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        if (!::GetCommState(device_.get(), &dcb))
            return;
        encodeSettings(settings, dcb);
        ::SetCommState(device_.get(), &dcb);
    }

    void purge(unsigned flags) override {
        // Under Wine PurgeComm does not end a pending overlapped read; the stop signal does
        // that here (through CancelIoEx), so purging only drops queued bytes.
        if (flags != 0)
            ::PurgeComm(device_.get(), flags);
    }

    void signalStop() override {
        stopped_.store(true);
        ::SetEvent(stopEvent_.get());
    }

    bool stopSignalled() const override { return stopped_.load(); }

    ReceiveResult receive(char* buffer, std::size_t size) override;
    std::size_t chunkBytes() const override { return chunkBytes_.load(); }
    WriteResult write(const char* data, std::size_t size) override;

private:
    void finish(Overlapped& operation) {
        if (!operation.pending)
            return;
        ::CancelIoEx(device_.get(), &operation.block);
        DWORD ignored = 0;
        ::GetOverlappedResult(device_.get(), &operation.block, &ignored, TRUE);
        operation.pending = false;
    }

    bool startRead(std::size_t size);
    bool armCommEvent();
    std::optional<ReceiveResult> takeCommEvent();

    UniqueHandle device_;
    UniqueHandle stopEvent_;
    std::atomic<bool> stopped_{false};
    std::atomic<std::size_t> chunkBytes_{0};

    // Used by the receiving thread only. A read stays pending across a line event, so its
    // bytes land in a buffer of the port's own rather than the caller's.
    Overlapped read_;
    std::vector<char> readBuffer_;
    Overlapped commEvent_;
    DWORD commEvents_ = 0;
    bool lineEventsSupported_ = false;
    std::optional<ReceiveResult> readFailure_;

    // Used by the transmitting thread only.
    Overlapped write_;
};

bool Win32Port::startRead(std::size_t size) {
    readBuffer_.resize(size);
    read_.rearm();
    if (::ReadFile(device_.get(), readBuffer_.data(), static_cast<DWORD>(size), nullptr, &read_.block) ||
        ::GetLastError() == ERROR_IO_PENDING) {
        read_.pending = true;
        return true;
    }
    readFailure_ = endOfReceive(statusFor(::GetLastError()), static_cast<int>(::GetLastError()));
    return false;
}

// Wine on a pseudo-terminal refuses EV_RLSD and EV_RING (error 50), and with EV_ERR alone it
// completes every wait at once with 995, so a loop that armed it again would spin: the first
// failure or empty completion ends the watch for this port, as a pseudo-terminal on Linux has
// no counters either.
bool Win32Port::armCommEvent() {
    if (!lineEventsSupported_ || commEvent_.pending)
        return lineEventsSupported_;
    commEvent_.rearm();
    commEvents_ = 0;
    if (::WaitCommEvent(device_.get(), &commEvents_, &commEvent_.block) ||
        ::GetLastError() == ERROR_IO_PENDING) {
        commEvent_.pending = true;
        return true;
    }
    lineEventsSupported_ = false;
    return false;
}

std::optional<ReceiveResult> Win32Port::takeCommEvent() {
    DWORD ignored = 0;
    const bool ok = ::GetOverlappedResult(device_.get(), &commEvent_.block, &ignored, FALSE);
    commEvent_.pending = false;
    if (!ok || commEvents_ == 0) {
        lineEventsSupported_ = false;
        return std::nullopt;
    }
    if (commEvents_ & EV_ERR) {
        DWORD errors = 0;
        ::ClearCommError(device_.get(), &errors, nullptr);
        if (errors & kErrorBitsMask)
            return lineEvent(ReceiveResult::Kind::LineError, errors & kErrorBitsMask);
    }
    if (const uint32_t modem = modemBitsFor(commEvents_))
        return lineEvent(ReceiveResult::Kind::ModemChange, modem);
    return std::nullopt;
}

ReceiveResult Win32Port::receive(char* buffer, std::size_t size) {
    chunkBytes_.store(0); // the receiving thread queued the previous chunk before this call
    for (;;) {
        if (stopSignalled())
            return endOfReceive(IoStatus::Stopped);
        if (readFailure_)
            return *std::exchange(readFailure_, std::nullopt);
        if (!read_.pending && !startRead(size))
            continue;
        const bool watching = armCommEvent();

        HANDLE waits[3] = {stopEvent_.get(), read_.event.get(), commEvent_.event.get()};
        const DWORD woke = ::WaitForMultipleObjects(watching ? 3 : 2, waits, FALSE, INFINITE);
        if (woke == WAIT_OBJECT_0) {
            // Bytes of an incomplete chunk are dropped, as on Linux.
            finish(read_);
            finish(commEvent_);
            return endOfReceive(IoStatus::Stopped);
        }
        if (woke == WAIT_OBJECT_0 + 1) {
            DWORD count = 0;
            const bool ok = ::GetOverlappedResult(device_.get(), &read_.block, &count, FALSE);
            read_.pending = false;
            if (!ok) {
                const DWORD error = ::GetLastError();
                return endOfReceive(statusFor(error), static_cast<int>(error));
            }
            const std::size_t taken = std::min<std::size_t>(count, size);
            std::copy_n(readBuffer_.data(), taken, buffer);
            chunkBytes_.store(taken);
            return receivedBytes(taken);
        }
        if (woke == WAIT_OBJECT_0 + 2) {
            if (auto event = takeCommEvent())
                return *event;
            continue;
        }
        const DWORD error = ::GetLastError();
        return endOfReceive(IoStatus::Failed, static_cast<int>(error));
    }
}

WriteResult Win32Port::write(const char* data, std::size_t size) {
    if (stopSignalled())
        return {IoStatus::Stopped, 0, 0};
    write_.rearm();
    if (!::WriteFile(device_.get(), data, static_cast<DWORD>(size), nullptr, &write_.block) &&
        ::GetLastError() != ERROR_IO_PENDING) {
        const DWORD error = ::GetLastError();
        return {statusFor(error), 0, static_cast<int>(error)};
    }
    write_.pending = true;
    HANDLE waits[2] = {stopEvent_.get(), write_.event.get()};
    if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0) {
        finish(write_);
        return {IoStatus::Stopped, 0, 0};
    }
    DWORD written = 0;
    const bool ok = ::GetOverlappedResult(device_.get(), &write_.block, &written, FALSE);
    write_.pending = false;
    if (!ok) {
        const DWORD error = ::GetLastError();
        return {statusFor(error), written, static_cast<int>(error)};
    }
    // A write time-out ends the write with fewer bytes taken, as on Linux.
    return {IoStatus::Done, written, 0};
}

OpenResult openFailure(OpenStep step, OpenError error, DWORD systemError) {
    OpenResult result;
    result.failedStep = step;
    result.error = error;
    result.systemError = static_cast<int>(systemError);
    return result;
}

} // namespace

std::string devicePathFor(const std::string& portName) {
    constexpr std::string_view kDevicePrefix = "\\\\.\\";
    if (portName.starts_with(kDevicePrefix))
        return portName;
    return std::string(kDevicePrefix) + portName;
}

std::string ownTerminalUse(const std::string&) {
    return {};
}

OpenError openErrorFromSystem(uint32_t error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_DEV_NOT_EXIST:
        return OpenError::NotFound;
    // Windows answers a port that another program holds with "access denied".
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
        return OpenError::Busy;
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
        return OpenError::NotCharDevice;
    default:
        return OpenError::Other;
    }
}

// Windows refuses a second open of a port with share mode 0; Wine lets it through, so under
// Wine two programs can open the same port (the busy case is tested on the fake backend).
OpenResult Win32Backend::open(const std::string& portName, std::size_t inQueue, std::size_t outQueue) {
    UniqueHandle device(::CreateFileW(wideFromUtf8(devicePathFor(portName)).c_str(),
                                      GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OVERLAPPED, nullptr));
    if (!device.valid())
        return openFailure(OpenStep::Open, openErrorFromSystem(::GetLastError()), ::GetLastError());

    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(device.get(), &dcb))
        return openFailure(OpenStep::CharDevice, OpenError::NotCharDevice, ::GetLastError());

    // A stub that succeeds under Wine; Windows drivers take the sizes as a hint.
    if (!::SetupComm(device.get(), static_cast<DWORD>(inQueue), static_cast<DWORD>(outQueue)))
        return openFailure(OpenStep::SetupBuffers, OpenError::Other, ::GetLastError());

    UniqueHandle stopEvent = manualResetEvent();
    if (!stopEvent.valid())
        return openFailure(OpenStep::StopSignal, OpenError::Other, ::GetLastError());

    OpenResult result;
    result.port = std::make_unique<Win32Port>(std::move(device), std::move(stopEvent));
    return result;
}

std::shared_ptr<Backend> systemBackend() {
    return std::make_shared<Win32Backend>();
}

} // namespace pttprog::platform
