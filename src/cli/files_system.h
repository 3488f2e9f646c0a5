#pragma once
// What each system's file code (files.cpp, files_windows.cpp) gives the parts of files.h that
// are the same everywhere (files_common.cpp).

#include "cli/files.h"

#include <optional>
#include <variant>

namespace pttprog::cli {

inline const QString kSecretFileKind = QStringLiteral("password");

// Saves the contents, flushed to the disk, into a new private file of that name; nothing when
// the name is already taken, so that the caller tries the next one.
std::optional<std::variant<QString, FileError>> SaveUnderNewName(const QString& path,
                                                                 const QByteArray& contents);

} // namespace pttprog::cli
