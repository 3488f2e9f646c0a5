// The programming station as a dealer runs it: the real pttprog-cli supervising its own child
// processes, against simulated radios (the real pttprog-sim) that are plugged in, unplugged and
// replaced by signals, on kernel pseudo-terminals only.
#include "cli/station.h"
#include "protocol/codecs.h"
#include "serial/serialports.h"
#include "sim_process.h"
#include "support/profile_support.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <memory>
#include <unistd.h>

using namespace pttprog;
using test::kProfileBlocks;
using test::ProfileBytes;

namespace {

const QString kCli = QStringLiteral(PTTPROG_CLI);
// A load and its polls take seconds; a deadline only bounds a test that went wrong.
constexpr int kRadioDeadlineMs = 60'000;

// The cable with a radio on it: pttprog-sim, with its frame log on stderr.
class Cable : public test::SimulatedRadio {
public:
    using SimulatedRadio::SimulatedRadio;

    void Unplug() { Signal(SIGUSR1); } // also plugs the same radio back in
    void PlugInNewRadio() { Signal(SIGUSR2); }

    // Every frame the radio has heard so far.
    const QList<QByteArray>& Heard() {
        heard_ += TakeHeard();
        return heard_;
    }
    qsizetype Count(const std::function<bool(const QByteArray&)>& kind) {
        const auto& heard = Heard();
        return std::count_if(heard.begin(), heard.end(), kind);
    }
    qsizetype VersionQueries() {
        return Count([](const QByteArray& frame) { return frame == kVersionQuery; });
    }
    qsizetype Writes() {
        return Count([](const QByteArray& frame) { return frame.startsWith('W'); });
    }

private:
    QList<QByteArray> heard_;
};

// pttprog-cli station in a process group of its own, as a shell runs a foreground job: Ctrl+C
// is a SIGINT to that whole group.
class StationRun {
public:
    explicit StationRun(const QStringList& arguments) {
        process_.setChildProcessModifier([] { ::setpgid(0, 0); });
        process_.start(kCli, QStringList{"station"} + arguments);
    }
    ~StationRun() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5'000);
        }
    }
    StationRun(const StationRun&) = delete;
    StationRun& operator=(const StationRun&) = delete;

    void CtrlC() { ::kill(-static_cast<pid_t>(process_.processId()), SIGINT); }

    // The lines printed so far.
    const QStringList& Lines() {
        out_ += process_.readAllStandardOutput();
        const qsizetype complete = out_.lastIndexOf('\n') + 1;
        for (const QByteArray& line : out_.left(complete).split('\n'))
            if (!line.isEmpty())
                lines_.append(QString::fromUtf8(line));
        out_.remove(0, complete);
        return lines_;
    }
    // With --json: the events of one kind printed so far.
    QList<QJsonObject> Events(const QString& kind) {
        QList<QJsonObject> events;
        for (const QString& line : Lines()) {
            const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
            if (event.value("event").toString() == kind)
                events.append(event);
        }
        return events;
    }
    qsizetype LinesContaining(const QString& text) { return Lines().filter(text).size(); }

    // The exit status after Ctrl+C, or -1 when it did not end in time.
    int Finish() {
        if (!process_.waitForFinished(kRadioDeadlineMs))
            return -1;
        Lines();
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    QByteArray Errors() { return process_.readAllStandardError(); }

private:
    QProcess process_;
    QByteArray out_;
    QStringList lines_;
};

const QJsonArray kBlocksWritten{"main", "apn", "url", "boot", "dealer"};

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<QJsonObject> JsonLines(const QByteArray& text) {
    QList<QJsonObject> objects;
    for (const QByteArray& line : text.split('\n'))
        if (!line.isEmpty())
            objects.append(QJsonDocument::fromJson(line).object());
    return objects;
}

// What the radio holds now, as a profile's blocks.
QJsonObject SavedBlocks(const QString& port, const QString& file) {
    QProcess save;
    save.start(kCli, {"--port", port, "save", file});
    save.waitForFinished(kRadioDeadlineMs);
    return QJsonDocument::fromJson(ReadAll(file)).object().value("blocks").toObject();
}

} // namespace

