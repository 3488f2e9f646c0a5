#include "serial/serialports.h"

#include <QSocketNotifier>
#include <cstring>
#include <libudev.h>

namespace pttprog {

namespace {

constexpr char kTtySubsystem[] = "tty";
constexpr char kUartTypeUnknown[] = "0";

struct DeviceUnref {
    void operator()(udev_device* device) const { udev_device_unref(device); }
};
struct EnumerateUnref {
    void operator()(udev_enumerate* enumerate) const { udev_enumerate_unref(enumerate); }
};
using DevicePtr = std::unique_ptr<udev_device, DeviceUnref>;
using EnumeratePtr = std::unique_ptr<udev_enumerate, EnumerateUnref>;

QString FromUdev(const char* text) {
    return text ? QString::fromLocal8Bit(text) : QString();
}

TtyDevice Describe(udev_device* tty) {
    // The parent belongs to the child; it is not released separately.
    udev_device* parent = udev_device_get_parent(tty);
    return TtyDevice{FromUdev(udev_device_get_devnode(tty)),
                     parent != nullptr && udev_device_get_driver(parent) != nullptr,
                     FromUdev(udev_device_get_sysattr_value(tty, "type"))};
}

bool IsArrivalOrRemoval(const char* action) {
    return action && (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0);
}

} // namespace

bool IsSerialPort(const TtyDevice& device) {
    return !device.devnode.isEmpty() && device.hasDriver &&
           device.uartType != QLatin1String(kUartTypeUnknown);
}

QStringList ComposePortList(const QStringList& givenPorts, const QStringList& systemPorts) {
    QStringList ports;
    for (const QStringList* source : {&givenPorts, &systemPorts}) {
        for (const QString& port : *source) {
            if (!ports.contains(port))
                ports.append(port);
        }
    }
    return ports;
}

void UdevSerialPorts::UdevUnref::operator()(udev* handle) const {
    udev_unref(handle);
}

void UdevSerialPorts::UdevUnref::operator()(udev_monitor* handle) const {
    udev_monitor_unref(handle);
}

UdevSerialPorts::UdevSerialPorts(QObject* parent)
    : SerialPortSource(parent)
    , udev_(udev_new()) {
    WatchHotPlug();
}

UdevSerialPorts::~UdevSerialPorts() = default;

QStringList UdevSerialPorts::SerialPorts() const {
    QStringList ports;
    if (!udev_)
        return ports;
    const EnumeratePtr enumerate(udev_enumerate_new(udev_.get()));
    if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), kTtySubsystem) < 0 ||
        udev_enumerate_scan_devices(enumerate.get()) < 0)
        return ports;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
        const DevicePtr tty(udev_device_new_from_syspath(udev_.get(), udev_list_entry_get_name(entry)));
        if (!tty)
            continue;
        const TtyDevice device = Describe(tty.get());
        if (IsSerialPort(device))
            ports.append(device.devnode);
    }
    return ports;
}

// Without a monitor (no udev daemon, no netlink) the list is simply not refreshed.
void UdevSerialPorts::WatchHotPlug() {
    if (!udev_)
        return;
    monitor_.reset(udev_monitor_new_from_netlink(udev_.get(), "udev"));
    if (!monitor_ ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor_.get(), kTtySubsystem, nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_.get()) < 0) {
        monitor_.reset();
        return;
    }
    // The descriptor belongs to the monitor and lives as long as it does.
    notifier_ = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(monitor_.get()), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &UdevSerialPorts::ReadMonitor);
}

void UdevSerialPorts::ReadMonitor() {
    bool arrivedOrRemoved = false;
    while (const DevicePtr device{udev_monitor_receive_device(monitor_.get())}) {
        if (IsArrivalOrRemoval(udev_device_get_action(device.get())))
            arrivedOrRemoved = true;
    }
    if (arrivedOrRemoved)
        emit Changed();
}

QStringList ListSerialPorts(const QStringList& givenPorts) {
    return ComposePortList(givenPorts, UdevSerialPorts().SerialPorts());
}

} // namespace pttprog
