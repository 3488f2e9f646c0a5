#pragma once
// What the dialog tests share: the main window and its dialogs on a simulated radio's terminal, input typed,
// pasted and clicked into a dialog's real widgets, and the messages it shows.

#include "protocol/codecs.h"
#include "sim/radio.h"
#include "support/radio_support.h"
#include "ui/main_window.h"
#include "ui/messagebox.h"
#include "ui/startup.h"
#include "ui/ui_test_support.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QList>
#include <QTest>
#include <memory>

namespace pttprog::test {

// The main window and its dialogs with the simulated radio's terminal as the chosen port.
struct Bench {
    explicit Bench(sim::Options options = {})
        : radio(std::move(options))
        , mainWindow(WindowOnPort(PathOf(radio))) {}

    template <typename Control = QWidget> Control* Find(const QString& dialog, const QString& name) const {
        return Dialog(dialog)->findChild<Control*>(name);
    }
    QDialog* Dialog(const QString& name) const { return mainWindow->findChild<QDialog*>(name); }
    // The main window by its object name, or one of its dialogs; shown.
    QWidget* ShowWindow(const QString& name) const {
        QWidget* window =
            name == mainWindow->objectName() ? static_cast<QWidget*>(mainWindow.get()) : Dialog(name);
        window->show();
        return window;
    }

    // Shown without a loop of its own, so the test drives it; the show event runs as usual.
    QDialog* Show(const QString& name) const {
        QDialog* dialog = Dialog(name);
        dialog->show();
        return dialog;
    }

    sim::Radio radio;
    std::unique_ptr<MainWindow> mainWindow;
    RecordedMessages messages;
};

// Something the dealer does in a dialog: type into a box (characters beyond ASCII come from
// the input method, as Chinese does), paste into it with Ctrl+V, or click a control.
struct Input {
    enum How { Type, Paste, Click } how;
    QString control;
    QString text;
};
using Inputs = QList<Input>;

inline Input Typed(const QString& box, const QString& text) {
    return {Input::Type, box, text};
}
inline Input Pasted(const QString& box, const QString& text) {
    return {Input::Paste, box, text};
}
inline Input Clicked(const QString& control) {
    return {Input::Click, control, {}};
}

inline void CommitInputMethodText(QWidget* box, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(box, &event);
}

inline void TypeText(QWidget* box, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(box, static_cast<char>(c.unicode()));
        else
            CommitInputMethodText(box, QString(c));
    }
}

// A click near the left edge: on a radio button's indicator, inside a push button.
inline void Click(QWidget* control) {
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(8, control->height() / 2));
}

// The window's own controls are found before those of its dialogs.
inline void Apply(QWidget* window, const Inputs& inputs) {
    for (const Input& input : inputs) {
        QWidget* control = window->findChild<QWidget*>(input.control);
        QVERIFY2(control, qPrintable(input.control));
        switch (input.how) {
        case Input::Type:
            TypeText(control, input.text);
            break;
        case Input::Paste:
            QGuiApplication::clipboard()->setText(input.text);
            QTest::keyClick(control, Qt::Key_V, Qt::ControlModifier);
            break;
        case Input::Click:
            Click(control);
            break;
        }
    }
}

inline QByteArray Frame(std::initializer_list<int> head, const QByteArray& tail = {}) {
    QByteArray frame;
    for (int byte : head)
        frame.append(static_cast<char>(byte));
    return frame + tail;
}

inline QByteArray Gbk(const QString& text) {
    return ToRadioText(text).value();
}

} // namespace pttprog::test

Q_DECLARE_METATYPE(pttprog::test::Inputs)
