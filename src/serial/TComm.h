#pragma once
// The serial port component: owns one port, configures it from its properties, runs a receive
// and a transmit thread while open, and fires its events on the thread that created it.

#include <QObject>
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace pttprog {

namespace platform {
class Backend; // opens serial devices; the POSIX one by default, a scripted fake in tests
class Port;
} // namespace platform

enum class TDtrControl { DtrEnable, DtrDisable, DtrHandshake };
enum class TRtsControl { RtsEnable, RtsDisable, RtsHandshake, RtsTransmissionAvailable };
enum class TByteSize { _5, _6, _7, _8 };
enum class TParity { None, Odd, Even, Mark, Space };
enum class TStopBits { _1, _1_5, _2 };

// Why a port could not be opened, as the system reported it. Callers need it to tell a
// dealer "in use or gone" from "not allowed".
enum class OpenFailure { None, NotFound, Busy, PermissionDenied, NotCharDevice, Other };

class ECommsError : public std::runtime_error {
public:
    explicit ECommsError(const std::string& message, OpenFailure reason = OpenFailure::Other,
                         int systemError = 0);
    OpenFailure reason() const { return reason_; }
    int systemError() const { return systemError_; }

private:
    OpenFailure reason_;
    int systemError_;
};

class TCommNotifier; // lives on the owning thread and turns worker notifications into events
class TReadThread;
class TWriteThread;

class TComm : public QObject {
    Q_OBJECT
public:
    using TReceiveDataEvent = std::function<void(TComm* sender, const char* buffer, quint16 length)>;
    using TReceiveErrorEvent = std::function<void(TComm* sender, quint32 eventMask)>;
    using TModemStateChangeEvent = std::function<void(TComm* sender, quint32 modemEvent)>;
    using TNotifyEvent = std::function<void(TComm* sender)>;
    using TSendDataEmptyEvent = std::function<void(TComm* sender)>;

    explicit TComm(QObject* owner = nullptr, std::shared_ptr<platform::Backend> backend = {});
    ~TComm() override; // closes a port that is still open

    void OpenPort(); // throws ECommsError
    void ClosePort();
    bool SendData(const char* data, quint16 length);
    bool IsOpen() const;
    // Bytes the line has brought that the data event has not handed over yet: those of a chunk
    // still being completed (it waits for the read interval's pause, or a full buffer) and of
    // chunks on their way to this thread. Zero: nothing has come since the last delivery.
    std::size_t PendingReceiveBytes() const;

    // Published properties: getter Name(), setter SetName(value).
    QString CommName() const;
    void SetCommName(const QString& value);
    quint32 BaudRate() const;
    void SetBaudRate(quint32 value);
    bool ParityCheck() const;
    void SetParityCheck(bool value);
    bool Outx_CtsFlow() const;
    void SetOutx_CtsFlow(bool value);
    bool Outx_DsrFlow() const;
    void SetOutx_DsrFlow(bool value);
    TDtrControl DtrControl() const;
    void SetDtrControl(TDtrControl value);
    bool DsrSensitivity() const;
    void SetDsrSensitivity(bool value);
    bool TxContinueOnXoff() const;
    void SetTxContinueOnXoff(bool value);
    bool Outx_XonXoffFlow() const;
    void SetOutx_XonXoffFlow(bool value);
    bool Inx_XonXoffFlow() const;
    void SetInx_XonXoffFlow(bool value);
    bool ReplaceWhenParityError() const;
    void SetReplaceWhenParityError(bool value);
    bool IgnoreNullChar() const;
    void SetIgnoreNullChar(bool value);
    TRtsControl RtsControl() const;
    void SetRtsControl(TRtsControl value);
    quint16 XonLimit() const;
    void SetXonLimit(quint16 value);
    quint16 XoffLimit() const;
    void SetXoffLimit(quint16 value);
    TByteSize ByteSize() const;
    void SetByteSize(TByteSize value);
    TParity Parity() const;
    void SetParity(TParity value);
    TStopBits StopBits() const;
    void SetStopBits(TStopBits value);
    char XonChar() const;
    void SetXonChar(char value);
    char XoffChar() const;
    void SetXoffChar(char value);
    char ReplacedChar() const;
    void SetReplacedChar(char value);
    quint32 ReadIntervalTimeout() const;
    void SetReadIntervalTimeout(quint32 value);
    quint32 ReadTotalTimeoutMultiplier() const;
    void SetReadTotalTimeoutMultiplier(quint32 value);
    quint32 ReadTotalTimeoutConstant() const;
    void SetReadTotalTimeoutConstant(quint32 value);
    quint32 WriteTotalTimeoutMultiplier() const;
    void SetWriteTotalTimeoutMultiplier(quint32 value);
    quint32 WriteTotalTimeoutConstant() const;
    void SetWriteTotalTimeoutConstant(quint32 value);

    // Events: called on the owning thread, only when assigned.
    TReceiveDataEvent OnReceiveData;
    TReceiveErrorEvent OnReceiveError;
    TModemStateChangeEvent OnModemStateChange;
    TNotifyEvent OnRequestHangup;
    TSendDataEmptyEvent OnSendDataEmpty;

private:
    // Setters compare first; an open port gets the new value at once through apply.
    template <typename T> void ChangeSetting(T& field, T value, void (TComm::*apply)());
    void ApplyCommState();
    void ApplyTimeouts();
    void StartThreads();
    void StopReadThread();
    void StopWriteThread();

    std::shared_ptr<platform::Backend> backend_;
    std::unique_ptr<platform::Port> port_; // the port counts as open exactly while this is set
    std::unique_ptr<TCommNotifier> notifier_;
    std::unique_ptr<TReadThread> readThread_;
    std::unique_ptr<TWriteThread> writeThread_;

    QString commName_ = QStringLiteral("COM2");
    quint32 baudRate_ = 9600;
    bool parityCheck_ = false;
    bool outxCtsFlow_ = false;
    bool outxDsrFlow_ = false;
    TDtrControl dtrControl_ = TDtrControl::DtrEnable;
    bool dsrSensitivity_ = false;
    bool txContinueOnXoff_ = true;
    bool outxXonXoffFlow_ = true;
    bool inxXonXoffFlow_ = true;
    bool replaceWhenParityError_ = false;
    bool ignoreNullChar_ = false;
    TRtsControl rtsControl_ = TRtsControl::RtsEnable;
    quint16 xonLimit_ = 500;
    quint16 xoffLimit_ = 500;
    TByteSize byteSize_ = TByteSize::_8;
    TParity parity_ = TParity::None;
    TStopBits stopBits_ = TStopBits::_1;
    char xonChar_ = 0x11;
    char xoffChar_ = 0x13;
    char replacedChar_ = 0;
    quint32 readIntervalTimeout_ = 100;
    quint32 readTotalTimeoutMultiplier_ = 0;
    quint32 readTotalTimeoutConstant_ = 0;
    quint32 writeTotalTimeoutMultiplier_ = 0;
    quint32 writeTotalTimeoutConstant_ = 0;
};

} // namespace pttprog