class TestStation : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString profile_;

    QString File(const QString& name) const { return dir_.filePath(name); }

    // A split reply may leave the version answer cut short: the version query waits a fixed time.
    static void CheckRecord(const QJsonObject& record, const QString& port, bool ok,
                            const QString& version = QStringLiteral("PTT-SIM V1.0")) {
        QCOMPARE(record.value("port").toString(), port);
        QCOMPARE(record.value("ok").toBool(), ok);
        QCOMPARE(record.value("result").toString(), ok ? "programmed" : "failed");
        QVERIFY(record.value("version").toString().startsWith(version));
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.filePath("data")));
        profile_ = File("fleet.json");
        QFile file(profile_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(ProfileBytes()) > 0);
    }

    // Each radio once, however long it stays on the cable; the next one after it went.
    void threeRadiosInARowOnOnePort() {
        Cable cable;
        const QString log = File("three.log");
        StationRun station({profile_, "--json", "--port", cable.path(), "--log", log});
        for (int radio = 1; radio <= 3; ++radio) {
            QTRY_COMPARE_WITH_TIMEOUT(station.Events("radio").size(), radio, kRadioDeadlineMs);
            CheckRecord(station.Events("radio").last(), cable.path(), true);
            // Still on the cable: the station keeps asking, and writes nothing more.
            const qsizetype writes = cable.Writes();
            const qsizetype queries = cable.VersionQueries();
            QTRY_VERIFY_WITH_TIMEOUT(cable.VersionQueries() >= queries + 2, kRadioDeadlineMs);
            QCOMPARE(cable.Writes(), writes);
            QCOMPARE(station.Events("radio").size(), radio);
            if (radio == 3)
                break;
            const qsizetype waiting = station.Events("waiting").size();
            cable.Unplug();
            QTRY_COMPARE_WITH_TIMEOUT(station.Events("waiting").size(), waiting + 1, kRadioDeadlineMs);
            cable.PlugInNewRadio();
        }
        station.CtrlC();
        QCOMPARE(station.Finish(), 0);
        const QJsonObject summary = station.Events("summary").value(0);
        QCOMPARE(summary.value("programmed").toInt(), 3);
        QCOMPARE(summary.value("failed").toInt(), 0);

        const QList<QJsonObject> records = JsonLines(ReadAll(log));
        QCOMPARE(records.size(), 3);
        const QString sha256 =
            QCryptographicHash::hash(ReadAll(profile_), QCryptographicHash::Sha256).toHex();
        for (const QJsonObject& record : records) {
            CheckRecord(record, cable.path(), true);
            QCOMPARE(record.value("profile").toString(), profile_);
            QCOMPARE(record.value("sha256").toString(), sha256);
            QCOMPARE(record.value("exitCode").toInt(), 0);
            QCOMPARE(record.value("blocksWritten").toArray(), kBlocksWritten);
            QVERIFY(QDateTime::fromString(record.value("time").toString(), Qt::ISODate).isValid());
            // What the radio held before: a backup of its own for each radio.
            QVERIFY(QFile::exists(record.value("backup").toString()));
        }
        QCOMPARE(records.first().value("time"), station.Events("radio").first().value("time"));
        QCOMPARE(QSet<QJsonValue>(
                     {records[0].value("backup"), records[1].value("backup"), records[2].value("backup")})
                     .size(),
                 3);
        // The last radio came erased from the box, and holds the profile now.
        QCOMPARE(SavedBlocks(cable.path(), File("third.json")), kProfileBlocks);
    }

    // A failing radio: one line with the bell, the block and the meaning; not tried again while
    // it stays, tried again once it was unplugged and plugged back in.
    void refusedWritesReportedOnceUntilReconnected() {
        Cable cable({"--nak-writes"});
        StationRun station({profile_, "--port", cable.path()});
        QTRY_COMPARE_WITH_TIMEOUT(station.LinesContaining("FAILED"), 1, kRadioDeadlineMs);
        const QString line = station.Lines().filter("FAILED").first();
        QVERIFY2(line.contains(cable.path() + "  PTT-SIM V1.0  FAILED at block main: "), qPrintable(line));
        QVERIFY2(line.contains("(exit 5: a block could not be written or read)"), qPrintable(line));
        QVERIFY(line.endsWith('\a'));

        const qsizetype writes = cable.Writes();
        const qsizetype queries = cable.VersionQueries();
        QTRY_VERIFY_WITH_TIMEOUT(cable.VersionQueries() >= queries + 3, kRadioDeadlineMs);
        QCOMPARE(cable.Writes(), writes);
        QCOMPARE(station.LinesContaining("FAILED"), 1);

        const qsizetype waiting = station.LinesContaining("waiting for a radio");
        cable.Unplug();
        QTRY_COMPARE_WITH_TIMEOUT(station.LinesContaining("waiting for a radio"), waiting + 1,
                                  kRadioDeadlineMs);
        cable.Unplug(); // the same radio, back on the cable
        QTRY_COMPARE_WITH_TIMEOUT(station.LinesContaining("FAILED"), 2, kRadioDeadlineMs);

        station.CtrlC();
        QCOMPARE(station.Finish(), 8);
        QCOMPARE(station.Lines().last(), QStringLiteral("programmed 0, failed 2"));
    }

    // One port's failure holds up nothing on the other: it programs its next radio meanwhile.
    void twoPortsAtOnce() {
        Cable good;
        Cable failing({"--nak-writes"});
        StationRun station(
            {profile_, "--json", "--port", good.path(), "--port", failing.path(), "--no-backup"});
        const auto onPort = [&station](const QString& port) {
            QList<QJsonObject> records;
            for (const QJsonObject& record : station.Events("radio"))
                if (record.value("port").toString() == port)
                    records.append(record);
            return records;
        };
        QTRY_COMPARE_WITH_TIMEOUT(onPort(good.path()).size(), 1, kRadioDeadlineMs);
        QTRY_COMPARE_WITH_TIMEOUT(onPort(failing.path()).size(), 1, kRadioDeadlineMs);
        CheckRecord(onPort(good.path()).first(), good.path(), true);
        CheckRecord(onPort(failing.path()).first(), failing.path(), false);
        QCOMPARE(onPort(failing.path()).first().value("exitCode").toInt(), 5);
        QCOMPARE(onPort(failing.path()).first().value("block").toString(), QStringLiteral("main"));
        QVERIFY(onPort(good.path()).first().value("backup").isNull());

        good.Unplug();
        QTRY_VERIFY_WITH_TIMEOUT(!station.Events("waiting").isEmpty() &&
                                     station.Events("waiting").last().value("port") == good.path(),
                                 kRadioDeadlineMs);
        good.PlugInNewRadio();
        QTRY_COMPARE_WITH_TIMEOUT(onPort(good.path()).size(), 2, kRadioDeadlineMs);
        QCOMPARE(onPort(failing.path()).size(), 1);

        station.CtrlC();
        QCOMPARE(station.Finish(), 8);
        const QJsonObject summary = station.Events("summary").value(0);
        QCOMPARE(summary.value("programmed").toInt(), 2);
        QCOMPARE(summary.value("failed").toInt(), 1);
    }

    // Ctrl+C in the terminal reaches the station alone: the load in progress runs to its end and
    // is reported before the summary.
    void ctrlCDuringALoadFinishesThatRadio() {
        Cable cable({"--split"}); // slow replies: the load is surely still running
        StationRun station({profile_, "--json", "--port", cable.path()});
        QTRY_VERIFY_WITH_TIMEOUT(cable.Writes() > 0, kRadioDeadlineMs);
        QVERIFY(station.Events("radio").isEmpty());
        station.CtrlC();
        QCOMPARE(station.Finish(), 0);
        QCOMPARE(station.Events("stopping").value(0).value("finishing").toArray(), QJsonArray{cable.path()});
        QCOMPARE(station.Events("radio").size(), 1);
        CheckRecord(station.Events("radio").first(), cable.path(), true, QStringLiteral("PTT-SIM"));
        QCOMPARE(station.Events("radio").first().value("blocksWritten").toArray(), kBlocksWritten);
        QCOMPARE(station.Events("summary").value(0).value("programmed").toInt(), 1);
        QVERIFY(station.Lines().last().contains("\"summary\""));
        QCOMPARE(SavedBlocks(cable.path(), File("interrupted.json")), kProfileBlocks);
    }

    // What the station cannot work with is refused before any port is opened.
    void refusedBeforeAnyPort_data() {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("bad value in the profile")
            << ProfileBytes({{"main", QJsonObject{{"ip", "10.20.30.400"}, {"password", "pw"}}}})
            << QStringList{} << 2;
        QTest::newRow("not a profile") << QByteArray("{}") << QStringList{} << 2;
        QTest::newRow("dealer password too long")
            << ProfileBytes() << QStringList{"--dealer", "12345678"} << 2;
        QTest::newRow("log is a directory") << ProfileBytes() << QStringList{"--log", "."} << 1;
        QTest::newRow("no log file name") << ProfileBytes() << QStringList{"--log="} << 2;
        QTest::newRow("empty port name") << ProfileBytes() << QStringList{"--port", ""} << 2;
    }
    void refusedBeforeAnyPort() {
        QFETCH(QByteArray, profile);
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        Cable cable;
        const QString file = File("refused.json");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(out.write(profile) == profile.size());
        out.close();
        QProcess station;
        station.setWorkingDirectory(dir_.path());
        station.start(kCli, QStringList{"--json", "station", file, "--port", cable.path()} + options);
        QVERIFY(station.waitForFinished(kRadioDeadlineMs));
        QCOMPARE(station.exitCode(), exitCode);
        const QJsonObject answer = QJsonDocument::fromJson(station.readAllStandardOutput()).object();
        QCOMPARE(answer.value("exitCode").toInt(), exitCode);
        QVERIFY(!answer.value("message").toString().isEmpty());
        QCOMPARE(cable.Heard().size(), 0);
    }

    // Without --port the station follows the system's port list: a port listed at the start is
    // left alone until it has been unplugged and comes back; a port that arrives is worked on,
    // one that leaves is let go, and one that comes back gets its next radio.
    void followsThePortList() {
        class Ports : public SerialPortSource {
        public:
            QStringList SerialPorts() const override { return ports; }
            void Replug(QStringList now) {
                ports = std::move(now);
                emit Changed();
            }
            QStringList ports;
        };
        auto ports = std::make_shared<Ports>();
        Cable cable;
        Cable builtIn; // a radio on a port that was there before the station started
        ports->ports = {builtIn.path()};
        cli::StationSetup setup;
        setup.program = kCli;
        setup.profile = profile_;
        setup.profileCopy = profile_;
        setup.childOptions = {"--json"};
        setup.json = true;
        cli::Station station(setup, {}, ports);
        QSignalSpy reported(&station, &cli::Station::Reported);
        QSignalSpy finished(&station, &cli::Station::Finished);
        const auto radios = [&reported] {
            int count = 0;
            for (const QList<QVariant>& event : reported)
                count += event.value(0).toJsonObject().value("event") == "radio";
            return count;
        };
        station.Start();
        QCOMPARE(cable.VersionQueries(), 0); // nothing listed yet
        ports->Replug({builtIn.path(), cable.path()});
        QTRY_COMPARE_WITH_TIMEOUT(radios(), 1, kRadioDeadlineMs);
        QCOMPARE(builtIn.VersionQueries(), 0);
        ports->Replug({cable.path()});

        // The adapter was pulled out, radio and all; the same radio on it again is a radio that
        // came back, to be programmed again, not one still on the cable.
        ports->Replug({});
        ports->Replug({cable.path()});
        QTRY_COMPARE_WITH_TIMEOUT(radios(), 2, kRadioDeadlineMs);
        QCOMPARE(builtIn.VersionQueries(), 0);
        // The port that was there at the start, once gone and back, is a new port like any other.
        ports->Replug({cable.path(), builtIn.path()});
        QTRY_COMPARE_WITH_TIMEOUT(radios(), 3, kRadioDeadlineMs);
        station.Stop();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kRadioDeadlineMs);
        QCOMPARE(finished.first().value(0).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestStation)
#include "tst_station.moc"
