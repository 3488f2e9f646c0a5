#pragma once
// What the receive and transmit threads share: the open port, the notification window they
// report to, and an end that the owner can wait for.

#include "serial/TCommNotifier.h"

#include <QThread>
#include <atomic>

namespace pttprog {

namespace platform {
class Port;
}

class TCommWorker : public QThread {
public:
    TCommWorker(platform::Port& port, TCommNotifier& notifier);

    // Starts the thread; false when the system could not create it.
    bool Launch(Priority priority);
    // Waits until the body has returned. The port's stop signal must be set first.
    void WaitEnded();

protected:
    virtual void Execute() = 0;
    void PostHangupRequest();
    // Posts the message; when that fails, asks for a hang-up instead and returns false.
    bool PostOrHangUp(TCommMessage message);

    platform::Port& port_;
    TCommNotifier& notifier_;

private:
    void run() final;

    // Set when Execute() has returned; read after QThread::wait() so that race checkers, which
    // cannot see into Qt's wait, also see everything the thread did.
    std::atomic<bool> ended_{false};
};

} // namespace pttprog
