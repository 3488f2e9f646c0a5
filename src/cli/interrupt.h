#pragma once
// Ctrl+C, a polite kill and a hang-up during an exchange: the signal only wakes the event loop
// through a pipe, and the handler runs there, inside the exchange's waits, where it may close
// the port.

#include "serial/platform/pty.h"

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace pttprog::cli {

// Writes to a pipe whose reader is gone then fail (and are reported) instead of ending the process.
void IgnoreBrokenPipes();

class InterruptWatch : public QObject {
    Q_OBJECT
public:
    // onSignal gets the signal number; it is expected to end the process.
    explicit InterruptWatch(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
    ~InterruptWatch() override; // puts the default dispositions back
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

private:
    void Drain();

    platform::UniqueFd readEnd_;
    platform::UniqueFd writeEnd_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void(int)> onSignal_;
};

} // namespace pttprog::cli
