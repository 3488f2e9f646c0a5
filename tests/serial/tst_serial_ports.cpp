// What the port list tells about each port, from udev properties as the system's rules store
// them (a fixture, not this machine's devices).
#include "serial/serialports.h"

#include <QTest>

using namespace pttprog;

Q_DECLARE_METATYPE(pttprog::DeviceProperties)

class TestSerialPorts : public QObject {
    Q_OBJECT

private slots:
    void describesThePort_data() {
        QTest::addColumn<DeviceProperties>("properties");
        QTest::addColumn<QString>("description");

        QTest::newRow("CH340 with the hardware database")
            << DeviceProperties{{"ID_BUS", "usb"},
                                {"ID_VENDOR_ID", "1a86"},
                                {"ID_MODEL_ID", "7523"},
                                {"ID_VENDOR", "1a86"},
                                {"ID_MODEL", "USB2.0-Serial"},
                                {"ID_VENDOR_FROM_DATABASE", "QinHeng Electronics"},
                                {"ID_MODEL_FROM_DATABASE", "CH340 serial converter"},
                                {"ID_USB_DRIVER", "ch341"}}
            << "QinHeng CH340 (1a86:7523)";
        QTest::newRow("PL2303, the database's name cut at its slash")
            << DeviceProperties{{"ID_BUS", "usb"},
                                {"ID_VENDOR_ID", "067b"},
                                {"ID_MODEL_ID", "2303"},
                                {"ID_VENDOR_FROM_DATABASE", "Prolific Technology, Inc."},
                                {"ID_MODEL_FROM_DATABASE", "PL2303 Serial Port / Mobile Phone Data Cable"}}
            << "Prolific PL2303 (067b:2303)";
        QTest::newRow("CP210x keeps the words that name it")
            << DeviceProperties{{"ID_BUS", "usb"},
                                {"ID_VENDOR_ID", "10c4"},
                                {"ID_MODEL_ID", "ea60"},
                                {"ID_VENDOR_FROM_DATABASE", "Silicon Laboratories, Inc."},
                                {"ID_MODEL_FROM_DATABASE", "CP210x UART Bridge"}}
            << "Silicon Laboratories CP210x UART Bridge (10c4:ea60)";
        QTest::newRow("no database: the adapter's own strings, underscores as spaces")
            << DeviceProperties{{"ID_BUS", "usb"},
                                {"ID_VENDOR_ID", "0403"},
                                {"ID_MODEL_ID", "6015"},
                                {"ID_VENDOR", "FTDI"},
                                {"ID_MODEL", "FT230X_Basic_UART"}}
            << "FTDI FT230X Basic UART (0403:6015)";
        QTest::newRow("no names at all; upper-case ids are shown lower-case")
            << DeviceProperties{{"ID_BUS", "usb"},
                                {"ID_VENDOR_ID", "1A86"},
                                {"ID_MODEL_ID", "7523"},
                                {"ID_VENDOR", "1a86"},
                                {"ID_MODEL", "7523"}}
            << "USB serial adapter (1a86:7523)";
        QTest::newRow("a name made only of generic words stays whole")
            << DeviceProperties{{"ID_BUS", "usb"},
                                {"ID_VENDOR_ID", "1234"},
                                {"ID_MODEL_ID", "5678"},
                                {"ID_MODEL_FROM_DATABASE", "Serial Converter"}}
            << "Serial Converter (1234:5678)";
        QTest::newRow("UART on the mainboard") << DeviceProperties{{"DEVNAME", "/dev/ttyS0"},
                                                                   {"SUBSYSTEM", "tty"},
                                                                   {"ID_PATH", "platform-serial8250"}}
                                               << "built-in serial port";
        QTest::newRow("nothing known") << DeviceProperties{} << "built-in serial port";
    }
    void describesThePort() {
        QFETCH(DeviceProperties, properties);
        QFETCH(QString, description);
        QCOMPARE(DescribePort(properties), description);
    }

    // A pseudo-terminal is no serial port of the system: it is not described, and nothing is
    // opened to find that out.
    void pathsOutsideTheSystemListHaveNoDescription() {
        const UdevSerialPorts ports;
        QCOMPARE(ports.Description(QStringLiteral("/dev/ptmx")), QString());
        QCOMPARE(ports.Description(QStringLiteral("/nonexistent/ttyUSB9")), QString());
        QCOMPARE(ports.Description(QStringLiteral("/tmp")), QString());
    }
};

QTEST_GUILESS_MAIN(TestSerialPorts)
#include "tst_serial_ports.moc"
