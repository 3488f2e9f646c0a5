// The POSIX backend's pure rules: how port names become device paths and how the system's
// reasons for a refused open are told apart.

#include "serial/platform/PosixBackend.h"

#include <QTest>
#include <cerrno>

using namespace pttprog::platform;
Q_DECLARE_METATYPE(pttprog::platform::OpenError)

class SerialPlatform : public QObject {
    Q_OBJECT

private slots:
    void devicePaths_data();
    void devicePaths();
    void openErrors_data();
    void openErrors();
};

void SerialPlatform::devicePaths_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("short name") << "ttyUSB0"
                                << "/dev/ttyUSB0";
    QTest::newRow("device prefix") << "\\\\.\\ttyUSB12"
                                   << "/dev/ttyUSB12";
    QTest::newRow("absolute path") << "/dev/pts/7"
                                   << "/dev/pts/7";
    QTest::newRow("device prefix, absolute path") << "\\\\.\\/dev/pts/7"
                                                  << "/dev/pts/7";
    QTest::newRow("relative path") << "pts/7"
                                   << "pts/7";
    QTest::newRow("relative path from here") << "./radio"
                                             << "./radio";
    QTest::newRow("device prefix, relative path") << "\\\\.\\./radio"
                                                  << "./radio";
    QTest::newRow("prefix only in the middle") << "x\\\\.\\y"
                                               << "/dev/x\\\\.\\y";
}

void SerialPlatform::devicePaths() {
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(QString::fromStdString(devicePathFor(name.toStdString())), path);
}

void SerialPlatform::openErrors_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<OpenError>("reason");
    QTest::newRow("ENOENT") << ENOENT << OpenError::NotFound;
    QTest::newRow("ENODEV") << ENODEV << OpenError::NotFound;
    QTest::newRow("ENXIO") << ENXIO << OpenError::NotFound;
    QTest::newRow("EBUSY") << EBUSY << OpenError::Busy;
    QTest::newRow("EWOULDBLOCK (lock held)") << EWOULDBLOCK << OpenError::Busy;
    QTest::newRow("EACCES") << EACCES << OpenError::PermissionDenied;
    QTest::newRow("EPERM") << EPERM << OpenError::PermissionDenied;
    QTest::newRow("ENOTTY") << ENOTTY << OpenError::NotCharDevice;
    QTest::newRow("ENOTDIR") << ENOTDIR << OpenError::NotFound;
    QTest::newRow("EIO (other end gone)") << EIO << OpenError::NotFound;
    QTest::newRow("EISDIR") << EISDIR << OpenError::NotCharDevice;
    QTest::newRow("EMFILE") << EMFILE << OpenError::Other;
}

void SerialPlatform::openErrors() {
    QFETCH(int, error);
    QFETCH(OpenError, reason);
    QCOMPARE(openErrorFromErrno(error), reason);
}

QTEST_GUILESS_MAIN(SerialPlatform)
#include "tst_serial_platform.moc"
