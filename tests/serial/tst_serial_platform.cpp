// The system backend's pure rules: how port names become device paths and how the system's
// reasons for a refused open are told apart. Each system has its own rows.

#include "serial/platform/Backend.h"

#include <QTest>
#ifdef _WIN32
#include "serial/platform/Win32Backend.h"
#include <windows.h>
#else
#include "serial/platform/PosixBackend.h"
#include <cerrno>
#endif

using namespace pttprog::platform;
// Lets QTest carry OpenError values in a data column, which the addColumn<OpenError> calls below
// require.
Q_DECLARE_METATYPE(pttprog::platform::OpenError)

class SerialPlatform : public QObject {
    Q_OBJECT

private slots:
    void devicePaths_data();
    void devicePaths();
    void openErrors_data();
    void openErrors();
};

#ifdef _WIN32
// Both COM rows expect the same device-namespace prefix, so the rule adds it for every COM number,
// not only from COM10 upward. A name that already carries the prefix is kept as it is instead of
// being prefixed twice.
void SerialPlatform::devicePaths_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("COM1 to COM9") << "COM5"
                                  << "\\\\.\\COM5";
    // COM10 and above open only through the device namespace.
    QTest::newRow("COM10 and above") << "COM10"
                                     << "\\\\.\\COM10";
    QTest::newRow("device prefix kept") << "\\\\.\\COM12"
                                        << "\\\\.\\COM12";
}

#else
// These rows fix the POSIX rule. A leading device prefix is dropped first. A name that then holds
// a forward slash is used as given, whether absolute or relative. Any other name is placed under
// /dev.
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
    // Only a leading prefix is stripped, and here it sits mid-name. The name holds backslashes but
    // no forward slash, so it counts as a bare name and gets /dev in front.
    QTest::newRow("prefix only in the middle") << "x\\\\.\\y"
                                               << "/dev/x\\\\.\\y";
}

#endif

// Runs once per row of the matching data slot. It passes the name as a std::string and reads the
// path back as one.
void SerialPlatform::devicePaths() {
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(QString::fromStdString(devicePathFor(name.toStdString())), path);
}

#ifdef _WIN32
void SerialPlatform::openErrors_data() {
    // The error column is an int on both systems, so the test slot has the same shape on each.
    // Here it holds Windows error codes, which are cast to uint32_t when checked.
    QTest::addColumn<int>("error");
    QTest::addColumn<OpenError>("reason");
    QTest::newRow("no such port") << int(ERROR_FILE_NOT_FOUND) << OpenError::NotFound;
    QTest::newRow("no such path") << int(ERROR_PATH_NOT_FOUND) << OpenError::NotFound;
    // Windows refuses a port another program holds as "access denied".
    QTest::newRow("held by another program") << int(ERROR_ACCESS_DENIED) << OpenError::Busy;
    QTest::newRow("sharing violation") << int(ERROR_SHARING_VIOLATION) << OpenError::Busy;
    QTest::newRow("not a comm device") << int(ERROR_INVALID_FUNCTION) << OpenError::NotCharDevice;
    // A handle limit says nothing about the port itself, so it falls to Other.
    QTest::newRow("too many handles") << int(ERROR_TOO_MANY_OPEN_FILES) << OpenError::Other;
}

void SerialPlatform::openErrors() {
    QFETCH(int, error);
    QFETCH(OpenError, reason);
    QCOMPARE(openErrorFromSystem(static_cast<uint32_t>(error)), reason);
}
#else
void SerialPlatform::openErrors_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<OpenError>("reason");
    // As these rows expect, ENOTDIR and EIO also mean NotFound, EISDIR means NotCharDevice, and
    // only EMFILE falls to Other.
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

#endif

// Builds a GUI-less main that runs each private slot of SerialPlatform as a test, with each _data
// slot feeding the slot of the same name.
QTEST_GUILESS_MAIN(SerialPlatform)
#include "tst_serial_platform.moc"
