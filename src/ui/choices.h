#pragma once
// The questions a window asks its user beyond a message: a file to open, a file to save to, and
// yes or no. Tests set a hook that answers instead, so that a handler runs to its end without a
// dialog waiting for a click.

#include <QString>
#include <functional>

class QWidget;

namespace pttprog {

enum class FileChoice { Open, Save };

// The file's path, or empty when the user cancelled. filter as QFileDialog takes it.
QString ChooseFile(QWidget* parent, FileChoice choice, const QString& caption, const QString& filter);

// True for yes.
bool AskYesNo(QWidget* parent, const QString& question);

struct ChoiceHooks {
    std::function<QString(FileChoice choice, const QString& caption)> file;
    std::function<bool(const QString& question)> yesNo;
};

// Replaces the dialogs by hooks (empty hooks show dialogs again); returns the hooks it replaces.
ChoiceHooks SetChoiceHooks(ChoiceHooks hooks);

} // namespace pttprog
