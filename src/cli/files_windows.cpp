// The profile, backup and log files on Windows: the C runtime's descriptors opened by UTF-16
// names, a temporary file beside the target moved over it in one step, and each write flushed
// to the disk. Files made in the user's own folders inherit their owner-only permissions.
#include "cli/files.h"
#include "cli/files_system.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <optional>
#include <sys/stat.h>
#include <tuple>
#include <windows.h>

namespace pttprog::cli {

namespace {

// The file code of every system shares one context: their texts are the same.
struct FilesText {
    // Uses the same "Files" context as files_common.cpp, so the texts of both files share one set
    // of translations.
    Q_DECLARE_TR_FUNCTIONS(Files)
};

using platform::UniqueFd;

FileError SystemError(const QString& what, const QString& path, int error) {
    return {FilesText::tr("%1 %2: %3").arg(what, path, SystemErrorText(error))};
}

std::wstring WideName(const QString& path) {
    // The name is made absolute against the current directory and given backslashes before the
    // UTF-16 conversion, so every Win32 call below sees a full native name.
    return QFileInfo(path).absoluteFilePath().replace('/', '\\').toStdWString();
}

int OpenFile(const QString& path, int flags) {
    // _O_BINARY keeps the bytes as they are, with no line-end translation; _O_NOINHERIT keeps the
    // descriptor out of child processes. The permission bits matter only when _O_CREAT makes the
    // file.
    return ::_wopen(WideName(path).c_str(), flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

// error takes errno at the failing write; a later _commit failure leaves error at 0, so callers
// read that one from errno.
bool WriteAll(int fd, const QByteArray& contents, int& error) {
    const char* data = contents.constData();
    qsizetype left = contents.size();
    while (left > 0) {
        // _write takes an unsigned count, so a larger buffer goes out in pieces of at most 1 GiB,
        // and a short write only advances data for the next pass.
        const int written = ::_write(fd, data, static_cast<unsigned>(std::min<qsizetype>(left, 1 << 30)));
        if (written < 0) {
            error = errno;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// Removes the temporary file unless it was moved into place.
class TemporaryName {
public:
    explicit TemporaryName(QString name)
        : name_(std::move(name)) {}
    ~TemporaryName() {
        // Deletes by name; the result of DeleteFileW is not checked.
        if (!kept_)
            ::DeleteFileW(WideName(name_).c_str());
    }
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;
    void Keep() { kept_ = true; }

private:
    QString name_;
    bool kept_ = false;
};

} // namespace

std::variant<QByteArray, FileError> ReadSmallFile(const QString& path, const QString& kind,
                                                  qint64 mostBytes) {
    const QString what = FilesText::tr("cannot read the %1 file").arg(kind);
    // Checked by name before opening, so a directory gets its own message instead of whatever
    // error opening it would give.
    if (QFileInfo(path).isDir())
        return FileError{FilesText::tr("%1 %2: it is a directory, not a regular file").arg(what, path)};
    UniqueFd file(OpenFile(path, _O_RDONLY));
    if (!file.valid())
        return SystemError(what, path, errno);
    struct _stat64 status {};
    if (::_fstat64(file.get(), &status) != 0)
        return SystemError(what, path, errno);
    // Only a regular file passes: a console, a pipe or a device such as NUL is refused here,
    // before any byte is read.
    if ((status.st_mode & _S_IFMT) != _S_IFREG)
        return FileError{FilesText::tr("%1 %2: it is a device, not a regular file").arg(what, path)};
    // The size recorded for the file is checked before reading, and ReadToEnd applies the same
    // limit again in case the file grows meanwhile.
    if (status.st_size > mostBytes)
        return FileError{FilesText::tr("%1 %2: it holds over %3 bytes, more than any %4")
                             .arg(what, path, QString::number(mostBytes), kind)};
    return ReadToEnd(file.get(), what, path, mostBytes);
}

qint64 ReadSome(int fd, char* buffer, qint64 size) {
    return ::_read(fd, buffer, static_cast<unsigned>(size));
}

std::optional<int> StandardInputUnlessTerminal() {
    const int input = ::_fileno(stdin);
    if (::_isatty(input))
        return std::nullopt;
    ::_setmode(input, _O_BINARY); // the bytes as sent: no line ends turned, no Ctrl+Z as the end
    return input;
}

// Windows gives files no modes to check: what others may read is the folder's access list.
std::variant<SecretFile, FileError> ReadSecretFile(const QString& path) {
    // A password file is held to the same 1 MiB limit as a profile, and its messages name the kind
    // given by SecretFileKind.
    auto contents = ReadSmallFile(path, SecretFileKind(), kMostProfileBytes);
    if (auto* error = std::get_if<FileError>(&contents))
        return *error;
    return SecretFile{std::get<QByteArray>(contents), std::nullopt};
}

std::variant<std::monostate, FileError> SaveFileAtomically(const QString& path, const QByteArray& contents,
                                                           const QString& kind) {
    const QString what = FilesText::tr("cannot write the %1").arg(kind);
    QString temporary;
    UniqueFd file;
    // Each try puts the temporary file beside the target, named by the path, a dot and eight hex
    // digits from a random 32-bit number (for example profile.json.0a3f19c2). _O_EXCL never opens
    // an existing file, so EEXIST draws a new name, up to 100 tries, while any other error stops
    // at once.
    for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
        temporary =
            path + QStringLiteral(".%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'));
        file.reset(OpenFile(temporary, _O_WRONLY | _O_CREAT | _O_EXCL));
        if (!file.valid() && errno != EEXIST)
            break;
    }
    if (!file.valid())
        return SystemError(what, path, errno);
    TemporaryName cleanup(temporary);
    int error = 0;
    // _commit puts the data on the disk before the rename, so the target is never replaced by a
    // file whose bytes are still only in memory.
    if (!WriteAll(file.get(), contents, error) || ::_commit(file.get()) != 0)
        return SystemError(what, path, error != 0 ? error : errno);
    // release takes the descriptor from UniqueFd, so it is closed once, here, with its result
    // checked before the move.
    if (::_close(file.release()) != 0)
        return SystemError(what, path, errno);
    // MOVEFILE_REPLACE_EXISTING replaces the target in one step, and MOVEFILE_WRITE_THROUGH
    // returns only once the move is on the disk. MoveFileExW reports through GetLastError rather
    // than errno, so its failure is given as EACCES.
    if (!::MoveFileExW(WideName(temporary).c_str(), WideName(path).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return SystemError(what, path, EACCES);
    // Only after the move: the temporary name is now the target's, and deleting it would remove
    // the saved file.
    cleanup.Keep();
    return std::monostate{};
}

std::optional<FileError> AppendFile::Open(const QString& path) {
    path_ = path;
    // _O_APPEND puts every write at the end; _O_CREAT without _O_EXCL continues an existing log or
    // makes a missing one.
    file_.reset(OpenFile(path, _O_WRONLY | _O_APPEND | _O_CREAT));
    if (!file_.valid())
        return SystemError(CannotOpenLog(), path, errno);
    return std::nullopt;
}

std::optional<FileError> AppendFile::Append(const QByteArray& line) {
    int error = 0;
    if (!WriteAll(file_.get(), line, error) || ::_commit(file_.get()) != 0)
        return SystemError(CannotAppendToLog(), path_, error != 0 ? error : errno);
    return std::nullopt;
}

std::optional<std::variant<QString, FileError>> SaveUnderNewName(const QString& path,
                                                                 const QByteArray& contents) {
    // _O_EXCL makes the open itself the test for a taken name, so no other process can take the
    // name between a check and the open.
    UniqueFd file(OpenFile(path, _O_WRONLY | _O_CREAT | _O_EXCL));
    if (!file.valid()) {
        if (errno == EEXIST)
            return std::nullopt;
        return SystemError(FilesText::tr("cannot write the file"), path, errno);
    }
    // Here the file already has its final name, so a failed write or flush deletes it and leaves
    // the name free instead of holding a partial file.
    TemporaryName cleanup(path);
    int error = 0;
    if (!WriteAll(file.get(), contents, error) || ::_commit(file.get()) != 0)
        return SystemError(FilesText::tr("cannot write the file"), path, error != 0 ? error : errno);
    if (::_close(file.release()) != 0)
        return SystemError(FilesText::tr("cannot write the file"), path, errno);
    cleanup.Keep();
    return path;
}

// The volume and the file index say which file a name reaches, links included.
bool SameFile(const QString& first, const QString& second) {
    const auto identity = [](const QString& path) -> std::optional<std::tuple<DWORD, DWORD, DWORD>> {
        // Access 0 only queries the file, FILE_FLAG_BACKUP_SEMANTICS lets a directory open too,
        // and full sharing avoids clashing with others that have the file open.
        const HANDLE file =
            ::CreateFileW(WideName(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return std::nullopt;
        BY_HANDLE_FILE_INFORMATION info{};
        const bool known = ::GetFileInformationByHandle(file, &info);
        ::CloseHandle(file);
        if (!known)
            return std::nullopt;
        // The volume serial number and the 64-bit file index, split into high and low halves,
        // identify one file whichever name or hard link led to it.
        return std::tuple{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    };
    const auto a = identity(first);
    // A name that cannot be opened makes the answer false, even when both names fail alike.
    return a && a == identity(second);
}

std::optional<QString> SaveProblem(const QString& path) {
    const QFileInfo target(path);
    if (target.exists()) {
        if (!target.isFile())
            return FilesText::tr("it is %1, not a regular file")
                .arg(target.isDir() ? FilesText::tr("a directory") : FilesText::tr("not a regular file"));
        if (!target.isWritable())
            return SystemErrorText(EACCES);
        return std::nullopt;
    }
    // For a new name the parent decides: a parent that may not be written gives EACCES, and a
    // missing one gives ENOENT, in SystemErrorText's words.
    if (!QFileInfo(target.absolutePath()).isWritable())
        return SystemErrorText(QFileInfo(target.absolutePath()).isDir() ? EACCES : ENOENT);
    return std::nullopt;
}

} // namespace pttprog::cli
