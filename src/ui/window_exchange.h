#pragma once
// What every window's read and write handlers share: the button that stays disabled while it
// talks to the radio, the main window's port choice and dealer password, and an exchange whose
// messages appear in message boxes.

#include "protocol/exchange.h"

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

// The port text and the dealer password of the main window.
QString ChosenPort();
QString DealerPassword();
bool PortAndDealerPasswordGiven();

struct WindowJob {
    QString password;                                // login password
    std::optional<QString> refusal;                  // why the input must not be sent, if it must not
    std::function<void(int attempt)> atAttemptStart; // right after each attempt's baud rate
    std::function<StepResult(Link&)> steps;
};

// Runs the exchange on the main window's link and port, with its messages shown over window.
// Input that cannot be sent is refused with its message before the port is opened (nullopt).
std::optional<ExchangeOutcome> RunWindowExchange(QWidget* window, const WindowJob& job);

} // namespace pttprog
