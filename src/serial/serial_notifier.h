#pragma once
// The component's notification window: a QObject on the owning thread. The worker threads
// queue messages here; each one is fired as the matching event on the owning thread.

#include <QEvent>
#include <QObject>
#include <QtGlobal>
#include <deque>
#include <mutex>
#include <vector>

namespace pttprog {

class SerialPort;

enum SerialMessageId : int {
    DataMessage = 1025,
    LineErrorMessage = 1026,
    HangupMessage = 1027,
    ModemMessage = 1028,
    QueueEmptyMessage = 1029,
};

struct SerialMessage {
    SerialMessageId id = HangupMessage;
    std::vector<char> block; // DataMessage: the received bytes and a closing 0 byte
    quint32 bits = 0;        // LineErrorMessage, ModemMessage
};

class SerialNotifier final : public QObject {
public:
    explicit SerialNotifier(SerialPort& comm);
    ~SerialNotifier() override;

    // Any thread. False when the message could not be queued.
    bool post(SerialMessage message) noexcept;

    // Received bytes queued here and not yet fired as the data event.
    std::size_t queuedDataBytes();

protected:
    void customEvent(QEvent* event) override;

private:
    void fire(const SerialMessage& message);

    SerialPort& serialPort_;
    // Messages travel through this queue rather than inside Qt's events, so the hand-over
    // between threads stays visible to race checkers that cannot see into Qt.
    std::mutex mutex_;
    std::deque<SerialMessage> pending_;
    std::size_t queuedDataBytes_ = 0;
};

} // namespace pttprog
