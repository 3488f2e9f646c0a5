#pragma once
// What the window tests share: a port source they control and a message hook that records.

#include "ui/messagebox.h"
#include "serial/serialports.h"

#include <QStringList>

namespace pttprog::test {

class FakeSerialPorts : public SerialPortSource {
    Q_OBJECT
public:
    explicit FakeSerialPorts(QStringList ports = {})
        : ports_(std::move(ports)) {}

    QStringList SerialPorts() const override { return ports_; }

    // A device arrives or leaves, as the system would report it.
    void Replug(QStringList ports) {
        ports_ = std::move(ports);
        emit Changed();
    }

private:
    QStringList ports_;
};

// Records every message instead of showing it, for as long as it lives.
class RecordedMessages {
public:
    RecordedMessages()
        : previous_(SetMessageHook([this](QWidget*, const QString& text) { texts.append(text); })) {}
    ~RecordedMessages() { SetMessageHook(std::move(previous_)); }
    RecordedMessages(const RecordedMessages&) = delete;
    RecordedMessages& operator=(const RecordedMessages&) = delete;

    QStringList texts;

private:
    MessageHook previous_;
};

} // namespace pttprog::test
