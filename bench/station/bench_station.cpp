// Prints how many radios a programming station gets through per minute on 1, 2 and 4 ports, with
// one profile for every radio and with a fleet list (a row of its own for each radio).
// Each simulated radio is swapped for a new one as soon as the station has reported it and seen
// it go, so the figure is the station's own pace: polling, backup, load, verify, report, noticing
// the removal.
#include "sim_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kRadiosPerPort = 5;
constexpr int kDeadlineMs = 300'000;

const QByteArray kProfile = R"({"format": "pttprog-profile", "version": 1, "blocks": {
  "main": {"ip": "10.20.30.40", "account": "acct", "password": "pw", "phone": "on"},
  "apn": {"name": "cmnet", "password": "secret"},
  "url": {"url": "http://ptt.example.com/fleet"},
  "boot": {"line1": "Welcome", "line2": "PTT"},
  "dealer": {"password": "470258"}}})";

// A programming cable with radios coming and going on it, and what the station made of them.
struct Cable {
    SimProcess sim{QStringList{}};
    int programmed = 0;
    double loadSeconds = 0;
};

struct Figures {
    double radiosPerMinute;
    double secondsPerRadio; // from the radio's first answer to its report
    int failed;
};

// A list with a row for every radio the benchmark plugs in.
QByteArray FleetList(int rows) {
    QByteArray list = "main.account,main.password\r\n";
    for (int row = 1; row <= rows; ++row)
        list += QByteArray::number(13900000000 + row) + ",pw" + QByteArray::number(row) + "\r\n";
    return list;
}

// list and log empty: one profile for every radio.
Figures Run(int ports, const QString& profile, const QString& backups, const QString& list,
            const QString& log) {
    std::vector<std::unique_ptr<Cable>> cables;
    QStringList arguments{QStringLiteral("--json"), QStringLiteral("station"), profile};
    if (!list.isEmpty())
        arguments << QStringLiteral("--fleet") << list << QStringLiteral("--log") << log;
    for (int i = 0; i < ports; ++i) {
        cables.push_back(std::make_unique<Cable>());
        arguments << QStringLiteral("--port") << cables.back()->sim.path();
    }
    QProcess station;
    // The backups before each load (the default) go to the benchmark's own folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), backups);
    station.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    station.start(QStringLiteral(PTTPROG_CLI_PATH), arguments);
    int done = 0;
    int failed = 0;
    const QDeadlineTimer deadline(kDeadlineMs);
    while (done < ports * kRadiosPerPort && !deadline.hasExpired()) {
        if (!station.canReadLine() && !station.waitForReadyRead(200))
            continue;
        const QJsonObject event = QJsonDocument::fromJson(station.readLine()).object();
        for (auto& cable : cables) {
            if (event.value("port").toString() != cable->sim.path())
                continue;
            const QString kind = event.value("event").toString();
            if (kind == QStringLiteral("radio")) {
                ++done;
                failed += event.value("ok").toBool() ? 0 : 1;
                cable->loadSeconds += event.value("seconds").toDouble();
                if (++cable->programmed < kRadiosPerPort)
                    cable->sim.Signal(SIGUSR1); // unplugged
            } else if (kind == QStringLiteral("waiting") && cable->programmed > 0) {
                cable->sim.Signal(SIGUSR2); // the next radio
            }
        }
    }
    const double minutes = static_cast<double>(clock.elapsed()) / 60000.0;
    ::kill(static_cast<pid_t>(station.processId()), SIGINT);
    station.waitForFinished(60'000);
    double seconds = 0;
    for (const auto& cable : cables)
        seconds += cable->loadSeconds;
    return {done / minutes, done > 0 ? seconds / done : 0, failed};
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString profile = dir.filePath(QStringLiteral("profile.json"));
    QFile file(profile);
    if (!file.open(QIODevice::WriteOnly) || file.write(kProfile) != kProfile.size())
        return 1;
    file.close();
    std::printf("station against simulated radios at 4800 baud, %d radios per port, each swapped\n"
                "for a new one as soon as it was reported and seen to go\n\n",
                kRadiosPerPort);
    const QString list = dir.filePath(QStringLiteral("list.csv"));
    QFile listFile(list);
    const QByteArray rows = FleetList(4 * kRadiosPerPort);
    if (!listFile.open(QIODevice::WriteOnly) || listFile.write(rows) != rows.size())
        return 1;
    listFile.close();
    std::printf("list  ports  radios/min  s per radio (answer to report)  failed\n");
    for (const bool withList : {false, true})
        for (int ports : {1, 2, 4}) {
            // A new log for each run: a list's rows are handed out once per log.
            const QString log = dir.filePath(QStringLiteral("fleet-%1.log").arg(ports));
            const Figures figures = withList ? Run(ports, profile, dir.path(), list, log)
                                             : Run(ports, profile, dir.path(), {}, {});
            std::printf("%4s  %5d  %10.1f  %30.1f  %6d\n", withList ? "yes" : "no", ports,
                        figures.radiosPerMinute, figures.secondsPerRadio, figures.failed);
            std::fflush(stdout);
        }
    return 0;
}
