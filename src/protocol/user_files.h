#pragma once
// Where a user's files go, and how they are made. Files that hold passwords (profiles, backups,
// logs, traces) are for their owner alone: readable and writable by the owner only, in folders
// only the owner may enter.

#include <QFileDevice>
#include <QString>

namespace pttprog {

inline constexpr QFileDevice::Permissions kPrivateFilePermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Makes the folder and every missing one above it, each for its owner alone; folders already
// there are left as they are. Returns false when one could not be made.
bool MakePrivateFolder(const QString& path);
// A folder of this program's own (the backups, the traces, the station's daily logs): made as
// MakePrivateFolder does, and one an older version left open to others, which may already hold
// passwords, is closed to them when this user owns it. Never for a folder the user chose. False
// when the folder could not be made, or stays open.
bool MakeOwnFolder(const QString& folder);

// The user's home folder: $HOME, or the password database's entry when HOME is unset or empty
// (a service or cron job), so that nothing lands under "/".
QString HomeFolder();
// $XDG_DATA_HOME, or ~/.local/share; a relative XDG_DATA_HOME is ignored, as the XDG base
// directory rules say.
QString DataHome();
// $XDG_CACHE_HOME, or ~/.cache; likewise.
QString CacheHome();

} // namespace pttprog
