#include "ui/messagebox.h"

#include "ui/appearance.h"
#include "ui/window_exchange.h"

#include <QMessageBox>
#include <utility>

namespace pttprog {

namespace {

MessageHook& InstalledHook() {
    static MessageHook hook;
    return hook;
}

// The windows' own face rather than the desktop's message font.
void UseWindowFont(QMessageBox& box) {
    constexpr int kPixelSize = 16;
    box.setFont(SongtiFont(kPixelSize));
}

} // namespace

void ShowMessage(QWidget* parent, const QString& text) {
    if (const MessageHook& hook = InstalledHook()) {
        hook(parent, text);
        return;
    }
    const QString title = QString::fromUtf16(kApplicationTitle);
    if (ExchangeRunning()) {
        // A loop of its own here would hold the running exchange up until the box is closed.
        auto* box = new QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        UseWindowFont(*box);
        box->open();
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    UseWindowFont(box);
    box.exec();
}

MessageHook SetMessageHook(MessageHook hook) {
    return std::exchange(InstalledHook(), std::move(hook));
}

} // namespace pttprog
