/*
 * Base of the serial worker threads: launch() runs the subclass's run() on a std::thread, and both
 * waitEnded() and the destructor join it. postOrHangUp turns a message the notifier refuses into a
 * hang-up request.
 */
#include "serial/serial_worker.h"

#include <system_error>

namespace pttprog {

SerialWorker::SerialWorker(platform::Port& port, SerialNotifier& notifier)
    : port_(port)
    , notifier_(notifier) {}

SerialWorker::~SerialWorker() {
    waitEnded();
}

bool SerialWorker::launch() {
    try {
        thread_ = std::thread([this] { run(); });
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void SerialWorker::waitEnded() {
    if (thread_.joinable())
        thread_.join();
}

void SerialWorker::postHangupRequest() {
    notifier_.post({HangupMessage, {}, 0});
}

bool SerialWorker::postOrHangUp(SerialMessage message) {
    if (notifier_.post(std::move(message)))
        return true;
    postHangupRequest();
    return false;
}

} // namespace pttprog
