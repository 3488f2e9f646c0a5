#include "serial/TCommWorker.h"

namespace pttprog {

TCommWorker::TCommWorker(platform::Port& port, TCommNotifier& notifier)
    : port_(port)
    , notifier_(notifier) {}

bool TCommWorker::Launch(Priority priority) {
    start(priority);
    // QThread reports a failed creation only by being neither running nor finished.
    return isRunning() || isFinished();
}

void TCommWorker::WaitEnded() {
    wait();
    [[maybe_unused]] const bool ended = ended_.load(std::memory_order_acquire);
    Q_ASSERT(ended);
}

void TCommWorker::PostHangupRequest() { notifier_.Post({WM_COMM_HANGUP, {}, 0}); }

bool TCommWorker::PostOrHangUp(TCommMessage message) {
    if (notifier_.Post(std::move(message)))
        return true;
    PostHangupRequest();
    return false;
}

void TCommWorker::run() {
    Execute();
    ended_.store(true, std::memory_order_release);
}

} // namespace pttprog
