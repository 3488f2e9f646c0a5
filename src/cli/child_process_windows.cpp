#include "cli/child_process.h"

#include <QProcess>
#include <windows.h>

namespace pttprog::cli {

// A new process group ignores the console's Ctrl+C, as a process group of its own does on Linux.
void SetUpChild(QProcess& child) {
    child.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* arguments) { arguments->flags |= CREATE_NEW_PROCESS_GROUP; });
}

// A console program has no window for QProcess::terminate() to close: it is ended outright, and
// the system closes its port handle.
void EndChild(QProcess& child) {
    child.kill();
}

} // namespace pttprog::cli
