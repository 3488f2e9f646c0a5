/*
 * Routes every message the windows show through ShowMessage: a hook installed with SetMessageHook
 * takes the text when set, and otherwise a plain-text OK box captioned with the translated
 * application title appears. With no exchange running the box blocks in exec; while one runs it is
 * opened without a loop of its own. The hook sits in a function-local static that SetMessageHook
 * swaps. The other helpers pass a radio's text to ControlsMadeVisible, or wrap a tooltip that Qt
 * would take for markup.
 */
#include "ui/messagebox.h"

#include "protocol/codecs.h"
#include "ui/appearance.h"
#include "ui/window_exchange.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTextDocument>
#include <utility>

namespace pttprog {

namespace {

// Gives tr() the context Messagebox in a namespace that has no QObject of its own.
struct MessageboxText {
    Q_DECLARE_TR_FUNCTIONS(Messagebox)
};

MessageHook& InstalledHook() {
    static MessageHook hook;
    return hook;
}

// The windows' own face rather than the desktop's message font.
void UseWindowFace(QMessageBox& box) {
    constexpr int kPixelSize = 16;
    box.setFont(SongtiFont(kPixelSize));
    box.setTextFormat(Qt::PlainText);
}

} // namespace

QString ApplicationTitle() {
    return MessageboxText::tr("写码");
}

void ShowMessage(QWidget* parent, const QString& text) {
    // An empty std::function tests false, so only a set hook skips the box.
    if (const MessageHook& hook = InstalledHook()) {
        hook(parent, text);
        return;
    }
    const QString title = ApplicationTitle();
    if (ExchangeRunning()) {
        // A loop of its own here would hold the running exchange up until the box is closed.
        auto* box = new QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
        // Nothing holds the box once this returns, so it deletes itself when closed.
        box->setAttribute(Qt::WA_DeleteOnClose);
        UseWindowFace(*box);
        box->open();
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    UseWindowFace(box);
    box.exec();
}

QString RadioTextShown(const QString& text) {
    return ControlsMadeVisible(text);
}

QString RadioLinesShown(const QString& text) {
    return ControlsMadeVisible(text, true);
}

QString PlainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text))
        return text;
    // Escaped and wrapped in a pre-wrap paragraph, so Qt still treats it as rich text but shows
    // its characters and line breaks as given: "<b>" appears as those three characters.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(text.toHtmlEscaped());
}

MessageHook SetMessageHook(MessageHook hook) {
    // std::exchange hands back the previous hook so that the caller can restore it.
    return std::exchange(InstalledHook(), std::move(hook));
}

} // namespace pttprog
