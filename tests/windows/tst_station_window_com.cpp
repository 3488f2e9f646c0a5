// 批量写码 on Windows: the station window with its real pttprog-cli.exe child, against the
// simulated radio on COM ports. Run by run_wine_tests.sh, which names the ports:
// PTTPROG_TEST_STATION_PORT holds a new radio, PTTPROG_TEST_SLOW_PORT one that answers slowly.
// PTTPROG_TEST_CLI_DIR is the folder of the pttprog-cli.exe to run, put on PATH here.
#include "support/profile_support.h"
#include "ui/main_window.h"
#include "ui/station_window.h"
#include "ui/ui_test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include <windows.h>
// after windows.h, which it needs
#include <tlhelp32.h>

using namespace pttprog;

namespace {

constexpr int kRadioDeadlineMs = 120'000; // Wine starts each child slowly

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// pttprog-cli.exe processes of this session: a station and its children.
int CliProcessesRunning() {
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    int found = 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (bool more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry))
        found += QString::fromWCharArray(entry.szExeFile)
                     .compare(QStringLiteral("pttprog-cli.exe"), Qt::CaseInsensitive) == 0;
    ::CloseHandle(snapshot);
    return found;
}

bool ProcessGone(qint64 pid) {
    const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return true;
    const bool ended = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    ::CloseHandle(process);
    return ended;
}

// The main window on the port and the station window opened from its button.
struct Bench {
    explicit Bench(const QString& port)
        : main(test::WindowOnPort(port)) {
        main->show();
        QTest::mouseClick(main->stationButton, Qt::LeftButton);
        station = main->stationWindow.get();
    }

    test::ChoiceAnswers answers;
    test::RecordedMessages messages;
    std::unique_ptr<MainWindow> main;
    StationWindow* station = nullptr;
};

