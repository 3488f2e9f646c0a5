#pragma once
// Where the port list comes from: the system's serial devices that a driver stands behind,
// listed by their device paths, with a notification when one arrives or leaves.

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace pttprog {

class SerialPortSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QStringList SerialPorts() const = 0;
    // What the port is, for a person choosing one; empty when the system does not know it.
    virtual QString Description(const QString& port) const {
        Q_UNUSED(port);
        return {};
    }

signals:
    void Changed(); // a serial device has arrived or has been removed
};

// What the system tells about one tty device, enough to decide whether it is a serial port.
struct TtyDevice {
    QString devnode;  // "/dev/ttyUSB0"
    bool hasDriver;   // the device behind the tty is bound to a driver
    QString uartType; // the "type" attribute of a UART port; empty when there is none
};

// Virtual terminals and pseudo-terminals have no driver behind them; a UART slot the driver
// found empty reports type 0.
bool IsSerialPort(const TtyDevice& device);

// A device's udev properties by name: ID_BUS, ID_VENDOR_ID, ID_MODEL_FROM_DATABASE, ...
using DeviceProperties = QMap<QString, QString>;

// "QinHeng CH340 (1a86:7523)" for a USB adapter, from the hardware database's names where it
// has them and the adapter's own otherwise; "built-in serial port" for a port with no USB
// device behind it.
QString DescribePort(const DeviceProperties& properties);

// The ports given on the command line come first, in their order, then the system's; each path
// once.
QStringList ComposePortList(const QStringList& givenPorts, const QStringList& systemPorts);

// Windows' names of a port: its friendly name ("USB-SERIAL CH340 (COM5)") less the port name
// the list already shows, and the USB vendor and product from its hardware IDs
// ("USB\\VID_1A86&PID_7523&REV_0264"), as the Linux list shows them: "USB-SERIAL CH340 (1a86:7523)".
QString DescribeWindowsPort(const QString& friendlyName, const QStringList& hardwareIds);

// Ports in the order a person counts them: COM3 before COM10, ttyUSB2 before ttyUSB10.
QStringList InNaturalOrder(QStringList ports);

// The system's serial ports: udev on Linux, the ports device class (or, where that lists
// nothing, the registry's SERIALCOMM map) on Windows. Listing opens no port. Arrivals and
// removals come from the udev monitor when a udev daemon runs, and from a short poll on Windows.
class SystemSerialPorts : public SerialPortSource {
    Q_OBJECT
public:
    explicit SystemSerialPorts(QObject* parent = nullptr);
    ~SystemSerialPorts() override;

    QStringList SerialPorts() const override;
    // Looked up by the device number of the path on Linux, by the port name on Windows.
    QString Description(const QString& port) const override;

private:
    void WatchHotPlug();

    struct Watch; // the system's own handles for listing and hot-plug notices
    std::unique_ptr<Watch> watch_;
};

// How a system names its serial ports. Windows' device names ignore case and may come with the
// "\\.\" prefix, and many tools print a colon after them ("COM5:"). POSIX names are paths: one
// device under every path that resolves to it (a symbolic link and its target).
enum class PortNaming { Posix, Windows };
#ifdef Q_OS_WIN
inline constexpr PortNaming kSystemPortNaming = PortNaming::Windows;
#else
inline constexpr PortNaming kSystemPortNaming = PortNaming::Posix;
#endif

// The name to open and show for a port a user gave: "com5:", "\\.\COM5" and "COM5" are all
// "COM5" on Windows. Other names stay as given.
QString GivenPortName(const QString& given, PortNaming naming = kSystemPortNaming);
// The ports given, by GivenPortName, each device once: the first name given for it is kept.
QStringList DistinctPorts(const QStringList& given, PortNaming naming = kSystemPortNaming);

// The ports a user can choose from: the given ones first, then the system's.
QStringList ListSerialPorts(const QStringList& givenPorts = {});

} // namespace pttprog
