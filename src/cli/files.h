#pragma once
// The profile file on disk, by the system's own name bytes (see serial/osname.h), so that a name
// that is not UTF-8 reaches the same file. A failed save leaves the old file as it was.

#include "serial/platform/unique_fd.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <variant>

namespace pttprog::cli {

// A profile is a few kilobytes; anything much larger is not one.
inline constexpr qint64 kMostProfileBytes = 1024 * 1024;

// The kind of file a save names when it is given none, in the language of the moment.
QString ProfileFileKind();

// The system's words for an errno value: in Chinese for the usual ones, else as the system says.
QString SystemErrorText(int error);

struct FileError {
    QString text;
};

// Only a regular file of at most kMostProfileBytes: a device, a pipe or a directory is refused
// before anything is read from it.
std::variant<QByteArray, FileError> ReadProfileFile(const QString& path);
// The same for another kind of small file ("fleet list"): its messages name the kind.
std::variant<QByteArray, FileError> ReadSmallFile(const QString& path, const QString& kind, qint64 mostBytes);
// A file holding a password (--dealer-file), checked alike; openMode is its mode when its group
// or others have any right to it (POSIX modes; never set on Windows).
struct SecretFile {
    QByteArray contents;
    std::optional<unsigned> openMode;
};
std::variant<SecretFile, FileError> ReadSecretFile(const QString& path);
// The name that stands for standard input where a command reads a file.
inline const QString kStandardInput = QStringLiteral("-");
// Standard input to its end, at most mostBytes; refused when it is a terminal, where nobody
// would know that the program waits for a whole file to be typed.
std::variant<QByteArray, FileError> ReadStandardInput(const QString& kind, qint64 mostBytes);

// Writes a temporary file beside the target, checks every write and the flush to the disk,
// then renames it over the target. A new file is its owner's alone (0600), an existing one keeps
// its own permissions. A failure names the file by its kind ("delivery list").
std::variant<std::monostate, FileError> SaveFileAtomically(const QString& path, const QByteArray& contents,
                                                           const QString& kind = ProfileFileKind());

// A new file (0600) that never replaces another: stem + suffix, or when that name is taken,
// stem + "-2" + suffix, "-3", ... Returns the name it got.
std::variant<QString, FileError> SaveNewFile(const QString& stem, const QString& suffix,
                                             const QByteArray& contents);

// Whether both names reach the same file (a symbolic or hard link included).
bool SameFile(const QString& first, const QString& second);

// Why a save could not work, or nothing when it could: the target is a regular file we may
// write, or a new name in a directory we may write.
std::optional<QString> SaveProblem(const QString& path);

// A record kept line by line: each line goes out whole, at the end of the file, and reaches the
// disk before Append returns, so a crash or a pulled plug loses no line already reported.
class AppendFile {
public:
    std::optional<FileError> Open(const QString& path);
    std::optional<FileError> Append(const QByteArray& line);
    bool IsOpen() const { return file_.valid(); }

private:
    QString path_;
    platform::UniqueFd file_;
};

} // namespace pttprog::cli
