// What the port list tells about each port, from udev properties as the system's rules store
// them (a fixture, not this machine's devices).
#include "serial/serialports.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace pttprog;

Q_DECLARE_METATYPE(pttprog::DeviceProperties)
Q_DECLARE_METATYPE(pttprog::PortNaming)

class TestSerialPorts : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs the udev properties of one port with the text DescribePort must return for
    // it; the USB rows end in the vendor and model ids as "(vvvv:pppp)", and the non-USB rows
    // carry no ids at all.
    void describesThePort_data() {
        QTest::addColumn<DeviceProperties>("properties");
        QTest::addColumn<QString>("description");

        // The database names win over the adapter's own ID_VENDOR and ID_MODEL, which here only
        // repeat the hex ids. "QinHeng Electronics" is shown as "QinHeng" and "CH340 serial
        // converter" as "CH340".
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
        // Only the part before the database's " / " counts. "PL2303 Serial Port / Mobile Phone
        // Data Cable" shrinks to "PL2303", and "Prolific Technology, Inc." shrinks to "Prolific".
        QTest::newRow("PL2303, the database's name cut at its slash")
            << DeviceProperties{{"ID_BUS", "usb"},
                                {"ID_VENDOR_ID", "067b"},
                                {"ID_MODEL_ID", "2303"},
                                {"ID_VENDOR_FROM_DATABASE", "Prolific Technology, Inc."},
                                {"ID_MODEL_FROM_DATABASE", "PL2303 Serial Port / Mobile Phone Data Cable"}}
            << "Prolific PL2303 (067b:2303)";
        // Unlike the rows above, "UART Bridge" stays in the model name; only ", Inc." leaves the
        // vendor.
        QTest::newRow("CP210x keeps the words that name it")
            << DeviceProperties{{"ID_BUS", "usb"},
                                {"ID_VENDOR_ID", "10c4"},
                                {"ID_MODEL_ID", "ea60"},
                                {"ID_VENDOR_FROM_DATABASE", "Silicon Laboratories, Inc."},
                                {"ID_MODEL_FROM_DATABASE", "CP210x UART Bridge"}}
            << "Silicon Laboratories CP210x UART Bridge (10c4:ea60)";
        // With no _FROM_DATABASE keys, ID_VENDOR and ID_MODEL are used, so "FT230X_Basic_UART"
        // becomes "FT230X Basic UART".
        QTest::newRow("no database: the adapter's own strings, underscores as spaces")
            << DeviceProperties{{"ID_BUS", "usb"},
                                {"ID_VENDOR_ID", "0403"},
                                {"ID_MODEL_ID", "6015"},
                                {"ID_VENDOR", "FTDI"},
                                {"ID_MODEL", "FT230X_Basic_UART"}}
            << "FTDI FT230X Basic UART (0403:6015)";
        // The adapter's strings are only the ids themselves, so they name nothing and the generic
        // "USB serial adapter" label stands in. The vendor id "1A86" prints as "1a86".
        QTest::newRow("no names at all; upper-case ids are shown lower-case")
            << DeviceProperties{{"ID_BUS", "usb"},
                                {"ID_VENDOR_ID", "1A86"},
                                {"ID_MODEL_ID", "7523"},
                                {"ID_VENDOR", "1a86"},
                                {"ID_MODEL", "7523"}}
            << "USB serial adapter (1a86:7523)";
        // With no vendor and a model of only generic words, the model is kept as given rather than
        // reduced to nothing.
        QTest::newRow("a name made only of generic words stays whole")
            << DeviceProperties{{"ID_BUS", "usb"},
                                {"ID_VENDOR_ID", "1234"},
                                {"ID_MODEL_ID", "5678"},
                                {"ID_MODEL_FROM_DATABASE", "Serial Converter"}}
            << "Serial Converter (1234:5678)";
        // Without ID_BUS=usb there are no ids to show, and the port gets the fixed built-in label.
        QTest::newRow("UART on the mainboard") << DeviceProperties{{"DEVNAME", "/dev/ttyS0"},
                                                                   {"SUBSYSTEM", "tty"},
                                                                   {"ID_PATH", "platform-serial8250"}}
                                               << "built-in serial port";
        // An empty property map still yields the built-in label, never an empty string.
        QTest::newRow("nothing known") << DeviceProperties{} << "built-in serial port";
    }
    void describesThePort() {
        QFETCH(DeviceProperties, properties);
        QFETCH(QString, description);
        QCOMPARE(DescribePort(properties), description);
    }

    // Windows' own names, shaped as the Linux list shows a port.
    void describesAWindowsPort_data() {
        // The Windows rows use the friendly name with its "(COMn)" tail replaced by the ids read
        // from the hardware IDs, which makes them look like the Linux descriptions.
        QTest::addColumn<QString>("friendlyName");
        QTest::addColumn<QStringList>("hardwareIds");
        QTest::addColumn<QString>("description");
        // VID_1A86&PID_7523 is taken from the hardware IDs and shown lower-case. The second,
        // shorter ID names the same device and adds nothing.
        QTest::newRow("CH340") << "USB-SERIAL CH340 (COM5)"
                               << QStringList{"USB\\VID_1A86&PID_7523&REV_0264", "USB\\VID_1A86&PID_7523"}
                               << "USB-SERIAL CH340 (1a86:7523)";
        // The VID and PID fields are found inside an ID that does not start with "USB\\".
        QTest::newRow("FTDI, hardware IDs of its bus driver")
            << "USB Serial Port (COM12)" << QStringList{"FTDIBUS\\COMPORT&VID_0403&PID_6001"}
            << "USB Serial Port (0403:6001)";
        // With no VID/PID in any hardware ID, only the "(COM1)" tail is dropped and no ids are
        // appended.
        QTest::newRow("built-in port")
            << "Communications Port (COM1)" << QStringList{"ACPI\\PNP0501"} << "Communications Port";
        // An empty friendly name with known ids falls back to the same generic label as on Linux.
        QTest::newRow("no friendly name")
            << "" << QStringList{"USB\\VID_067B&PID_2303"} << "USB serial adapter (067b:2303)";
        // With nothing known the result is empty, unlike DescribePort, which still returns
        // "built-in serial port".
        QTest::newRow("nothing known") << "" << QStringList{} << "";
    }
    void describesAWindowsPort() {
        QFETCH(QString, friendlyName);
        QFETCH(QStringList, hardwareIds);
        QFETCH(QString, description);
        QCOMPARE(DescribeWindowsPort(friendlyName, hardwareIds), description);
    }

    // Runs of digits compare as numbers and letters compare as text, so COM3 comes before COM10.
    void naturalOrder_data() {
        QTest::addColumn<QStringList>("ports");
        QTest::addColumn<QStringList>("ordered");
        QTest::newRow("COM3 before COM10")
            << QStringList{"COM10", "COM3", "COM1", "COM2"} << QStringList{"COM1", "COM2", "COM3", "COM10"};
        QTest::newRow("letters before numbers")
            << QStringList{"ttyUSB10", "ttyACM0", "ttyUSB2"} << QStringList{"ttyACM0", "ttyUSB2", "ttyUSB10"};
        // When one name is a prefix of the other, the shorter one comes first.
        QTest::newRow("shorter name first") << QStringList{"COM1a", "COM1"} << QStringList{"COM1", "COM1a"};
        // "010" is read as the number 10, which is larger than 9, so the leading zero does not put
        // COM010 first.
        QTest::newRow("leading zeros as numbers")
            << QStringList{"COM010", "COM9"} << QStringList{"COM9", "COM010"};
    }
    void naturalOrder() {
        QFETCH(QStringList, ports);
        QFETCH(QStringList, ordered);
        QCOMPARE(InNaturalOrder(ports), ordered);
    }

    // Names that reach one device are one port, on either system's rules.
    void distinctPorts_data() {
        // Each row gives a naming rule, the names as given, and the distinct ports expected in the
        // order they first appear. Under Windows rules a COM name comes out as upper-case "COMn"
        // with no prefix or colon; any other name keeps the spelling it was first given in.
        QTest::addColumn<PortNaming>("naming");
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("ports");
        // Adds one row that uses the Windows naming rule.
        const auto windows = [](const char* name, const QStringList& given, const QStringList& ports) {
            QTest::newRow(name) << PortNaming::Windows << given << ports;
        };
        windows("colon after the name", {"COM5:"}, {"COM5"});
        windows("lower case", {"com12", "COM12"}, {"COM12"});
        windows("device prefix", {"\\\\.\\COM12", "com12:", "\\\\?\\Com12"}, {"COM12"});
        windows("ports apart", {"COM1", "COM10", "COM1:"}, {"COM1", "COM10"});
        // Only a COM name is rewritten; other device names keep their prefix, still one device.
        windows("other device names", {"\\\\.\\CNCA0", "cnca0"}, {"\\\\.\\CNCA0"});
        // Names that are not exactly COM plus digits, with at most a trailing colon, are left as
        // given, colon included.
        windows("not a COM name", {"COM5x:", "COMx"}, {"COM5x:", "COMx"});

#ifndef _WIN32 // the Posix rules resolve links in the file system, which Windows makes otherwise
        // These fixture files live in dir_, which outlasts this data function, so the paths still
        // exist when distinctPorts runs with them.
        const QString device = dir_.filePath("ttyUSB0");
        const QString link = dir_.filePath("radio");
        const QString other = dir_.filePath("ttyUSB1");
        // Each temporary QFile creates an empty plain file and closes it again at the end of the
        // statement; the names only need to exist so that the link resolves.
        QFile(device).open(QIODevice::WriteOnly);
        QFile(other).open(QIODevice::WriteOnly);
        QFile::link(device, link);
        const auto posix = [](const char* name, const QStringList& given, const QStringList& ports) {
            QTest::newRow(name) << PortNaming::Posix << given << ports;
        };
        // The link resolves to device, so the two names count as one port, listed under the link
        // because it came first.
        posix("a link and its target", {link, device}, {link});
        // "/./" resolves to the same file, so only the first spelling of ttyUSB0 is kept next to
        // the separate ttyUSB1.
        posix("a path by another spelling", {device, dir_.path() + "/./ttyUSB0", other}, {device, other});
        // Posix rules neither rewrite COM names nor fold case, and paths that do not exist stay
        // distinct as given.
        posix("paths kept as they are", {"COM5:", "/dev/ttyUSB0", "/dev/TTYUSB0"},
              {"COM5:", "/dev/ttyUSB0", "/dev/TTYUSB0"});
#endif
    }

    // Besides the list as a whole, a single name given alone must map to the first expected port.
    // This ties GivenPortName to the rule DistinctPorts applies.
    void distinctPorts() {
        QFETCH(PortNaming, naming);
        QFETCH(QStringList, given);
        QFETCH(QStringList, ports);
        QCOMPARE(DistinctPorts(given, naming), ports);
        QCOMPARE(GivenPortName(given.front(), naming), ports.front());
    }

#ifndef _WIN32
    // A pseudo-terminal is no serial port of the system: it is not described, and nothing is
    // opened to find that out.
    void pathsOutsideTheSystemListHaveNoDescription() {
        // Description returns an empty string for a path that is not in the system's list, whether
        // it is a pseudo-terminal master, a path that does not exist, or a directory.
        const SystemSerialPorts ports;
        QCOMPARE(ports.Description(QStringLiteral("/dev/ptmx")), QString());
        QCOMPARE(ports.Description(QStringLiteral("/nonexistent/ttyUSB9")), QString());
        QCOMPARE(ports.Description(QStringLiteral("/tmp")), QString());
    }
#endif

private:
    // Holds the Posix fixture files. QTemporaryDir removes the directory and its contents when the
    // test object is destroyed.
    QTemporaryDir dir_;
};

// Builds a main that runs the test object under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(TestSerialPorts)
#include "tst_serial_ports.moc"
