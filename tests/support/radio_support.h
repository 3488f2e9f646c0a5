#pragma once
// What tests against the simulated radio share: its memory and what it heard, as byte arrays.

#include "protocol/codecs.h"
#include "sim/radio.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

namespace pttprog::test {

inline QByteArray Bytes(const std::vector<uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

inline QByteArray Ff(int n) {
    return QByteArray(n, static_cast<char>(0xFF));
}

// A counted text field as the radio stores it: length byte, text, 0xFF fill.
inline QByteArray Field(const QByteArray& text, int width = 16) {
    return QByteArray(1, char(text.size())) + text + Ff(width - 1 - int(text.size()));
}

inline QString PathOf(const sim::Radio& radio) {
    return QString::fromStdString(radio.path());
}

// The commands the radio heard after the logins, in order: no echo-off, no login.
inline QList<QByteArray> CommandsHeard(const sim::Radio& radio) {
    QList<QByteArray> commands;
    for (const auto& bytes : radio.heard()) {
        const QByteArray command = Bytes(bytes);
        if (command != kEchoOff && !command.startsWith(kLoginPrefix))
            commands.append(command);
    }
    return commands;
}

// Logins the radio heard (accepted or not), with the password bytes after the prefix.
inline QList<QByteArray> LoginsHeard(const sim::Radio& radio) {
    QList<QByteArray> logins;
    for (const auto& bytes : radio.heard())
        if (const QByteArray command = Bytes(bytes); command.startsWith(kLoginPrefix))
            logins.append(command.mid(kLoginPrefix.size()));
    return logins;
}

} // namespace pttprog::test
