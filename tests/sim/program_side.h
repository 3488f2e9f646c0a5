#pragma once
// The program's end of the line in the radio's tests: the pseudo-terminal's slave side, opened
// and set up with plain termios, read without blocking.

#include "serial/platform/pty.h"

#include <QByteArray>
#include <cstdint>
#include <string>
#include <termios.h>
#include <vector>

class ProgramSide {
public:
    explicit ProgramSide(const std::string& path, speed_t speed = B4800);

    void setSpeed(speed_t speed);
    void send(const QByteArray& bytes);

    // Everything received so far; reads what has arrived since the last call.
    QByteArray received();
    int deliveries() const { return deliveries_; } // reads that brought bytes
    void forget();                                 // drops what was received so far

    // The radio's side is gone, as a pulled cable.
    bool lineDropped() const;

private:
    pttprog::platform::UniqueFd fd_;
    QByteArray received_;
    int deliveries_ = 0;
};

inline QByteArray bytes(const std::vector<uint8_t>& data) {
    return QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
}
