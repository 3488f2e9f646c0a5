#include "ui/messagebox.h"

#include "ui/appearance.h"
#include "ui/window_exchange.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTextDocument>
#include <utility>

namespace pttprog {

namespace {

struct MessageboxText {
    Q_DECLARE_TR_FUNCTIONS(Messagebox)
};

MessageHook& InstalledHook() {
    static MessageHook hook;
    return hook;
}

bool IsControl(QChar c) {
    return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F);
}

bool IsLineEnd(const QString& text, qsizetype i) {
    return text[i] == '\n' || (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
}

QString Shown(const QString& text, bool keepLineEnds) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (IsControl(c) && !(keepLineEnds && IsLineEnd(text, i)))
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar('0'));
        else
            shown += c;
    }
    return shown;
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
    if (const MessageHook& hook = InstalledHook()) {
        hook(parent, text);
        return;
    }
    const QString title = ApplicationTitle();
    if (ExchangeRunning()) {
        // A loop of its own here would hold the running exchange up until the box is closed.
        auto* box = new QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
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
    return Shown(text, false);
}

QString RadioLinesShown(const QString& text) {
    return Shown(text, true);
}

QString PlainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(text.toHtmlEscaped());
}

MessageHook SetMessageHook(MessageHook hook) {
    return std::exchange(InstalledHook(), std::move(hook));
}

} // namespace pttprog
