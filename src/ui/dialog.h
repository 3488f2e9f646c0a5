#pragma once
// What the five dialogs share: the green background and empty boxes at each showing, controls
// placed at their pixel bounds, and the shape of a read or write handler (its pre-check, the
// button that stays disabled, the exchange).

#include "protocol/messages.h"
#include "ui/appearance.h"
#include "ui/messagebox.h"
#include "ui/window_exchange.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <initializer_list>
#include <optional>
#include <vector>

namespace pttprog {

// Whether a handler disables its button before or after its pre-check.
enum class BusyFrom { BeforePrecheck, AfterPrecheck };

struct Precheck {
    bool passes;
    QString message; // shown when it does not
};

using WindowSteps = std::function<StepResult(Link&)>;

class ProgrammingDialog : public QDialog {
public:
    ProgrammingDialog(RadioAccess& access, QWidget* parent)
        : QDialog(parent)
        , access_(access) {}

    // Each showing starts on the green background with empty boxes.
    void startShowing() {
        PaintFormBackground(this);
        for (QLineEdit* box : emptiedAtShowing_)
            box->clear();
    }

protected:
    void showEvent(QShowEvent* event) override {
        if (!event->spontaneous()) // restoring a minimised window is no new showing
            startShowing();
        QDialog::showEvent(event);
    }

    QLabel* AddLabel(const char* name, const QString& caption, const QRect& bounds, const QFont& font) {
        return pttprog::AddLabel(this, name, caption, bounds, font);
    }

    // A box named after its label, emptied at each showing.
    QLineEdit* AddBox(const char* name, QLabel* label, const QRect& bounds, const QFont& font,
                      int maxLength) {
        auto* box = pttprog::AddBox(this, name, AccessibleNameFrom(label->text()), bounds, font, maxLength);
        label->setBuddy(box);
        emptiedAtShowing_.push_back(box);
        return box;
    }

    // Every dialog button reads or writes the radio.
    QPushButton* AddButton(const char* name, const QString& caption, const QRect& bounds, const QFont& font) {
        QPushButton* button = pttprog::AddButton(this, name, caption, bounds, font);
        MarkStartsExchange(button);
        return button;
    }

    // The pre-check, then the exchange that job() describes once the pre-check has passed; the
    // button is disabled from before or after the pre-check until the handler ends.
    void RunHandler(QAbstractButton* button, BusyFrom order, const Precheck& precheck,
                    const std::function<WindowJob()>& job) {
        std::optional<ButtonBusy> busy;
        if (order == BusyFrom::BeforePrecheck)
            busy.emplace(button);
        if (!precheck.passes) {
            ShowMessage(this, precheck.message);
            return;
        }
        if (!busy)
            busy.emplace(button);
        RunWindowExchange(this, access_, job());
    }

    // A read logged in with the main window's dealer password: checked before the button is
    // disabled.
    void RunRead(QAbstractButton* button, const WindowSteps& steps) {
        RunHandler(button, BusyFrom::AfterPrecheck, {PortAndDealerPasswordGiven(access_), msg::kReadPrecheck},
                   [this, &steps] {
                       return WindowJob{access_.dealerPassword(), std::nullopt, {}, steps};
                   });
    }

    // A write logged in with the main window's dealer password: the button is disabled first.
    // The caller takes the values it sends once, at the click: boxesGiven is what it adds to the
    // pre-check, refusal what it refuses to send, and steps send exactly those values.
    void RunWrite(QAbstractButton* button, const QString& precheckMessage, bool boxesGiven,
                  const std::optional<QString>& refusal, const WindowSteps& steps) {
        RunHandler(button, BusyFrom::BeforePrecheck,
                   {boxesGiven && PortAndDealerPasswordGiven(access_), precheckMessage}, [&] {
                       return WindowJob{access_.dealerPassword(), refusal, {}, steps};
                   });
    }

    // Closing (the close box, Escape) while an exchange runs waits for its result.
    void reject() override {
        if (!PutOffCloseDuringExchange(this))
            QDialog::reject();
    }

private:
    RadioAccess& access_;
    std::vector<QLineEdit*> emptiedAtShowing_;
};

} // namespace pttprog
