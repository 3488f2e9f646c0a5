#pragma once
// What the receive and transmit threads share: the open port, the notification window they
// report to, and a thread that the owner starts and joins.

#include "serial/serial_notifier.h"

#include <thread>

namespace pttprog {

namespace platform {
class Port;
}

// A plain std::thread rather than QThread: a worker needs no event loop of its own, and a
// join is a hand-over that race checkers can see (they cannot see into Qt's wait).
class SerialWorker {
public:
    SerialWorker(platform::Port& port, SerialNotifier& notifier);
    virtual ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // Starts the thread; false when the system could not create it.
    bool launch();
    // Waits until the thread has ended. The port's stop signal must be set first.
    void waitEnded();

protected:
    virtual void run() = 0;
    void postHangupRequest();
    // Posts the message; when that fails, asks for a hang-up instead and returns false.
    bool postOrHangUp(SerialMessage message);

    platform::Port& port_;
    SerialNotifier& notifier_;

private:
    std::thread thread_;
};

} // namespace pttprog
