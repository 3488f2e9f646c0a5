// A pttprog-cli beside the window program that cannot be run: both of the window's children say
// so, with its path and the reason, and nothing reaches the radio. This test program lies in a
// folder of its own, so that the file beside it is its own.
#include "station_bench.h"
#include "support/profile_support.h"
#include "ui/main_window.h"
#include "ui/station_window.h"
#include "ui/ui_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>

using namespace pttprog;

namespace {

constexpr int kDeadlineMs = 30'000;

// The file beside this program, removed again when the test ends.
class FileBeside {
public:
    FileBeside(const QByteArray& bytes, QFile::Permissions permissions)
        : file_(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pttprog-cli"))) {
        ok_ = file_.open(QIODevice::WriteOnly | QIODevice::Truncate) && file_.write(bytes) == bytes.size() &&
              file_.setPermissions(permissions);
        file_.close();
    }
    ~FileBeside() { file_.remove(); }
    FileBeside(const FileBeside&) = delete;
    FileBeside& operator=(const FileBeside&) = delete;

    bool ok() const { return ok_; }
    QString path() const { return QDir::toNativeSeparators(file_.fileName()); }

private:
    QFile file_;
    bool ok_ = false;
};

constexpr QFile::Permissions kReadable =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
constexpr QFile::Permissions kRunnable = kReadable | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;

// Why the system refused, as Qt words it in the run's language (its catalogue has the common
// ones).
QString SystemError(int error) {
    return QCoreApplication::translate("QIODevice", strerror(error));
}

} // namespace

class TestUnrunnableCli : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        test::KeepFilesIn(dir_);
    }

    void saidWithPathAndReason_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QFile::Permissions>("permissions");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a program for another system")
            << QByteArray::fromHex("4d5a90000300000004000000ffff0000") << kRunnable << SystemError(ENOEXEC);
        QTest::newRow("no permission to run it")
            << QByteArray("#!/bin/sh\nexit 0\n") << kReadable << SystemError(EACCES);
    }
    void saidWithPathAndReason() {
        QFETCH(QByteArray, bytes);
        QFETCH(QFile::Permissions, permissions);
        QFETCH(QString, reason);
        const FileBeside cli(bytes, permissions);
        QVERIFY(cli.ok());
        const QString expected = QStringLiteral("无法运行 pttprog-cli: %1: ").arg(cli.path());

        test::StationBench bench;
        StationWindow& station = *bench.station;

        QTest::mouseClick(station.readFromRadioButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(bench.messages.texts.size(), 1, kDeadlineMs);
        QVERIFY2(bench.messages.texts[0].startsWith(expected) && bench.messages.texts[0].contains(reason),
                 qPrintable(bench.messages.texts[0]));
        QTRY_VERIFY(station.readFromRadioButton->isEnabled());

        const QString profile = dir_.filePath(QStringLiteral("profile.json"));
        QVERIFY(test::WriteFile(profile, test::ProfileBytes()));
        bench.answers.files = {profile};
        QTest::mouseClick(station.openProfileButton, Qt::LeftButton);
        station.portList->item(0)->setCheckState(Qt::Checked);
        QTest::mouseClick(station.startButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(bench.messages.texts.size(), 2, kDeadlineMs);
        QVERIFY2(bench.messages.texts[1].startsWith(expected) && bench.messages.texts[1].contains(reason),
                 qPrintable(bench.messages.texts[1]));
        QTRY_VERIFY(station.startButton->isEnabled());
        QCOMPARE(bench.cable.TakeHeard().size(), 0);
    }
};

QTEST_MAIN(TestUnrunnableCli)
#include "tst_unrunnable_cli.moc"
