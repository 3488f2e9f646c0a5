/*
 * Reads and writes the command line's files on POSIX systems through raw descriptors held in
 * UniqueFd. Reads open without blocking, accept regular files only and refuse any over a size cap
 * before ReadToEnd fetches the bytes; ReadSecretFile also reports group or other permissions. A
 * save either replaces a file through a temporary name beside it, synced and then renamed over the
 * target, or claims a new name exclusively. In both cases a TemporaryName removes the half-written
 * file on any early return. AppendFile keeps one descriptor and syncs each line, and SaveProblem
 * checks a target before anything is written.
 */
#include "cli/files.h"
#include "cli/files_system.h"

#include "serial/osname.h"

#include "serial/platform/unique_fd.h"
#include <QCoreApplication>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pttprog::cli {

namespace {

// The file code of every system shares one context: their texts are the same.
struct FilesText {
    Q_DECLARE_TR_FUNCTIONS(Files)
};

using platform::UniqueFd;

// Joins the action, the path and the system's text for error into one message.
FileError SystemError(const QString& what, const QString& path, int error) {
    return {FilesText::tr("%1 %2: %3").arg(what, path, SystemErrorText(error))};
}

// Gives the directory part of a path for the access check: "a/b/c" gives "a/b", "/c" gives "/",
// and a bare "c" gives ".".
QByteArray DirectoryOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// Names a non-regular file's kind for refusals; any other kind falls back to a general phrase.
QString KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return FilesText::tr("a directory");
    if (S_ISFIFO(mode))
        return FilesText::tr("a pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FilesText::tr("a device");
    if (S_ISSOCK(mode))
        return FilesText::tr("a socket");
    return FilesText::tr("not a regular file");
}

// Loops because write may take only part of the bytes; an interrupted call is retried, and any
// other failure stops with errno in error.
bool WriteAll(int fd, const QByteArray& contents, int& error) {
    const char* data = contents.constData();
    auto left = static_cast<size_t>(contents.size());
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

// Removes the temporary file unless it was renamed into place.
class TemporaryName {
public:
    explicit TemporaryName(QByteArray name)
        : name_(std::move(name)) {}
    ~TemporaryName() {
        if (!kept_)
            ::unlink(name_.constData());
    }
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;
    // Called only once the file is in place; until then every return path unlinks it.
    void Keep() { kept_ = true; }

private:
    QByteArray name_;
    bool kept_ = false;
};

// Profiles, backups and logs hold passwords: a new one is its owner's alone, whatever the umask.
constexpr mode_t kPrivateMode = 0600;

// The mode a save gives the file: an existing file keeps its own.
mode_t SavedFileMode(const QByteArray& target) {
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file-type bits;
    // a target that cannot be stat-ed, such as a new one, gets 0600.
    struct stat existing {};
    return ::stat(target.constData(), &existing) == 0 ? (existing.st_mode & 07777) : kPrivateMode;
}

// A new file, or none when the name is taken (EEXIST) or cannot be made.
UniqueFd CreateExclusively(const QByteArray& name) {
    // O_EXCL fails with EEXIST when the name exists, and O_NOFOLLOW keeps a link at that name from
    // being followed.
    return UniqueFd(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                           kPrivateMode));
}

// Sets the mode exactly: the umask could only have taken bits away.
bool SetMode(int fd, mode_t mode) {
    return ::fchmod(fd, mode) == 0;
}

// Every byte written and on the disk; error holds errno otherwise.
bool WriteToDisk(int fd, const QByteArray& contents, int& error) {
    if (!WriteAll(fd, contents, error))
        return false;
    // The bytes reach the disk before the caller renames or keeps the file.
    if (::fsync(fd) != 0) {
        error = errno;
        return false;
    }
    return true;
}

// ReadSmallFile's work; mode gets the file's mode.
std::variant<QByteArray, FileError> ReadRegularFile(const QString& path, const QString& kind,
                                                    qint64 mostBytes, mode_t& mode) {
    const QString what = FilesText::tr("cannot read the %1 file").arg(kind);
    const QByteArray name = NameToOs(path);
    // Non-blocking, so that a pipe without a writer is refused instead of waited on.
    UniqueFd file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.valid())
        return SystemError(what, path, errno);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return SystemError(what, path, errno);
    // Checked on the open descriptor, so the file tested is the one read.
    if (!S_ISREG(status.st_mode))
        return FileError{
            FilesText::tr("%1 %2: it is %3, not a regular file").arg(what, path, KindOf(status.st_mode))};
    mode = status.st_mode;
    // The size from fstat refuses an oversized file before any byte is read; the same cap is
    // passed on to ReadToEnd.
    if (status.st_size > mostBytes)
        return FileError{FilesText::tr("%1 %2: it holds over %3 bytes, more than any %4")
                             .arg(what, path, QString::number(mostBytes), kind)};
    return ReadToEnd(file.get(), what, path, mostBytes);
}

} // namespace

