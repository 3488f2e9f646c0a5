/*
 * Opens a serial device through a platform backend, configures it from the component's stored
 * properties and runs one read and one write worker while it is open. OpenPort opens the device,
 * purges both directions, applies the timeouts and then the line settings, and only then starts
 * the workers. The port counts as open exactly while port_ is set, so each failure after the open
 * resets port_ to leave the component closed. Setters store their value and, through
 * ChangeSetting, resend either all line settings or all timeouts to an open port. The to* helpers
 * translate the component's enums into the backend's.
 */
#include "serial/TComm.h"

#include "serial/TCommNotifier.h"
#include "serial/TReadThread.h"
#include "serial/TWriteThread.h"
#include "serial/osname.h"
#include "serial/platform/Backend.h"

#include <new>

namespace pttprog {

namespace {

// Used as both the receive and the transmit queue size requested from the backend's open.
constexpr std::size_t kDriverQueueSize = 4096;

// Each backend error maps to the enumerator of the same name. The final return covers a value
// outside the enumerators, such as one cast from an integer, and reports it as Other.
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
    return OpenFailure::Other;
}

// The message names the step of opening that failed. The error reason and the system error code
// are carried separately in ECommsError.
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

platform::DtrMode toDtrMode(TDtrControl value) {
    switch (value) {
    case TDtrControl::DtrEnable:
        return platform::DtrMode::Enable;
    case TDtrControl::DtrDisable:
        return platform::DtrMode::Disable;
    case TDtrControl::DtrHandshake:
        return platform::DtrMode::Handshake;
    }
    return platform::DtrMode::Enable;
}

// RtsTransmissionAvailable becomes the backend's Toggle mode. A value outside the enumerators
// falls back to Enable, as in toDtrMode.
platform::RtsMode toRtsMode(TRtsControl value) {
    switch (value) {
    case TRtsControl::RtsEnable:
        return platform::RtsMode::Enable;
    case TRtsControl::RtsDisable:
        return platform::RtsMode::Disable;
    case TRtsControl::RtsHandshake:
        return platform::RtsMode::Handshake;
    case TRtsControl::RtsTransmissionAvailable:
        return platform::RtsMode::Toggle;
    }
    return platform::RtsMode::Enable;
}

// The enumerators run in order from _5, so the index plus 5 is the bit count: _8 has index 3,
// which gives 8.
int toDataBits(TByteSize value) {
    return static_cast<int>(value) + 5;
}

platform::ParityMode toParityMode(TParity value) {
    switch (value) {
    case TParity::None:
        return platform::ParityMode::None;
    case TParity::Odd:
        return platform::ParityMode::Odd;
    case TParity::Even:
        return platform::ParityMode::Even;
    case TParity::Mark:
        return platform::ParityMode::Mark;
    case TParity::Space:
        return platform::ParityMode::Space;
    }
    return platform::ParityMode::None;
}

platform::StopBitsMode toStopBitsMode(TStopBits value) {
    switch (value) {
    case TStopBits::_1:
        return platform::StopBitsMode::One;
    case TStopBits::_1_5:
        return platform::StopBitsMode::OneAndHalf;
    case TStopBits::_2:
        return platform::StopBitsMode::Two;
    }
    return platform::StopBitsMode::One;
}

// Empty when the thread could not be created or started.
template <typename Worker>
std::unique_ptr<Worker> startWorker(platform::Port& port, TCommNotifier& notifier) {
    // Both an allocation failure and a false Launch end in nullptr. In the second case the
    // unstarted worker is destroyed when worker leaves scope. Exceptions other than bad_alloc
    // still propagate.
    try {
        auto worker = std::make_unique<Worker>(port, notifier);
        if (worker->Launch())
            return worker;
    } catch (const std::bad_alloc&) {
    }
    return nullptr;
}

} // namespace

ECommsError::ECommsError(const std::string& message, OpenFailure reason, int systemError)
    : std::runtime_error(message)
    , reason_(reason)
    , systemError_(systemError) {}

// A null backend means the system one. The notifier is made once, here, so it outlives every open
// and close of the port.
TComm::TComm(QObject* owner, std::shared_ptr<platform::Backend> backend)
    : QObject(owner)
    , backend_(backend ? std::move(backend) : platform::systemBackend())
    , notifier_(std::make_unique<TCommNotifier>(*this)) {}

// Stops both workers before the members they were handed, the port and the notifier, are
// destroyed.
TComm::~TComm() {
    ClosePort();
}

