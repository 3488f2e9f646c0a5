#pragma once
// What the window tests share: a port source they control and a message hook that records.

#include "serial/serialports.h"
#include "ui/messagebox.h"
#include "ui/startup.h"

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

// The six windows with the given port first in the list, as the program starts with --port.
inline std::unique_ptr<TForm1> FormsOnPort(const QString& port) {
    MainWindowSetup setup;
    setup.givenPorts = {port};
    setup.ports = std::make_shared<FakeSerialPorts>();
    return CreateForms(std::move(setup));
}

} // namespace pttprog::test
