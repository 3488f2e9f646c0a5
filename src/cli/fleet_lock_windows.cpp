// The station's log lock on Windows: a byte-range lock far beyond the records. Windows' locks
// are mandatory, so one over the records themselves would also stop this station's own
// appends through its other descriptor; the system drops it when the process ends.
#include "cli/fleet.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace pttprog::cli {

namespace {

struct FleetLockText {
    Q_DECLARE_TR_FUNCTIONS(FleetLockWindows)
};

constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

FileError Held(const QString& path) {
    return {FleetLockText::tr("the log file %1 is in use by another station; two stations on one log could "
                              "hand one row to two radios")
                .arg(path)};
}

} // namespace

// Windows does not tell which process holds a lock: 0 stands for "another one".
std::optional<pid_t> LockWholeFile(int fd) {
    const auto file = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    OVERLAPPED at{};
    at.OffsetHigh = kLockOffsetHigh;
    if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
        return std::nullopt;
    return pid_t{0};
}

std::optional<FileError> LogLock::Lock(const QString& path) {
    path_ = path;
    const std::wstring name = QFileInfo(path).absoluteFilePath().replace('/', '\\').toStdWString();
    file_.reset(::_wopen(name.c_str(), _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE));
    if (!file_.valid())
        return CannotOpenLog(path, errno);
    heldElsewhere_ = LockWholeFile(file_.get()).has_value();
    if (heldElsewhere_)
        return Held(path);
    return std::nullopt;
}

std::variant<QByteArray, FileError> LogLock::Contents() const {
    QByteArray contents;
    char buffer[16384];
    if (::_lseeki64(file_.get(), 0, SEEK_SET) != 0)
        return CannotReadLog(path_, errno);
    for (;;) {
        const int got = ::_read(file_.get(), buffer, sizeof buffer);
        if (got < 0)
            return CannotReadLog(path_, errno);
        if (got == 0)
            return contents;
        contents.append(buffer, got);
    }
}

} // namespace pttprog::cli