void TComm::OpenPort() {
    // A second open throws, and the open port and its workers are left untouched.
    if (IsOpen())
        throw ECommsError("This serial port already opened");
    platform::OpenResult opened =
        backend_->open(NameToOs(commName_).toStdString(), kDriverQueueSize, kDriverQueueSize);
    // A null port means the open failed. The failed step chooses the message, and the backend's
    // error gives the reason.
    if (!opened.port)
        throw ECommsError(openFailureMessage(opened.failedStep), toOpenFailure(opened.error),
                          opened.systemError);
    port_ = std::move(opened.port);
    // Aborts and clears both driver queues, so bytes already waiting in them are neither delivered
    // nor sent.
    port_->purge(platform::kPurgeTxAbort | platform::kPurgeRxAbort | platform::kPurgeTxClear |
                 platform::kPurgeRxClear);
    // Timeouts and line settings are applied before any worker starts, so no worker runs on a port
    // that has not been configured.
    ApplyTimeouts();
    ApplyCommState();
    StartThreads();
}

void TComm::StartThreads() {
    readThread_ = startWorker<TReadThread>(*port_, *notifier_);
    // Resetting port_ leaves IsOpen false, so after the exception the component is as closed as it
    // was before OpenPort.
    if (!readThread_) {
        port_.reset();
        throw ECommsError("Unable to create read thread");
    }
    writeThread_ = startWorker<TWriteThread>(*port_, *notifier_);
    if (!writeThread_) {
        // The reader is stopped before port_ is reset, because StopReadThread signals and purges
        // through port_.
        StopReadThread();
        port_.reset();
        throw ECommsError("Unable to create write thread");
    }
}

// Does nothing when the port is closed, so a call after an earlier close, or from the destructor,
// has no effect. Both workers stop before port_ is released, because both stop routines use it.
void TComm::ClosePort() {
    if (!IsOpen())
        return;
    StopReadThread();
    StopWriteThread();
    port_.reset();
}

void TComm::StopReadThread() {
    if (!readThread_)
        return;
    // The stop signal and the aborted receive come before WaitEnded, so the wait does not hang on
    // a read in progress. The worker is destroyed only after it has ended.
    port_->signalStop();
    port_->purge(platform::kPurgeRxAbort | platform::kPurgeRxClear);
    readThread_->WaitEnded();
    readThread_.reset();
}

void TComm::StopWriteThread() {
    if (!writeThread_)
        return;
    // The stop is signalled here as well, because either stop routine may run alone, as
    // StartThreads calls only the reader's. Closing the queue before the purge means no further
    // block is taken.
    port_->signalStop();
    writeThread_->CloseQueue();
    port_->purge(platform::kPurgeTxAbort | platform::kPurgeTxClear);
    writeThread_->WaitEnded();
    writeThread_.reset();
}

