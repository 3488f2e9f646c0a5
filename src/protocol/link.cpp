/*
 * Provides a wrapping millisecond clock and a wait that keeps the event loop running. Link owns
 * the serial component and gathers each delivery into RxHex and RxText through its receive
 * callback. It also sends frames, or sends one and waits for a reply of a given length.
 */
#include "protocol/link.h"

#include "protocol/codecs.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>

namespace pttprog {

quint32 SystemTickCount() {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Keeps only the low 32 bits, so the count wraps about every 49.7 days. Waits subtract
    // unsigned values, which stays right across the wrap.
    return static_cast<quint32>(ms);
}

void DelayMs(quint32 ms, const TickSource& ticks) {
    const quint32 start = ticks();
    // Wakes the blocking event wait at the deadline when nothing else arrives.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    for (;;) {
        // Handles events already queued first, so received data is delivered even for a zero wait.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const quint32 now = ticks();
        const bool wrapped = static_cast<qint32>(now) < static_cast<qint32>(start);
        if (now - start >= ms || wrapped)
            return;
        // Rearmed to the time left on each pass, because the blocking call below returns on any
        // event, not only this timer.
        wake.start(static_cast<int>(ms - (now - start)));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

Link::Link(QObject* parent, std::shared_ptr<platform::Backend> backend)
    : QObject(parent)
    , serialPort(nullptr, std::move(backend)) {
    // The line settings the radios use; everything else keeps the component's defaults.
    serialPort.setBaudRate(57600);
    serialPort.setXonXoffOutputFlow(false);
    serialPort.setXonXoffInputFlow(false);
    serialPort.onReceiveData = [this](SerialPort* sender, const char* buffer, quint16 length) {
        receiveData(sender, buffer, length);
    };
    serialPort.onHangupRequest = [this](SerialPort*) { lineLost_ = true; };
}

Link::~Link() = default;

void Link::receiveData(SerialPort*, const char* buffer, quint16 length) {
    const QByteArray bytes(buffer, length);
    if (Trace)
        Trace(false, bytes);
    RxHex += ToHex(bytes);
    const qsizetype zero = bytes.indexOf('\0');
    // Each delivery is cut at its own first zero byte. A delivery of "AB", zero, "CD" adds "AB",
    // and the next delivery is appended whole.
    RxText += zero < 0 ? bytes : bytes.left(zero);
}

void Link::ClearReceived() {
    RxHex.clear();
    RxText.clear();
}

void Link::Send(const QByteArray& bytes) {
    if (Trace)
        Trace(true, bytes);
    // The component takes at most 65,535 bytes a call; a longer frame goes in pieces, never cut.
    constexpr qsizetype kMostPerCall = 0xFFFF;
    // For example, 70,000 bytes go out as 65,535 and then 4,465.
    for (qsizetype at = 0; at < bytes.size(); at += kMostPerCall)
        serialPort.send(bytes.constData() + at,
                        static_cast<quint16>(std::min(kMostPerCall, bytes.size() - at)));
}

QString Link::Transact(const QByteArray& frame, int expectedLength) {
    constexpr int kSlices = 51;
    constexpr quint32 kSliceMs = 10;
    Send(frame);
    // Does not clear the receive strings, so bytes already in RxHex count toward expectedLength
    // and callers clear first. A reply longer than expected waits out all 51 slices.
    for (int i = 0; i < kSlices; ++i) {
        DelayMs(kSliceMs);
        if (RxHex.size() == expectedLength || lineLost_)
            break;
    }
    return RxHex;
}

} // namespace pttprog
