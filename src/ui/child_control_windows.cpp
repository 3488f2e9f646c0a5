// How the window program stops its pttprog-cli children on Windows, where Ctrl+C is a console
// event rather than a signal.
#include "ui/cli_child.h"

#include <QTimer>
#include <windows.h>

namespace pttprog {

namespace {

constexpr int kCtrlCRepeatMs = 3'000;

// Ctrl+C raised in a child's console reaches this program too while it is joined to it.
BOOL WINAPI SwallowCtrlC(DWORD event) {
    return event == CTRL_C_EVENT ? TRUE : FALSE;
}

// The child is a console program with a hidden console of its own (QProcess gives it one when
// this window program has none). This program joins that console just long enough to raise
// Ctrl+C there. It swallows the event with a handler rather than by ignoring Ctrl+C: the ignoring
// is inherited, and every station started afterwards would be deaf to 停止. The station's own
// children run in process groups of their own, which a console's Ctrl+C does not reach, as on
// Linux.
void RaiseCtrlC(qint64 processId) {
    static const bool swallowing = ::SetConsoleCtrlHandler(SwallowCtrlC, TRUE) != 0;
    if (!swallowing || processId <= 0 || !::AttachConsole(static_cast<DWORD>(processId)))
        return;
    ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    ::FreeConsole();
}

} // namespace

// A console event can go astray where a signal cannot (a console still being set up, Wine's
// delivery), so it is raised again every few seconds until the child has ended. That is safe here
// as it would not be on Linux: on Windows a further Ctrl+C only repeats the request to stop at
// the next block boundary.
void InterruptChild(QProcess& child) {
    RaiseCtrlC(child.processId());
    auto* again = new QTimer(&child);
    QObject::connect(again, &QTimer::timeout, &child, [&child] { RaiseCtrlC(child.processId()); });
    QObject::connect(&child, &QProcess::finished, again, &QObject::deleteLater);
    again->start(kCtrlCRepeatMs);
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
