// The parts of the file code that are the same on every system.
#include "cli/files.h"
#include "cli/files_system.h"

#include <QCoreApplication>

#include <array>
#include <cerrno>
#include <cstring>

namespace pttprog::cli {

namespace {

// The file code of every system shares one context: their texts are the same.
struct FilesText {
    // Q_DECLARE_TR_FUNCTIONS gives this struct a static tr() in the "Files" context, the same
    // context used by the QT_TRANSLATE_NOOP entries and by the translate call in SystemErrorText,
    // so one translation file serves them all.
    Q_DECLARE_TR_FUNCTIONS(Files)
};

// The errors files meet most, by the GNU C library's words for them. In English the system's
// own words are shown, as another C library may put them differently.
struct ErrorText {
    int error;
    const char* text;
};
// QT_TRANSLATE_NOOP only marks each text for extraction, so the table holds the English source and
// SystemErrorText translates it at run time.
constexpr std::array kErrorTexts{
    ErrorText{ENOENT, QT_TRANSLATE_NOOP("Files", "No such file or directory")},
    ErrorText{EACCES, QT_TRANSLATE_NOOP("Files", "Permission denied")},
    ErrorText{EPERM, QT_TRANSLATE_NOOP("Files", "Operation not permitted")},
    ErrorText{EISDIR, QT_TRANSLATE_NOOP("Files", "Is a directory")},
    ErrorText{ENOTDIR, QT_TRANSLATE_NOOP("Files", "Not a directory")},
    ErrorText{ENOSPC, QT_TRANSLATE_NOOP("Files", "No space left on device")},
    ErrorText{EROFS, QT_TRANSLATE_NOOP("Files", "Read-only file system")},
    ErrorText{EFBIG, QT_TRANSLATE_NOOP("Files", "File too large")},
    ErrorText{EIO, QT_TRANSLATE_NOOP("Files", "Input/output error")},
    ErrorText{EBUSY, QT_TRANSLATE_NOOP("Files", "Device or resource busy")},
};

} // namespace

QString SystemErrorText(int error) {
    // The C library's text is the fallback for every errno missing from the table and for every
    // entry left untranslated.
    const QString system = QString::fromLocal8Bit(std::strerror(error));
    for (const ErrorText& known : kErrorTexts)
        if (known.error == error) {
            const QString translated = QCoreApplication::translate("Files", known.text);
            // translate returns the source text unchanged when no translation exists, as in
            // English; in that case ENOENT shows the C library's own wording, and in Chinese it
            // shows the translated text.
            return translated == QLatin1StringView(known.text) ? system : translated;
        }
    return system;
}

QString SecretFileKind() {
    return FilesText::tr("password");
}

QString CannotOpenLog() {
    return FilesText::tr("cannot open the log file");
}

QString CannotAppendToLog() {
    return FilesText::tr("cannot append to the log file");
}

QString ProfileFileKind() {
    return FilesText::tr("profile file");
}

std::variant<QByteArray, FileError> ReadProfileFile(const QString& path) {
    return ReadSmallFile(path, FilesText::tr("profile"), kMostProfileBytes);
}

// Reads in 16 KiB pieces until ReadSome reports the end. The limit is checked after each append,
// so with mostBytes 1048576 a stream of exactly 1048576 bytes is returned and one of 1048577 is
// refused.
std::variant<QByteArray, FileError> ReadToEnd(int fd, const QString& what, const QString& path,
                                              qint64 mostBytes) {
    QByteArray contents;
    char buffer[16384];
    for (;;) {
        const qint64 got = ReadSome(fd, buffer, sizeof buffer);
        if (got < 0)
            return FileError{FilesText::tr("%1 %2: %3").arg(what, path, SystemErrorText(errno))};
        if (got == 0)
            return contents;
        contents.append(buffer, got);
        if (contents.size() > mostBytes) // grew while being read
            return FileError{
                FilesText::tr("%1 %2: it holds over %3 bytes").arg(what, path, QString::number(mostBytes))};
    }
}

std::variant<QByteArray, FileError> ReadStandardInput(const QString& kind, qint64 mostBytes) {
    const QString what = FilesText::tr("cannot read the %1").arg(kind);
    const QString name = FilesText::tr("from standard input");
    const std::optional<int> input = StandardInputUnlessTerminal();
    if (!input)
        return FileError{FilesText::tr("%1 %2: it is a terminal; give it a file (%3 < FILE) or its name")
                             .arg(what, name, kind)};
    return ReadToEnd(*input, what, name, mostBytes);
}

std::variant<QString, FileError> SaveNewFile(const QString& stem, const QString& suffix,
                                             const QByteArray& contents) {
    // With stem "delivery" and suffix ".csv", the names tried are delivery.csv, delivery-2.csv and
    // so on up to delivery-1000.csv; no name ending in -1 is ever tried.
    constexpr int kMostNames = 1000;
    for (int n = 1; n <= kMostNames; ++n) {
        const QString path = n == 1 ? stem + suffix : QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(suffix);
        // SaveUnderNewName returns nothing only when the name is taken. A saved name or any other
        // failure ends the loop at once, so an unwritable directory is not tried 1000 times.
        if (auto saved = SaveUnderNewName(path, contents))
            return *saved;
    }
    return FileError{FilesText::tr("cannot write the file %1: every name up to -%2 is taken")
                         .arg(stem + suffix)
                         .arg(kMostNames)};
}

} // namespace pttprog::cli
