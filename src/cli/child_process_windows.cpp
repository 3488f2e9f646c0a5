#include "cli/child_process.h"

#include <QProcess>
#include <windows.h>

namespace pttprog::cli {

namespace {

// Every child joins one job that ends them all when its last handle closes: when the station
// ends, however it ends. Windows has no signal to ask for an orderly stop here, so a load in
// progress is cut off; its radio is then found by the next run's verify.
HANDLE ChildrenJob() {
    static const HANDLE job = [] {
        HANDLE created = ::CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (created)
            ::SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        return created; // held for the process's life; the system closes it at the end
    }();
    return job;
}

} // namespace

// A new process group ignores the console's Ctrl+C, as a process group of its own does on Linux.
void SetUpChild(QProcess& child) {
    child.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* arguments) { arguments->flags |= CREATE_NEW_PROCESS_GROUP; });
    QObject::connect(&child, &QProcess::started, &child, [&child] {
        if (const HANDLE job = ChildrenJob()) {
            HANDLE process = ::OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE,
                                           static_cast<DWORD>(child.processId()));
            if (process) {
                ::AssignProcessToJobObject(job, process);
                ::CloseHandle(process);
            }
        }
    });
}

// A console program has no window for QProcess::terminate() to close: it is ended outright, and
// the system closes its port handle.
void EndChild(QProcess& child) {
    child.kill();
}

} // namespace pttprog::cli
