/*
 * Runs the derived class's Execute on a std::thread, joins it on request or in the destructor, and
 * turns a message the notifier refuses into a hang-up request.
 */
#include "serial/TCommWorker.h"

#include <system_error>

namespace pttprog {

TCommWorker::TCommWorker(platform::Port& port, TCommNotifier& notifier)
    : port_(port)
    , notifier_(notifier) {}

TCommWorker::~TCommWorker() {
    WaitEnded();
}

bool TCommWorker::Launch() {
    try {
        thread_ = std::thread([this] { Execute(); });
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void TCommWorker::WaitEnded() {
    if (thread_.joinable())
        thread_.join();
}

void TCommWorker::PostHangupRequest() {
    notifier_.Post({WM_COMM_HANGUP, {}, 0});
}

bool TCommWorker::PostOrHangUp(TCommMessage message) {
    if (notifier_.Post(std::move(message)))
        return true;
    // The hang-up request's own post result is not checked.
    PostHangupRequest();
    return false;
}

} // namespace pttprog
