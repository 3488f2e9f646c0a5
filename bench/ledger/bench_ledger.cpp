// Prints how many rows 8 stations (processes of their own) claim per second from one fleet
// file, and 8, 32 and 128 from a 100,000-row fleet on a database server of its own on this
// machine, each claim a transaction synced to the disk, with the slowest claims; and how long a station takes
// to start on a 100,000-row fleet, and the most memory it held by then.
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
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace pttprog::ledger;

namespace {

// Eight station processes share the 8,000 rows of the file fleet, about 1,000 claims each; the
// server runs use the 100,000-row fleet and their own claimer counts instead.
constexpr int kStations = 8;
constexpr int kClaimRows = 8'000;
constexpr int kBigFleetRows = 100'000;
// Passed as the first argument, this makes main run this same executable as one claiming station
// instead of the whole benchmark.
const char kClaimer[] = "--claimer";

// Each row's key is the text of 13900000000 + i, and its values hold main.account = i. For rows =
// 3 the keys are 13900000001, 13900000002 and 13900000003.
NewFleet FleetOf(int rows) {
    NewFleet fleet{QStringLiteral("bench"), QByteArray("{}"), {}};
    for (int i = 1; i <= rows; ++i)
        fleet.rows.push_back(
            {QString::number(13900000000LL + i), {}, QJsonObject{{"main.account", i}}, std::nullopt});
    return fleet;
}

// Only the server branch of ClaimUntilNone uses the fleet name, so for a fleet file it just fills
// the argument; it matches the name FleetOf gives.
const QString kFileFleet = QStringLiteral("bench");

// A fleet file's path, or a server's URI.
bool OnServer(const QString& place) {
    // Any place that does not begin with this scheme is opened as a fleet file.
    return place.startsWith(QLatin1String("postgresql:"));
}

// A station's process: claims until no row is left, and prints how many it got, then how long
// each claim took in microseconds.
int ClaimUntilNone(const QString& place, const QString& fleetName) {
    // On a failed open the child prints nothing. The parent then reads an empty first line as 0
    // claimed and gets no timings from it.
    auto opened = OnServer(place) ? OpenServerLedger(place, fleetName) : OpenFileLedger(place);
    if (std::holds_alternative<Error>(opened))
        return 1;
    Ledger& ledger = *std::get<std::unique_ptr<Ledger>>(opened);
    const Claimant me = ThisStation(QStringLiteral("bench"), {});
    std::vector<qint64> micros;
    QElapsedTimer clock;
    for (;;) {
        // The clock restarts on each pass, so each sample covers a single ClaimNext call.
        clock.start();
        auto claim = ledger.ClaimNext(me);
        if (const auto* error = std::get_if<Error>(&claim)) {
            std::fprintf(stderr, "%s\n", qPrintable(error->text));
            return 1;
        }
        // An empty optional means no row is left. The time of this last, empty call is not
        // recorded.
        if (!std::get<std::optional<Claim>>(claim))
            break;
        micros.push_back(clock.nsecsElapsed() / 1000);
    }
    // Output is the count on the first line, then one duration per line; ClaimsPerSecond parses
    // exactly this layout.
    std::printf("%zu\n", micros.size());
    for (const qint64 took : micros)
        std::printf("%lld\n", static_cast<long long>(took));
    return 0;
}

void ClaimsPerSecond(const QString& place, const QString& fleetName, int claimers) {
    // The clock starts before any child is launched, so the rate also counts process start-up and
    // the opening of the ledger in every station.
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QProcess>> stations;
    for (int i = 0; i < claimers; ++i) {
        auto& station = stations.emplace_back(std::make_unique<QProcess>());
        station->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        station->start(QCoreApplication::applicationFilePath(),
                       {QString::fromLatin1(kClaimer), place, fleetName});
    }
    int claimed = 0;
    std::vector<qint64> micros;
    for (auto& station : stations) {
        // Stations are collected in start order, each allowed up to 30 minutes. A station that
        // failed mid-run printed no count, so it adds nothing.
        station->waitForFinished(1'800'000);
        const QList<QByteArray> lines = station->readAllStandardOutput().split('\n');
        claimed += lines.value(0).toInt();
        for (qsizetype i = 1; i < lines.size(); ++i)
            if (!lines[i].isEmpty())
                micros.push_back(lines[i].toLongLong());
    }
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    std::sort(micros.begin(), micros.end());
    // This is a nearest-rank index, floor(part × (n − 1)), converted from µs to ms. For 8,000
    // samples, 0.99 picks index 7919 and 1.0 picks the last, the maximum. No samples gives 0.
    const auto percentile = [&micros](double part) {
        return micros.empty()
                   ? 0.0
                   : static_cast<double>(
                         micros[static_cast<size_t>(part * static_cast<double>(micros.size() - 1))]) /
                         1000.0;
    };
    // The rate is claimed / seconds. If every station failed, claimed is 0 and so is the rate.
    std::printf("%3d claimers took %d rows of one fleet %s in %.1f s: %.0f claims a second; a claim took "
                "%.1f ms at the median, %.1f ms at the slowest 1 %%, %.1f ms at most\n",
                claimers, claimed, OnServer(place) ? "on the server" : "file", seconds, claimed / seconds,
                percentile(0.5), percentile(0.99), percentile(1.0));
}

void FileClaimsPerSecond(const QTemporaryDir& folder) {
    const QString path = folder.filePath(QStringLiteral("claims.fleet"));
    // If the fleet file cannot be created, the file run is skipped without a message.
    if (!std::holds_alternative<Error>(CreateFileLedger(path, FleetOf(kClaimRows))))
        ClaimsPerSecond(path, kFileFleet, kStations);
}

// A four-port bench takes about one row every two seconds: what one server carries is its
// claims a second over that.
void ServerClaimsPerSecond() {
    pttprog::testing::TestServer server;
    // Start reports failure as a non-empty message. An empty string means the server is up.
    if (const QString failed = server.Start(true); !failed.isEmpty()) {
        std::printf("no database server: %s\n", qPrintable(failed));
        return;
    }
    if (std::holds_alternative<Error>(InitServer(server.Uri())))
        return;
    // Each claimer count gets a fresh fleet, named bench-8, bench-32 or bench-128. Every run
    // therefore starts with all 100,000 rows unclaimed.
    for (const int claimers : {8, 32, 128}) {
        NewFleet fleet = FleetOf(kBigFleetRows);
        fleet.name = QStringLiteral("bench-%1").arg(claimers);
        const auto created = CreateServerLedger(server.Uri(), fleet);
        if (const auto* error = std::get_if<Error>(&created)) {
            std::printf("%s\n", qPrintable(error->text));
            return;
        }
        ClaimsPerSecond(server.Uri(), fleet.name, claimers);
    }
}

// The most memory the process has held, in kB.
long PeakMemoryKb(qint64 pid) {
    // VmHWM in Linux's per-process status file is the peak resident set size in kB. The function
    // returns -1 if the file can't be read or has no such line.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void BigFleetStart(const QTemporaryDir& folder) {
    // The list is CSV with CRLF line endings: a header, then 100,000 rows with the same keys as
    // FleetOf and passwords pw1 to pw100000.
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
    // The creation time includes starting the command-line process, not just building the fleet.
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
    // The port path names nothing, so the station comes up without a radio. Startup time is
    // therefore loading the fleet and reaching its first port event.
    station.start(QStringLiteral(PTTPROG_CLI_PATH), {"--json", "station", "--fleet", fleet, "--port",
                                                     folder.filePath(QStringLiteral("no-port"))});
    const QDeadlineTimer deadline(60'000);
    QByteArray out;
    // The loop stops at the first port event, after 60 s, or when a whole second passes with no
    // output.
    while (!out.contains("\"event\":\"port\"") && !deadline.hasExpired() && station.waitForReadyRead(1000))
        out += station.readAllStandardOutput();
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    // The peak is read while the station is still running, because its status file goes away once
    // the process exits.
    const long peak = PeakMemoryKb(station.processId());
    station.terminate();
    station.waitForFinished(10'000);
    std::printf("station --fleet on %d rows: up in %.2f s, at most %.1f MB\n", kBigFleetRows, seconds,
                static_cast<double>(peak) / 1024.0);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Child mode: argv holds the flag, the place and the fleet name.
    if (argc == 4 && qstrcmp(argv[1], kClaimer) == 0)
        return ClaimUntilNone(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QTemporaryDir folder;
    FileClaimsPerSecond(folder);
    // The server run needs both HasServerSupport and a database server that starts; otherwise only
    // the file and startup figures are printed.
    if (HasServerSupport())
        ServerClaimsPerSecond();
    BigFleetStart(folder);
    return 0;
}
