// How the window program stops its pttprog-cli children on Windows, where Ctrl+C is a console
// event rather than a signal.
#include "ui/cli_child.h"

#include <windows.h>

namespace pttprog {

// The child is a console program with a hidden console of its own (QProcess gives it one when
// this window program has none). This program joins that console just long enough to raise
// Ctrl+C there, ignoring the event itself. The station's own children run in process groups of
// their own, which a console's Ctrl+C does not reach, as on Linux.
void InterruptChild(QProcess& child) {
    const auto processId = static_cast<DWORD>(child.processId());
    if (processId == 0 || !::AttachConsole(processId))
        return;
    ::SetConsoleCtrlHandler(nullptr, TRUE);
    ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    ::FreeConsole();
}

namespace {

// One job for the children: the system closes its last handle when this program ends, however
// it ends, and the job then ends them. Windows has no way to ask for the orderly stop here; the
// station's log already holds a "loading" record for any radio that was being written.
HANDLE ChildrenJob() {
    static const HANDLE job = [] {
        HANDLE created = ::CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (created)
            ::SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        return created; // held for the program's life
    }();
    return job;
}

} // namespace

void InterruptWhenThisProgramEnds(QProcess& child) {
    QObject::connect(&child, &QProcess::started, &child, [&child] {
        const HANDLE job = ChildrenJob();
        if (!job)
            return;
        if (HANDLE process = ::OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE,
                                           static_cast<DWORD>(child.processId()))) {
            ::AssignProcessToJobObject(job, process);
            ::CloseHandle(process);
        }
    });
}

} // namespace pttprog
