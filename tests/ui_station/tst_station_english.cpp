// The station window in English (this executable runs with PTTPROG_LANG=en) programming a radio
// with its real child: the window's words and the child's are English, none Chinese.
#include "i18n/language.h"
#include "station_bench.h"
#include "support/profile_support.h"
#include "ui/main_window.h"
#include "ui/station_window.h"
#include "ui/ui_test_support.h"

#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace pttprog;

namespace {

constexpr int kRadioDeadlineMs = 60'000;
const QString kCli = QStringLiteral(PTTPROG_CLI);

} // namespace

class TestStationEnglish : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void initTestCase() {
        QCOMPARE(CurrentLanguage(), Language::English);
        QVERIFY(dir_.isValid());
        test::KeepFilesIn(dir_);
        // The window finds pttprog-cli beside its own executable or on PATH; a test is neither.
        qputenv("PATH", QFile::encodeName(QFileInfo(kCli).path()) + ':' + qgetenv("PATH"));
    }

    void aRadioProgrammedInEnglish() {
        test::StationBench bench;
        StationWindow& station = *bench.station;

        const QString profile = dir_.filePath(QStringLiteral("profile.json"));
        QVERIFY(test::WriteFile(profile, test::ProfileBytes()));
        bench.answers.files = {profile};
        QTest::mouseClick(station.openProfileButton, Qt::LeftButton);
        station.portList->item(0)->setCheckState(Qt::Checked);
        QTest::mouseClick(station.startButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(station.radioTable->rowCount(), 1, kRadioDeadlineMs);
        QTRY_VERIFY_WITH_TIMEOUT(station.statusLabel->text().startsWith(bench.cable.path()),
                                 kRadioDeadlineMs);
        QStringList found = test::ChineseIn(&station);
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));

        QTest::mouseClick(station.stopButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!station.StationRunning(), kRadioDeadlineMs);
        QVERIFY(!station.statusLabel->text().isEmpty()); // the summary
        found = test::ChineseIn(&station);
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
        QVERIFY2(bench.messages.texts.isEmpty(), qPrintable(bench.messages.texts.join('\n')));
    }
};

QTEST_MAIN(TestStationEnglish)
#include "tst_station_english.moc"
