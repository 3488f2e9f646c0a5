// The parts of the file code that are the same on every system.
#include "cli/files.h"
#include "cli/files_system.h"

namespace pttprog::cli {

std::variant<QByteArray, FileError> ReadProfileFile(const QString& path) {
    return ReadSmallFile(path, QStringLiteral("profile"), kMostProfileBytes);
}

std::variant<QString, FileError> SaveNewFile(const QString& stem, const QString& suffix,
                                             const QByteArray& contents) {
    constexpr int kMostNames = 1000;
    for (int n = 1; n <= kMostNames; ++n) {
        const QString path = n == 1 ? stem + suffix : QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(suffix);
        if (auto saved = SaveUnderNewName(path, contents))
            return *saved;
    }
    return FileError{QStringLiteral("cannot write the file %1: every name up to -%2 is taken")
                         .arg(stem + suffix)
                         .arg(kMostNames)};
}

} // namespace pttprog::cli
