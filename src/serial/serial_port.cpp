/*
 * Runs the serial port component. open asks the backend for a port, purges it, applies the
 * timeouts and line settings, then starts a receive thread and a transmit thread that share the
 * port and the notifier. close stops the receive thread, then the transmit thread, and only then
 * destroys the port. Property setters go through changeSetting, which writes a changed value to an
 * open port at once. The file-local helpers translate the component's enums into the platform's.
 */
#include "serial/serial_port.h"

#include "serial/osname.h"
#include "serial/platform/Backend.h"
#include "serial/receive_thread.h"
#include "serial/serial_notifier.h"
#include "serial/transmit_thread.h"

#include <new>

namespace pttprog {

namespace {

// Size asked of the driver for both the input and the output queue.
constexpr std::size_t kDriverQueueSize = 4096;

OpenFailure toOpenFailure(platform::OpenError error) {
    switch (error) {
    case platform::OpenError::None:
        return OpenFailure::None;
    case platform::OpenError::NotFound:
        return OpenFailure::NotFound;
    case platform::OpenError::Busy:
        return OpenFailure::Busy;
    case platform::OpenError::PermissionDenied:
        return OpenFailure::PermissionDenied;
    case platform::OpenError::NotCharDevice:
        return OpenFailure::NotCharDevice;
    case platform::OpenError::Other:
        return OpenFailure::Other;
    }
    // Reached only for a value outside the enumerators; the other enum translations fall back in
    // the same way.
    return OpenFailure::Other;
}

// The message names the open step that failed; the reason and system error code travel separately
// in SerialError.
const char* openFailureMessage(platform::OpenStep step) {
    switch (step) {
    case platform::OpenStep::Open:
        return "Error opening serial port";
    case platform::OpenStep::CharDevice:
        return "File handle is not a comm handle ";
    case platform::OpenStep::SetupBuffers:
        return "Cannot setup comm buffer";
    case platform::OpenStep::StopSignal:
        return "Unable to create event";
    }
    return "Error opening serial port";
}

platform::DtrMode toDtrMode(DtrControl value) {
    switch (value) {
    case DtrControl::Enable:
        return platform::DtrMode::Enable;
    case DtrControl::Disable:
        return platform::DtrMode::Disable;
    case DtrControl::Handshake:
        return platform::DtrMode::Handshake;
    }
    return platform::DtrMode::Enable;
}

platform::RtsMode toRtsMode(RtsControl value) {
    switch (value) {
    case RtsControl::Enable:
        return platform::RtsMode::Enable;
    case RtsControl::Disable:
        return platform::RtsMode::Disable;
    case RtsControl::Handshake:
        return platform::RtsMode::Handshake;
    case RtsControl::Toggle:
        return platform::RtsMode::Toggle;
    }
    return platform::RtsMode::Enable;
}

int toDataBits(DataBits value) {
    // Depends on the enumerator order: Five is 0, giving 5, and Eight is 3, giving 8.
    return static_cast<int>(value) + 5;
}

platform::ParityMode toParityMode(Parity value) {
    switch (value) {
    case Parity::None:
        return platform::ParityMode::None;
    case Parity::Odd:
        return platform::ParityMode::Odd;
    case Parity::Even:
        return platform::ParityMode::Even;
    case Parity::Mark:
        return platform::ParityMode::Mark;
    case Parity::Space:
        return platform::ParityMode::Space;
    }
    return platform::ParityMode::None;
}

platform::StopBitsMode toStopBitsMode(StopBits value) {
    switch (value) {
    case StopBits::One:
        return platform::StopBitsMode::One;
    case StopBits::OneAndHalf:
        return platform::StopBitsMode::OneAndHalf;
    case StopBits::Two:
        return platform::StopBitsMode::Two;
    }
    return platform::StopBitsMode::One;
}

// Empty when the thread could not be created or started.
template <typename Worker>
std::unique_ptr<Worker> startWorker(platform::Port& port, SerialNotifier& notifier) {
    // Only bad_alloc is caught; other exceptions from the worker's constructor or launch pass to
    // the caller. A worker whose launch returns false is destroyed as the unique_ptr leaves scope.
    try {
        auto worker = std::make_unique<Worker>(port, notifier);
        if (worker->launch())
            return worker;
    } catch (const std::bad_alloc&) {
    }
    return nullptr;
}

} // namespace

SerialError::SerialError(const std::string& message, OpenFailure reason, int systemError)
    : std::runtime_error(message)
    , reason_(reason)
    , systemError_(systemError) {}

// A null backend selects platform::systemBackend(). The notifier holds a reference to this object
// and is owned by it, so it cannot outlive it.
SerialPort::SerialPort(QObject* owner, std::shared_ptr<platform::Backend> backend)
    : QObject(owner)
    , backend_(backend ? std::move(backend) : platform::systemBackend())
    , notifier_(std::make_unique<SerialNotifier>(*this)) {}

SerialPort::~SerialPort() {
    // The workers are stopped and the port dropped here, before the members are destroyed.
    close();
}

void SerialPort::open() {
    // A second open throws and leaves the running port untouched.
    if (isOpen())
        throw SerialError("This serial port already opened");
    platform::OpenResult opened =
        backend_->open(NameToOs(portName_).toStdString(), kDriverQueueSize, kDriverQueueSize);
    // port_ stays null, so isOpen stays false after this throw.
    if (!opened.port)
        throw SerialError(openFailureMessage(opened.failedStep), toOpenFailure(opened.error),
                          opened.systemError);
    port_ = std::move(opened.port);
    // Discards anything left in the driver from before this open, so the first data event carries
    // only bytes that arrive afterwards.
    port_->purge(platform::kPurgeTxAbort | platform::kPurgeRxAbort | platform::kPurgeTxClear |
                 platform::kPurgeRxClear);
    // The port is fully configured before the workers start, so their first read and write use
    // these timeouts and settings.
    applyTimeouts();
    applyLineSettings();
    startThreads();
}

void SerialPort::startThreads() {
    receiveThread_ = startWorker<ReceiveThread>(*port_, *notifier_);
    if (!receiveThread_) {
        // Dropping the port undoes the open, so a failed open leaves the component closed.
        port_.reset();
        throw SerialError("Unable to create read thread");
    }
    transmitThread_ = startWorker<TransmitThread>(*port_, *notifier_);
    if (!transmitThread_) {
        // The running receive thread reads through *port_, so it must be stopped before the port
        // is destroyed.
        stopReceiveThread();
        port_.reset();
        throw SerialError("Unable to create write thread");
    }
}

void SerialPort::close() {
    if (!isOpen())
        return;
    // Both workers use the port, so it is destroyed last.
    stopReceiveThread();
    stopTransmitThread();
    port_.reset();
}

void SerialPort::stopReceiveThread() {
    if (!receiveThread_)
        return;
    // The stop signal and the receive abort end the worker's pending read, so waitEnded can
    // return. The worker then purges the receive side itself on its way out.
    port_->signalStop();
    port_->purge(platform::kPurgeRxAbort | platform::kPurgeRxClear);
    receiveThread_->waitEnded();
    receiveThread_.reset();
}

void SerialPort::stopTransmitThread() {
    if (!transmitThread_)
        return;
    // The stop signal is raised again for the transmit worker, since the receive thread may
    // already have been stopped. Its queue is closed before its write is aborted and waited on.
    port_->signalStop();
    transmitThread_->closeQueue();
    port_->purge(platform::kPurgeTxAbort | platform::kPurgeTxClear);
    transmitThread_->waitEnded();
    transmitThread_.reset();
}

bool SerialPort::send(const char* data, quint16 length) {
    // Fails when the port is closed (no transmit thread) or nothing is given; quint16 caps one
    // call at 65535 bytes.
    if (!transmitThread_ || length == 0)
        return false;
    try {
        // The bytes are copied into the block, so the caller may reuse its buffer as soon as this
        // returns.
        return transmitThread_->enqueue(TransmitQueue::Block(data, data + length));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool SerialPort::isOpen() const {
    return port_ != nullptr;
}

std::size_t SerialPort::pendingReceiveBytes() const {
    // The port keeps counting a returned chunk until its next read, which starts only once the
    // chunk is queued here: no moment between the two counts is missed.
    return (port_ ? port_->chunkBytes() : 0) + notifier_->queuedDataBytes();
}

void SerialPort::applyLineSettings() {
    // Rebuilds every field from the properties on each call, so one setter's change sends the
    // whole set, including a parity stored earlier by setParity.
    platform::LineSettings settings;
    settings.baudRate = baudRate_;
    settings.parityCheck = parityCheck_;
    settings.outxCtsFlow = outxCtsFlow_;
    settings.outxDsrFlow = outxDsrFlow_;
    settings.dtrControl = toDtrMode(dtrControl_);
    settings.dsrSensitivity = dsrSensitivity_;
    settings.txContinueOnXoff = txContinueOnXoff_;
    settings.outXonXoff = outxXonXoffFlow_;
    settings.inXonXoff = inxXonXoffFlow_;
    settings.replaceOnParityError = replaceWhenParityError_;
    settings.discardNulls = ignoreNullChar_;
    settings.rtsControl = toRtsMode(rtsControl_);
    settings.xonLimit = xonLimit_;
    settings.xoffLimit = xoffLimit_;
    settings.dataBits = toDataBits(byteSize_);
    settings.parity = toParityMode(parity_);
    settings.stopBits = toStopBitsMode(stopBits_);
    settings.xonChar = xonChar_;
    settings.xoffChar = xoffChar_;
    settings.replacementChar = replacedChar_;
    port_->applySettings(settings);
}

void SerialPort::applyTimeouts() {
    // Field order: read interval, read multiplier, read constant, write multiplier, write
    // constant.
    port_->applyTimeouts({readIntervalTimeout_, readTotalTimeoutMultiplier_, readTotalTimeoutConstant_,
                          writeTotalTimeoutMultiplier_, writeTotalTimeoutConstant_});
}

template <typename T> void SerialPort::changeSetting(T& field, T value, void (SerialPort::*apply)()) {
    // An unchanged value skips the apply. A closed port applies nothing here and gets all stored
    // values at the next open.
    if (field == value)
        return;
    field = value;
    if (isOpen())
        (this->*apply)();
}

// Only stored: the running port keeps its name, and its parity until the next line change.
QString SerialPort::portName() const {
    return portName_;
}
void SerialPort::setPortName(const QString& value) {
    portName_ = value;
}
Parity SerialPort::parity() const {
    return parity_;
}
void SerialPort::setParity(Parity value) {
    parity_ = value;
}

quint32 SerialPort::baudRate() const {
    return baudRate_;
}
void SerialPort::setBaudRate(quint32 value) {
    // The rate is applied through the full line settings, not on its own.
    changeSetting(baudRate_, value, &SerialPort::applyLineSettings);
}
bool SerialPort::parityCheck() const {
    return parityCheck_;
}
void SerialPort::setParityCheck(bool value) {
    changeSetting(parityCheck_, value, &SerialPort::applyLineSettings);
}
bool SerialPort::ctsOutputFlow() const {
    return outxCtsFlow_;
}
void SerialPort::setCtsOutputFlow(bool value) {
    changeSetting(outxCtsFlow_, value, &SerialPort::applyLineSettings);
}
bool SerialPort::dsrOutputFlow() const {
    return outxDsrFlow_;
}
void SerialPort::setDsrOutputFlow(bool value) {
    changeSetting(outxDsrFlow_, value, &SerialPort::applyLineSettings);
}
DtrControl SerialPort::dtrControl() const {
    return dtrControl_;
}
void SerialPort::setDtrControl(DtrControl value) {
    changeSetting(dtrControl_, value, &SerialPort::applyLineSettings);
}
bool SerialPort::dsrSensitivity() const {
    return dsrSensitivity_;
}
void SerialPort::setDsrSensitivity(bool value) {
    changeSetting(dsrSensitivity_, value, &SerialPort::applyLineSettings);
}
bool SerialPort::txContinueOnXoff() const {
    return txContinueOnXoff_;
}
void SerialPort::setTxContinueOnXoff(bool value) {
    changeSetting(txContinueOnXoff_, value, &SerialPort::applyLineSettings);
}
bool SerialPort::xonXoffOutputFlow() const {
    return outxXonXoffFlow_;
}
void SerialPort::setXonXoffOutputFlow(bool value) {
    changeSetting(outxXonXoffFlow_, value, &SerialPort::applyLineSettings);
}
bool SerialPort::xonXoffInputFlow() const {
    return inxXonXoffFlow_;
}
void SerialPort::setXonXoffInputFlow(bool value) {
    changeSetting(inxXonXoffFlow_, value, &SerialPort::applyLineSettings);
}
bool SerialPort::replaceOnParityError() const {
    return replaceWhenParityError_;
}
void SerialPort::setReplaceOnParityError(bool value) {
    changeSetting(replaceWhenParityError_, value, &SerialPort::applyLineSettings);
}
bool SerialPort::ignoreNullChar() const {
    return ignoreNullChar_;
}
void SerialPort::setIgnoreNullChar(bool value) {
    changeSetting(ignoreNullChar_, value, &SerialPort::applyLineSettings);
}
RtsControl SerialPort::rtsControl() const {
    return rtsControl_;
}
void SerialPort::setRtsControl(RtsControl value) {
    changeSetting(rtsControl_, value, &SerialPort::applyLineSettings);
}
quint16 SerialPort::xonLimit() const {
    return xonLimit_;
}
void SerialPort::setXonLimit(quint16 value) {
    changeSetting(xonLimit_, value, &SerialPort::applyLineSettings);
}
quint16 SerialPort::xoffLimit() const {
    return xoffLimit_;
}
void SerialPort::setXoffLimit(quint16 value) {
    changeSetting(xoffLimit_, value, &SerialPort::applyLineSettings);
}
DataBits SerialPort::dataBits() const {
    return byteSize_;
}
void SerialPort::setDataBits(DataBits value) {
    changeSetting(byteSize_, value, &SerialPort::applyLineSettings);
}
StopBits SerialPort::stopBits() const {
    return stopBits_;
}
void SerialPort::setStopBits(StopBits value) {
    changeSetting(stopBits_, value, &SerialPort::applyLineSettings);
}
char SerialPort::xonChar() const {
    return xonChar_;
}
void SerialPort::setXonChar(char value) {
    changeSetting(xonChar_, value, &SerialPort::applyLineSettings);
}
char SerialPort::xoffChar() const {
    return xoffChar_;
}
void SerialPort::setXoffChar(char value) {
    changeSetting(xoffChar_, value, &SerialPort::applyLineSettings);
}
char SerialPort::replacementChar() const {
    return replacedChar_;
}
void SerialPort::setReplacementChar(char value) {
    changeSetting(replacedChar_, value, &SerialPort::applyLineSettings);
}

quint32 SerialPort::readIntervalTimeout() const {
    return readIntervalTimeout_;
}
void SerialPort::setReadIntervalTimeout(quint32 value) {
    // Only the timeout block is resent; the line settings are left as they are.
    changeSetting(readIntervalTimeout_, value, &SerialPort::applyTimeouts);
}
quint32 SerialPort::readTotalTimeoutMultiplier() const {
    return readTotalTimeoutMultiplier_;
}
void SerialPort::setReadTotalTimeoutMultiplier(quint32 value) {
    changeSetting(readTotalTimeoutMultiplier_, value, &SerialPort::applyTimeouts);
}
quint32 SerialPort::readTotalTimeoutConstant() const {
    return readTotalTimeoutConstant_;
}
void SerialPort::setReadTotalTimeoutConstant(quint32 value) {
    changeSetting(readTotalTimeoutConstant_, value, &SerialPort::applyTimeouts);
}
quint32 SerialPort::writeTotalTimeoutMultiplier() const {
    return writeTotalTimeoutMultiplier_;
}
void SerialPort::setWriteTotalTimeoutMultiplier(quint32 value) {
    changeSetting(writeTotalTimeoutMultiplier_, value, &SerialPort::applyTimeouts);
}
quint32 SerialPort::writeTotalTimeoutConstant() const {
    return writeTotalTimeoutConstant_;
}
void SerialPort::setWriteTotalTimeoutConstant(quint32 value) {
    // Like the other timeout setters, this resends all five timeout values.
    changeSetting(writeTotalTimeoutConstant_, value, &SerialPort::applyTimeouts);
}

} // namespace pttprog