QString Cell(const StationWindow& station, int row, int column) {
    const QTableWidgetItem* item = station.radioTable->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

class TestStationWindowCom : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString profile_;

    QString WriteProfile(const QString& name, const QJsonObject& blocks) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        const QByteArray bytes = test::ProfileBytes(blocks);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? path : QString();
    }

    // A profile of its own account, so that the radio never already holds it; the radio keeps
    // its dealer password.
    QString ProfileWithAccount(const char* account) {
        QJsonObject blocks = test::kProfileBlocks;
        blocks.remove(QStringLiteral("dealer"));
        QJsonObject main = blocks.value(QStringLiteral("main")).toObject();
        main[QStringLiteral("account")] = QString::fromLatin1(account);
        blocks[QStringLiteral("main")] = main;
        return WriteProfile(QStringLiteral("%1.json").arg(QLatin1String(account)), blocks);
    }

    // Opens the profile, ticks the port as a keyboard user does and clicks 开始.
    void StartOn(Bench& bench, const QString& port, const QString& profile) {
        StationWindow& station = *bench.station;
        // Real windows, as a dealer sees them: Wine can fail to make them and fall back silently.
        QVERIFY(QTest::qWaitForWindowExposed(&station));
        bench.answers.files = {profile};
        QTest::mouseClick(station.openProfileButton, Qt::LeftButton);
        for (int i = 0; i < station.portList->count(); ++i)
            if (station.portList->item(i)->data(Qt::UserRole).toString() == port) {
                station.portList->setCurrentRow(i);
                QTest::keyClick(station.portList, Qt::Key_Space);
            }
        QTest::mouseClick(station.startButton, Qt::LeftButton);
        QVERIFY(station.StationRunning());
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QVERIFY(!qEnvironmentVariable("PTTPROG_TEST_STATION_PORT").isEmpty());
        QVERIFY(!qEnvironmentVariable("PTTPROG_TEST_SLOW_PORT").isEmpty());
        // The window finds pttprog-cli beside its own executable or on PATH; a test is neither.
        const QString cliFolder = qEnvironmentVariable("PTTPROG_TEST_CLI_DIR");
        QVERIFY(!cliFolder.isEmpty());
        qputenv("PATH", (cliFolder + ';' + qEnvironmentVariable("PATH")).toLocal8Bit());
        // A name in Chinese with a space: it reaches the child as an argument.
        profile_ = WriteProfile(QStringLiteral("批量 配置.json"), test::kProfileBlocks);
        QVERIFY(!profile_.isEmpty());
    }

    // A new radio on the COM port is programmed and shown; 停止 ends the station; the radio then
    // reads back into a profile that shows what was written.
    void oneRadioProgrammedThenReadBack() {
        const QString port = qEnvironmentVariable("PTTPROG_TEST_STATION_PORT");
        Bench bench(port);
        StationWindow& station = *bench.station;
        const qsizetype programmed = ReadAll(station.LogFile()).count(R"("result":"programmed")");
        StartOn(bench, port, profile_);
        QTRY_VERIFY2_WITH_TIMEOUT(station.radioTable->rowCount() == 1,
                                  qPrintable(station.statusLabel->text() + bench.messages.texts.join('\n')),
                                  kRadioDeadlineMs);
        QCOMPARE(Cell(station, 0, StationWindow::PortColumn), port);
        QVERIFY(Cell(station, 0, StationWindow::VersionColumn).startsWith("PTT-SIM"));
        QCOMPARE(Cell(station, 0, StationWindow::ResultColumn), QStringLiteral("成功"));
        QCOMPARE(station.programmedLabel->text(), QStringLiteral("成功: 1"));

        // 停止: Ctrl+C raised in the station's own console.
        QTest::mouseClick(station.stopButton, Qt::LeftButton);
        QTRY_VERIFY2_WITH_TIMEOUT(!station.StationRunning(), qPrintable(station.statusLabel->text()),
                                  kRadioDeadlineMs);
        QCOMPARE(station.statusLabel->text(), QStringLiteral("已停止: 成功 1, 失败 0"));
        QVERIFY2(bench.messages.texts.isEmpty(), qPrintable(bench.messages.texts.join('\n')));
        QCOMPARE(ReadAll(station.LogFile()).count(R"("result":"programmed")"), programmed + 1);
        QTRY_COMPARE_WITH_TIMEOUT(CliProcessesRunning(), 0, kRadioDeadlineMs);

        // The profile gave the radio a new dealer password.
        bench.main->dealerPasswordBox->setText(QStringLiteral("470258"));
        QTest::mouseClick(station.readFromRadioButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(station.profileLabel->text().contains(QStringLiteral("未保存")),
                                 kRadioDeadlineMs);
        const QString summary = station.profileSummary->toPlainText();
        for (const QString& shown : {QStringLiteral("10.20.30.40"), QStringLiteral("acct"),
                                     QStringLiteral("cmnet"), QStringLiteral("欢迎")})
            QVERIFY2(summary.contains(shown), qPrintable(summary));
        QCOMPARE(summary.count(QStringLiteral("******")), 3);
        QVERIFY2(bench.messages.texts.isEmpty(), qPrintable(bench.messages.texts.join('\n')));
    }

    // Stopped during a load, by 停止 or by closing the window: the radio is finished and shown,
    // and no process is left. These stations are started after an earlier one was stopped, by
    // the same window program: each must still hear 停止.
    void stopDuringALoadLetsItFinish_data() {
        QTest::addColumn<bool>("byClosing");
        QTest::newRow("stop button") << false;
        QTest::newRow("window closed") << true;
    }
    void stopDuringALoadLetsItFinish() {
        QFETCH(bool, byClosing);
        const QString profile = ProfileWithAccount(byClosing ? "closed" : "stopped");
        const QString port = qEnvironmentVariable("PTTPROG_TEST_SLOW_PORT");
        Bench bench(port);
        StationWindow& station = *bench.station;
        const QString log = station.LogFile();
        const auto count = [&log](const char* text) { return ReadAll(log).count(text); };
        const qsizetype loads = count(R"("event":"loading")");
        const qsizetype programmed = count(R"("result":"programmed")");
        StartOn(bench, port, profile);
        QTRY_VERIFY_WITH_TIMEOUT(count(R"("event":"loading")") > loads, kRadioDeadlineMs);
        if (byClosing) {
            station.close();
            QCOMPARE(bench.answers.questions.size(), 1);
            QTRY_VERIFY_WITH_TIMEOUT(!station.isVisible(), kRadioDeadlineMs);
        } else {
            QTest::mouseClick(station.stopButton, Qt::LeftButton);
            QTRY_VERIFY2_WITH_TIMEOUT(!station.StationRunning(), qPrintable(station.statusLabel->text()),
                                      kRadioDeadlineMs);
            QCOMPARE(station.radioTable->rowCount(), 1);
            QCOMPARE(Cell(station, 0, StationWindow::ResultColumn), QStringLiteral("成功"));
        }
        QCOMPARE(count(R"("result":"programmed")"), programmed + 1);
        QTRY_COMPARE_WITH_TIMEOUT(CliProcessesRunning(), 0, kRadioDeadlineMs);
    }

    // The window program killed while its station loads a radio: the system ends the station
    // and its child with it (Windows has no orderly stop to ask for there); the log keeps the
    // radio's "loading" record, so the cut-off radio is on record.
    void stationEndsWithTheWindowProgram() {
        const QString log = dir_.filePath(QStringLiteral("killed.log"));
        QProcess owner;
        owner.start(QCoreApplication::applicationDirPath() + QStringLiteral("/station_owner_com.exe"),
                    {"--json", "station", ProfileWithAccount("killed"), "--port",
                     qEnvironmentVariable("PTTPROG_TEST_SLOW_PORT"), "--log", log});
        QVERIFY(owner.waitForReadyRead(kRadioDeadlineMs));
        const qint64 station = owner.readLine().trimmed().toLongLong();
        QVERIFY(station > 0);
        QTRY_VERIFY_WITH_TIMEOUT(ReadAll(log).contains(R"("event":"loading")"), kRadioDeadlineMs);
        owner.kill();
        QVERIFY(owner.waitForFinished(kRadioDeadlineMs));
        QTRY_VERIFY_WITH_TIMEOUT(ProcessGone(station), kRadioDeadlineMs);
        QTRY_COMPARE_WITH_TIMEOUT(CliProcessesRunning(), 0, kRadioDeadlineMs);
    }
};

QTEST_MAIN(TestStationWindowCom)
#include "tst_station_window_com.moc"
