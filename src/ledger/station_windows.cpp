/*
 * Tells whether a process number names a running process on Windows, counting one that may not be
 * opened as running.
 */
#include "ledger/ledger.h"

#include <windows.h>

namespace pttprog::ledger {

bool ProcessRunning(qint64 pid) {
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return running;
}

} // namespace pttprog::ledger
