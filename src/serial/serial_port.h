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

enum class DtrControl { Enable, Disable, Handshake };
// Toggle: RTS raised only while bytes are being sent.
enum class RtsControl { Enable, Disable, Handshake, Toggle };
enum class DataBits { Five, Six, Seven, Eight };
enum class Parity { None, Odd, Even, Mark, Space };
enum class StopBits { One, OneAndHalf, Two };

// Why a port could not be opened, as the system reported it. Callers need it to tell a
// dealer "in use or gone" from "not allowed".
enum class OpenFailure { None, NotFound, Busy, PermissionDenied, NotCharDevice, Other };

class SerialError : public std::runtime_error {
public:
    explicit SerialError(const std::string& message, OpenFailure reason = OpenFailure::Other,
                         int systemError = 0);
    OpenFailure reason() const { return reason_; }
    int systemError() const { return systemError_; }

private:
    OpenFailure reason_;
    int systemError_;
};

class SerialNotifier; // lives on the owning thread and turns worker notifications into events
class ReceiveThread;
class TransmitThread;

class SerialPort : public QObject {
    Q_OBJECT
public:
    using ReceiveDataHandler = std::function<void(SerialPort* sender, const char* buffer, quint16 length)>;
    using ReceiveErrorHandler = std::function<void(SerialPort* sender, quint32 eventMask)>;
    using ModemStateChangeHandler = std::function<void(SerialPort* sender, quint32 modemEvent)>;
    using NotifyHandler = std::function<void(SerialPort* sender)>;
    using SendQueueEmptyHandler = std::function<void(SerialPort* sender)>;

    explicit SerialPort(QObject* owner = nullptr, std::shared_ptr<platform::Backend> backend = {});
    ~SerialPort() override; // closes a port that is still open

    void open(); // throws SerialError
    void close();
    bool send(const char* data, quint16 length);
    bool isOpen() const;
    // Bytes the line has brought that the data event has not handed over yet: those of a chunk
    // still being completed (it waits for the read interval's pause, or a full buffer) and of
    // chunks on their way to this thread. Zero: nothing has come since the last delivery.
    std::size_t pendingReceiveBytes() const;

    // Properties: getter name(), setter setName(value).
    QString portName() const;
    void setPortName(const QString& value);
    quint32 baudRate() const;
    void setBaudRate(quint32 value);
    bool parityCheck() const;
    void setParityCheck(bool value);
    bool ctsOutputFlow() const;
    void setCtsOutputFlow(bool value);
    bool dsrOutputFlow() const;
    void setDsrOutputFlow(bool value);
    DtrControl dtrControl() const;
    void setDtrControl(DtrControl value);
    bool dsrSensitivity() const;
    void setDsrSensitivity(bool value);
    bool txContinueOnXoff() const;
    void setTxContinueOnXoff(bool value);
    bool xonXoffOutputFlow() const;
    void setXonXoffOutputFlow(bool value);
    bool xonXoffInputFlow() const;
    void setXonXoffInputFlow(bool value);
    bool replaceOnParityError() const;
    void setReplaceOnParityError(bool value);
    bool ignoreNullChar() const;
    void setIgnoreNullChar(bool value);
    RtsControl rtsControl() const;
    void setRtsControl(RtsControl value);
    quint16 xonLimit() const;
    void setXonLimit(quint16 value);
    quint16 xoffLimit() const;
    void setXoffLimit(quint16 value);
    DataBits dataBits() const;
    void setDataBits(DataBits value);
    Parity parity() const;
    void setParity(Parity value);
    StopBits stopBits() const;
    void setStopBits(StopBits value);
    char xonChar() const;
    void setXonChar(char value);
    char xoffChar() const;
    void setXoffChar(char value);
    char replacementChar() const;
    void setReplacementChar(char value);
    quint32 readIntervalTimeout() const;
    void setReadIntervalTimeout(quint32 value);
    quint32 readTotalTimeoutMultiplier() const;
    void setReadTotalTimeoutMultiplier(quint32 value);
    quint32 readTotalTimeoutConstant() const;
    void setReadTotalTimeoutConstant(quint32 value);
    quint32 writeTotalTimeoutMultiplier() const;
    void setWriteTotalTimeoutMultiplier(quint32 value);
    quint32 writeTotalTimeoutConstant() const;
    void setWriteTotalTimeoutConstant(quint32 value);

    // Events: called on the owning thread, only when assigned.
    ReceiveDataHandler onReceiveData;
    ReceiveErrorHandler onReceiveError;
    ModemStateChangeHandler onModemStateChange;
    NotifyHandler onHangupRequest;
    SendQueueEmptyHandler onSendQueueEmpty;

private:
    // Setters compare first; an open port gets the new value at once through apply.
    template <typename T> void changeSetting(T& field, T value, void (SerialPort::*apply)());
    void applyLineSettings();
    void applyTimeouts();
    void startThreads();
    void stopReceiveThread();
    void stopTransmitThread();

    std::shared_ptr<platform::Backend> backend_;
    std::unique_ptr<platform::Port> port_; // the port counts as open exactly while this is set
    std::unique_ptr<SerialNotifier> notifier_;
    std::unique_ptr<ReceiveThread> receiveThread_;
    std::unique_ptr<TransmitThread> transmitThread_;

    QString portName_ = QStringLiteral("COM2");
    quint32 baudRate_ = 9600;
    bool parityCheck_ = false;
    bool outxCtsFlow_ = false;
    bool outxDsrFlow_ = false;
    DtrControl dtrControl_ = DtrControl::Enable;
    bool dsrSensitivity_ = false;
    bool txContinueOnXoff_ = true;
    bool outxXonXoffFlow_ = true;
    bool inxXonXoffFlow_ = true;
    bool replaceWhenParityError_ = false;
    bool ignoreNullChar_ = false;
    RtsControl rtsControl_ = RtsControl::Enable;
    quint16 xonLimit_ = 500;
    quint16 xoffLimit_ = 500;
    DataBits byteSize_ = DataBits::Eight;
    Parity parity_ = Parity::None;
    StopBits stopBits_ = StopBits::One;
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
