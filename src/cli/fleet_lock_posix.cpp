// The station's log lock on Linux: a POSIX record lock on the whole file.
#include "cli/fleet.h"

#include "serial/osname.h"

#include <QCoreApplication>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace pttprog::cli {

namespace {

struct FleetLockText {
    Q_DECLARE_TR_FUNCTIONS(FleetLockPosix)
};

FileError HeldBy(const QString& path, pid_t holder) {
    return {
        FleetLockText::tr("the log file %1 is in use by another station (process %2); two stations on one "
                          "log could hand one row to two radios")
            .arg(path, QString::number(holder))};
}

} // namespace

// Takes a non-blocking write lock over the whole file: l_start and l_len are left at zero, which
// covers every byte, including ones appended later. On success it returns nothing. On any other
// outcome it asks F_GETLK who holds the lock. If that query fails, or finds the file unlocked by
// then, it returns 0.
std::optional<pid_t> LockWholeFile(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_SETLK, &lock) == 0)
        return std::nullopt;
    struct flock holder {};
    holder.l_type = F_WRLCK;
    holder.l_whence = SEEK_SET;
    if (::fcntl(fd, F_GETLK, &holder) == 0 && holder.l_type != F_UNLCK)
        return holder.l_pid;
    return pid_t{0};
}

std::optional<FileError> LogLock::Lock(const QString& path) {
    path_ = path;
    // O_CREAT with mode 0600 makes a new log readable by its owner only, and O_CLOEXEC keeps the
    // descriptor, and with it the lock, out of child processes.
    file_.reset(::open(NameToOs(path).constData(), O_RDWR | O_CREAT | O_NOCTTY | O_CLOEXEC, 0600));
    if (!file_.valid())
        return CannotOpenLog(path, errno);
    const std::optional<pid_t> holder = LockWholeFile(file_.get());
    heldElsewhere_ = holder.has_value();
    if (holder)
        return HeldBy(path, *holder);
    return std::nullopt;
}

// pread from an offset of its own reads from byte 0 without moving the descriptor's file position.
// A read cut short by a signal (EINTR) is retried. It reads until end of file.
std::variant<QByteArray, FileError> LogLock::Contents() const {
    QByteArray contents;
    char buffer[16384];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(file_.get(), buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return CannotReadLog(path_, errno);
        if (got == 0)
            return contents;
        contents.append(buffer, got);
        at += got;
    }
}

} // namespace pttprog::cli
