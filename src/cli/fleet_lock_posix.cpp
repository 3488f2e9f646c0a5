// The station's log lock on Linux: a POSIX record lock on the whole file.
#include "cli/fleet.h"

#include "serial/osname.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pttprog::cli {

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
    file_.reset(::open(NameToOs(path).constData(), O_RDWR | O_CREAT | O_NOCTTY | O_CLOEXEC, 0600));
    if (!file_.valid())
        return FileError{QStringLiteral("cannot open the log file %1: %2")
                             .arg(path, QString::fromLocal8Bit(std::strerror(errno)))};
    const std::optional<pid_t> holder = LockWholeFile(file_.get());
    heldElsewhere_ = holder.has_value();
    if (holder)
        return FileError{QStringLiteral("the log file %1 is in use by another station (process %2); two "
                                        "stations on one log could hand one row to two radios")
                             .arg(path)
                             .arg(*holder)};
    return std::nullopt;
}

std::variant<QByteArray, FileError> LogLock::Contents() const {
    QByteArray contents;
    char buffer[16384];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(file_.get(), buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return FileError{QStringLiteral("cannot read the log file %1: %2")
                                 .arg(path_, QString::fromLocal8Bit(std::strerror(errno)))};
        if (got == 0)
            return contents;
        contents.append(buffer, got);
        at += got;
    }
}

} // namespace pttprog::cli
