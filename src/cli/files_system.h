#pragma once
// What each system's file code (files.cpp, files_windows.cpp) gives the parts of files.h that
// are the same everywhere (files_common.cpp).

#include "cli/files.h"

#include <optional>
#include <variant>

namespace pttprog::cli {

// The name of a file holding a password, for messages.
QString SecretFileKind();
// The log file's failures, for messages.
QString CannotOpenLog();
QString CannotAppendToLog();

// Saves the contents, flushed to the disk, into a new private file of that name; nothing when
// the name is already taken, so that the caller tries the next one.
std::optional<std::variant<QString, FileError>> SaveUnderNewName(const QString& path,
                                                                 const QByteArray& contents);

// One read of at most size bytes: the count, 0 at the end, -1 with errno set.
qint64 ReadSome(int fd, char* buffer, qint64 size);

// Standard input's descriptor, ready for bytes; nothing when it is a terminal.
std::optional<int> StandardInputUnlessTerminal();

// Reads fd to its end, at most mostBytes; what and path name it in errors.
std::variant<QByteArray, FileError> ReadToEnd(int fd, const QString& what, const QString& path,
                                              qint64 mostBytes);

} // namespace pttprog::cli
