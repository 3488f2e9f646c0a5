#pragma once
// What the window tests share: a port source they control and a message hook that records.

#include "serial/serialports.h"
#include "ui/choices.h"
#include "ui/main_window.h"
#include "ui/messagebox.h"
#include "ui/startup.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <functional>

namespace pttprog::test {

class FakeSerialPorts : public SerialPortSource {
    Q_OBJECT
public:
    explicit FakeSerialPorts(QStringList ports = {}, QMap<QString, QString> descriptions = {})
        : ports_(std::move(ports))
        , descriptions_(std::move(descriptions)) {}

    QStringList SerialPorts() const override { return ports_; }
    QString Description(const QString& port) const override { return descriptions_.value(port); }

    // A device arrives or leaves, as the system would report it.
    void Replug(QStringList ports) {
        ports_ = std::move(ports);
        emit Changed();
    }

private:
    QStringList ports_;
    QMap<QString, QString> descriptions_;
};

// Records every message instead of showing it, for as long as it lives, with the buttons of
// its window that were disabled while it showed (which tells a handler's order of steps).
class RecordedMessages {
public:
    RecordedMessages()
        : previous_(SetMessageHook([this](QWidget* parent, const QString& text) { Record(parent, text); })) {}
    ~RecordedMessages() { SetMessageHook(std::move(previous_)); }
    RecordedMessages(const RecordedMessages&) = delete;
    RecordedMessages& operator=(const RecordedMessages&) = delete;

    QStringList texts;
    QList<QStringList> disabledButtons; // object names, one list per message
    std::function<void()> onEach;       // looks at the windows as each message shows

private:
    void Record(QWidget* parent, const QString& text) {
        if (onEach)
            onEach();
        QStringList disabled;
        if (parent)
            for (const auto* button : parent->findChildren<QAbstractButton*>())
                if (!button->isEnabled())
                    disabled.append(button->objectName());
        texts.append(text);
        disabledButtons.append(disabled);
    }

    MessageHook previous_;
};

// Answers the windows' file dialogs with the paths given, one per dialog, and their questions
// with the answer given, for as long as it lives; records what was asked.
class ChoiceAnswers {
public:
    ChoiceAnswers()
        : previous_(SetChoiceHooks(
              {[this](FileChoice, const QString&) { return files.isEmpty() ? QString() : files.takeFirst(); },
               [this](const QString& question) {
                   questions << question;
                   return yes;
               }})) {}
    ~ChoiceAnswers() { SetChoiceHooks(std::move(previous_)); }
    ChoiceAnswers(const ChoiceAnswers&) = delete;
    ChoiceAnswers& operator=(const ChoiceAnswers&) = delete;

    QStringList files;
    QStringList questions;
    bool yes = true;

private:
    ChoiceHooks previous_;
};

// The windows' backups, logs and settings in the test's own folder, not the user's.
inline void KeepFilesIn(const QTemporaryDir& dir) {
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
}

// The port list's entries, in order.
inline QStringList PortEntries(const MainWindow& window) {
    QStringList entries;
    for (int i = 0; i < window.portBox->count(); ++i)
        entries.append(window.portBox->itemText(i));
    return entries;
}

// The main window and its dialogs with the given port first in the list, as the program starts with --port.
inline std::unique_ptr<MainWindow> WindowOnPort(const QString& port) {
    MainWindowSetup setup;
    setup.givenPorts = {port};
    setup.ports = std::make_shared<FakeSerialPorts>();
    return std::make_unique<MainWindow>(std::move(setup));
}

// Whether a text holds a Chinese character or punctuation: none is left in the English windows.
inline bool HasChinese(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.script() == QChar::Script_Han || (c.unicode() >= 0x3000 && c.unicode() <= 0x303F) ||
               (c.unicode() >= 0xFF00 && c.unicode() <= 0xFFEF);
    });
}

// Every text of a widget a user reads: its caption, tooltip, title, placeholder, its items,
// column headers and cells.
inline QStringList ShownTexts(const QWidget* widget) {
    QStringList texts{widget->toolTip(), widget->accessibleName()};
    if (widget->isWindow())
        texts << widget->windowTitle();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        texts << label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        texts << button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        texts << group->title();
    if (const auto* box = qobject_cast<const QLineEdit*>(widget))
        texts << box->placeholderText();
    if (const auto* box = qobject_cast<const QComboBox*>(widget))
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i) << box->itemData(i, Qt::ToolTipRole).toString();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(widget); view && view->model()) {
        const QAbstractItemModel& model = *view->model();
        for (int column = 0; column < model.columnCount(); ++column) {
            texts << model.headerData(column, Qt::Horizontal).toString();
            for (int row = 0; row < model.rowCount(); ++row)
                texts << model.index(row, column).data().toString()
                      << model.index(row, column).data(Qt::ToolTipRole).toString();
        }
    }
    return texts;
}

// What in a window and its children still holds a Chinese character, as "object: text".
inline QStringList ChineseIn(const QWidget* window) {
    QStringList found;
    QList<const QWidget*> widgets{window};
    for (const QWidget* child : window->findChildren<QWidget*>())
        widgets << child;
    for (const QWidget* widget : widgets)
        for (const QString& text : ShownTexts(widget))
            if (HasChinese(text))
                found << QStringLiteral("%1: %2").arg(widget->objectName(), text);
    return found;
}

} // namespace pttprog::test
