// 批量写码 as a dealer uses it: the main window's button opens the station window, whose buttons
// run the real pttprog-cli as their child against simulated radios (the real pttprog-sim) on
// kernel pseudo-terminals. File dialogs and questions are answered by hooks.
#include "cli/sim_process.h"
#include "ledger/ledger.h"
#include "ledger/test_server.h"
#include "protocol/codecs.h"
#include "protocol/messages.h"
#include "support/profile_support.h"
#include "ui/fleet_model.h"
#include "ui/main_window.h"
#include "ui/server_fleet_dialog.h"
#include "ui/station_window.h"
#include "ui/ui_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <memory>
#include <sys/stat.h>

using namespace pttprog;
using test::kProfileBlocks;
using test::ProfileBytes;
using test::RecordedMessages;

namespace {

const QString kCli = QStringLiteral(PTTPROG_CLI);
// A load and its polls take seconds; a deadline only bounds a test that went wrong.
constexpr int kRadioDeadlineMs = 60'000;

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The cable with a radio on it.
class Cable : public test::SimulatedRadio {
public:
    using SimulatedRadio::SimulatedRadio;
    void Unplug() { Signal(SIGUSR1); }
    void PlugInNewRadio() { Signal(SIGUSR2); }
    // Write frames heard so far.
    qsizetype Writes() {
        for (const QByteArray& frame : TakeHeard())
            writes_ += frame.startsWith('W');
        return writes_;
    }

private:
    qsizetype writes_ = 0;
};

// Rows of accounts 13900001001, ... with their passwords, as a dealer's list has them.
QByteArray ListOf(int rows) {
    QByteArray list("main.account,main.password\r\n");
    for (int row = 1; row <= rows; ++row)
        list += QStringLiteral("139000010%1,pw%2\r\n").arg(row, 2, 10, QChar('0')).arg(row).toUtf8();
    return list;
}

// Another bench of the fleet taking its next row: a station of another machine.
ledger::Claim ClaimedElsewhere(ledger::Ledger& fleet) {
    const ledger::Claimant bench2{QStringLiteral("bench2"), 4242, QStringLiteral("COM7"),
                                  QStringLiteral("PTT-SIM")};
    return *std::get<std::optional<ledger::Claim>>(fleet.ClaimNext(bench2));
}

// The radio records in a station's log (which also holds the start of each load).
qsizetype RadiosLogged(const QString& log) {
    return ReadAll(log).count(R"("event":"radio")");
}

// Processes still running whose command line names the port: a child or grandchild left behind.
QStringList ProcessesOnPort(const QString& port) {
    QStringList found;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (pid.toInt() <= 0)
            continue;
        const QByteArray commandLine =
            ReadAll(QStringLiteral("/proc/%1/cmdline").arg(pid)).replace('\0', ' ');
        if (commandLine.contains(port.toUtf8()) && commandLine.contains("pttprog-cli"))
            found << pid + ' ' + QString::fromUtf8(commandLine);
    }
    return found;
}

bool ProcessGone(qint64 pid) {
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// A cable with its radio, the main window on its port and the station window opened from the
// main window's button; the dialogs answered and the messages recorded meanwhile.
struct Bench {
    explicit Bench(const QStringList& radioOptions = {})
        : cable(radioOptions)
        , main(test::WindowOnPort(cable.path())) {
        main->show();
        QTest::mouseClick(main->stationButton, Qt::LeftButton);
        station = main->stationWindow.get();
    }

    Cable cable;
    test::ChoiceAnswers answers;
    RecordedMessages messages;
    std::unique_ptr<MainWindow> main;
    StationWindow* station = nullptr;
};

// The account the radio on the port holds now.
QString AccountOnRadio(const QString& port) {
    QProcess read;
    read.start(kCli, {"--port", port, "--json", "read", "main"});
    read.waitForFinished(kRadioDeadlineMs);
    return QJsonDocument::fromJson(read.readAllStandardOutput())
        .object()
        .value("values")
        .toObject()
        .value("account")
        .toString();
}

} // namespace

