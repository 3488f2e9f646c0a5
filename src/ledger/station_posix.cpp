#include "ledger/ledger.h"

#include <cerrno>
#include <csignal>

namespace pttprog::ledger {

bool ProcessRunning(qint64 pid) {
    // EPERM: it runs, as another user.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

} // namespace pttprog::ledger
