/*
 * Works out where a POSIX user's files go and makes folders that only their owner can enter.
 * HomeFolder takes HOME and falls back to the password database when HOME is unset or empty.
 * DataHome and CacheHome use their XDG variable only when it holds an absolute path; otherwise
 * they use a path under HomeFolder. MakeOwnFolder first makes the folder through
 * MakePrivateFolder, then clears the group and other bits on a folder this user owns.
 */
#include "protocol/user_files.h"

#include <QDir>
#include <QFileInfo>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pttprog {

namespace {

QString HomeFromPasswordDatabase() {
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? QFile::decodeName(entry->pw_dir) : QString();
}

QString XdgFolder(const char* variable, const QString& underHome) {
    const QString given = qEnvironmentVariable(variable);
    if (QDir::isAbsolutePath(given))
        return QDir::cleanPath(given);
    return QDir::cleanPath(HomeFolder() + '/' + underHome);
}

} // namespace

bool MakePrivateFolder(const QString& path) {
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).path();
    // Missing parents are made first, by recursion. The parent of "/" is "/" itself, so the
    // recursion stops at the root, and fails there when even the root is not a directory.
    if (parent == folder || !MakePrivateFolder(parent))
        return false;
    constexpr QFileDevice::Permissions kOwnerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // Another process may have made it meanwhile.
    return QDir().mkdir(folder, kOwnerOnly) || QFileInfo(folder).isDir();
}

bool MakeOwnFolder(const QString& folder) {
    if (!MakePrivateFolder(folder))
        return false;
    struct stat status {};
    const QByteArray name = QFile::encodeName(folder);
    // lstat does not follow a symbolic link, so a link at the path fails S_ISDIR and is left as it
    // is. Masking with 0700 keeps only the owner's bits: a folder at 0755 becomes 0700.
    if (::lstat(name.constData(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
        (status.st_mode & 077) != 0)
        return ::chmod(name.constData(), status.st_mode & 0700) == 0; // open it stays: a failure
    return true;
}

QString HomeFolder() {
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? HomeFromPasswordDatabase() : home;
}

QString DataHome() {
    return XdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

QString CacheHome() {
    return XdgFolder("XDG_CACHE_HOME", QStringLiteral(".cache"));
}

} // namespace pttprog