bool TComm::SendData(const char* data, quint16 length) {
    // Returns false when no writer is running or when length is zero. Otherwise the result is
    // Enqueue's for a block built from data..data+length. As a quint16, length allows at most
    // 65535 bytes per call.
    if (!writeThread_ || length == 0)
        return false;
    try {
        return writeThread_->Enqueue(TTransmitQueue::Block(data, data + length));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool TComm::IsOpen() const {
    return port_ != nullptr;
}

void TComm::ApplyCommState() {
    // Every stored field is sent each time, so a change to one property resends the whole line
    // configuration.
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

void TComm::ApplyTimeouts() {
    // The values are listed positionally, so their order must match the field order of the
    // backend's timeouts type.
    port_->applyTimeouts({readIntervalTimeout_, readTotalTimeoutMultiplier_, readTotalTimeoutConstant_,
                          writeTotalTimeoutMultiplier_, writeTotalTimeoutConstant_});
}

// An equal value does nothing, so the same value is never applied twice. On a closed port the
// value is only stored, and OpenPort applies it later. For example, SetBaudRate(57600) on an open
// port running at 9600 stores the new rate and calls ApplyCommState once.
template <typename T> void TComm::ChangeSetting(T& field, T value, void (TComm::*apply)()) {
    if (field == value)
        return;
    field = value;
    if (IsOpen())
        (this->*apply)();
}

// Only stored: the running port keeps its name, and its parity until the next line change.
QString TComm::CommName() const {
    return commName_;
}
void TComm::SetCommName(const QString& value) {
    commName_ = value;
}
TParity TComm::Parity() const {
    return parity_;
}
void TComm::SetParity(TParity value) {
    parity_ = value;
}

quint32 TComm::BaudRate() const {
    return baudRate_;
}
void TComm::SetBaudRate(quint32 value) {
    ChangeSetting(baudRate_, value, &TComm::ApplyCommState);
}
bool TComm::ParityCheck() const {
    return parityCheck_;
}
void TComm::SetParityCheck(bool value) {
    ChangeSetting(parityCheck_, value, &TComm::ApplyCommState);
}
bool TComm::Outx_CtsFlow() const {
    return outxCtsFlow_;
}
void TComm::SetOutx_CtsFlow(bool value) {
    ChangeSetting(outxCtsFlow_, value, &TComm::ApplyCommState);
}
bool TComm::Outx_DsrFlow() const {
    return outxDsrFlow_;
}
void TComm::SetOutx_DsrFlow(bool value) {
    ChangeSetting(outxDsrFlow_, value, &TComm::ApplyCommState);
}
TDtrControl TComm::DtrControl() const {
    return dtrControl_;
}
void TComm::SetDtrControl(TDtrControl value) {
    ChangeSetting(dtrControl_, value, &TComm::ApplyCommState);
}
bool TComm::DsrSensitivity() const {
    return dsrSensitivity_;
}
void TComm::SetDsrSensitivity(bool value) {
    ChangeSetting(dsrSensitivity_, value, &TComm::ApplyCommState);
}
bool TComm::TxContinueOnXoff() const {
    return txContinueOnXoff_;
}
void TComm::SetTxContinueOnXoff(bool value) {
    ChangeSetting(txContinueOnXoff_, value, &TComm::ApplyCommState);
}
bool TComm::Outx_XonXoffFlow() const {
    return outxXonXoffFlow_;
}
void TComm::SetOutx_XonXoffFlow(bool value) {
    ChangeSetting(outxXonXoffFlow_, value, &TComm::ApplyCommState);
}
bool TComm::Inx_XonXoffFlow() const {
    return inxXonXoffFlow_;
}
void TComm::SetInx_XonXoffFlow(bool value) {
    ChangeSetting(inxXonXoffFlow_, value, &TComm::ApplyCommState);
}
bool TComm::ReplaceWhenParityError() const {
    return replaceWhenParityError_;
}
void TComm::SetReplaceWhenParityError(bool value) {
    ChangeSetting(replaceWhenParityError_, value, &TComm::ApplyCommState);
}
bool TComm::IgnoreNullChar() const {
    return ignoreNullChar_;
}
void TComm::SetIgnoreNullChar(bool value) {
    ChangeSetting(ignoreNullChar_, value, &TComm::ApplyCommState);
}
TRtsControl TComm::RtsControl() const {
    return rtsControl_;
}
void TComm::SetRtsControl(TRtsControl value) {
    ChangeSetting(rtsControl_, value, &TComm::ApplyCommState);
}
quint16 TComm::XonLimit() const {
    return xonLimit_;
}
void TComm::SetXonLimit(quint16 value) {
    ChangeSetting(xonLimit_, value, &TComm::ApplyCommState);
}
quint16 TComm::XoffLimit() const {
    return xoffLimit_;
}
void TComm::SetXoffLimit(quint16 value) {
    ChangeSetting(xoffLimit_, value, &TComm::ApplyCommState);
}
TByteSize TComm::ByteSize() const {
    return byteSize_;
}
void TComm::SetByteSize(TByteSize value) {
    ChangeSetting(byteSize_, value, &TComm::ApplyCommState);
}
TStopBits TComm::StopBits() const {
    return stopBits_;
}
void TComm::SetStopBits(TStopBits value) {
    ChangeSetting(stopBits_, value, &TComm::ApplyCommState);
}
char TComm::XonChar() const {
    return xonChar_;
}
void TComm::SetXonChar(char value) {
    ChangeSetting(xonChar_, value, &TComm::ApplyCommState);
}
char TComm::XoffChar() const {
    return xoffChar_;
}
void TComm::SetXoffChar(char value) {
    ChangeSetting(xoffChar_, value, &TComm::ApplyCommState);
}
char TComm::ReplacedChar() const {
    return replacedChar_;
}
void TComm::SetReplacedChar(char value) {
    ChangeSetting(replacedChar_, value, &TComm::ApplyCommState);
}

quint32 TComm::ReadIntervalTimeout() const {
    return readIntervalTimeout_;
}
void TComm::SetReadIntervalTimeout(quint32 value) {
    // The timeout setters go through ApplyTimeouts instead of ApplyCommState, so an open port
    // receives all five timeouts again.
    ChangeSetting(readIntervalTimeout_, value, &TComm::ApplyTimeouts);
}
quint32 TComm::ReadTotalTimeoutMultiplier() const {
    return readTotalTimeoutMultiplier_;
}
void TComm::SetReadTotalTimeoutMultiplier(quint32 value) {
    ChangeSetting(readTotalTimeoutMultiplier_, value, &TComm::ApplyTimeouts);
}
quint32 TComm::ReadTotalTimeoutConstant() const {
    return readTotalTimeoutConstant_;
}
void TComm::SetReadTotalTimeoutConstant(quint32 value) {
    ChangeSetting(readTotalTimeoutConstant_, value, &TComm::ApplyTimeouts);
}
quint32 TComm::WriteTotalTimeoutMultiplier() const {
    return writeTotalTimeoutMultiplier_;
}
void TComm::SetWriteTotalTimeoutMultiplier(quint32 value) {
    ChangeSetting(writeTotalTimeoutMultiplier_, value, &TComm::ApplyTimeouts);
}
quint32 TComm::WriteTotalTimeoutConstant() const {
    return writeTotalTimeoutConstant_;
}
void TComm::SetWriteTotalTimeoutConstant(quint32 value) {
    // As with the other timeout setters, a new value on an open port resends every timeout, not
    // just this one.
    ChangeSetting(writeTotalTimeoutConstant_, value, &TComm::ApplyTimeouts);
}

} // namespace pttprog
