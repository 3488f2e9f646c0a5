// The programming station as a dealer runs it: the real pttprog-cli supervising its own child
// processes, against simulated radios (the real pttprog-sim) that are plugged in, unplugged and
// replaced by signals, on kernel pseudo-terminals only.
#include "../ledger/test_server.h"
#include "cli/station.h"
#include "ledger/ledger.h"
#include "protocol/codecs.h"
#include "serial/platform/unique_fd.h"
#include "serial/serialports.h"
#include "sim_process.h"
#include "support/profile_support.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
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
    qsizetype Logins() {
        return Count([](const QByteArray& frame) { return frame.startsWith(kLoginPrefix); });
    }
    // Writes to the memory at address (the first one of a block).
    qsizetype WritesAt(quint16 address) {
        return Count([address](const QByteArray& frame) {
            return frame.size() > 2 && frame[0] == 'W' &&
                   ((static_cast<quint8>(frame[1]) << 8) | static_cast<quint8>(frame[2])) == address;
        });
    }

private:
    QList<QByteArray> heard_;
};

// pttprog-cli station in a process group of its own, as a shell runs a foreground job: Ctrl+C
// is a SIGINT to that whole group.
class StationRun {
public:
    // In the test run's language unless given one ("zh", "en").
    explicit StationRun(const QStringList& arguments, const QString& temporaryFolder = {},
                        const QString& language = {}) {
        // A group of its own, as from a terminal; ended with this test however the test ends,
        // so that no station outlives it on a pseudo-terminal a later test gets.
        process_.setChildProcessModifier([] {
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!temporaryFolder.isEmpty())
            environment.insert("TMPDIR", temporaryFolder);
        if (!language.isEmpty())
            environment.insert("PTTPROG_LANG", language);
        process_.setProcessEnvironment(environment);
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
    // To the station alone, as a closed terminal or a kill sends it.
    void Signal(int signal) { ::kill(static_cast<pid_t>(process_.processId()), signal); }
    qint64 ProcessId() const { return process_.processId(); }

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
    QByteArray Errors() { return errors_ += process_.readAllStandardError(); }
    // The exit status of a station that ends by itself.
    int Exit() {
        process_.waitForFinished(kRadioDeadlineMs);
        Lines();
        return process_.exitCode();
    }

private:
    QProcess process_;
    QByteArray out_;
    QByteArray errors_;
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

// Where in a radio's load a station is killed.
enum class Moment { BeforeTheClaim, BeforeTheFirstWrite, MidLoad, AfterTheLastWrite };

// A fleet list's values for row n.
QString Account(int row) {
    return QStringLiteral("100%1").arg(row);
}
QString Password(int row) {
    return QStringLiteral("pw%1").arg(row);
}
QString Greeting(int row) {
    return QStringLiteral("你好%1号").arg(row);
}
// The list as a spreadsheet on a Chinese system saves it: GBK, CRLF, a quoted header cell.
QByteArray FleetCsv(int rows) {
    QString text = QStringLiteral("main.account,\"main.password\",boot.line1\r\n");
    for (int row = 1; row <= rows; ++row)
        text += QStringLiteral("%1,%2,%3\r\n").arg(Account(row), Password(row), Greeting(row));
    return ToRadioText(text).value();
}

QList<QJsonObject> Events(const QByteArray& text, const QString& kind) {
    QList<QJsonObject> events;
    for (const QJsonObject& event : JsonLines(text))
        if (event.value("event").toString() == kind)
            events.append(event);
    return events;
}

// A file's permission bits.
int Mode(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

// The files named so in the folder and those below it.
QFileInfoList FilesUnder(const QString& folder, const QString& pattern) {
    QFileInfoList files;
    for (QDirIterator found(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories); found.hasNext();)
        files << QFileInfo(found.next());
    return files;
}

// Whether a running process has the text in its arguments.
bool ProcessesMention(const QByteArray& text) {
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        if (pid.toInt() <= 0 || pid.toInt() == ::getpid())
            continue;
        if (ReadAll(QStringLiteral("/proc/%1/cmdline").arg(pid)).contains(text))
            return true;
    }
    return false;
}

// What the radio holds now, as a profile's blocks; read with the dealer password given, if any.
QJsonObject SavedBlocks(const QString& port, const QString& file, const QString& dealer = {}) {
    QProcess save;
    if (!dealer.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PTTPROG_DEALER", dealer);
        save.setProcessEnvironment(environment);
    }
    save.start(kCli, {"--port", port, "save", file});
    save.waitForFinished(kRadioDeadlineMs);
    return QJsonDocument::fromJson(ReadAll(file)).object().value("blocks").toObject();
}

// The words of a text that are English: what is left once the paths, options, command words,
// hashes and the simulated radio's version are taken out. Block and field captions the window
// shows (APN, GPS, ...) and the keys a dealer presses are its own words in either language.
QStringList EnglishWords(QString text) {
    static const QRegularExpression kNotWords(QStringLiteral(
        "([^\\s]*/[^\\s]*)|(--[a-z][a-z-]*)|\\bpttprog-cli\\b|\\b[0-9a-f]{64}\\b|PTT-SIM V1\\.0"));
    static const QRegularExpression kWord(QStringLiteral("[A-Za-z]{2,}"));
    static const QSet<QString> kOwnWords{"Ctrl", "SHA", "APN", "GPS", "URL", "IP", "ID"};
    text.remove(kNotWords);
    QStringList words;
    for (const QRegularExpressionMatch& word : kWord.globalMatch(text))
        if (!kOwnWords.contains(word.captured()))
            words << word.captured();
    return words;
}

// What a machine reads of a station's JSON lines, whatever the language: each kind of event
// with its keys, and each radio's and the summary's outcome.
QStringList MachineView(const QStringList& lines) {
    QMap<QString, QSet<QString>> keys;
    QStringList outcomes;
    for (const QString& line : lines) {
        const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
        const QString kind = event.value("event").toString();
        for (const QString& key : event.keys())
            keys[kind].insert(key);
        if (kind != QStringLiteral("radio") && kind != QStringLiteral("summary") &&
            kind != QStringLiteral("returned"))
            continue;
        QStringList outcome{kind};
        for (const char* key : {"row", "ok", "result", "state", "step", "block", "written", "programmed",
                                "failed", "held", "exitCode", "nextRow"})
            outcome << event.value(key).toVariant().toString();
        for (const QJsonValue& row : event.value("failedRows").toArray()) {
            QJsonObject machine = row.toObject();
            machine.remove("at"); // where it failed, in words
            outcome << QString::fromUtf8(QJsonDocument(machine).toJson(QJsonDocument::Compact));
        }
        outcomes << outcome.join(' ');
    }
    QStringList view;
    for (auto kind = keys.begin(); kind != keys.end(); ++kind) {
        QStringList sorted = kind.value().values();
        sorted.sort();
        view << kind.key() + QStringLiteral(": ") + sorted.join(' ');
    }
    outcomes.sort();
    return view + outcomes;
}

} // namespace

class TestStation : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString profile_;

    QString File(const QString& name) const { return dir_.filePath(name); }
    QString WriteList(const QString& name, const QByteArray& bytes) const {
        QFile file(File(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return {};
        return file.fileName();
    }

    // A fleet list's station in a language: a radio programmed on one port, then one that
    // fails after its first write on another; both runs' output, text or JSON, and the exit status.
    struct Spoken {
        QStringList lines;
        QString errors;
        int exitCode;
    };
    void RunInLanguage(const QString& language, bool json, Spoken& spoken) {
        const QString name = QStringLiteral("spoken-%1-%2").arg(language, json ? "json" : "text");
        const QString list = WriteList(name + ".csv", FleetCsv(3));
        const QString log = File(name + ".log");
        QFile::remove(log);
        Cable good;
        Cable naks({"--absent", "--nak-writes"});
        QStringList options{profile_,      "--fleet", list,        "--log",  log,
                            "--no-backup", "--port",  good.path(), "--port", naks.path()};
        if (json)
            options << "--json";
        StationRun station(options, {}, language);
        // A radio's line (or record) is the one that names its version.
        const auto radios = [&station, json] {
            return json ? station.Events("radio").size()
                        : station.LinesContaining(QStringLiteral("PTT-SIM V1.0"));
        };
        QTRY_COMPARE_WITH_TIMEOUT(radios(), 1, kRadioDeadlineMs);
        naks.Unplug(); // plugged in
        QTRY_COMPARE_WITH_TIMEOUT(radios(), 2, kRadioDeadlineMs);
        station.CtrlC();
        const int exitCode = station.Finish();
        spoken = {station.Lines(), QString::fromUtf8(station.Errors()), exitCode};
    }

    // The version answer whole, also when the radio sends it in pieces.
    static void CheckRecord(const QJsonObject& record, const QString& port, bool ok) {
        QCOMPARE(record.value("port").toString(), port);
        QCOMPARE(record.value("ok").toBool(), ok);
        QCOMPARE(record.value("result").toString(), ok ? "programmed" : "failed");
        QCOMPARE(record.value("version").toString(), QStringLiteral("PTT-SIM V1.0"));
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.filePath("data")));
        profile_ = File("fleet.json");
        QFile file(profile_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(ProfileBytes()) > 0);
        QVERIFY(!WriteList("list.csv", FleetCsv(2)).isEmpty());
        QVERIFY(!WriteList("both.csv", ToRadioText(QStringLiteral("main.account\r\n小谢\r\n")).value())
                     .isEmpty());
        QVERIFY(
            !WriteList("bad.csv", "main.account,main.ip\r\n1001,10.0.0.1\r\n1002,10.0.0.256\r\n").isEmpty());
    }

    // Each radio once, however long it stays on the cable; the next one after it went.
    void threeRadiosInARowOnOnePort() {
        Cable cable;
        const QString log = File("three.log");
        StationRun station({profile_, "--json", "--port", cable.path(), "--log", log});
        for (int radio = 1; radio <= 3; ++radio) {
            QTRY_COMPARE_WITH_TIMEOUT(station.Events("radio").size(), radio, kRadioDeadlineMs);
            CheckRecord(station.Events("radio").last(), cable.path(), true);
            // Each event says what the dealer is to do at the port.
            QCOMPARE(station.Events("waiting").last().value("state").toString(), QStringLiteral("waiting"));
            QCOMPARE(station.Events("loading").last().value("state").toString(),
                     QStringLiteral("programming"));
            QCOMPARE(station.Events("radio").last().value("state").toString(), QStringLiteral("done"));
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

        const QList<QJsonObject> records = Events(ReadAll(log), "radio");
        QCOMPARE(records.size(), 3);
        // Each load was recorded before it began.
        QCOMPARE(Events(ReadAll(log), "loading").size(), 3);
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
        QVERIFY2(line.endsWith("  failed, take it off\a"), qPrintable(line));

        // Looked into while it stays (a login and a read, at once and every few seconds), and
        // known by what it holds: not loaded again.
        const qsizetype writes = cable.Writes();
        const qsizetype logins = cable.Logins();
        QTRY_VERIFY_WITH_TIMEOUT(cable.Logins() >= logins + 2, kRadioDeadlineMs);
        QCOMPARE(cable.Writes(), writes);
        QCOMPARE(station.LinesContaining("FAILED"), 1);
        QCOMPARE(station.LinesContaining("waiting for a radio"), 1);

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

    // A port given by two names (a link and the device) is one port: one line polls it, and
    // its radio is programmed once, not also counted failed by a second line.
    void onePortByTwoNames() {
        const QString link = File("radio-link");
        Cable cable({"--link", link});
        StationRun station({profile_, "--json", "--port", link, "--port", cable.path(), "--no-backup"});
        QTRY_COMPARE_WITH_TIMEOUT(station.Events("radio").size(), 1, kRadioDeadlineMs);
        QCOMPARE(station.Events("start").value(0).value("ports").toArray(), QJsonArray{link});
        const qsizetype queries = cable.VersionQueries();
        QTRY_VERIFY_WITH_TIMEOUT(cable.VersionQueries() >= queries + 2, kRadioDeadlineMs);
        station.CtrlC();
        QCOMPARE(station.Finish(), 0);
        QCOMPARE(station.Events("radio").size(), 1);
        CheckRecord(station.Events("radio").first(), link, true);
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
        CheckRecord(station.Events("radio").first(), cable.path(), true);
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
        QTest::newRow("list without a log") << ProfileBytes() << QStringList{"--fleet", "list.csv"} << 2;
        QTest::newRow("bad row in the list")
            << ProfileBytes() << QStringList{"--fleet", "bad.csv", "--log", "bad.log"} << 2;
        QTest::newRow("list that reads as UTF-8 and as GBK")
            << ProfileBytes() << QStringList{"--fleet", "both.csv", "--log", "both.log"} << 2;
        QTest::newRow("unknown list encoding")
            << ProfileBytes() << QStringList{"--fleet", "both.csv", "--log", "both.log", "--encoding", "big5"}
            << 2;
        QTest::newRow("list encoding without a list")
            << ProfileBytes() << QStringList{"--encoding", "gbk"} << 2;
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
        if (options.contains("both.csv") && !options.contains("--encoding"))
            QVERIFY2(answer.value("message").toString().contains("reads both as UTF-8 and as GBK"),
                     qPrintable(answer.value("message").toString()));
        if (options.contains("bad.csv"))
            QVERIFY2(answer.value("message").toString().startsWith("bad.csv line 3, column 2 (main.ip): "),
                     qPrintable(answer.value("message").toString()));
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
        setup.profileBytes = ReadAll(profile_);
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
        // came back, to be looked at again (it holds the profile already), not one still on the
        // cable.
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

    // ---- a radio going quiet, a radio already programmed ----

    // A programmed radio that misses polls for 2 s (it restarts with its new settings) is the
    // same radio when it answers again: not gone, not loaded a second time.
    void quietRadioIsNotProgrammedTwice() {
        Cable cable;
        StationRun station({profile_, "--json", "--port", cable.path(), "--no-backup"});
        QTRY_COMPARE_WITH_TIMEOUT(station.Events("radio").size(), 1, kRadioDeadlineMs);
        const qsizetype writes = cable.Writes();
        cable.Unplug();
        const QDeadlineTimer silence(2'000);
        QTRY_VERIFY_WITH_TIMEOUT(silence.hasExpired(), kRadioDeadlineMs);
        const qsizetype logins = cable.Logins();
        cable.Unplug(); // answering again
        // Looked into once it answers (it holds the profile still), and every few seconds.
        QTRY_VERIFY_WITH_TIMEOUT(cable.Logins() >= logins + 2, kRadioDeadlineMs);
        QCOMPARE(cable.Writes(), writes);
        QCOMPARE(station.Events("radio").size(), 1);
        QCOMPARE(station.Events("waiting").size(), 1);
        station.CtrlC();
        QCOMPARE(station.Finish(), 0);
        QCOMPARE(station.Events("summary").value(0).value("programmed").toInt(), 1);
    }

    // A radio swapped for another between two polls, or while the first one seems only quiet,
    // is another radio: what it holds tells, and it is programmed. Judged from its memory.
    void quickSwapIsProgrammed_data() {
        QTest::addColumn<bool>("quietFirst");
        QTest::addColumn<bool>("fleet");
        QTest::newRow("new radio answers at once") << false << false;
        QTest::newRow("swapped within a second") << true << false;
        QTest::newRow("fleet list, new radio answers at once") << false << true;
    }
    void quickSwapIsProgrammed() {
        QFETCH(bool, quietFirst);
        QFETCH(bool, fleet);
        Cable cable;
        QStringList options{profile_, "--json", "--port", cable.path(), "--no-backup"};
        if (fleet) {
            const QString log = File("swap.log");
            QFile::remove(log);
            options << "--fleet" << WriteList("swap.csv", FleetCsv(2)) << "--log" << log;
        }
        StationRun station(options);
        QTRY_COMPARE_WITH_TIMEOUT(station.Events("radio").size(), 1, kRadioDeadlineMs);
        if (quietFirst) {
            cable.Unplug();
            const QDeadlineTimer swapping(1'000);
            QTRY_VERIFY_WITH_TIMEOUT(swapping.hasExpired(), kRadioDeadlineMs);
        }
        cable.PlugInNewRadio();
        QTRY_COMPARE_WITH_TIMEOUT(station.Events("radio").size(), 2, kRadioDeadlineMs);
        QCOMPARE(station.Events("radio").last().value("result").toString(), QStringLiteral("programmed"));
        QCOMPARE(station.Events("waiting").size(), 1); // never counted as gone
        station.CtrlC();
        QCOMPARE(station.Finish(), 0);
        const QJsonObject held = SavedBlocks(cable.path(), File("swapped.json"));
        if (fleet)
            QCOMPARE(held.value("main").toObject().value("account").toString(), Account(2));
        else
            QCOMPARE(held, kProfileBlocks);
    }

    // A port another program holds for a while is not a radio taken away: the radio left on it
    // stays "done" (looked into once the port is back), and is not loaded again.
    // The port is known busy by the words its steps say it in: they speak the station's language.
    void portHeldElsewhereKeepsTheRadio_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("Chinese") << QStringLiteral("zh");
        QTest::newRow("English") << QStringLiteral("en");
    }
    void portHeldElsewhereKeepsTheRadio() {
        QFETCH(QString, language);
        Cable cable;
        StationRun station({profile_, "--json", "--port", cable.path(), "--no-backup"}, {}, language);
        QTRY_COMPARE_WITH_TIMEOUT(station.Events("radio").size(), 1, kRadioDeadlineMs);
        const qsizetype writes = cable.Writes();
        {
            // Taken between two of the station's polls, as another program takes it.
            platform::UniqueFd other;
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    other.reset(::open(QFile::encodeName(cable.path()).constData(),
                                       O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
                    return other.valid() && ::flock(other.get(), LOCK_EX | LOCK_NB) == 0;
                }(),
                kRadioDeadlineMs);
            QTRY_COMPARE_WITH_TIMEOUT(station.Events("port").size(), 1, kRadioDeadlineMs);
            QCOMPARE(station.Events("port").first().value("state").toString(), QStringLiteral("unusable"));
            // Longer than a quiet radio may stay quiet.
            const QDeadlineTimer held(4'000);
            QTRY_VERIFY_WITH_TIMEOUT(held.hasExpired(), kRadioDeadlineMs);
        }
        const qsizetype logins = cable.Logins();
        QTRY_VERIFY_WITH_TIMEOUT(cable.Logins() > logins, kRadioDeadlineMs); // looked into
        QTRY_COMPARE_WITH_TIMEOUT(station.Events("state").size(), 1, kRadioDeadlineMs);
        QCOMPARE(station.Events("state").first().value("state").toString(), QStringLiteral("done"));
        QCOMPARE(cable.Writes(), writes);
        QCOMPARE(station.Events("radio").size(), 1);
        QCOMPARE(station.Events("waiting").size(), 1);
        station.CtrlC();
        QCOMPARE(station.Finish(), 0);
    }

    // A radio that holds the profile already is found so in the login of the backup read, and
    // written nothing.
    void radioAlreadyHoldingTheProfile() {
        Cable cable;
        QProcess load;
        load.start(kCli, {"--port", cable.path(), "load", profile_, "--no-backup"});
        QVERIFY(load.waitForFinished(kRadioDeadlineMs));
        QCOMPARE(load.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(cable.WritesAt(0x0048) > 0,
                                 kRadioDeadlineMs); // the last block's write heard
        const qsizetype writes = cable.Writes();
        const qsizetype logins = cable.Logins();
        StationRun station({profile_, "--port", cable.path()});
        QTRY_COMPARE_WITH_TIMEOUT(station.LinesContaining("already holds the profile"), 1, kRadioDeadlineMs);
        QCOMPARE(cable.Writes(), writes);
        QCOMPARE(cable.Logins(), logins + 1); // the check was the load's own login; no verify after it
        station.CtrlC();
        QCOMPARE(station.Finish(), 0);
        QCOMPARE(station.Lines().last(), QStringLiteral("programmed 0, failed 0, already programmed 1"));
    }

    // A profile that gives the radio a new dealer password is verified with that password: the
    // old one no longer opens the radio.
    void newDealerPasswordVerifiedWithIt() {
        Cable cable;
        QJsonObject blocks = test::kProfileBlocks;
        blocks["dealer"] = QJsonObject{{"password", "135790"}};
        const QString profile = File("new-dealer.json");
        QFile file(profile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(test::ProfileBytes(blocks)) > 0);
        file.close();
        StationRun station({profile, "--port", cable.path(), "--no-backup"});
        QTRY_COMPARE_WITH_TIMEOUT(station.LinesContaining("  programmed  "), 1, kRadioDeadlineMs);
        station.CtrlC();
        QCOMPARE(station.Finish(), 0);
    }

    // A radio pulled while the verify reads it failed at the verify, not at a load's block.
    void pulledDuringTheVerify() {
        Cable cable({"--split"});
        StationRun station({profile_, "--port", cable.path(), "--no-backup"});
        QTRY_COMPARE_WITH_TIMEOUT(cable.Logins(), 2, kRadioDeadlineMs); // the load's, then the verify's
        cable.Unplug();
        QTRY_COMPARE_WITH_TIMEOUT(station.LinesContaining("FAILED"), 1, kRadioDeadlineMs);
        const QString line = station.Lines().filter("FAILED").first();
        QVERIFY2(line.contains("  FAILED at the verify"), qPrintable(line));
        station.CtrlC();
        QCOMPARE(station.Finish(), 8);
    }

    // A load starts only once its record is on the disk: a log that cannot take it stops the
    // station before the radio is written.
    void logThatCannotBeWrittenWritesNoRadio() {
        Cable cable;
        StationRun station({profile_, "--json", "--port", cable.path(), "--log", "/dev/full"});
        QCOMPARE(station.Exit(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(cable.VersionQueries() > 0, kRadioDeadlineMs); // the radio was there
        // As it came from the box.
        QVERIFY(!SavedBlocks(cable.path(), File("unwritten.json")).contains("main"));
        QVERIFY(station.Errors().contains("the log cannot be written; the station stops"));
        QCOMPARE(station.Events("summary").value(0).value("exitCode").toInt(), 1);
    }

    // A log another program holds (a folder in its place here): the station says which file
    // and what to do, and starts no radio.
    void logHeldByAnotherProgramSaysWhatToDo() {
        Cable cable;
        const QString log = File("held-log");
        QVERIFY(QDir().mkpath(log));
        StationRun station({profile_, "--port", cable.path(), "--log", log});
        QCOMPARE(station.Exit(), 1);
        QVERIFY2(station.Errors().contains(
                     QStringLiteral("the station's log %1 cannot be written: if another program has it open, "
                                    "close it there and start the station again")
                         .arg(log)
                         .toUtf8()),
                 station.Errors().constData());
    }

    // ---- stops ----

    // Every stop the station can catch lets the radio in progress finish and be reported. A
    // station killed outright takes its children with it: the load learns that its parent died
    // and stops; the log already holds the record of the radio it was writing. However it ends,
    // no profile (passwords and all) is left in a temporary file: its children are handed what
    // they load on their standard input.
    void stopsWhileARadioLoads_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("fleet");
        QTest::newRow("SIGHUP (terminal closed)") << int(SIGHUP) << false;
        QTest::newRow("SIGTERM") << int(SIGTERM) << false;
        QTest::newRow("SIGKILL") << int(SIGKILL) << false;
        QTest::newRow("SIGKILL, fleet list") << int(SIGKILL) << true;
    }
    void stopsWhileARadioLoads() {
        QFETCH(int, signal);
        QFETCH(bool, fleet);
        Cable cable({"--split"});
        QTemporaryDir temporary;
        const QString log = File("stopped.log");
        QFile::remove(log);
        QStringList options{profile_, "--json", "--port", cable.path(), "--log", log};
        if (fleet)
            options << "--fleet" << WriteList("stopped.csv", FleetCsv(2));
        StationRun station(options, temporary.path());
        QTRY_VERIFY_WITH_TIMEOUT(cable.Writes() > 0, kRadioDeadlineMs);
        const auto leftInTemporary = [&temporary] {
            return QDir(temporary.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
        };
        QCOMPARE(leftInTemporary(), QStringList{});
        station.Signal(signal);
        if (signal != SIGKILL) {
            QCOMPARE(station.Finish(), 0);
            QCOMPARE(station.Events("radio").size(), 1);
            QVERIFY(station.Events("radio").first().value("ok").toBool());
            QCOMPARE(station.Events("summary").size(), 1);
            QCOMPARE(Events(ReadAll(log), "radio").size(), 1);
            QCOMPARE(leftInTemporary(), QStringList{});
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!ProcessesMention(QFile::encodeName(cable.path()) + '\0'), kRadioDeadlineMs);
        QCOMPARE(leftInTemporary(), QStringList{});
        const QList<QJsonObject> loading = Events(ReadAll(log), "loading");
        QCOMPARE(loading.size(), 1);
        QCOMPARE(loading.first().value("port").toString(), cable.path());
        // Nothing more reaches the radio once the child is gone.
        const qsizetype writes = cable.Writes();
        const qsizetype queries = cable.VersionQueries();
        QCOMPARE(cable.WaitHeard(1).size(), 0);
        QCOMPARE(cable.Writes(), writes);
        QCOMPARE(cable.VersionQueries(), queries);
    }

    // ---- a fleet file ----

    // A fleet of profile (the station tests' own without one).
    QString FleetFile(const QString& name, int rows, const QString& profile = {}) {
        QFile::remove(File(name));
        QProcess create;
        create.start(kCli, {"fleet", "create", File(name), "--list", WriteList(name + ".csv", FleetCsv(rows)),
                            "--profile", profile.isEmpty() ? profile_ : profile});
        create.waitForFinished(kRadioDeadlineMs);
        return create.exitCode() == 0 ? File(name) : QString();
    }

    // A fleet on a database server the test starts: the fleet's name and the server, as a station
    // is given them. Empty when the fleet could not be made.
    QStringList ServerFleet(testing::TestServer& server, const QString& name, int rows) {
        if (const QString failed = server.Start(); !failed.isEmpty()) {
            qWarning("%s", qPrintable(failed));
            return {};
        }
        for (const QStringList& arguments :
             {QStringList{"fleet", "init", "--server", server.Uri()},
              QStringList{"fleet", "create", name, "--server", server.Uri(), "--list",
                          WriteList(name + ".csv", FleetCsv(rows)), "--profile", profile_}}) {
            QProcess fleet;
            fleet.start(kCli, arguments);
            fleet.waitForFinished(kRadioDeadlineMs);
            if (fleet.exitCode() != 0) {
                qWarning("%s", fleet.readAllStandardError().constData());
                return {};
            }
        }
        return {"--fleet", name, "--server", server.Uri()};
    }

    // A fleet file out of rows says so in words that fit it: it has no list whose rows it counts.
    // Its name is shown as it is, whatever it holds.
    void fleetFileOutOfRowsSaysSo() {
        const QString fleet = FleetFile("one-row-%3-%4.fleet", 1);
        QVERIFY(!fleet.isEmpty());
        Cable first;
        Cable second({"--absent"});
        StationRun station(
            {"--no-backup", "--fleet", fleet, "--port", first.path(), "--port", second.path()});
        QTRY_COMPARE_WITH_TIMEOUT(station.LinesContaining(QStringLiteral("  programmed  ")), 1,
                                  kRadioDeadlineMs);
        second.Unplug(); // plugged in
        QTRY_COMPARE_WITH_TIMEOUT(station.LinesContaining(QStringLiteral(
                                      "all rows of the fleet are taken; the station takes no more radios")),
                                  1, kRadioDeadlineMs);
        QCOMPARE(station.LinesContaining(QStringLiteral("all 0 rows")), 0);
        QCOMPARE(station.Lines().value(1),
                 QStringLiteral("fleet: %1 \"one-row-%3-%4\", 1 rows, 1 free").arg(fleet));
        station.CtrlC();
        QCOMPARE(station.Finish(), 0);
    }

    // Two stations on one fleet, four radios, three rows: each row goes into one radio, judged
    // by what the radios hold, and the fourth radio gets none. The fleet a file, or on a server.
    void twoStationsRaceForTheLastRows_data() {
        QTest::addColumn<bool>("onServer");
        QTest::newRow("fleet file") << false;
        QTest::newRow("fleet on a server") << true;
    }
    void twoStationsRaceForTheLastRows() {
        QFETCH(bool, onServer);
        if (onServer && (!ledger::HasServerSupport() || testing::TestServer::Binaries().isEmpty()))
            QSKIP("no database server here: install the postgresql package (scripts/setup)");
        testing::TestServer server;
        const QStringList fleet = onServer ? ServerFleet(server, QStringLiteral("race"), 3)
                                           : QStringList{"--fleet", FleetFile("race.fleet", 3)};
        QVERIFY(!fleet.isEmpty() && !fleet.last().isEmpty());
        Cable a, b, c, d;
        {
            StationRun first(QStringList{"--json", "--no-backup", "--port", a.path(), "--port", b.path()} +
                             fleet);
            StationRun second(QStringList{"--json", "--no-backup", "--port", c.path(), "--port", d.path()} +
                              fleet);
            QTRY_COMPARE_WITH_TIMEOUT(first.Events("radio").size() + second.Events("radio").size(), 3,
                                      kRadioDeadlineMs);
            QTRY_COMPARE_WITH_TIMEOUT(first.Events("rowsOut").size() + second.Events("rowsOut").size(), 1,
                                      kRadioDeadlineMs);
            first.CtrlC();
            second.CtrlC();
            QCOMPARE(first.Finish(), 0);
            QCOMPARE(second.Finish(), 0);
        }
        QStringList accounts;
        for (Cable* cable : {&a, &b, &c, &d})
            accounts << SavedBlocks(cable->path(), File("held.json"))
                            .value("main")
                            .toObject()
                            .value("account")
                            .toString();
        for (int row = 1; row <= 3; ++row)
            QVERIFY2(accounts.count(Account(row)) == 1, qPrintable(accounts.join(' ')));
    }

    // A station killed mid-load leaves its row of unknown outcome: named at the next start and
    // held (the next radio gets the next row) until an operator releases it.
    void killedMidLoadRowNamedAndHeld() {
        const QString fleet = FleetFile("killed.fleet", 3);
        QVERIFY(!fleet.isEmpty());
        {
            Cable cable;
            StationRun station({"--json", "--fleet", fleet, "--port", cable.path()});
            QTRY_COMPARE_WITH_TIMEOUT(station.Events("loading").size(), 1, kRadioDeadlineMs);
            station.Signal(SIGKILL);
            QCOMPARE(station.Finish(), -1);
        }
        Cable next;
        StationRun again({"--json", "--fleet", fleet, "--no-backup", "--port", next.path()});
        QTRY_COMPARE_WITH_TIMEOUT(again.Events("radio").size(), 1, kRadioDeadlineMs);
        const QJsonArray unknown = again.Events("fleetFile").value(0).value("unknown").toArray();
        QCOMPARE(unknown.size(), 1);
        QCOMPARE(unknown[0].toObject().value("row").toInt(), 1);
        QCOMPARE(again.Events("radio").value(0).value("row").toInt(), 2);
        again.CtrlC();
        QCOMPARE(again.Finish(), 0);

        QProcess release;
        release.start(kCli, {"fleet", "release", fleet, "--row", "1"});
        QVERIFY(release.waitForFinished(kRadioDeadlineMs));
        QCOMPARE(release.exitCode(), 0);
        QProcess status;
        status.start(kCli, {"--json", "fleet", "status", fleet});
        QVERIFY(status.waitForFinished(kRadioDeadlineMs));
        const QJsonObject states =
            QJsonDocument::fromJson(status.readAllStandardOutput()).object().value("states").toObject();
        QCOMPARE(states.value("free").toInt(), 2);
        QCOMPARE(states.value("programmed").toInt(), 1);
        QCOMPARE(states.value("outcome unknown").toInt(), 0);
    }

    // The fleet server lost while a radio loads: stopped at once and started again, or the
    // station's connection cut. The load finishes and its result waits on this machine (a file
    // of its owner's alone) until the server answers; the station says so, starts no radio
    // meanwhile, and the result is recorded once. Judged from the radios.
    void serverLostWhileARadioLoads_data() {
        QTest::addColumn<bool>("stopped");
        QTest::newRow("server stopped and started again") << true;
        QTest::newRow("the station's connection cut") << false;
    }
    void serverLostWhileARadioLoads() {
        QFETCH(bool, stopped);
        if (!ledger::HasServerSupport() || testing::TestServer::Binaries().isEmpty())
            QSKIP("no database server here: install the postgresql package (scripts/setup)");
        testing::TestServer server;
        const QStringList fleet = ServerFleet(server, QStringLiteral("lost"), 3);
        QVERIFY(!fleet.isEmpty());
        const QString spool = File("data/pttprog/station/spool");
        QDir(spool).removeRecursively();
        Cable first({"--split"});
        Cable second({"--absent"});
        StationRun station(
            QStringList{"--json", "--no-backup", "--port", first.path(), "--port", second.path()} + fleet);
        QTRY_VERIFY_WITH_TIMEOUT(first.Writes() > 0, kRadioDeadlineMs); // its row claimed
        if (stopped)
            server.Stop();
        else
            QCOMPARE(server.Sql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                "WHERE application_name = 'pttprog'"),
                     QString());
        QTRY_COMPARE_WITH_TIMEOUT(station.Events("radio").size(), 1, kRadioDeadlineMs);
        QVERIFY(station.Events("radio").first().value("ok").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(!station.Events("fleetServer").isEmpty(), kRadioDeadlineMs);
        const QJsonObject lost = station.Events("fleetServer").first();
        QCOMPARE(lost.value("reachable"), QJsonValue(false));
        QVERIFY(!lost.value("detail").toString().isEmpty());
        if (stopped) {
            const QFileInfoList waiting = FilesUnder(spool, QStringLiteral("*.steps"));
            QCOMPARE(waiting.size(), 1);
            QCOMPARE(Mode(waiting.first().filePath()), 0600);
            QCOMPARE(Mode(waiting.first().path()), 0700);
            second.Unplug(); // a radio comes while the server is away: it waits, untouched
            QTRY_VERIFY_WITH_TIMEOUT(second.VersionQueries() >= 3, kRadioDeadlineMs);
            QCOMPARE(second.Logins(), 0);
            QCOMPARE(server.Restart(), QString());
        } else {
            second.Unplug();
        }
        QTRY_COMPARE_WITH_TIMEOUT(station.Events("radio").size(), 2, kRadioDeadlineMs);
        QTRY_COMPARE_WITH_TIMEOUT(station.Events("fleetServer").last().value("reachable"), QJsonValue(true),
                                  kRadioDeadlineMs);
        station.CtrlC();
        QCOMPARE(station.Finish(), 0);
        QCOMPARE(FilesUnder(spool, QStringLiteral("*.steps")), QFileInfoList{});

        QStringList held;
        for (Cable* cable : {&first, &second})
            held << SavedBlocks(cable->path(), File("lost.json"))
                        .value("main")
                        .toObject()
                        .value("account")
                        .toString();
        QVERIFY2(held[0] != held[1] && !held.contains(QString()), qPrintable(held.join(' ')));
        for (const QString& account : held) {
            QProcess history;
            history.start(kCli, QStringList{"--json", "fleet", "history", fleet.at(1), "--server",
                                            fleet.at(3), "--account", account});
            QVERIFY(history.waitForFinished(kRadioDeadlineMs));
            QStringList kinds;
            for (const QJsonValue& step :
                 QJsonDocument::fromJson(history.readAllStandardOutput()).object().value("steps").toArray())
                kinds << step.toObject().value("step").toString();
            QCOMPARE(kinds.count(QStringLiteral("programmed")), 1);
            QCOMPARE(kinds.last(), QStringLiteral("programmed"));
        }
    }

    // A station stopped while the server is away keeps the result it could not send, says so in
    // its exit status, and the next station on the fleet on this machine sends it.
    void resultsLeftWaitingAreSentByTheNextStation() {
        if (!ledger::HasServerSupport() || testing::TestServer::Binaries().isEmpty())
            QSKIP("no database server here: install the postgresql package (scripts/setup)");
        testing::TestServer server;
        const QStringList fleet = ServerFleet(server, QStringLiteral("left"), 2);
        QVERIFY(!fleet.isEmpty());
        const QString spool = File("data/pttprog/station/spool");
        QDir(spool).removeRecursively();
        Cable cable({"--split"});
        {
            StationRun station(QStringList{"--json", "--no-backup", "--port", cable.path()} + fleet);
            QTRY_VERIFY_WITH_TIMEOUT(cable.Writes() > 0, kRadioDeadlineMs);
            server.Stop();
            QTRY_COMPARE_WITH_TIMEOUT(station.Events("radio").size(), 1, kRadioDeadlineMs);
            QTRY_COMPARE_WITH_TIMEOUT(station.Events("fleetServer").size(), 1, kRadioDeadlineMs);
            station.CtrlC();
            QCOMPARE(station.Finish(), 1);
            QVERIFY2(station.Errors().contains("results wait in"), "");
        }
        QCOMPARE(FilesUnder(spool, QStringLiteral("*.steps")).size(), 1);
        QCOMPARE(server.Restart(), QString());
        Cable none({"--absent"});
        StationRun next(QStringList{"--json", "--no-backup", "--port", none.path()} + fleet);
        QTRY_COMPARE_WITH_TIMEOUT(FilesUnder(spool, QStringLiteral("*.steps")), QFileInfoList{},
                                  kRadioDeadlineMs);
        next.CtrlC();
        QCOMPARE(next.Finish(), 0);

        QProcess status;
        status.start(kCli, {"--json", "fleet", "status", fleet.at(1), "--server", fleet.at(3)});
        QVERIFY(status.waitForFinished(kRadioDeadlineMs));
        const QJsonObject states =
            QJsonDocument::fromJson(status.readAllStandardOutput()).object().value("states").toObject();
        QCOMPARE(states.value("programmed").toInt(), 1);
        QCOMPARE(states.value("free").toInt(), 1);
        QCOMPARE(
            SavedBlocks(cable.path(), File("left.json")).value("main").toObject().value("account").toString(),
            Account(1));
    }

    // A station killed at each moment of a radio's load, and started again with the same radio
    // on its cable and a new one beside it. Every row is accounted for: the radios' accounts are
    // the programmed rows' accounts, no account is in two radios, and a row whose radio may hold
    // anything is named as of unknown outcome until an operator releases it.
    void killedAtEveryMomentAndRestarted_data() {
        QTest::addColumn<int>("given");
        QTest::addColumn<bool>("unknownLeft"); // the first radio's row stays of unknown outcome
        // The first radio is completed with the row it had (before the claim it had none: the two
        // radios race for the first row).
        QTest::addColumn<bool>("keepsItsRow");
        QTest::addColumn<QString>("dealer"); // the dealer password the profile gives, when not the default
        QTest::newRow("before the claim") << int(Moment::BeforeTheClaim) << false << false << QString();
        QTest::newRow("after the claim, before the first write")
            << int(Moment::BeforeTheFirstWrite) << true << false << QString();
        QTest::newRow("mid-load") << int(Moment::MidLoad) << false << true << QString();
        QTest::newRow("after the last write, before the record")
            << int(Moment::AfterTheLastWrite) << false << true << QString();
        // The radio then refuses the station's dealer password: the profile's opens it.
        QTest::newRow("after the last write, a dealer password of the profile's own")
            << int(Moment::AfterTheLastWrite) << false << true << QStringLiteral("135790");
    }
    void killedAtEveryMomentAndRestarted() {
        QFETCH(int, given);
        const auto moment = static_cast<Moment>(given);
        QFETCH(bool, unknownLeft);
        QFETCH(bool, keepsItsRow);
        QFETCH(QString, dealer);
        QJsonObject blocks = kProfileBlocks;
        if (!dealer.isEmpty())
            blocks.insert("dealer", QJsonObject{{"password", dealer}});
        const QString fleet = FleetFile("moments.fleet", 4, WriteList("moments.json", ProfileBytes(blocks)));
        QVERIFY(!fleet.isEmpty());
        Cable first(moment == Moment::BeforeTheClaim ? QStringList{"--split", "--absent"}
                                                     : QStringList{"--split"});
        {
            StationRun station({"--json", "--fleet", fleet, "--no-backup", "--port", first.path()});
            switch (moment) {
            case Moment::BeforeTheClaim:
                QTRY_COMPARE_WITH_TIMEOUT(station.Events("waiting").size(), 1, kRadioDeadlineMs);
                break;
            case Moment::BeforeTheFirstWrite:
                QTRY_COMPARE_WITH_TIMEOUT(station.Events("loading").size(), 1, kRadioDeadlineMs);
                break;
            case Moment::MidLoad:
                QTRY_VERIFY_WITH_TIMEOUT(first.WritesAt(0x0050) > 0, kRadioDeadlineMs); // main done
                break;
            case Moment::AfterTheLastWrite:
                QTRY_VERIFY_WITH_TIMEOUT(first.Logins() >= 2, kRadioDeadlineMs); // the verify's login
                break;
            }
            station.Signal(SIGKILL);
            QCOMPARE(station.Finish(), -1);
            QCOMPARE(station.Events("radio").size(), 0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!ProcessesMention(QFile::encodeName(first.path()) + '\0'), kRadioDeadlineMs);
        if (moment == Moment::BeforeTheFirstWrite)
            QCOMPARE(first.Writes(), 0); // else the moment was missed: the radio may hold anything
        if (moment == Moment::BeforeTheClaim)
            first.Unplug(); // the radio comes
        Cable second;
        StationRun again(
            {"--json", "--fleet", fleet, "--no-backup", "--port", first.path(), "--port", second.path()});
        QTRY_COMPARE_WITH_TIMEOUT(again.Events("radio").size(), 2, kRadioDeadlineMs);
        const QJsonArray named = again.Events("fleetFile").value(0).value("unknown").toArray();
        QCOMPARE(named.size(), moment == Moment::BeforeTheClaim ? 0 : 1);
        again.CtrlC();
        QCOMPARE(again.Finish(), 0);

        QStringList held;
        for (Cable* cable : {&first, &second})
            held << SavedBlocks(cable->path(), File("moment.json"), dealer)
                        .value("main")
                        .toObject()
                        .value("account")
                        .toString();
        QVERIFY2(held[0] != held[1], qPrintable(held.join(' ')));
        if (keepsItsRow)
            QCOMPARE(held[0], Account(1));
        if (unknownLeft)
            QVERIFY(!held.contains(Account(1)));
        auto ledger = ledger::OpenFileLedger(fleet);
        QVERIFY(std::holds_alternative<std::unique_ptr<ledger::Ledger>>(ledger));
        const auto rows =
            std::get<std::vector<ledger::RowView>>(std::get<std::unique_ptr<ledger::Ledger>>(ledger)->Rows());
        QStringList programmed;
        int unknown = 0;
        for (const ledger::RowView& row : rows) {
            if (row.state == ledger::RowState::Programmed)
                programmed << row.account;
            unknown += row.state == ledger::RowState::Unknown ? 1 : 0;
            QVERIFY(row.state != ledger::RowState::Loading && row.state != ledger::RowState::Failed);
        }
        std::sort(held.begin(), held.end());
        QCOMPARE(programmed, held);
        QCOMPARE(unknown, unknownLeft ? 1 : 0);
        if (unknownLeft)
            QCOMPARE(rows[0].state, ledger::RowState::Unknown);

        QProcess history;
        history.start(kCli, {"--json", "fleet", "history", fleet, "--account", held[0]});
        QVERIFY(history.waitForFinished(kRadioDeadlineMs));
        const QJsonArray steps =
            QJsonDocument::fromJson(history.readAllStandardOutput()).object().value("steps").toArray();
        QVERIFY(!steps.isEmpty());
        QCOMPARE(steps.last().toObject().value("step").toString(), QStringLiteral("programmed"));
    }

    // A fleet made from a list and the log of the station that worked it: every row as the log
    // left it (programmed, failed, taken with no result), and the radio of the row with no
    // result completed with that row when it comes back. A log of another list is refused.
    void fleetCarriesOverAStationsLog() {
        const QString list = WriteList("old.csv", FleetCsv(4));
        const QString log = File("old.log");
        QFile::remove(log);
        Cable good;
        Cable naks({"--nak-writes"});
        Cable slow({"--split", "--absent"});
        {
            StationRun station({profile_, "--json", "--fleet", list, "--log", log, "--no-backup", "--port",
                                good.path(), "--port", naks.path(), "--port", slow.path()});
            QTRY_COMPARE_WITH_TIMEOUT(station.Events("radio").size(), 2, kRadioDeadlineMs);
            slow.Unplug();                                                         // plugged in
            QTRY_VERIFY_WITH_TIMEOUT(slow.WritesAt(0x0050) > 0, kRadioDeadlineMs); // its main block done
            station.Signal(SIGKILL);
            QCOMPARE(station.Finish(), -1);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!ProcessesMention(QFile::encodeName(slow.path()) + '\0'), kRadioDeadlineMs);
        QMap<QString, QString> accountOf; // by port, as the log gives them
        for (const QJsonObject& loading : Events(ReadAll(log), "loading"))
            accountOf.insert(loading.value("port").toString(), loading.value("account").toString());
        QCOMPARE(accountOf.size(), 3);

        const QString fleet = File("carried.fleet");
        QFile::remove(fleet);
        QProcess create;
        create.start(kCli, {"--json", "fleet", "create", fleet, "--list", list, "--profile", profile_,
                            "--from-log", log});
        QVERIFY(create.waitForFinished(kRadioDeadlineMs));
        QCOMPARE(create.exitCode(), 0);
        QCOMPARE(
            QJsonDocument::fromJson(create.readAllStandardOutput()).object().value("carriedOver").toObject(),
            (QJsonObject{{"programmed", 1}, {"failed", 1}, {"outcome unknown", 1}}));
        // Each account's row state, as the fleet holds it.
        const auto states = [&fleet] {
            std::map<QString, ledger::RowState> byAccount;
            auto opened = ledger::OpenFileLedger(fleet);
            if (!std::holds_alternative<std::unique_ptr<ledger::Ledger>>(opened))
                return byAccount;
            const auto rows = std::get<std::unique_ptr<ledger::Ledger>>(opened)->Rows();
            if (const auto* all = std::get_if<std::vector<ledger::RowView>>(&rows))
                for (const ledger::RowView& row : *all)
                    byAccount[row.account] = row.state;
            return byAccount;
        };
        const std::map<QString, ledger::RowState> carried = states();
        QCOMPARE(carried.at(accountOf.value(good.path())), ledger::RowState::Programmed);
        QCOMPARE(carried.at(accountOf.value(naks.path())), ledger::RowState::Failed);
        QCOMPARE(carried.at(accountOf.value(slow.path())), ledger::RowState::Unknown);
        QCOMPARE(std::count_if(carried.begin(), carried.end(),
                               [](const auto& row) { return row.second == ledger::RowState::Free; }),
                 1);

        {
            StationRun station({"--json", "--fleet", fleet, "--no-backup", "--port", slow.path()});
            QTRY_COMPARE_WITH_TIMEOUT(station.Events("radio").size(), 1, kRadioDeadlineMs);
            QCOMPARE(station.Events("fleetFile").value(0).value("unknown").toArray().size(), 1);
            QVERIFY(station.Events("radio").first().value("ok").toBool());
            QCOMPARE(station.Events("radio").first().value("account").toString(),
                     accountOf.value(slow.path()));
            station.CtrlC();
            QCOMPARE(station.Finish(), 0);
        }
        QCOMPARE(states().at(accountOf.value(slow.path())), ledger::RowState::Programmed);
        QCOMPARE(SavedBlocks(slow.path(), File("carried.json"))
                     .value("main")
                     .toObject()
                     .value("account")
                     .toString(),
                 accountOf.value(slow.path()));

        QProcess other;
        const QString otherList =
            WriteList("other.csv", "main.account,main.password\r\n9001,pw1\r\n9002,pw2\r\n9003,pw3\r\n");
        other.start(kCli, {"fleet", "create", File("other.fleet"), "--list", otherList, "--profile", profile_,
                           "--from-log", log});
        QVERIFY(other.waitForFinished(kRadioDeadlineMs));
        QCOMPARE(other.exitCode(), 2);
        QVERIFY2(other.readAllStandardError().contains("the log was kept for another list"), "");
        QVERIFY(!QFile::exists(File("other.fleet")));
    }

    // ---- a fleet list ----

    // Three radios from a GBK list, each with a row of its own; the log is locked against a
    // second station; a station started again on the same log takes row 4 next, and then says
    // that the rows ran out.
    // 小谢 saved as GBK is also UTF-8 ("Сл"): given as GBK, the radio gets 小谢.
    void listGivenAsGbk() {
        const QString log = File("xie.log");
        QFile::remove(log);
        Cable cable;
        StationRun station({profile_, "--json", "--fleet", File("both.csv"), "--encoding", "gbk", "--log",
                            log, "--no-backup", "--port", cable.path()});
        QTRY_COMPARE_WITH_TIMEOUT(station.Events("radio").size(), 1, kRadioDeadlineMs);
        station.CtrlC();
        QCOMPARE(station.Finish(), 0);
        const QJsonObject held = SavedBlocks(cable.path(), File("xie.json"));
        QCOMPARE(held.value("main").toObject().value("account").toString(), QStringLiteral("小谢"));
    }

    void fleetOfRadiosFromAGbkList() {
        const QString list = WriteList("gbk.csv", FleetCsv(4));
        const QString log = File("fleet.log");
        QFile::remove(log);
        QFile::remove(File("fleet-delivery.csv"));
        QMap<QString, QJsonObject> radios; // by port
        {
            Cable a, b, c;
            StationRun station({profile_, "--json", "--fleet", list, "--log", log, "--no-backup", "--port",
                                a.path(), "--port", b.path(), "--port", c.path()});
            QTRY_COMPARE_WITH_TIMEOUT(station.Events("radio").size(), 3, kRadioDeadlineMs);
            QCOMPARE(station.Events("fleet").value(0).value("next").toInt(), 1);

            QProcess second;
            second.start(kCli,
                         {"--json", "station", profile_, "--fleet", list, "--log", log, "--port", a.path()});
            QVERIFY(second.waitForFinished(kRadioDeadlineMs));
            QCOMPARE(second.exitCode(), 2);
            const QString refusal =
                QJsonDocument::fromJson(second.readAllStandardOutput()).object().value("message").toString();
            QVERIFY2(refusal.contains(
                         QStringLiteral("in use by another station (process %1)").arg(station.ProcessId())),
                     qPrintable(refusal));

            station.CtrlC();
            QCOMPARE(station.Finish(), 0);
            for (const QJsonObject& radio : station.Events("radio"))
                radios.insert(radio.value("port").toString(), radio);
            QCOMPARE(radios.size(), 3);
            QSet<int> rows;
            for (Cable* cable : {&a, &b, &c}) {
                const QJsonObject radio = radios.value(cable->path());
                const int row = radio.value("row").toInt();
                rows.insert(row);
                QCOMPARE(radio.value("account").toString(), Account(row));
                const QJsonObject held = SavedBlocks(cable->path(), File("held.json"));
                QCOMPARE(held.value("main").toObject().value("account").toString(), Account(row));
                QCOMPARE(held.value("main").toObject().value("password").toString(), Password(row));
                QCOMPARE(held.value("boot").toObject().value("line1").toString(), Greeting(row));
            }
            QCOMPARE(rows, (QSet<int>{1, 2, 3}));
        }
        const QByteArray records = ReadAll(log);
        QCOMPARE(Events(records, "loading").size(), 3);
        QCOMPARE(Events(records, "radio").size(), 3);
        for (int row = 1; row <= 3; ++row)
            QVERIFY(!records.contains(Password(row).toUtf8()));
        const QByteArray delivery = ReadAll(File("fleet-delivery.csv"));
        QVERIFY(delivery.startsWith("\xEF\xBB\xBF"
                                    "row,account,terminal ID,port,version answer,time,result\r\n"));
        for (int row = 1; row <= 3; ++row) {
            const QString port = radios.keys().value(row - 1);
            const QByteArray line = QStringLiteral("\r\n%1,%2,,%3,PTT-SIM V1.0,")
                                        .arg(radios.value(port).value("row").toInt())
                                        .arg(radios.value(port).value("account").toString(), port)
                                        .toUtf8();
            QVERIFY2(delivery.contains(line), delivery.constData());
        }
        QCOMPARE(delivery.count("PTT-SIM V1.0,"), 3);
        QCOMPARE(delivery.count(",programmed\r\n"), 3);
        for (int row = 1; row <= 3; ++row)
            QVERIFY(!delivery.contains(Password(row).toUtf8()));

        // Started again: row 4, then no more.
        Cable d;
        StationRun again(
            {profile_, "--json", "--fleet", list, "--log", log, "--no-backup", "--port", d.path()});
        QTRY_COMPARE_WITH_TIMEOUT(again.Events("radio").size(), 1, kRadioDeadlineMs);
        QCOMPARE(again.Events("fleet").value(0).value("next").toInt(), 4);
        QCOMPARE(again.Events("fleet").value(0).value("taken").toInt(), 3);
        // Every row with its account and state, for the station window's list.
        const QJsonArray table = again.Events("fleet").value(0).value("table").toArray();
        QCOMPARE(table.size(), 4);
        for (int row = 1; row <= 4; ++row)
            QCOMPARE(table[row - 1].toObject(),
                     (QJsonObject{{"row", row}, {"account", Account(row)}, {"taken", row <= 3}}));
        QCOMPARE(again.Events("radio").first().value("row").toInt(), 4);
        d.Unplug();
        QTRY_COMPARE_WITH_TIMEOUT(again.Events("waiting").size(), 2, kRadioDeadlineMs);
        const qsizetype writes = d.Writes();
        d.PlugInNewRadio();
        QTRY_COMPARE_WITH_TIMEOUT(again.Events("rowsOut").size(), 1, kRadioDeadlineMs);
        QCOMPARE(d.Writes(), writes);
        again.CtrlC();
        QCOMPARE(again.Finish(), 0);
        QVERIFY(again.Events("summary").value(0).value("nextRow").isNull());
        QCOMPARE(ReadAll(File("fleet-delivery.csv")).count(",programmed\r\n"), 4);
    }

    // A programmed radio plugged in again is that row's radio: reported as such, written
    // nothing, and the row it was offered goes back.
    void programmedRadioPluggedAgainKeepsItsRow() {
        const QString list = WriteList("again.csv", FleetCsv(2));
        const QString log = File("again.log");
        QFile::remove(log);
        Cable cable;
        StationRun station({profile_, "--fleet", list, "--log", log, "--no-backup", "--port", cable.path()});
        QTRY_COMPARE_WITH_TIMEOUT(station.LinesContaining("  programmed  "), 1, kRadioDeadlineMs);
        QVERIFY(station.Lines()
                    .filter("  programmed  ")
                    .first()
                    .contains(QStringLiteral("row 1 %1").arg(Account(1))));
        const qsizetype writes = cable.Writes();
        cable.Unplug();
        QTRY_COMPARE_WITH_TIMEOUT(station.LinesContaining("waiting for a radio"), 2, kRadioDeadlineMs);
        cable.Unplug(); // the same radio, back on the cable
        QTRY_COMPARE_WITH_TIMEOUT(station.LinesContaining("already programmed as row 1"), 1,
                                  kRadioDeadlineMs);
        QCOMPARE(cable.Writes(), writes);
        station.CtrlC();
        QCOMPARE(station.Finish(), 0);
        QCOMPARE(station.Lines().filter("programmed 1, failed 0, already programmed 1").size(), 1);
        const QByteArray records = ReadAll(log);
        QCOMPARE(Events(records, "returned").value(0).value("row").toInt(), 2);
        QCOMPARE(Events(records, "radio").last().value("result").toString(), QStringLiteral("held"));
    }

    // A radio pulled during its load keeps its row, and is completed with it when it comes back;
    // the summary lists the row while its radio has not come back.
    void radioPulledDuringItsLoadIsCompletedWithItsRow() {
        const QString list = WriteList("pulled.csv", FleetCsv(2));
        const QString log = File("pulled.log");
        QFile::remove(log);
        Cable cable({"--split"});
        StationRun station(
            {profile_, "--json", "--fleet", list, "--log", log, "--no-backup", "--port", cable.path()});
        QTRY_VERIFY_WITH_TIMEOUT(cable.WritesAt(0x0050) > 0, kRadioDeadlineMs); // main done, apn begun
        cable.Unplug();
        QTRY_COMPARE_WITH_TIMEOUT(station.Events("radio").size(), 1, kRadioDeadlineMs);
        const QJsonObject failed = station.Events("radio").first();
        QCOMPARE(failed.value("ok").toBool(), false);
        QCOMPARE(failed.value("row").toInt(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(station.Events("waiting").size(), 2, kRadioDeadlineMs);
        cable.Unplug(); // back
        QTRY_COMPARE_WITH_TIMEOUT(station.Events("radio").size(), 2, kRadioDeadlineMs);
        const QJsonObject completed = station.Events("radio").last();
        QVERIFY(completed.value("ok").toBool());
        QCOMPARE(completed.value("row").toInt(), 1);
        QCOMPARE(station.Events("returned").value(0).value("row").toInt(), 2);
        station.CtrlC();
        QCOMPARE(station.Finish(), 8); // one radio failed, even if it was completed since
        const QJsonObject summary = station.Events("summary").value(0);
        QCOMPARE(summary.value("failedRows").toArray(), QJsonArray{});
        QCOMPARE(summary.value("nextRow").toInt(), 2);
        QCOMPARE(SavedBlocks(cable.path(), File("completed.json"))
                     .value("main")
                     .toObject()
                     .value("account")
                     .toString(),
                 Account(1));
    }

    // A radio that fails before any write gives its row back to the next radio; one that fails
    // after writing keeps it, and the summary names the row and where it failed.
    void rowsOfFailedRadios() {
        const QString list = WriteList("failing.csv", FleetCsv(3));
        const QString log = File("failing.log");
        QFile::remove(log);
        Cable refusing({"--password", "7654321"}); // refuses the login: nothing is written
        Cable naks({"--absent", "--nak-writes"});
        Cable good({"--absent"});
        StationRun station({profile_, "--json", "--fleet", list, "--log", log, "--no-backup", "--port",
                            refusing.path(), "--port", naks.path(), "--port", good.path()});
        QTRY_COMPARE_WITH_TIMEOUT(station.Events("returned").size(), 1, kRadioDeadlineMs);
        QCOMPARE(station.Events("returned").first().value("row").toInt(), 1);
        naks.Unplug(); // plugged in
        QTRY_COMPARE_WITH_TIMEOUT(station.Events("radio").size(), 2, kRadioDeadlineMs);
        good.Unplug();
        QTRY_COMPARE_WITH_TIMEOUT(station.Events("radio").size(), 3, kRadioDeadlineMs);
        const auto onPort = [&station](const Cable& cable) {
            for (const QJsonObject& radio : station.Events("radio"))
                if (radio.value("port").toString() == cable.path())
                    return radio;
            return QJsonObject();
        };
        QCOMPARE(onPort(naks).value("row").toInt(), 1);
        QCOMPARE(onPort(naks).value("block").toString(), QStringLiteral("main"));
        QCOMPARE(onPort(good).value("row").toInt(), 2);
        QVERIFY(onPort(good).value("ok").toBool());
        station.CtrlC();
        QCOMPARE(station.Finish(), 8);
        const QJsonObject summary = station.Events("summary").value(0);
        QCOMPARE(summary.value("failedRows").toArray().size(), 1);
        QCOMPARE(summary.value("failedRows").toArray().first().toObject().value("row").toInt(), 1);
        QCOMPARE(summary.value("failedRows").toArray().first().toObject().value("block").toString(), "main");
        QCOMPARE(summary.value("nextRow").toInt(), 3);
    }

    // ---- languages ----

    // In Chinese the station's terminal holds no English word outside paths, options and the
    // radio's own text: its lines, the failed radio's line, the summary and its standard error.
    void chineseTerminalHoldsNoEnglish() {
        Spoken spoken;
        RunInLanguage(QStringLiteral("zh"), false, spoken);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(spoken.exitCode, 8);
        const QString shown = spoken.lines.join('\n') + '\n' + spoken.errors;
        QVERIFY2(EnglishWords(shown).isEmpty(), qPrintable(EnglishWords(shown).join(' ') + '\n' + shown));
        // The failed radio rings the bell and is named with its row; the summary names that row.
        QCOMPARE(spoken.lines.filter(QStringLiteral("\a")).size(), 1);
        QVERIFY2(spoken.lines.filter(QStringLiteral("\a")).first().contains(QStringLiteral("第2行")),
                 qPrintable(shown));
        QCOMPARE(spoken.lines.filter(QStringLiteral("第2行")).size(), 3); // taken, failed, summary
    }

    // A machine reads the same JSON in either language: the same events with the same keys, the
    // same results, states, steps, blocks and exit statuses. Only the human texts differ: in
    // Chinese they hold no English word, in English no Chinese one.
    void jsonIsTheSameInEitherLanguage() {
        Spoken chinese;
        RunInLanguage(QStringLiteral("zh"), true, chinese);
        Spoken english;
        RunInLanguage(QStringLiteral("en"), true, english);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(chinese.exitCode, english.exitCode);
        QCOMPARE(MachineView(chinese.lines), MachineView(english.lines));
        // The radio's messages, and the station's own words: what a failure means, where it was.
        const auto humanTexts = [](const QStringList& lines, std::initializer_list<const char*> keys) {
            QStringList texts;
            for (const QString& line : lines) {
                const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
                for (const char* key : keys)
                    if (event.contains(key))
                        texts << event.value(key).toString();
                for (const QJsonValue& row : event.value("failedRows").toArray())
                    texts << row.toObject().value("at").toString();
            }
            return texts;
        };
        const QStringList inChinese = humanTexts(chinese.lines, {"message", "meaning", "reason"});
        QVERIFY(inChinese.size() >= 3); // the failed radio's message and meaning, where it failed
        for (const QString& text : inChinese)
            QVERIFY2(EnglishWords(text).isEmpty(), qPrintable(text));
        const QStringList inEnglish = humanTexts(english.lines, {"meaning", "reason"});
        static const QRegularExpression kChinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
        for (const QString& text : inEnglish)
            QVERIFY2(!text.contains(kChinese), qPrintable(text));
        QCOMPARE(humanTexts(chinese.lines, {"meaning", "reason"}).size(), inEnglish.size());
        QVERIFY(inChinese != inEnglish);
    }
};

QTEST_GUILESS_MAIN(TestStation)
#include "tst_station.moc"
