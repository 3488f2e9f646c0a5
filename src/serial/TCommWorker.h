#pragma once
// What the receive and transmit threads share: the open port, the notification window they
// report to, and a thread that the owner starts and joins.

#include "serial/TCommNotifier.h"

#include <thread>

namespace pttprog {

namespace platform {
class Port;
}

// A plain std::thread rather than QThread: a worker needs no event loop of its own, and a
// join is a hand-over that race checkers can see (they cannot see into Qt's wait).
class TCommWorker {
public:
    TCommWorker(platform::Port& port, TCommNotifier& notifier);
    virtual ~TCommWorker();
    TCommWorker(const TCommWorker&) = delete;
    TCommWorker& operator=(const TCommWorker&) = delete;

    // Starts the thread; false when the system could not create it.
    bool Launch();
    // Waits until the thread has ended. The port's stop signal must be set first.
    void WaitEnded();

protected:
    virtual void Execute() = 0;
    void PostHangupRequest();
    // Posts the message; when that fails, asks for a hang-up instead and returns false.
    bool PostOrHangUp(TCommMessage message);

    platform::Port& port_;
    TCommNotifier& notifier_;

private:
    std::thread thread_;
};

} // namespace pttprog
