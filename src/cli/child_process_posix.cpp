#include "cli/child_process.h"

#include <QProcess>
#include <unistd.h>

namespace pttprog::cli {

void SetUpChild(QProcess& child) {
    child.setChildProcessModifier([] { ::setpgid(0, 0); });
}

void EndChild(QProcess& child) {
    child.terminate();
}

} // namespace pttprog::cli
