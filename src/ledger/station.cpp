#include "ledger/ledger.h"

#include <QCoreApplication>
#include <QSysInfo>

namespace pttprog::ledger {

bool ProcessRunning(qint64 pid); // each system's own

namespace {

// The machine and its boot: after a restart of the machine, a process number names another
// process, so a claim of an earlier boot is never taken for a running station.
QString ThisHost() {
    static const QString host =
        QSysInfo::machineHostName() + '/' + QString::fromLatin1(QSysInfo::bootUniqueId());
    return host;
}

} // namespace

Claimant ThisStation(const QString& port, const QString& version) {
    return {ThisHost(), QCoreApplication::applicationPid(), port, version};
}

bool StationRunning(const QString& host, qint64 pid, std::optional<qint64> silentFor) {
    if (host == ThisHost())
        return ProcessRunning(pid);
    return silentFor && *silentFor <= kSilenceLimitSeconds;
}

} // namespace pttprog::ledger
