#pragma once
// What all windows share in their looks: the fonts they ask for by name, the green background,
// password boxes that show "*", controls placed at fixed pixel bounds, and an outer window size
// kept when a window manager adds its frame.

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <initializer_list>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace pttprog {

// The desktop fonts the windows were designed with. Where 宋体 is missing a Song typeface stands
// in (AR PL UMing); elsewhere fontconfig picks a substitute that covers the Chinese texts.
QFont SongtiFont(int pixelSize);
QFont YaheiFont(int pixelSize);

// Red 91, green 246, blue 61 behind the window and its transparent controls.
void PaintFormBackground(QWidget* form);

void ShowStarsForPassword(QLineEdit* box);

template <typename Control>
Control* AddControl(QWidget* parent, const char* name, const QRect& bounds, const QFont& font) {
    auto* control = new Control(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(bounds);
    control->setFont(font);
    return control;
}

// Controls the windows are built from, at their designed pixel bounds.
QLabel* AddLabel(QWidget* parent, const char* name, const QString& caption, const QRect& bounds,
                 const QFont& font);
// maxLength limits typing only (see TypingLimit); 0 leaves the box without a limit.
QLineEdit* AddBox(QWidget* parent, const char* name, const QString& accessibleName, const QRect& bounds,
                  const QFont& font, int maxLength);
// Enter in a box does not press the button.
QPushButton* AddButton(QWidget* parent, const char* name, const QString& caption, const QRect& bounds,
                       const QFont& font);
// A box is known to screen readers by its label's caption, without the colon and the blanks.
QString AccessibleNameFrom(const QString& labelCaption);
void SetTabOrder(std::initializer_list<QWidget*> order);
// Tab into a group of radio buttons lands on the checked one; the arrows move within the group.
void TabStopOnCheckedButton(std::initializer_list<QRadioButton*> group);

// Sizes the window so that its frame, once the window manager reports one, measures outer;
// without a frame the client area itself is outer. fixedSize also forbids resizing.
void KeepOuterSize(QWidget* window, QSize outer, bool fixedSize);

// A dialog with a fixed border: its caption, client size and designed screen position.
void SetUpFixedDialog(QWidget* dialog, const QString& caption, QSize client, QPoint position);

} // namespace pttprog
