#pragma once
// Shared by the serial tests on every system: a recorder of everything a SerialPort fires.

#include "serial/serial_port.h"

#include <QByteArray>
#include <QList>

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

} // namespace pttprog::test
