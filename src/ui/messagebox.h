#pragma once
// Every message the windows show goes through ShowMessage: modal, one OK button, captioned with
// the application title; one shown while an exchange runs does not wait for its click. Tests set a hook that
// receives the text instead, so that handlers run to their end without a box waiting for a click.

#include <QString>
#include <functional>

class QWidget;

namespace pttprog {

inline constexpr char16_t kApplicationTitle[] = u"写码";

void ShowMessage(QWidget* parent, const QString& text);

using MessageHook = std::function<void(QWidget* parent, const QString& text)>;

// Replaces the box by hook (an empty hook shows boxes again); returns the hook it replaces.
MessageHook SetMessageHook(MessageHook hook);

} // namespace pttprog
