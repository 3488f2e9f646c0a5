// The parts of the file code that are the same on every system.
#include "cli/files.h"
#include "cli/files_system.h"

#include <cerrno>
#include <cstring>

namespace pttprog::cli {

std::variant<QByteArray, FileError> ReadProfileFile(const QString& path) {
    return ReadSmallFile(path, QStringLiteral("profile"), kMostProfileBytes);
}

std::variant<QByteArray, FileError> ReadToEnd(int fd, const QString& what, const QString& path,
                                              qint64 mostBytes) {
    QByteArray contents;
    char buffer[16384];
    for (;;) {
        const qint64 got = ReadSome(fd, buffer, sizeof buffer);
        if (got < 0)
            return FileError{
                QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)))};
        if (got == 0)
            return contents;
        contents.append(buffer, got);
        if (contents.size() > mostBytes) // grew while being read
            return FileError{
                QStringLiteral("%1 %2: it holds over %3 bytes").arg(what, path, QString::number(mostBytes))};
    }
}

std::variant<QByteArray, FileError> ReadStandardInput(const QString& kind, qint64 mostBytes) {
    const QString what = QStringLiteral("cannot read the %1").arg(kind);
    const QString name = QStringLiteral("from standard input");
    const std::optional<int> input = StandardInputUnlessTerminal();
    if (!input)
        return FileError{QStringLiteral("%1 %2: it is a terminal; give it a file (%3 < FILE) or its name")
                             .arg(what, name, kind)};
    return ReadToEnd(*input, what, name, mostBytes);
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
