// How the window program stops its pttprog-cli children on POSIX systems: by the signals Ctrl+C
// and a dying parent send.
#include "ui/cli_child.h"

#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace pttprog {

void InterruptChild(QProcess& child) {
    if (child.processId() > 0)
        ::kill(static_cast<pid_t>(child.processId()), SIGINT);
}

// Linux tells the child when the thread that started it ends; the window program starts its
// children from its one GUI thread, which lives as long as the program.
void InterruptWhenThisProgramEnds(QProcess& child) {
    child.setChildProcessModifier([parent = ::getpid()] {
        ::prctl(PR_SET_PDEATHSIG, SIGINT);
        if (::getppid() != parent) // it ended before the request was made
            ::raise(SIGINT);
    });
}

} // namespace pttprog
