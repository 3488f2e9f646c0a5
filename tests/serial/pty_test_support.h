#pragma once
// The far end of a pseudo-terminal driven from the test thread, and what the process holds.

#include "serial/platform/pty.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <cerrno>
#include <poll.h>

namespace pttprog::test {

inline void waitForMaster(const platform::PseudoTerminal& pty, short events) {
    pollfd fd{pty.masterFd(), events, 0};
    ::poll(&fd, 1, 10);
    QCoreApplication::processEvents();
}

// Writes everything on the master side, waiting while the terminal's buffer is full.
inline bool writeToMaster(platform::PseudoTerminal& pty, const QByteArray& bytes, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    qsizetype offset = 0;
    while (offset < bytes.size() && !deadline.hasExpired()) {
        const long written = pty.writeMaster(bytes.constData() + offset, bytes.size() - offset);
        if (written > 0)
            offset += written;
        else if (written < 0 && errno != EAGAIN)
            return false;
        else
            waitForMaster(pty, POLLOUT);
    }
    return offset == bytes.size();
}

// Reads from the master side until count bytes are in or the time is up; the event loop
// keeps running meanwhile.
inline QByteArray readFromMaster(platform::PseudoTerminal& pty, qsizetype count, int timeoutMs = 10000) {
    QByteArray bytes;
    QDeadlineTimer deadline(timeoutMs);
    char buffer[4096];
    while (bytes.size() < count && !deadline.hasExpired()) {
        const long got = pty.readMaster(buffer, sizeof buffer);
        if (got > 0)
            bytes.append(buffer, got);
        else
            waitForMaster(pty, POLLIN);
    }
    return bytes;
}

inline qsizetype openDescriptorCount() {
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size();
}

inline qsizetype threadCount() {
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size();
}

} // namespace pttprog::test