// Retries a read cut short by a signal; otherwise returns the count, 0 at end, or -1 with errno
// set.
qint64 ReadSome(int fd, char* buffer, qint64 size) {
    for (;;) {
        const ssize_t got = ::read(fd, buffer, static_cast<size_t>(size));
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

// Standard input is offered only when it is redirected, never when it is a terminal.
std::optional<int> StandardInputUnlessTerminal() {
    if (::isatty(STDIN_FILENO))
        return std::nullopt;
    return STDIN_FILENO;
}

std::variant<QByteArray, FileError> ReadSmallFile(const QString& path, const QString& kind,
                                                  qint64 mostBytes) {
    mode_t mode = 0;
    return ReadRegularFile(path, kind, mostBytes, mode);
}

std::variant<SecretFile, FileError> ReadSecretFile(const QString& path) {
    mode_t mode = 0;
    auto contents = ReadRegularFile(path, SecretFileKind(), kMostProfileBytes, mode);
    if (auto* error = std::get_if<FileError>(&contents))
        return *error;
    SecretFile secret{std::get<QByteArray>(contents), std::nullopt};
    // Any group or other bit sets openMode: 0644 gives openMode 0644, while 0600 leaves it empty.
    if ((mode & (S_IRWXG | S_IRWXO)) != 0)
        secret.openMode = mode & 07777;
    return secret;
}

std::variant<std::monostate, FileError> SaveFileAtomically(const QString& path, const QByteArray& contents,
                                                           const QString& kind) {
    const QString what = FilesText::tr("cannot write the %1").arg(kind);
    const QByteArray target = NameToOs(path);
    // The temporary sits beside the target, so the rename stays within one file system and
    // replaces the target in one step.
    QByteArray temporary = target + ".XXXXXX";
    UniqueFd file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!file.valid())
        return SystemError(what, path, errno);
    TemporaryName cleanup(temporary);
    int error = 0;
    // The final mode is set before any byte is written, and an existing target's mode carries
    // over.
    if (!SetMode(file.get(), SavedFileMode(target)))
        return SystemError(what, path, errno);
    if (!WriteToDisk(file.get(), contents, error))
        return SystemError(what, path, error);
    // release hands the descriptor to close here, so a close error is reported and UniqueFd does
    // not close it again.
    if (::close(file.release()) != 0)
        return SystemError(what, path, errno);
    if (::rename(temporary.constData(), target.constData()) != 0)
        return SystemError(what, path, errno);
    cleanup.Keep();
    return std::monostate{};
}

// Returns nullopt when the name is taken, so the caller can try another name. On success it
// returns the given path; on failure the partly written file is removed and an error is returned.
std::optional<std::variant<QString, FileError>> SaveUnderNewName(const QString& path,
                                                                 const QByteArray& contents) {
    const QByteArray name = NameToOs(path);
    UniqueFd file = CreateExclusively(name);
    if (!file.valid()) {
        if (errno == EEXIST)
            return std::nullopt;
        return SystemError(FilesText::tr("cannot write the file"), path, errno);
    }
    TemporaryName cleanup(name);
    int error = 0;
    if (!SetMode(file.get(), kPrivateMode) || !WriteToDisk(file.get(), contents, error))
        return SystemError(FilesText::tr("cannot write the file"), path, error != 0 ? error : errno);
    if (::close(file.release()) != 0)
        return SystemError(FilesText::tr("cannot write the file"), path, errno);
    cleanup.Keep();
    return path;
}

// Two names are the same file when device and inode match; if either cannot be stat-ed the answer
// is false.
bool SameFile(const QString& first, const QString& second) {
    struct stat a {};
    struct stat b {};
    return ::stat(NameToOs(first).constData(), &a) == 0 && ::stat(NameToOs(second).constData(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The path is kept for Append's messages; O_APPEND puts every write at the end, and 0600 applies
// only when the log is new.
std::optional<FileError> AppendFile::Open(const QString& path) {
    path_ = path;
    file_.reset(::open(NameToOs(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC,
                       kPrivateMode));
    if (!file_.valid())
        return SystemError(CannotOpenLog(), path, errno);
    return std::nullopt;
}

std::optional<FileError> AppendFile::Append(const QByteArray& line) {
    int error = 0;
    // fdatasync puts each line on disk before Append returns; when only it fails, error stays 0
    // and its errno is reported.
    if (!WriteAll(file_.get(), line, error) || ::fdatasync(file_.get()) != 0)
        return SystemError(CannotAppendToLog(), path_, error != 0 ? error : errno);
    return std::nullopt;
}

// nullopt means no problem found: an existing target must be a regular file the user may write,
// and a missing one needs a writable directory.
std::optional<QString> SaveProblem(const QString& path) {
    const QByteArray target = NameToOs(path);
    struct stat status {};
    if (::stat(target.constData(), &status) == 0) {
        if (!S_ISREG(status.st_mode))
            return FilesText::tr("it is %1, not a regular file").arg(KindOf(status.st_mode));
        if (::access(target.constData(), W_OK) != 0)
            return SystemErrorText(errno);
        return std::nullopt;
    }
    if (::access(DirectoryOf(target).constData(), W_OK) != 0)
        return SystemErrorText(errno);
    return std::nullopt;
}

} // namespace pttprog::cli
