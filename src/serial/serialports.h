#pragma once
// Where the port list comes from: the system's serial devices that a driver stands behind,
// listed by their device paths, with a notification when one arrives or leaves.

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QSocketNotifier;
struct udev;
struct udev_monitor;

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

// The system's serial ports through udev. Listing reads the device database only; no port is
// opened. Hot-plug events come from the udev monitor when a udev daemon runs.
class UdevSerialPorts : public SerialPortSource {
    Q_OBJECT
public:
    explicit UdevSerialPorts(QObject* parent = nullptr);
    ~UdevSerialPorts() override;

    QStringList SerialPorts() const override;
    // Looked up by the device number of the path; nothing is opened.
    QString Description(const QString& port) const override;

private:
    struct UdevUnref {
        void operator()(udev* handle) const;
        void operator()(udev_monitor* handle) const;
    };

    void WatchHotPlug();
    void ReadMonitor();

    std::unique_ptr<udev, UdevUnref> udev_;
    std::unique_ptr<udev_monitor, UdevUnref> monitor_;
    std::unique_ptr<QSocketNotifier> notifier_; // released before the monitor it watches
};

// The ports a user can choose from: the given ones first, then the system's.
QStringList ListSerialPorts(const QStringList& givenPorts = {});

} // namespace pttprog
