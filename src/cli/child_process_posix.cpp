#include "cli/child_process.h"

#include <QProcess>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace pttprog::cli {

namespace {

// A child learns that the station died, however it died: it is sent SIGTERM then, which stops a
// load at its next block boundary.
void StopWhenParentDies(pid_t parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) // it died before the request was made
        ::raise(SIGTERM);
}

} // namespace

void SetUpChild(QProcess& child) {
    child.setChildProcessModifier([station = ::getpid()] {
        ::setpgid(0, 0);
        StopWhenParentDies(station);
    });
}

void EndChild(QProcess& child) {
    child.terminate();
}

} // namespace pttprog::cli
