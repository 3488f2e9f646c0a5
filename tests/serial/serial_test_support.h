#pragma once
// Shared by the serial tests: a recorder of everything a SerialPort fires, and the far end of a
// pseudo-terminal driven from the test thread.

#include "serial/platform/pty.h"
#include "serial/serial_port.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QList>
#include <cerrno>
#include <poll.h>

namespace pttprog::test {

struct PortRecorder {
    explicit PortRecorder(SerialPort& comm) {
        comm.onReceiveData = [this](SerialPort*, const char* buffer, quint16 length) {
            chunks.append(QByteArray(buffer, length));
            chunksTerminated = chunksTerminated && buffer[length] == '\0';
        };
        comm.onReceiveError = [this](SerialPort*, quint32 bits) { errors.append(bits); };
        comm.onModemStateChange = [this](SerialPort*, quint32 bits) { modemEvents.append(bits); };
        comm.onHangupRequest = [this](SerialPort*) { ++hangups; };
        comm.onSendQueueEmpty = [this](SerialPort*) { ++sendQueueEmpty; };
    }

    QByteArray received() const { return chunks.join(); }

    QList<QByteArray> chunks;
    bool chunksTerminated = true; // every buffer had a 0 byte after its last byte
    QList<quint32> errors;
    QList<quint32> modemEvents;
    int hangups = 0;
    int sendQueueEmpty = 0;
};

// Bytes that show where each one came from, to catch reordering and losses.
inline QByteArray patternBytes(int count) {
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<char>('A' + (i * 7 + i / 26) % 26);
    return bytes;
}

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
