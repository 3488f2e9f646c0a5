#include "ui/messagebox.h"

#include <QMessageBox>
#include <utility>

namespace pttprog {

namespace {

MessageHook& InstalledHook() {
    static MessageHook hook;
    return hook;
}

} // namespace

void ShowMessage(QWidget* parent, const QString& text) {
    if (const MessageHook& hook = InstalledHook()) {
        hook(parent, text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf16(kApplicationTitle), text, QMessageBox::Ok,
                    parent);
    box.exec();
}

MessageHook SetMessageHook(MessageHook hook) {
    return std::exchange(InstalledHook(), std::move(hook));
}

} // namespace pttprog
