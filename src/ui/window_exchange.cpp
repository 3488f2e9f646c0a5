#include "ui/window_exchange.h"

#include "protocol/codecs.h"
#include "protocol/messages.h"
#include "ui/main.h"
#include "ui/messagebox.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

namespace pttprog {

ButtonBusy::ButtonBusy(QAbstractButton* button, Focus focus)
    : button_(button)
    , focus_(focus) {
    button_->setEnabled(false);
}

ButtonBusy::~ButtonBusy() {
    if (!button_)
        return;
    button_->setEnabled(true);
    if (focus_ == Focus::TakeBack)
        button_->setFocus();
}

QString ChosenPort() {
    return Form1->ComboBox1->currentText();
}

QString DealerPassword() {
    return Form1->Edit1->text();
}

bool PortAndDealerPasswordGiven() {
    return !ChosenPort().isEmpty() && !DealerPassword().isEmpty();
}

std::optional<ExchangeOutcome> RunWindowExchange(QWidget* window, const WindowJob& job) {
    const auto password = ToRadioText(job.password);
    if (job.refusal || !password) {
        ShowMessage(window, job.refusal.value_or(msg::kUnencodable));
        return std::nullopt;
    }
    ExchangeJob exchange;
    exchange.portText = ChosenPort();
    exchange.password = *password;
    const ExchangeTraceRecorder trace(Form1->link(), Form1->traceFiles());
    exchange.atAttemptStart = trace.Attempts(job.atAttemptStart);
    exchange.steps = [&job](Link& link, int) { return job.steps(link); };
    return RunExchange(Form1->link(), exchange, [window](const QString& text) { ShowMessage(window, text); });
}

} // namespace pttprog
