/*
 * Sends each file question or yes/no question to the hook installed by SetChoiceHooks, or to the
 * matching Qt dialog when that hook is empty.
 */
#include "ui/choices.h"

#include "ui/messagebox.h"

#include <QFileDialog>
#include <QMessageBox>
#include <utility>

namespace pttprog {

namespace {

// A function-local static, so the hooks exist from first use with both functions empty, which
// means dialogs are shown.
ChoiceHooks& InstalledHooks() {
    static ChoiceHooks hooks;
    return hooks;
}

} // namespace

QString ChooseFile(QWidget* parent, FileChoice choice, const QString& caption, const QString& filter) {
    if (const auto& hook = InstalledHooks().file)
        return hook(choice, caption);
    return choice == FileChoice::Open ? QFileDialog::getOpenFileName(parent, caption, {}, filter)
                                      : QFileDialog::getSaveFileName(parent, caption, {}, filter);
}

bool AskYesNo(QWidget* parent, const QString& question) {
    if (const auto& hook = InstalledHooks().yesNo)
        return hook(question);
    // No is the default button, so pressing Enter without choosing answers no.
    return QMessageBox::question(parent, ApplicationTitle(), question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

ChoiceHooks SetChoiceHooks(ChoiceHooks hooks) {
    return std::exchange(InstalledHooks(), std::move(hooks));
}

} // namespace pttprog
