// Prints how long the command line's whole-radio commands take against the simulated radio at
// 4800 baud, next to their floor: the waits the protocol prescribes for one login, every byte
// of every frame and reply on the wire, and one receive interval per reply. The floor is counted
// from the radio's own frame log of each run, so it holds whatever the command sent.
#include "sim_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr double kMsPerByteAt4800 = 10.0 * 1000.0 / 4800.0;
// Settling after the open and two echo-off commands, once per login.
constexpr double kLoginWaitsMs = 100.0 + 2 * 50.0;
constexpr double kIntervalMs = 100.0;
constexpr int kDefaultIntervalMs = 20;

struct Traffic {
    qsizetype bytes = 0;      // both ways
    qsizetype replyBytes = 0; // the radio's alone
    qsizetype replies = 0;    // what the radio sent
    qsizetype logins = 0;
};

// The traffic in a stretch of the radio's frame log.
Traffic TrafficIn(const QByteArray& log) {
    Traffic traffic;
    for (const QByteArray& line : log.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() < 4 || (words[2] != "heard" && words[2] != "sent"))
            continue;
        traffic.bytes += words.size() - 3;
        if (words[2] == "sent") {
            ++traffic.replies;
            traffic.replyBytes += words.size() - 3;
        } else if (words.mid(3, 3) == QList<QByteArray>{"44", "4C", "48"}) {
            ++traffic.logins;
        }
    }
    return traffic;
}

double RunMs(const QStringList& arguments, int& exitCode) {
    QProcess cli;
    QElapsedTimer timer;
    timer.start();
    cli.start(QStringLiteral(PTTPROG_CLI_PATH), arguments);
    cli.waitForFinished(60'000);
    exitCode = cli.exitCode();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Runs the command with the receive interval given, and prints it against the floor counted
// with the windows' 100 ms interval.
void Measure(SimProcess& sim, const char* what, int intervalMs, const QStringList& command) {
    int exitCode = -1;
    const double wall = RunMs(
        QStringList{"--port", sim.path(), "--interval", QString::number(intervalMs)} + command, exitCode);
    const Traffic traffic = TrafficIn(sim.TakeLog());
    const double waits = double(traffic.logins) * kLoginWaitsMs + double(traffic.replies) * kIntervalMs;
    const double floor = waits + double(traffic.bytes) * kMsPerByteAt4800;
    // A pseudo-terminal carries the tool's bytes at once; only the radio paces its own.
    const double ptyFloor = waits + double(traffic.replyBytes) * kMsPerByteAt4800;
    std::printf("%-28s --interval %3d  exit %d  logins %lld  replies %2lld  wall %7.1f ms  floor %7.1f ms  "
                "ratio %.3f  pty floor %7.1f ms  ratio %.3f\n",
                what, intervalMs, exitCode, static_cast<long long>(traffic.logins),
                static_cast<long long>(traffic.replies), wall, floor, wall / floor, ptyFloor,
                wall / ptyFloor);
}

QByteArray FullProfile() {
    const QJsonObject blocks{
        {"main",
         QJsonObject{{"ip", "10.20.30.40"}, {"account", "acct"}, {"password", "pw"}, {"phone", "on"}}},
        {"apn", QJsonObject{{"name", "cmnet"}, {"password", "secret"}}},
        {"url", QJsonObject{{"url", "http://ptt.example.com/first"}}},
        {"boot", QJsonObject{{"line1", "Welcome"}, {"line2", "PTT"}}},
        {"gps", QJsonObject{{"mode", "poc"}}},
        {"dealer", QJsonObject{{"password", "470258"}}},
    };
    return QJsonDocument(QJsonObject{{"format", "pttprog-profile"}, {"version", 1}, {"blocks", blocks}})
        .toJson();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data"))); // backups stay here
    const QString profile = dir.filePath("full.json");
    QFile file(profile);
    if (!file.open(QIODevice::WriteOnly) || file.write(FullProfile()) < 0)
        return 1;
    file.close();
    const int rounds = 3;
    SimProcess sim({"--log", "--baud", "4800"});
    sim.TakeLog();
    const QStringList writeMain{"write",   "main",       "--ip",   "192.168.1.10", "--account",
                                "account", "--password", "secret", "--phone",      "on"};
    for (int i = 0; i < rounds; ++i)
        for (int interval : {100, kDefaultIntervalMs}) {
            Measure(sim, "read main", interval, {"read", "main"});
            Measure(sim, "write main + read-back", interval, writeMain);
            Measure(sim, "load, full profile", interval, {"load", "--no-backup", profile});
            Measure(sim, "load, full profile + backup", interval, {"load", profile});
            Measure(sim, "save", interval, {"save", dir.filePath("saved.json")});
            Measure(sim, "verify, full profile", interval, {"verify", profile});
        }
    // What the default is chosen from.
    for (int interval : {5, 10, 15, 20, 30, 50})
        Measure(sim, "load, full profile", interval, {"load", "--no-backup", profile});
    return 0;
}
