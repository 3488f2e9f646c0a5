// Where a user's files go on Windows: the user's own profile folders, whose permissions already
// keep other users out; new folders and files under them inherit that.
#include "protocol/user_files.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace pttprog {

bool MakePrivateFolder(const QString& path) {
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return QDir().mkpath(folder) || QFileInfo(folder).isDir();
}

// The profile folders' permissions already keep other users out.
bool MakeOwnFolder(const QString& folder) {
    return MakePrivateFolder(folder);
}

QString HomeFolder() {
    return QDir::homePath();
}

// %LOCALAPPDATA%: profiles' backups stay on this PC, as the Linux data folder does.
QString DataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

// %LOCALAPPDATA%\cache
QString CacheHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
}

} // namespace pttprog