class TestStationWindow : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString profile_;

    QString File(const QString& name) const { return dir_.filePath(name); }

    // 号码表 打开…: a fleet file or a list.
    static void OpenFleet(Bench& bench, const QString& path) {
        bench.answers.files = {path};
        QTest::mouseClick(bench.station->openFleetButton, Qt::LeftButton);
    }

    void OpenProfile(StationWindow& station, test::ChoiceAnswers& answers, const QString& path) {
        answers.files = {path};
        QTest::mouseClick(station.openProfileButton, Qt::LeftButton);
    }

    // Ticks a port as a keyboard user does: to the item, then space.
    static void Tick(StationWindow& station, const QString& port) {
        for (int i = 0; i < station.portList->count(); ++i)
            if (station.portList->item(i)->data(Qt::UserRole).toString() == port) {
                station.portList->setCurrentRow(i);
                QTest::keyClick(station.portList, Qt::Key_Space);
            }
    }

    // Opens the test profile, ticks the cable's port and clicks 开始.
    void StartOn(StationWindow& station, test::ChoiceAnswers& answers, const QString& port) {
        OpenProfile(station, answers, profile_);
        Tick(station, port);
        QTest::mouseClick(station.startButton, Qt::LeftButton);
    }

    static void StopAndWait(StationWindow& station) {
        QTest::mouseClick(station.stopButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!station.StationRunning(), kRadioDeadlineMs);
    }

    static QString FleetCell(const StationWindow& station, int row, int column) {
        return station.fleetTable->model()->index(row, column).data().toString();
    }

    // A fleet file made from a list of rows by pttprog-cli, as a dealer makes one.
    QString MakeFleet(const QString& name, int rows) {
        const QString list = File(name + QStringLiteral(".csv"));
        const QString fleet = File(name + QStringLiteral(".fleet"));
        if (!WriteFile(list, ListOf(rows)))
            return {};
        QProcess create;
        create.start(kCli, {"fleet", "create", fleet, "--list", list, "--profile", profile_});
        create.waitForFinished(kRadioDeadlineMs);
        return create.exitCode() == 0 ? fleet : QString();
    }

    static QString Cell(const StationWindow& station, int row, int column) {
        const QTableWidgetItem* item = station.radioTable->item(row, column);
        return item ? item->text() : QString();
    }

    // Every cell of the radio's line on the failure colour.
    static bool ShownRed(const StationWindow& station, int row) {
        for (int column = 0; column < station.radioTable->columnCount(); ++column)
            if (station.radioTable->item(row, column)->background().color().red() != 255)
                return false;
        return true;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.filePath("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath("config")));
        // The window finds pttprog-cli beside its own executable or on PATH; a test is neither.
        qputenv("PATH", QFile::encodeName(QFileInfo(kCli).path()) + ':' + qgetenv("PATH"));
        profile_ = File("fleet.json");
        QVERIFY(WriteFile(profile_, ProfileBytes()));
    }

    // A dealer programs one radio by hand, reads it into a profile, keeps it and opens it again.
    void profileReadFromRadioSavedAndReopened() {
        Bench bench;
        QProcess load;
        load.start(kCli, {"--port", bench.cable.path(), "load", "--no-backup", profile_});
        QVERIFY(load.waitForFinished(kRadioDeadlineMs));
        QCOMPARE(load.exitCode(), 0);

        StationWindow& station = *bench.station;
        QVERIFY(station.isVisible());
        QTest::mouseClick(station.readFromRadioButton, Qt::LeftButton);
        QVERIFY(!station.startButton->isEnabled()); // one child at a time
        QTRY_VERIFY_WITH_TIMEOUT(station.profileLabel->text().contains(QStringLiteral("未保存")),
                                 kRadioDeadlineMs);
        QVERIFY2(bench.messages.texts.isEmpty(), qPrintable(bench.messages.texts.join('\n')));
        QVERIFY(station.startButton->isEnabled());

        const QString summary = station.profileSummary->toPlainText();
        for (const QString& shown :
             {QStringLiteral("10.20.30.40"), QStringLiteral("acct"), QStringLiteral("cmnet"),
              QStringLiteral("欢迎"), QStringLiteral("http://ptt.example.com/fleet")})
            QVERIFY2(summary.contains(shown), qPrintable(summary));
        // Fields named as the main window names them, not by the profile's keys.
        QVERIFY2(summary.contains(QStringLiteral("账号 = acct")) &&
                     !summary.contains(QStringLiteral("account")),
                 qPrintable(summary));
        // Passwords are never shown: the main, APN and dealer passwords.
        QCOMPARE(summary.count(QStringLiteral("******")), 3);
        for (const QString& hidden :
             {QStringLiteral("= pw"), QStringLiteral("= 密码"), QStringLiteral("470258")})
            QVERIFY2(!summary.contains(hidden), qPrintable(summary));

        const QString kept = File("kept.json");
        bench.answers.files = {kept};
        QTest::mouseClick(station.saveProfileAsButton, Qt::LeftButton);
        QCOMPARE(station.profileLabel->text(), QStringLiteral("kept.json"));
        QCOMPARE(station.profileLabel->toolTip(), kept);
        QCOMPARE(QJsonDocument::fromJson(ReadAll(kept)).object().value("blocks").toObject(), kProfileBlocks);
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(kept).constData(), &status), 0);
        QCOMPARE(status.st_mode & 0777, 0600u); // it holds passwords

        station.profileSummary->clear();
        OpenProfile(station, bench.answers, kept);
        QCOMPARE(station.profileLabel->text(), QStringLiteral("kept.json"));
        QCOMPARE(station.profileLabel->toolTip(), kept);
        // The same profile, without the read's note on the GPS block it left out.
        QCOMPARE(station.profileSummary->toPlainText(), summary.section(QLatin1Char('\n'), 0, -2));
        QVERIFY2(summary.section(QLatin1Char('\n'), -1).startsWith(QStringLiteral("未包含 GPS")),
                 qPrintable(summary));
    }

    // What an erased radio holds no usable value for is left out of the profile, and said so.
    void erasedBlocksLeftOutAndSaid() {
        Bench bench;
        StationWindow& station = *bench.station;
        QTest::mouseClick(station.readFromRadioButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(station.profileLabel->text().contains(QStringLiteral("未保存")),
                                 kRadioDeadlineMs);
        const QString summary = station.profileSummary->toPlainText();
        for (const QString& block :
             {QStringLiteral("主参数"), QStringLiteral("URL"), QStringLiteral("开机信息")})
            QVERIFY2(summary.contains(QStringLiteral("\n未包含 %1: ").arg(block)), qPrintable(summary));
    }

    // A radio's version is radio text: its line shows it as it came, but for its control
    // characters (a terminal's escapes, a bell), shown as \xNN; markup stays letters.
    void radioVersionIsShownAsText() {
        Bench bench({"--version-text", "<b>V9</b>\\x1b[2J\\x07\\r\\n"});
        StationWindow& station = *bench.station;
        StartOn(station, bench.answers, bench.cable.path());
        QTRY_COMPARE_WITH_TIMEOUT(station.radioTable->rowCount(), 1, kRadioDeadlineMs);
        QCOMPARE(Cell(station, 0, StationWindow::VersionColumn), QStringLiteral("<b>V9</b>\\x1b[2J\\x07"));
        for (const QLabel* label : station.findChildren<QLabel*>())
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
        StopAndWait(station);
    }

    // Each radio plugged in after the last one went is programmed once and gets its line.
    void threeRadiosInARow() {
        Bench bench;
        StationWindow& station = *bench.station;
        const qsizetype logged = RadiosLogged(station.LogFile()); // one log a day, for every test
        StartOn(station, bench.answers, bench.cable.path());
        QVERIFY(station.StationRunning());
        // What the running station works with cannot be changed under it.
        for (QWidget* control : std::initializer_list<QWidget*>{
                 station.startButton, station.readFromRadioButton, station.openProfileButton,
                 station.saveProfileAsButton, station.openFleetButton, station.closeFleetButton,
                 station.portList, station.newPortsCheck})
            QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
        for (int radio = 1; radio <= 3; ++radio) {
            QTRY_COMPARE_WITH_TIMEOUT(station.radioTable->rowCount(), radio, kRadioDeadlineMs);
            QCOMPARE(Cell(station, radio - 1, StationWindow::PortColumn), bench.cable.path());
            QVERIFY(Cell(station, radio - 1, StationWindow::VersionColumn).startsWith("PTT-SIM"));
            QCOMPARE(Cell(station, radio - 1, StationWindow::ResultColumn), QStringLiteral("成功"));
            QCOMPARE(station.programmedLabel->text(), QStringLiteral("成功: %1").arg(radio));
            // Still on the cable: the dealer is told to take it off, not to put the next one on.
            QTRY_COMPARE_WITH_TIMEOUT(station.statusLabel->text(),
                                      bench.cable.path() + QStringLiteral(": 完成, 请取下对讲机"),
                                      kRadioDeadlineMs);
            if (radio == 3)
                break;
            bench.cable.Unplug();
            QTRY_VERIFY_WITH_TIMEOUT(station.statusLabel->text().contains(QStringLiteral("等待对讲机")),
                                     kRadioDeadlineMs);
            bench.cable.PlugInNewRadio();
        }
        StopAndWait(station);
        QCOMPARE(station.statusLabel->text(), QStringLiteral("已停止: 成功 3, 失败 0"));
        QCOMPARE(station.failedLabel->text(), QStringLiteral("失败: 0"));
        QVERIFY2(bench.messages.texts.isEmpty(), qPrintable(bench.messages.texts.join('\n')));
        // The day's log, one line per radio.
        QVERIFY(station.LogFile().startsWith(dir_.filePath("data")));
        QCOMPARE(RadiosLogged(station.LogFile()), logged + 3);
        QVERIFY(station.startButton->isEnabled());
    }

    // The main window's dealer password logs the station's radios in, and appears in no
    // process's arguments, where any user of the machine could read it.
    void dealerPasswordKeptOutOfTheArguments() {
        Bench bench({"--password", "135790"});
        StationWindow& station = *bench.station;
        bench.main->dealerPasswordBox->setText(QStringLiteral("135790"));
        QJsonObject blocks = kProfileBlocks;
        blocks["dealer"] = QJsonObject{{"password", "135790"}}; // the radio keeps its password
        const QString profile = File("own-dealer.json");
        QVERIFY(WriteFile(profile, ProfileBytes(blocks)));
        OpenProfile(station, bench.answers, profile);
        Tick(station, bench.cable.path());
        QTest::mouseClick(station.startButton, Qt::LeftButton);
        QStringList seen;
        QTRY_VERIFY_WITH_TIMEOUT(
            (seen += ProcessesOnPort(bench.cable.path()), station.radioTable->rowCount() == 1),
            kRadioDeadlineMs);
        QVERIFY(!seen.isEmpty());
        QVERIFY2(seen.filter(QStringLiteral("135790")).isEmpty(), qPrintable(seen.join('\n')));
        QCOMPARE(Cell(station, 0, StationWindow::ResultColumn), QStringLiteral("成功"));
        StopAndWait(station);
    }

    void failingRadioShownRedAndCounted() {
        Bench bench({"--nak-writes"});
        StationWindow& station = *bench.station;
        StartOn(station, bench.answers, bench.cable.path());
        QTRY_COMPARE_WITH_TIMEOUT(station.radioTable->rowCount(), 1, kRadioDeadlineMs);
        QCOMPARE(station.failedLabel->text(), QStringLiteral("失败: 1"));
        QCOMPARE(station.programmedLabel->text(), QStringLiteral("成功: 0"));
        const QString result = Cell(station, 0, StationWindow::ResultColumn);
        QVERIFY2(result.startsWith(QStringLiteral("失败 (主参数)")), qPrintable(result));
        QVERIFY(ShownRed(station, 0));
        QTRY_COMPARE_WITH_TIMEOUT(station.statusLabel->text(),
                                  bench.cable.path() + QStringLiteral(": 失败, 请取下对讲机"),
                                  kRadioDeadlineMs);
        StopAndWait(station);
        QCOMPARE(station.statusLabel->text(), QStringLiteral("已停止: 成功 0, 失败 1"));
    }

    // 停止 is the station's Ctrl+C: the load in progress runs to its end and is shown.
    void stopDuringALoadLetsItFinish() {
        Bench bench({"--split"}); // slow replies: the load is surely still running
        StationWindow& station = *bench.station;
        StartOn(station, bench.answers, bench.cable.path());
        QTRY_VERIFY_WITH_TIMEOUT(bench.cable.Writes() > 0, kRadioDeadlineMs);
        QCOMPARE(station.radioTable->rowCount(), 0);
        QTest::mouseClick(station.stopButton, Qt::LeftButton);
        QVERIFY(!station.stopButton->isEnabled()); // a second Ctrl+C would cut the radio off
        QTRY_VERIFY_WITH_TIMEOUT(!station.StationRunning(), kRadioDeadlineMs);
        QCOMPARE(station.radioTable->rowCount(), 1);
        QCOMPARE(Cell(station, 0, StationWindow::ResultColumn), QStringLiteral("成功"));
        QCOMPARE(station.statusLabel->text(), QStringLiteral("已停止: 成功 1, 失败 0"));
    }

    // A station that is killed (or crashes) is said to have ended so, with its signal; the radio
    // it was writing is listed in red with its outcome unknown; the ports' states go, and the
    // window can start again.
    void stationKilled_data() {
        QTest::addColumn<bool>("loading");
        QTest::newRow("while waiting for a radio") << false;
        QTest::newRow("while a radio loads") << true;
    }
    void stationKilled() {
        QFETCH(bool, loading);
        Bench bench(loading ? QStringList{"--split"} : QStringList{"--absent"});
        StationWindow& station = *bench.station;
        StartOn(station, bench.answers, bench.cable.path());
        if (loading)
            QTRY_VERIFY_WITH_TIMEOUT(bench.cable.Writes() > 0, kRadioDeadlineMs);
        else
            QTRY_VERIFY_WITH_TIMEOUT(station.statusLabel->text().contains(QStringLiteral("等待对讲机")),
                                     kRadioDeadlineMs);
        QVERIFY(::kill(static_cast<pid_t>(station.StationProcessId()), SIGKILL) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(!station.StationRunning(), kRadioDeadlineMs);
        QCOMPARE(bench.messages.texts.size(), 1);
        QVERIFY2(bench.messages.texts.first().startsWith(QStringLiteral("批量写码意外停止 (信号 9)")),
                 qPrintable(bench.messages.texts.first()));
        QCOMPARE(station.statusLabel->text(), QStringLiteral("批量写码意外停止 (信号 9)"));
        QCOMPARE(station.radioTable->rowCount(), loading ? 1 : 0);
        if (loading) {
            QCOMPARE(Cell(station, 0, StationWindow::PortColumn), bench.cable.path());
            QVERIFY(Cell(station, 0, StationWindow::ResultColumn).startsWith(QStringLiteral("结果未知")));
            QVERIFY(ShownRed(station, 0));
        }
        QVERIFY(station.startButton->isEnabled());
        QTest::mouseClick(station.startButton, Qt::LeftButton);
        QVERIFY(station.StationRunning());
        QTRY_VERIFY_WITH_TIMEOUT(station.statusLabel->text().contains(bench.cable.path()), kRadioDeadlineMs);
        StopAndWait(station);
        QCOMPARE(bench.messages.texts.size(), 1);
    }

    // 停止 at once, before the station has started: nothing was refused, nothing is said.
    void stoppedBeforeItStarted() {
        Bench bench;
        StationWindow& station = *bench.station;
        StartOn(station, bench.answers, bench.cable.path());
        QTest::mouseClick(station.stopButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!station.StationRunning(), kRadioDeadlineMs);
        QVERIFY2(bench.messages.texts.isEmpty(), qPrintable(bench.messages.texts.join('\n')));
        QVERIFY(station.startButton->isEnabled());
    }

    // Closing while the station runs asks; yes stops it as 停止 does and closes once it ended,
    // leaving no process; no leaves it running.
    void closedWhileRunning_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("stop and close") << true;
        QTest::newRow("keep running") << false;
    }
    void closedWhileRunning() {
        QFETCH(bool, yes);
        Bench bench({"--split"});
        bench.answers.yes = yes;
        StationWindow& station = *bench.station;
        StartOn(station, bench.answers, bench.cable.path());
        QTRY_VERIFY_WITH_TIMEOUT(bench.cable.Writes() > 0, kRadioDeadlineMs);
        const qsizetype logged = RadiosLogged(station.LogFile());
        const qint64 pid = station.StationProcessId();
        QVERIFY(pid > 0);
        station.close();
        QCOMPARE(bench.answers.questions.size(), 1);
        if (!yes) {
            QVERIFY(station.isVisible());
            QVERIFY(station.StationRunning());
            StopAndWait(station);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!station.isVisible(), kRadioDeadlineMs);
        QVERIFY(ProcessGone(pid));
        QVERIFY2(ProcessesOnPort(bench.cable.path()).isEmpty(),
                 qPrintable(ProcessesOnPort(bench.cable.path()).join('\n')));
        QCOMPARE(RadiosLogged(station.LogFile()), logged + 1); // the radio finished
    }

    // Each radio takes the next row of the list, shown in its line and in the list; the log and
    // the delivery list are kept beside the list.
    void fleetListWithTwoRows() {
        Bench bench;
        StationWindow& station = *bench.station;
        const QString list = File("two-rows.csv");
        QVERIFY(WriteFile(list, "main.account,main.password\r\n13900001001,pw1\r\n13900001002,pw2\r\n"));
        OpenFleet(bench, list);
        QCOMPARE(station.LogFile(), File("two-rows.log"));
        StartOn(station, bench.answers, bench.cable.path());
        const auto state = [&station](int row) { return FleetCell(station, row, 2); };
        for (int radio = 1; radio <= 2; ++radio) {
            QTRY_COMPARE_WITH_TIMEOUT(station.radioTable->rowCount(), radio, kRadioDeadlineMs);
            QCOMPARE(Cell(station, radio - 1, StationWindow::RowColumn),
                     QStringLiteral("第%1行 139000010%2").arg(radio).arg(radio, 2, 10, QChar('0')));
            QCOMPARE(Cell(station, radio - 1, StationWindow::ResultColumn), QStringLiteral("成功"));
            QCOMPARE(state(radio - 1), QStringLiteral("已用"));
            if (radio == 2)
                break;
            QCOMPARE(state(1), QStringLiteral("空闲"));
            QCOMPARE(station.nextRowLabel->text(), QStringLiteral("下一行: 第2行 13900001002"));
            bench.cable.Unplug();
            QTRY_VERIFY_WITH_TIMEOUT(station.statusLabel->text().contains(QStringLiteral("等待对讲机")),
                                     kRadioDeadlineMs);
            bench.cable.PlugInNewRadio();
        }
        QCOMPARE(station.fleetTable->model()->rowCount(), 2);
        QCOMPARE(station.nextRowLabel->text(), QStringLiteral("号码表已用完"));
        StopAndWait(station);
        QVERIFY2(bench.messages.texts.isEmpty(), qPrintable(bench.messages.texts.join('\n')));
        QVERIFY(ReadAll(File("two-rows-delivery.csv")).contains("13900001002"));
        // The radio holds its row's account.
        QCOMPARE(AccountOnRadio(bench.cable.path()), QStringLiteral("13900001002"));
    }

    // The list's encoding chosen in the window: a GBK list that is also valid UTF-8 programs
    // its own account.
    void fleetListEncodingChosen() {
        Bench bench;
        StationWindow& station = *bench.station;
        const QString list = File("xie.csv");
        QVERIFY(WriteFile(list,
                          ToRadioText(QStringLiteral("main.account,main.password\r\n小谢,pw1\r\n")).value()));
        OpenFleet(bench, list);
        station.fleetEncodingBox->setFocus();
        QTest::keyClick(station.fleetEncodingBox, Qt::Key_End);
        QCOMPARE(station.fleetEncodingBox->currentText(), QStringLiteral("GBK"));
        StartOn(station, bench.answers, bench.cable.path());
        QTRY_COMPARE_WITH_TIMEOUT(station.radioTable->rowCount(), 1, kRadioDeadlineMs);
        QCOMPARE(Cell(station, 0, StationWindow::ResultColumn), QStringLiteral("成功"));
        StopAndWait(station);
        QVERIFY2(bench.messages.texts.isEmpty(), qPrintable(bench.messages.texts.join('\n')));
        QCOMPARE(AccountOnRadio(bench.cable.path()), QStringLiteral("小谢"));
    }

    // A profile being read from the radio is not asked about: the window closes once the read
    // ended, and leaves no process.
    void closedWhileReading() {
        Bench bench({"--split"});
        StationWindow& station = *bench.station;
        QTest::mouseClick(station.readFromRadioButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!ProcessesOnPort(bench.cable.path()).isEmpty(), kRadioDeadlineMs);
        station.close();
        QVERIFY(bench.answers.questions.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!station.isVisible(), kRadioDeadlineMs);
        QVERIFY2(ProcessesOnPort(bench.cable.path()).isEmpty(),
                 qPrintable(ProcessesOnPort(bench.cable.path()).join('\n')));
    }

    // The window program killed while its station loads a radio: the station is stopped as by
    // 停止, finishes that radio and records it, and ends.
    void stationEndsWithTheWindowProgram() {
        Cable cable({"--split"});
        const QString log = File("killed.log");
        QProcess owner;
        owner.start(QStringLiteral(STATION_OWNER),
                    {"--json", "station", profile_, "--port", cable.path(), "--log", log});
        QVERIFY(owner.waitForReadyRead(kRadioDeadlineMs));
        const qint64 station = owner.readLine().trimmed().toLongLong();
        QVERIFY(station > 0);
        QTRY_VERIFY_WITH_TIMEOUT(cable.Writes() > 0, kRadioDeadlineMs);
        owner.kill();
        QVERIFY(owner.waitForFinished(kRadioDeadlineMs));
        QTRY_VERIFY_WITH_TIMEOUT(ProcessGone(station), kRadioDeadlineMs);
        QTRY_VERIFY_WITH_TIMEOUT(ProcessesOnPort(cable.path()).isEmpty(), kRadioDeadlineMs);
        QCOMPARE(ReadAll(log).count(R"("result":"programmed")"), 1);
    }

    // What the station refuses before it starts is shown in its own words, and nothing is sent.
    // Its words are in the window's language: what is looked for is what every language keeps
    // (the radio's message, the block, the line's number, the encodings' names).
    void refusedBeforeStart_data() {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QByteArray>("fleet"); // none when empty
        QTest::addColumn<QString>("shown");    // a pattern
        QTest::newRow("IP octet out of range")
            << ProfileBytes({{"main", QJsonObject{{"ip", "10.20.30.400"}, {"password", "pw"}}}})
            << QByteArray() << QRegularExpression::escape(msg::kOctetRange);
        QTest::newRow("unknown block") << ProfileBytes({{"mian", QJsonObject{{"ip", "10.20.30.40"}}}})
                                       << QByteArray() << QStringLiteral("mian");
        QTest::newRow("fleet row without its password")
            << ProfileBytes() << QByteArray("main.account,main.password\n13900001001,pw1\n13900001002,\n")
            << QStringLiteral("\\D3\\D");
        // 小谢 saved as GBK is also the UTF-8 of "Сл": the list's encoding must be chosen.
        QTest::newRow("fleet list that reads as UTF-8 and as GBK")
            << ProfileBytes() << ToRadioText(QStringLiteral("main.account,main.password\n小谢,pw1\n")).value()
            << QStringLiteral("UTF-8.*GBK");
    }
    void refusedBeforeStart() {
        QFETCH(QByteArray, profile);
        QFETCH(QByteArray, fleet);
        QFETCH(QString, shown);
        Bench bench;
        const QString file = File("refused.json");
        QVERIFY(WriteFile(file, profile));
        StationWindow& station = *bench.station;
        if (!fleet.isEmpty()) {
            QVERIFY(WriteFile(File("refused.csv"), fleet));
            bench.answers.files = {File("refused.csv")};
            QTest::mouseClick(station.openFleetButton, Qt::LeftButton);
        }
        OpenProfile(station, bench.answers, file);
        Tick(station, bench.cable.path());
        QTest::mouseClick(station.startButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(bench.messages.texts.size(), 1, kRadioDeadlineMs);
        QVERIFY2(bench.messages.texts.first().contains(QRegularExpression(shown)),
                 qPrintable(bench.messages.texts.first()));
        QVERIFY(!station.StationRunning());
        QVERIFY(station.startButton->isEnabled());
        QCOMPARE(bench.cable.TakeHeard().size(), 0);
    }

    // 新建…: the fleet is made from a list and the profile shown; a bad row is named by its line
    // and column, and nothing is made until the list is right.
    void newFleetFromList() {
        Bench bench;
        StationWindow& station = *bench.station;
        OpenProfile(station, bench.answers, profile_);
        const QString list = File("new.csv");
        const QString fleet = File("new.fleet");
        QVERIFY(WriteFile(list, "main.account,main.password\r\n13900001001,pw1\r\n13900001001,pw2\r\n"));
        bench.answers.files = {list, fleet};
        QTest::mouseClick(station.newFleetButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(bench.messages.texts.size(), 1, kRadioDeadlineMs);
        const QString refusal = bench.messages.texts.takeFirst();
        // The place is the command line's words, in the window's language: the list and line 3.
        QVERIFY2(refusal.contains(QRegularExpression(QStringLiteral("new\\.csv\\D+3\\D"))),
                 qPrintable(refusal));
        QVERIFY2(refusal.contains(QStringLiteral("号码表没有建立")), qPrintable(refusal));
        QVERIFY(!QFile::exists(fleet));
        QCOMPARE(station.fleetLabel->text(), QStringLiteral("不用号码表"));

        QVERIFY(WriteFile(list, ListOf(2)));
        bench.answers.files = {list, fleet};
        QTest::mouseClick(station.newFleetButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(station.fleetLabel->text(), QStringLiteral("new.fleet"), kRadioDeadlineMs);
        QVERIFY2(bench.messages.texts.isEmpty(), qPrintable(bench.messages.texts.join('\n')));
        QCOMPARE(station.fleetTable->model()->rowCount(), 2);
        QCOMPARE(FleetCell(station, 1, FleetModel::AccountColumn), QStringLiteral("13900001002"));
        QCOMPARE(FleetCell(station, 1, FleetModel::StateColumn), QStringLiteral("空闲"));
        QCOMPARE(station.nextRowLabel->text(), QStringLiteral("下一行: 第1行 13900001001"));
        // The fleet holds the profile the window showed.
        const auto opened = ledger::OpenFileLedger(fleet);
        QVERIFY(std::holds_alternative<std::unique_ptr<ledger::Ledger>>(opened));
        const auto info = std::get<std::unique_ptr<ledger::Ledger>>(opened)->Info();
        QCOMPARE(std::get<ledger::FleetInfo>(info).profile, ProfileBytes());
    }

    // 打开… a fleet file: each radio takes the next row, shown from the fleet itself, and 下一行
    // names the row the next radio gets. The window's own profile is not needed: the fleet has one.
    void fleetFileProgramsRowsInOrder() {
        Bench bench;
        StationWindow& station = *bench.station;
        const QString fleet = MakeFleet(QStringLiteral("in-order"), 3);
        QVERIFY(!fleet.isEmpty());
        OpenFleet(bench, fleet);
        QCOMPARE(station.fleetLabel->text(), QStringLiteral("in-order.fleet"));
        QVERIFY(station.profileSummary->toPlainText().contains(QStringLiteral("10.20.30.40")));
        QVERIFY(!station.openProfileButton->isEnabled());
        Tick(station, bench.cable.path());
        QTest::mouseClick(station.startButton, Qt::LeftButton);
        for (int radio = 1; radio <= 2; ++radio) {
            QTRY_COMPARE_WITH_TIMEOUT(station.radioTable->rowCount(), radio, kRadioDeadlineMs);
            QCOMPARE(Cell(station, radio - 1, StationWindow::ResultColumn), QStringLiteral("成功"));
            QTRY_COMPARE(FleetCell(station, radio - 1, FleetModel::StateColumn), QStringLiteral("已写入"));
            QVERIFY(FleetCell(station, radio - 1, FleetModel::BenchColumn).contains(bench.cable.path()));
            QCOMPARE(station.nextRowLabel->text(), QStringLiteral("下一行: 第%1行 139000010%2")
                                                       .arg(radio + 1)
                                                       .arg(radio + 1, 2, 10, QChar('0')));
            if (radio == 2)
                break;
            bench.cable.Unplug();
            QTRY_VERIFY_WITH_TIMEOUT(station.statusLabel->text().contains(QStringLiteral("等待对讲机")),
                                     kRadioDeadlineMs);
            bench.cable.PlugInNewRadio();
        }
        QCOMPARE(FleetCell(station, 2, FleetModel::StateColumn), QStringLiteral("空闲"));
        StopAndWait(station);
        QVERIFY2(bench.messages.texts.isEmpty(), qPrintable(bench.messages.texts.join('\n')));
        QCOMPARE(AccountOnRadio(bench.cable.path()), QStringLiteral("13900001002"));
    }

    // A radio that refuses the login before any write gives its row back: the row is free again
    // and 下一行 stays on it, as the next radio gets it. A fleet file and a list alike.
    void rowGivenBackStaysNext_data() {
        QTest::addColumn<bool>("fleetFile");
        QTest::newRow("fleet file") << true;
        QTest::newRow("list") << false;
    }
    void rowGivenBackStaysNext() {
        QFETCH(bool, fleetFile);
        Bench bench({"--password", "1234567"});
        StationWindow& station = *bench.station;
        QString fleet = File("given-back.csv");
        QVERIFY(WriteFile(fleet, ListOf(2)));
        if (fleetFile)
            fleet = MakeFleet(QStringLiteral("given-back"), 2);
        QVERIFY(!fleet.isEmpty());
        OpenFleet(bench, fleet);
        if (!fleetFile)
            OpenProfile(station, bench.answers, profile_); // a fleet file holds its own
        Tick(station, bench.cable.path());
        QTest::mouseClick(station.startButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(station.radioTable->rowCount(), 1, kRadioDeadlineMs);
        QVERIFY(Cell(station, 0, StationWindow::ResultColumn).startsWith(QStringLiteral("失败")));
        QTRY_COMPARE(FleetCell(station, 0, FleetModel::StateColumn), QStringLiteral("空闲"));
        QCOMPARE(station.nextRowLabel->text(), QStringLiteral("下一行: 第1行 13900001001"));
        StopAndWait(station);
        QCOMPARE(FleetCell(station, 0, FleetModel::StateColumn), QStringLiteral("空闲"));
        QCOMPARE(station.nextRowLabel->text(), QStringLiteral("下一行: 第1行 13900001001"));
    }

    // Rows another station takes (another window, a terminal, another PC) are shown as they go,
    // with the bench that took them; 下一行 moves past them.
    void rowsOtherStationsTakeAppear() {
        Bench bench;
        StationWindow& station = *bench.station;
        const QString fleet = MakeFleet(QStringLiteral("shared"), 3);
        QVERIFY(!fleet.isEmpty());
        OpenFleet(bench, fleet);
        QCOMPARE(station.nextRowLabel->text(), QStringLiteral("下一行: 第1行 13900001001"));

        auto other = std::move(std::get<std::unique_ptr<ledger::Ledger>>(ledger::OpenFileLedger(fleet)));
        const ledger::Claim claim = ClaimedElsewhere(*other);
        QTRY_COMPARE(station.nextRowLabel->text(), QStringLiteral("下一行: 第2行 13900001002"));
        QCOMPARE(FleetCell(station, 0, FleetModel::StateColumn), QStringLiteral("写入中"));
        QCOMPARE(FleetCell(station, 0, FleetModel::BenchColumn), QStringLiteral("bench2 COM7"));
        QVERIFY(!other->RecordFailed(claim, QStringLiteral("gps"), QStringLiteral("no answer")));
        QTRY_COMPARE(FleetCell(station, 0, FleetModel::StateColumn), QStringLiteral("失败"));
        QCOMPARE(
            station.fleetTable->model()->index(0, FleetModel::StateColumn).data(Qt::ToolTipRole).toString(),
            QStringLiteral("gps: no answer"));

        // Rows added to the fleet meanwhile are shown too.
        QVERIFY(WriteFile(File("more.csv"), "main.account,main.password\r\n13900001004,pw4\r\n"));
        QProcess add;
        add.start(kCli, {"fleet", "add", fleet, File("more.csv")});
        QVERIFY(add.waitForFinished(kRadioDeadlineMs));
        QCOMPARE(add.exitCode(), 0);
        QTRY_COMPARE(station.fleetTable->model()->rowCount(), 4);
        QCOMPARE(FleetCell(station, 3, FleetModel::AccountColumn), QStringLiteral("13900001004"));

        QTest::mouseClick(station.closeFleetButton, Qt::LeftButton);
        QCOMPARE(station.fleetTable->model()->rowCount(), 0);
        QVERIFY(station.openProfileButton->isEnabled());
    }

    // A fleet of 100,000 rows opens at once, in a window the size of a screen: the rows in
    // sight are read, not the fleet.
    void largeFleetOpensInAScreen() {
        ledger::NewFleet made{QStringLiteral("large"), ProfileBytes(), {}};
        for (int row = 1; row <= 100'000; ++row) {
            const QString account = QString::number(13'800'000'000LL + row);
            made.rows.push_back(
                {account, {}, QJsonObject{{"main.account", account}, {"main.password", "pw"}}, {}});
        }
        const QString fleet = File("large.fleet");
        QVERIFY(
            std::holds_alternative<std::unique_ptr<ledger::Ledger>>(ledger::CreateFileLedger(fleet, made)));
        Bench bench;
        StationWindow& station = *bench.station;
        OpenFleet(bench, fleet);
        QCOMPARE(station.fleetTable->model()->rowCount(), 100'000);
        QCOMPARE(station.nextRowLabel->text(), QStringLiteral("下一行: 第1行 13800000001"));
        station.fleetTable->scrollToBottom();
        QTRY_VERIFY(station.fleetTable->rowAt(station.fleetTable->viewport()->height() / 2) > 99'000);
        QCOMPARE(FleetCell(station, 99'999, FleetModel::AccountColumn), QStringLiteral("13800100000"));
        QVERIFY2(station.sizeHint().height() < 2000,
                 qPrintable(QString::number(station.sizeHint().height())));
        QVERIFY2(station.fleetTable->sizeHint().height() < 2000,
                 qPrintable(QString::number(station.fleetTable->sizeHint().height())));
    }

    // 服务器…: a fleet on a server, named by its address and name; every bench's rows shown.
    // An address holding a password is refused: it would reach the station's command line.
    void serverFleetShown() {
        testing::TestServer server;
        if (const QString failed = server.Start(); !failed.isEmpty())
            QSKIP(qPrintable(failed));
        const QString uri = server.Uri();
        QVERIFY(std::holds_alternative<QString>(ledger::InitServer(uri)));
        ledger::NewFleet made{QStringLiteral("north"), ProfileBytes(), {}};
        for (int row = 1; row <= 3; ++row) {
            const QString account = QStringLiteral("1390000200%1").arg(row);
            made.rows.push_back(
                {account, {}, QJsonObject{{"main.account", account}, {"main.password", "pw"}}, {}});
        }
        auto created = ledger::CreateServerLedger(uri, made);
        QVERIFY(std::holds_alternative<std::unique_ptr<ledger::Ledger>>(created));
        auto other = std::move(std::get<std::unique_ptr<ledger::Ledger>>(created));
        ClaimedElsewhere(*other);

        Bench bench;
        StationWindow& station = *bench.station;
        const auto openOnServer = [&station](const QString& address) {
            QTest::mouseClick(station.serverFleetButton, Qt::LeftButton);
            auto* dialog = station.findChild<ServerFleetDialog*>();
            QVERIFY(dialog);
            dialog->serverBox->selectAll();
            QTest::keyClicks(dialog->serverBox, address);
            dialog->fleetBox->selectAll();
            QTest::keyClicks(dialog->fleetBox, QStringLiteral("north"));
            QTest::mouseClick(dialog->openButton, Qt::LeftButton);
        };
        openOnServer(QStringLiteral("postgresql://bench:secret@127.0.0.1/fleets"));
        QTRY_COMPARE(bench.messages.texts.size(), 1);
        QVERIFY2(bench.messages.texts.takeFirst().contains(QStringLiteral("PGPASSWORD")), "");
        QCOMPARE(station.fleetTable->model()->rowCount(), 0);

        openOnServer(uri);
        QTRY_COMPARE(station.fleetTable->model()->rowCount(), 3);
        QVERIFY2(bench.messages.texts.isEmpty(), qPrintable(bench.messages.texts.join('\n')));
        QCOMPARE(station.fleetLabel->text(), QStringLiteral("north (服务器)"));
        QCOMPARE(FleetCell(station, 0, FleetModel::BenchColumn), QStringLiteral("bench2 COM7"));
        QCOMPARE(station.nextRowLabel->text(), QStringLiteral("下一行: 第2行 13900002002"));
        ClaimedElsewhere(*other);
        QTRY_COMPARE(station.nextRowLabel->text(), QStringLiteral("下一行: 第3行 13900002003"));
        QCOMPARE(FleetCell(station, 1, FleetModel::StateColumn), QStringLiteral("写入中"));

        // Every connection cut on the server: the window reaches the fleet anew.
        QProcess cut;
        cut.start(testing::TestServer::Binaries() + QStringLiteral("/psql"),
                  {uri, "-c",
                   "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                   "WHERE pid <> pg_backend_pid() AND backend_type = 'client backend'"});
        QVERIFY(cut.waitForFinished(kRadioDeadlineMs));
        QCOMPARE(cut.exitCode(), 0);
        auto again = ledger::OpenServerLedger(uri, QStringLiteral("north"));
        QVERIFY(std::holds_alternative<std::unique_ptr<ledger::Ledger>>(again));
        ClaimedElsewhere(*std::get<std::unique_ptr<ledger::Ledger>>(again));
        QTRY_COMPARE(station.nextRowLabel->text(), QStringLiteral("号码表已用完"));
        QCOMPARE(FleetCell(station, 2, FleetModel::BenchColumn), QStringLiteral("bench2 COM7"));
    }

    // The station that cannot reach the fleet server says so; the window says it in Chinese
    // until the server is back.
    void serverLostSaidUntilBack() {
        Bench bench;
        StationWindow& station = *bench.station;
        station.stationReported(
            QJsonObject{{"event", "fleetServer"}, {"reachable", false}, {"detail", "connection refused"}});
        QVERIFY(station.noticeLabel->isVisibleTo(&station));
        QCOMPARE(station.noticeLabel->text(),
                 QStringLiteral("号码表服务器连接不上，正在重试：connection refused"));
        station.stationReported(QJsonObject{{"event", "fleetServer"}, {"reachable", true}});
        QVERIFY(!station.noticeLabel->isVisibleTo(&station));
    }

    // The delivery list held by another program (a folder in its place here): said at once, in
    // Chinese, by its name; the radios go on, and every row is written once it is free. Still
    // held when the station stops, the window says so, by the delivery list's name.
    void deliveryListHeld_data() {
        QTest::addColumn<bool>("freedWhileRunning");
        QTest::newRow("freed while the station runs") << true;
        QTest::newRow("still held at the stop") << false;
    }
    void deliveryListHeld() {
        QFETCH(bool, freedWhileRunning);
        Bench bench;
        StationWindow& station = *bench.station;
        const QString list = File(QStringLiteral("held-%1.csv").arg(freedWhileRunning));
        QVERIFY(WriteFile(list, ListOf(2)));
        const QString delivery = File(QStringLiteral("held-%1-delivery.csv").arg(freedWhileRunning));
        QVERIFY(QDir().mkpath(delivery));
        OpenFleet(bench, list);
        StartOn(station, bench.answers, bench.cable.path());
        QTRY_COMPARE_WITH_TIMEOUT(station.radioTable->rowCount(), 1, kRadioDeadlineMs);
        QCOMPARE(Cell(station, 0, StationWindow::ResultColumn), QStringLiteral("成功"));
        QTRY_VERIFY(station.noticeLabel->isVisibleTo(&station));
        const QString notice = station.noticeLabel->text();
        QVERIFY2(notice.contains(QStringLiteral("交付清单 %1 写不进去").arg(delivery)), qPrintable(notice));
        QVERIFY2(notice.contains(QStringLiteral("请关闭它")), qPrintable(notice));
        QVERIFY(bench.messages.texts.isEmpty());

        if (!freedWhileRunning) {
            StopAndWait(station);
            QCOMPARE(bench.messages.texts.size(), 1);
            const QString said = bench.messages.texts.first();
            QVERIFY2(said.startsWith(QStringLiteral("交付清单 %1 还没有写入").arg(delivery)),
                     qPrintable(said));
            QVERIFY(!said.contains(QStringLiteral("profile file")));
            return;
        }
        QVERIFY(QDir(delivery).removeRecursively());
        QTRY_VERIFY_WITH_TIMEOUT(!station.noticeLabel->isVisibleTo(&station), kRadioDeadlineMs);
        QVERIFY(ReadAll(delivery).contains("13900001001"));
        StopAndWait(station);
        QVERIFY2(bench.messages.texts.isEmpty(), qPrintable(bench.messages.texts.join('\n')));
    }

    // The day's log held by another program (a folder in its place here): 开始 says which file
    // and what to do, in Chinese.
    void dailyLogHeld() {
        Bench bench;
        StationWindow& station = *bench.station;
        const QString log = station.LogFile();
        const bool existed = QFile::exists(log);
        const QString kept = log + QStringLiteral(".kept");
        QVERIFY(!existed || QFile::rename(log, kept));
        QVERIFY(QDir().mkpath(log));
        StartOn(station, bench.answers, bench.cable.path());
        QTRY_COMPARE_WITH_TIMEOUT(bench.messages.texts.size(), 1, kRadioDeadlineMs);
        QDir().rmdir(log);
        QVERIFY(!existed || QFile::rename(kept, log));
        const QString shown = bench.messages.texts.first();
        QVERIFY2(shown.startsWith(QStringLiteral("日志文件 %1 写不进去").arg(log)), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("请在那里关闭它, 再点开始")), qPrintable(shown));
        QCOMPARE(bench.cable.TakeHeard().size(), 0);
    }

    // The window destroyed with its station running (its program ending): the station is
    // stopped and waited for, and its end reaches no window that is gone.
    void destroyedWhileRunning() {
        Bench bench;
        StationWindow& station = *bench.station;
        const QString list = File("destroyed.csv");
        QVERIFY(WriteFile(list, ListOf(2)));
        OpenFleet(bench, list);
        StartOn(station, bench.answers, bench.cable.path());
        QTRY_COMPARE_WITH_TIMEOUT(station.radioTable->rowCount(), 1, kRadioDeadlineMs);
        station.stationReported(
            QJsonObject{{"event", "fleetServer"}, {"reachable", false}, {"detail", "gone"}});
        const qint64 pid = station.StationProcessId();
        bench.main.reset();
        QVERIFY(ProcessGone(pid));
        QVERIFY(bench.messages.texts.isEmpty());
    }

    // The window opens at the size it was closed with (one that fits the screen).
    void remembersItsSize() {
        {
            Bench bench;
            bench.station->resize(777, 555);
            bench.station->close();
        }
        Bench bench;
        QCOMPARE(bench.station->size(), QSize(777, 555));
    }
};

QTEST_MAIN(TestStationWindow)
#include "tst_station_window.moc"
