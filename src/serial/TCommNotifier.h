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

class TComm;

enum TCommMessageId : int {
    WM_COMM_DATA = 1025,
    WM_COMM_ERROR = 1026,
    WM_COMM_HANGUP = 1027,
    WM_COMM_MODEM = 1028,
    WM_COMM_SENT = 1029,
};

struct TCommMessage {
    TCommMessageId id = WM_COMM_HANGUP;
    std::vector<char> block; // WM_COMM_DATA: the received bytes and a closing 0 byte
    quint32 bits = 0;        // WM_COMM_ERROR, WM_COMM_MODEM
};

class TCommNotifier final : public QObject {
public:
    explicit TCommNotifier(TComm& comm);
    ~TCommNotifier() override;

    // Any thread. False when the message could not be queued.
    bool Post(TCommMessage message) noexcept;

    // Received bytes queued here and not yet fired as the data event.
    std::size_t QueuedDataBytes();

protected:
    void customEvent(QEvent* event) override;

private:
    void Fire(const TCommMessage& message);

    TComm& comm_;
    // Messages travel through this queue rather than inside Qt's events, so the hand-over
    // between threads stays visible to race checkers that cannot see into Qt.
    std::mutex mutex_;
    std::deque<TCommMessage> pending_;
    std::size_t queuedDataBytes_ = 0;
};

} // namespace pttprog
