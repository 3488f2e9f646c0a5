#pragma once
// Every message the windows show goes through ShowMessage: modal, one OK button, captioned with
// the application title; one shown while an exchange runs does not wait for its click. Tests set a hook that
// receives the text instead, so that handlers run to their end without a box waiting for a click.

#include <QString>
#include <functional>

class QWidget;

namespace pttprog {

inline constexpr char16_t kApplicationTitle[] = u"写码";

// The title of the windows' message boxes, in the language of the moment.
QString ApplicationTitle();

// Shown as plain text: a radio's answer or a child's words never drive it as rich text.
void ShowMessage(QWidget* parent, const QString& text);

// A radio's own text as the windows show it: as it came, but for its control characters, made
// visible as \xNN so that they neither break a line nor reach the screen unseen.
QString RadioTextShown(const QString& text);
// The same for a message box, where the radio's line ends ("\n", "\r\n") still end its lines.
QString RadioLinesShown(const QString& text);

// A tooltip that shows text as it is: Qt takes a tooltip that looks like markup for rich text,
// and a child's or a radio's words must not drive it.
QString PlainToolTip(const QString& text);

using MessageHook = std::function<void(QWidget* parent, const QString& text)>;

// Replaces the box by hook (an empty hook shows boxes again); returns the hook it replaces.
MessageHook SetMessageHook(MessageHook hook);

} // namespace pttprog
