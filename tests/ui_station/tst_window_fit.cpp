// The windows on the screen they open on: run once per screen (a netbook's, and full HD at 150 %
// and 200 % scaling, given by the environment), each window wholly inside the screen's free
// area, and the station window's parts readable there: every group, the log row, the run's
// last column, port names and a fleet list's accounts whole.
#include "cli/sim_process.h"
#include "support/profile_support.h"
#include "ui/main_window.h"
#include "ui/station_window.h"
#include "ui/ui_test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace pttprog;

namespace {

const QString kCli = QStringLiteral(PTTPROG_CLI);
constexpr int kRadioDeadlineMs = 60'000;

QRect GlobalRect(const QWidget& widget) {
    return {widget.mapToGlobal(QPoint(0, 0)), widget.size()};
}

QString Describe(const QRect& rect) {
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// The window's frame, title bar included, inside the free area of its screen.
bool OnScreen(const QWidget& window) {
    return window.screen()->availableGeometry().contains(window.frameGeometry());
}

// Nothing around the widget (a scroll area, a splitter, the window, the screen) cuts it off.
bool ShownWhole(const QWidget& widget) {
    if (!widget.isVisible() || !OnScreen(*widget.window()))
        return false;
    const QRect rect = GlobalRect(widget);
    for (const QWidget* around = widget.parentWidget(); around; around = around->parentWidget())
        if (!GlobalRect(*around).contains(rect))
            return false;
    return true;
}

// The column is shown whole in the table's visible part: not scrolled away, not cut.
bool ColumnShown(const QTableView& table, int column) {
    const QHeaderView* header = table.horizontalHeader();
    const int start = header->sectionViewportPosition(column);
    return start >= 0 && start + header->sectionSize(column) <= table.viewport()->width();
}

// USB adapters as the system describes them.
const QStringList kSystemPorts{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB1")};
const QMap<QString, QString> kDescriptions{
    {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("USB-Serial Cable (1234:5678)")},
    {QStringLiteral("/dev/ttyUSB1"), QStringLiteral("USB2.0-Serial (4321:8765)")}};

std::unique_ptr<MainWindow> MainWindowWithPorts(const QString& cable) {
    MainWindowSetup setup;
    setup.givenPorts = {cable};
    setup.ports = std::make_shared<test::FakeSerialPorts>(kSystemPorts, kDescriptions);
    return std::make_unique<MainWindow>(std::move(setup));
}

} // namespace

class TestWindowFit : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

    QString File(const QString& name) const { return dir_.filePath(name); }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        test::KeepFilesIn(dir_);
        // The window finds pttprog-cli beside its own executable or on PATH; a test is neither.
        qputenv("PATH", QFile::encodeName(QFileInfo(kCli).path()) + ':' + qgetenv("PATH"));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        qInfo("free area of the screen: %s", qPrintable(Describe(screen)));
    }

    void mainWindowOnScreen() {
        const auto main = test::WindowOnPort(QStringLiteral("/dev/ttyUSB0"));
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        QTRY_VERIFY2(OnScreen(*main), qPrintable(Describe(main->frameGeometry())));
        QVERIFY(ShownWhole(*main->stationButton));
    }

    // Whatever size the station window was closed with.
    void stationWindowFitsTheScreen_data() {
        QTest::addColumn<QSize>("remembered"); // none when invalid
        QTest::newRow("first opening") << QSize();
        QTest::newRow("closed larger on another screen") << QSize(2400, 1500);
    }
    void stationWindowFitsTheScreen() {
        QFETCH(QSize, remembered);
        QSettings settings(QStringLiteral("pttprog"), QStringLiteral("pttprog"));
        if (remembered.isValid())
            settings.setValue(QStringLiteral("station/size"), remembered);
        else
            settings.remove(QStringLiteral("station/size"));
        settings.sync();

        test::SimulatedRadio cable;
        test::ChoiceAnswers answers;
        test::RecordedMessages messages;
        const auto main = MainWindowWithPorts(cable.path());
        main->show();
        QTest::mouseClick(main->stationButton, Qt::LeftButton);
        StationWindow& station = *main->stationWindow;
        QVERIFY(QTest::qWaitForWindowExposed(&station));
        QTRY_VERIFY2(OnScreen(station), qPrintable(Describe(station.frameGeometry())));

        for (const QWidget* part : std::initializer_list<const QWidget*>{
                 station.profileGroup, station.fleetGroup, station.portGroup, station.startButton,
                 station.stopButton, station.radioTable, station.openLogFolderButton})
            QVERIFY2(ShownWhole(*part), qPrintable(part->objectName() + ' ' + Describe(GlobalRect(*part))));
        QVERIFY(ColumnShown(*station.radioTable, StationWindow::SecondsColumn));
        // Port names whole: no port needs the list scrolled sideways.
        QCOMPARE(station.portList->count(), 3);
        QCOMPARE(station.portList->horizontalScrollBar()->maximum(), 0);

        // A fleet list's accounts, once the station has read it.
        const QString list = File("fleet.csv");
        QVERIFY(
            test::WriteFile(list, "main.account,main.password\r\n13800000001,pw1\r\n13800000002,pw2\r\n"));
        answers.files = {list, File("profile.json")};
        QVERIFY(test::WriteFile(File("profile.json"), test::ProfileBytes()));
        QTest::mouseClick(station.openFleetButton, Qt::LeftButton);
        QTest::mouseClick(station.openProfileButton, Qt::LeftButton);
        for (int i = 0; i < station.portList->count(); ++i)
            if (station.portList->item(i)->data(Qt::UserRole).toString() == cable.path())
                station.portList->item(i)->setCheckState(Qt::Checked);
        QTest::mouseClick(station.startButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(station.fleetTable->model()->rowCount(), 2, kRadioDeadlineMs);
        constexpr int kAccountColumn = 1;
        const QString account = station.fleetTable->model()->index(1, kAccountColumn).data().toString();
        QCOMPARE(account, QStringLiteral("13800000002"));
        QVERIFY(ShownWhole(*station.fleetTable));
        QTRY_VERIFY(station.fleetTable->columnWidth(kAccountColumn) >=
                    station.fleetTable->fontMetrics().horizontalAdvance(account));
        QVERIFY(ColumnShown(*station.fleetTable, kAccountColumn));

        QTest::mouseClick(station.stopButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!station.StationRunning(), kRadioDeadlineMs);
        QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join('\n')));
    }
};

QTEST_MAIN(TestWindowFit)
#include "tst_window_fit.moc"
