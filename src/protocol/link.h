#pragma once
// What every window and the command line share: the one serial component, the receive strings
// it fills, and the send-and-wait transaction on them.

#include "serial/serial_port.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace pttprog {

// Milliseconds on a 32-bit counter that wraps, as the waits are defined on one.
using TickSource = std::function<quint32()>;
quint32 SystemTickCount();

// Waits at least ms milliseconds while the event loop keeps running; sleeps until the next
// event or the deadline instead of spinning.
void DelayMs(quint32 ms, const TickSource& ticks = SystemTickCount);

class Link : public QObject {
    Q_OBJECT
public:
    explicit Link(QObject* parent = nullptr, std::shared_ptr<platform::Backend> backend = {});
    ~Link() override;

    SerialPort serialPort;
    QString RxHex;     // every received byte as two upper-case hex digits
    QByteArray RxText; // each delivery's bytes up to its first zero byte

    void receiveData(SerialPort* sender, const char* buffer, quint16 length);
    void ClearReceived();

    // Sends the frame, then waits up to 51 slices of 10 ms for RxHex to be exactly
    // expectedLength characters long; returns RxHex as it is then.
    QString Transact(const QByteArray& frame, int expectedLength);
    void Send(const QByteArray& bytes);

    // True while an exchange or a version query holds the port.
    bool InUse() const { return inUse_; }
    void SetInUse(bool value) { inUse_ = value; }

    // Set when the component reports the line gone (a pulled cable, an unplugged adapter);
    // cleared when a port is opened again.
    bool LineLost() const { return lineLost_; }
    void ClearLineLost() { lineLost_ = false; }

    // Support trace of every byte on the line; unset unless asked for.
    std::function<void(bool sent, const QByteArray& bytes)> Trace;

private:
    bool inUse_ = false;
    bool lineLost_ = false;
};

} // namespace pttprog
