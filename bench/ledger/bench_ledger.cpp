// Prints how many rows 8 stations (processes of their own) claim per second from one fleet
// file, and from one fleet on a database server of its own on this machine, each claim a
// transaction synced to the disk; and how long a station takes to start on a
// 100,000-row fleet, and the most memory it held by then.
#include "../../tests/ledger/test_server.h"
#include "ledger/ledger.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <vector>

using namespace pttprog::ledger;

namespace {

constexpr int kStations = 8;
constexpr int kClaimRows = 8'000;
constexpr int kBigFleetRows = 100'000;
const char kClaimer[] = "--claimer";

NewFleet FleetOf(int rows) {
    NewFleet fleet{QStringLiteral("bench"), QByteArray("{}"), {}};
    for (int i = 1; i <= rows; ++i)
        fleet.rows.push_back(
            {QString::number(13900000000LL + i), {}, QJsonObject{{"main.account", i}}, std::nullopt});
    return fleet;
}

const QString kServerFleet = QStringLiteral("bench");

// A fleet file's path, or a server's URI.
bool OnServer(const QString& place) {
    return place.startsWith(QLatin1String("postgresql:"));
}

// A station's process: claims until no row is left, and says how many it got.
int ClaimUntilNone(const QString& place) {
    auto opened = OnServer(place) ? OpenServerLedger(place, kServerFleet) : OpenFileLedger(place);
    if (std::holds_alternative<Error>(opened))
        return 1;
    Ledger& ledger = *std::get<std::unique_ptr<Ledger>>(opened);
    const Claimant me = ThisStation(QStringLiteral("bench"), {});
    int claims = 0;
    for (;;) {
        auto claim = ledger.ClaimNext(me);
        if (const auto* error = std::get_if<Error>(&claim)) {
            std::fprintf(stderr, "%s\n", qPrintable(error->text));
            return 1;
        }
        if (!std::get<std::optional<Claim>>(claim))
            break;
        ++claims;
    }
    std::printf("%d\n", claims);
    return 0;
}

void ClaimsPerSecond(const QString& path) {
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QProcess>> stations;
    for (int i = 0; i < kStations; ++i) {
        auto& station = stations.emplace_back(std::make_unique<QProcess>());
        station->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        station->start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kClaimer), path});
    }
    int claimed = 0;
    for (auto& station : stations) {
        station->waitForFinished(600'000);
        claimed += station->readAllStandardOutput().trimmed().toInt();
    }
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    std::printf("%d stations claimed %d rows of one fleet %s in %.1f s: %.0f claims a second\n", kStations,
                claimed, OnServer(path) ? "on the server" : "file", seconds, claimed / seconds);
}

void FileClaimsPerSecond(const QTemporaryDir& folder) {
    const QString path = folder.filePath(QStringLiteral("claims.fleet"));
    if (!std::holds_alternative<Error>(CreateFileLedger(path, FleetOf(kClaimRows))))
        ClaimsPerSecond(path);
}

void ServerClaimsPerSecond() {
    pttprog::testing::TestServer server;
    if (const QString failed = server.Start(true); !failed.isEmpty()) {
        std::printf("no database server: %s\n", qPrintable(failed));
        return;
    }
    NewFleet fleet = FleetOf(kClaimRows);
    fleet.name = kServerFleet;
    if (std::holds_alternative<Error>(InitServer(server.Uri())) ||
        std::holds_alternative<Error>(CreateServerLedger(server.Uri(), fleet)))
        return;
    ClaimsPerSecond(server.Uri());
}

// The most memory the process has held, in kB.
long PeakMemoryKb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void BigFleetStart(const QTemporaryDir& folder) {
    QByteArray list("main.account,main.password\r\n");
    for (int i = 1; i <= kBigFleetRows; ++i)
        list += QByteArray::number(13900000000LL + i) + ",pw" + QByteArray::number(i) + "\r\n";
    QFile csv(folder.filePath(QStringLiteral("big.csv")));
    QFile profile(folder.filePath(QStringLiteral("profile.json")));
    if (!csv.open(QIODevice::WriteOnly) || !profile.open(QIODevice::WriteOnly))
        return;
    csv.write(list);
    csv.close();
    profile.write(R"({"format": "pttprog-profile", "version": 1, "blocks": {
      "main": {"ip": "10.20.30.40", "account": "acct", "password": "pw", "phone": "on"}}})");
    profile.close();
    const QString fleet = folder.filePath(QStringLiteral("big.fleet"));
    QElapsedTimer clock;
    clock.start();
    QProcess create;
    create.start(QStringLiteral(PTTPROG_CLI_PATH),
                 {"fleet", "create", fleet, "--list", csv.fileName(), "--profile", profile.fileName()});
    create.waitForFinished(600'000);
    if (create.exitCode() != 0) {
        std::printf("fleet create failed: %s\n", create.readAllStandardError().constData());
        return;
    }
    std::printf("fleet create: %d rows in %.2f s\n", kBigFleetRows,
                static_cast<double>(clock.elapsed()) / 1000.0);

    // Started, with a port that is not there: the station is up once it has said so.
    QProcess station;
    clock.restart();
    station.start(QStringLiteral(PTTPROG_CLI_PATH), {"--json", "station", "--fleet", fleet, "--port",
                                                     folder.filePath(QStringLiteral("no-port"))});
    const QDeadlineTimer deadline(60'000);
    QByteArray out;
    while (!out.contains("\"event\":\"port\"") && !deadline.hasExpired() && station.waitForReadyRead(1000))
        out += station.readAllStandardOutput();
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    const long peak = PeakMemoryKb(station.processId());
    station.terminate();
    station.waitForFinished(10'000);
    std::printf("station --fleet on %d rows: up in %.2f s, at most %.1f MB\n", kBigFleetRows, seconds,
                static_cast<double>(peak) / 1024.0);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], kClaimer) == 0)
        return ClaimUntilNone(QString::fromLocal8Bit(argv[2]));
    QTemporaryDir folder;
    FileClaimsPerSecond(folder);
    if (HasServerSupport())
        ServerClaimsPerSecond();
    BigFleetStart(folder);
    return 0;
}
