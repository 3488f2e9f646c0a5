#include "ui/window_exchange.h"

#include "protocol/codecs.h"
#include "protocol/radio.h"
#include "ui/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QList>
#include <QWidget>
#include <utility>
#include <vector>

namespace pttprog {

namespace {

constexpr char kInertDuringExchange[] = "pttprogInertDuringExchange";

// A context menu runs a loop of its own, which would hold the exchange up until it closes.
class ContextMenuRefuser : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::ContextMenu; }
};

struct InertState {
    int depth = 0;
    std::vector<std::pair<QPointer<QWidget>, bool>> disabled;                // control, enabled before
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> putOff; // context, action
    std::unique_ptr<ContextMenuRefuser> refuser;
};

InertState& State() {
    static InertState state;
    return state;
}

void MakeInert(InertState& state) {
    for (QWidget* widget : QApplication::allWidgets()) {
        if (!widget->property(kInertDuringExchange).toBool())
            continue;
        state.disabled.emplace_back(widget, widget->isEnabled());
        widget->setEnabled(false);
    }
    state.refuser = std::make_unique<ContextMenuRefuser>();
    qApp->installEventFilter(state.refuser.get());
}

void GiveBack(InertState& state) {
    for (auto& [widget, wasEnabled] : std::exchange(state.disabled, {}))
        if (widget)
            widget->setEnabled(wasEnabled);
    state.refuser.reset();
}

} // namespace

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

void MarkStartsExchange(QWidget* control) {
    MarkInertDuringExchange(control);
}

void MarkInertDuringExchange(QWidget* control) {
    control->setProperty(kInertDuringExchange, true);
}

bool ExchangeRunning() {
    return State().depth > 0;
}

ExchangeInert::ExchangeInert() {
    InertState& state = State();
    if (state.depth++ == 0)
        MakeInert(state);
}

ExchangeInert::~ExchangeInert() {
    InertState& state = State();
    if (--state.depth == 0)
        GiveBack(state);
}

void WhenNoExchange(QObject* context, std::function<void()> action) {
    if (ExchangeRunning())
        State().putOff.emplace_back(context, std::move(action));
    else
        action();
}

bool PutOffCloseDuringExchange(QWidget* window) {
    if (!ExchangeRunning())
        return false;
    WhenNoExchange(window, [window] { window->close(); });
    return true;
}

void RunPutOff() {
    if (ExchangeRunning())
        return;
    for (const auto& [context, action] : std::exchange(State().putOff, {}))
        if (context)
            action();
}

bool PortAndDealerPasswordGiven(const RadioAccess& access) {
    return !access.chosenPort().isEmpty() && !access.dealerPassword().isEmpty();
}

std::optional<ExchangeOutcome> RunWindowExchange(QWidget* window, RadioAccess& access, const WindowJob& job) {
    // A login the radio cannot take is not sent: pasted into a box without a limit, it would
    // keep the radio busy long after the exchange.
    if (const auto refusal = job.refusal ? job.refusal : radio::RefuseDealerPassword(job.password)) {
        ShowMessage(window, *refusal);
        return std::nullopt;
    }
    ExchangeJob exchange;
    exchange.portText = access.chosenPort();
    exchange.password = ToRadioText(job.password).value(); // checked above
    const ExchangeTraceRecorder trace(access.link(), access.traceFiles());
    exchange.atAttemptStart = trace.Attempts(job.atAttemptStart);
    bool stepsRan = false;
    exchange.blocks = {[&job, &stepsRan](Link& link, int) {
        stepsRan = true;
        return job.steps(link);
    }};
    // Once the steps have sent the new password, a later attempt may find the radio holding it.
    exchange.changedLogin = [&job, &stepsRan]() -> std::optional<QByteArray> {
        if (!stepsRan || !job.newLogin)
            return std::nullopt;
        return ToRadioText(*job.newLogin);
    };
    QStringList messages;
    std::optional<ExchangeOutcome> outcome;
    {
        ExchangeInert inert;
        outcome =
            RunExchange(access.link(), exchange, [&messages](const QString& text) { messages.append(text); });
    }
    // Shown once the port is closed and the controls are back, so a box waiting for its click
    // holds nothing up.
    for (const QString& text : messages)
        ShowMessage(window, text);
    RunPutOff();
    return outcome;
}

} // namespace pttprog
