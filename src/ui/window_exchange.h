#pragma once
// What every window's read and write handlers share: the button that stays disabled while it
// talks to the radio, the main window's port choice and dealer password, and an exchange whose
// messages appear in message boxes.
//
// One exchange at a time, never paused by a window of ours: while one runs, every control that
// would start another exchange or open a window is disabled (and given back its state after),
// context menus stay shut, messages do not run a loop of their own, and a window asked to close
// closes once the exchange has ended and shown its result.

#include "protocol/exchange.h"
#include "protocol/trace.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QAbstractButton;
class QWidget;

namespace pttprog {

// Disables the button for its lifetime and enables it again on every way out; main-window
// buttons also take the focus back.
class ButtonBusy {
public:
    enum class Focus { Keep, TakeBack };
    explicit ButtonBusy(QAbstractButton* button, Focus focus = Focus::Keep);
    ~ButtonBusy();
    ButtonBusy(const ButtonBusy&) = delete;
    ButtonBusy& operator=(const ButtonBusy&) = delete;

private:
    QPointer<QAbstractButton> button_;
    Focus focus_;
};

// Marks a control that starts an exchange or opens a window: it is disabled while any exchange
// runs.
void MarkStartsExchange(QWidget* control);
// Marks a control whose change would alter what a running exchange is about (the port list): it
// is disabled meanwhile, like the controls that start one.
void MarkInertDuringExchange(QWidget* control);

// True while an exchange or a version query of the windows runs.
bool ExchangeRunning();

// For the length of one exchange or query: the marked controls disabled, context menus refused,
// and the windows asked to close meanwhile closed at the end.
class ExchangeInert {
public:
    ExchangeInert();
    ~ExchangeInert();
    ExchangeInert(const ExchangeInert&) = delete;
    ExchangeInert& operator=(const ExchangeInert&) = delete;
};

// Runs action at once when no exchange runs, else once the running one has ended and shown its
// result; dropped when context is destroyed before.
void WhenNoExchange(QObject* context, std::function<void()> action);
// A window asked to close while an exchange runs: true when the close has been put off until the
// exchange ends (the caller then ignores the request).
bool PutOffCloseDuringExchange(QWidget* window);
// Runs what was put off (closes, port list changes), once the exchange has ended and its result
// has been shown.
void RunPutOff();

// What a window needs from the main window to talk to the radio: the port chosen there, the
// dealer password typed there, and the one link with its trace files.
class RadioAccess {
public:
    virtual QString chosenPort() const = 0;
    virtual QString dealerPassword() const = 0;
    virtual Link& link() = 0;
    virtual const TraceFiles& traceFiles() const = 0;

protected:
    ~RadioAccess() = default;
};

bool PortAndDealerPasswordGiven(const RadioAccess& access);

struct WindowJob {
    QString password;                                // login password
    std::optional<QString> refusal;                  // why the input must not be sent, if it must not
    std::function<void(int attempt)> atAttemptStart; // right after each attempt's baud rate
    std::function<StepResult(Link&)> steps;
    std::optional<QString> newLogin = {}; // the dealer password the steps set, if they set one
};

// Runs the exchange on the main window's link and port, with its messages shown over window
// once it has ended. Input that cannot be sent is refused with its message before the port is
// opened (nullopt).
std::optional<ExchangeOutcome> RunWindowExchange(QWidget* window, RadioAccess& access, const WindowJob& job);

} // namespace pttprog
