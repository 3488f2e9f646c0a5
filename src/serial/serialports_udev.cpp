// The Linux port list: tty devices from udev, and the udev monitor's arrivals and removals.
#include "serial/serialports.h"
#include "serial/udev_properties.h"

#include <QFile>
#include <QSocketNotifier>
#include <cstring>
#include <libudev.h>
#include <sys/stat.h>

namespace pttprog {

namespace {

using namespace udev_properties;

// Enumerating by this subsystem lists every tty, consoles and pseudo-terminals included;
// IsSerialPort sorts them out.
constexpr char kTtySubsystem[] = "tty";

// One deleter is overloaded for each libudev handle type, so every owning pointer in this file
// shares it.
struct UdevUnref {
    void operator()(udev* handle) const { udev_unref(handle); }
    void operator()(udev_monitor* handle) const { udev_monitor_unref(handle); }
    void operator()(udev_device* device) const { udev_device_unref(device); }
    void operator()(udev_enumerate* enumerate) const { udev_enumerate_unref(enumerate); }
    void operator()(udev_hwdb* hwdb) const { udev_hwdb_unref(hwdb); }
};
using DevicePtr = std::unique_ptr<udev_device, UdevUnref>;
using EnumeratePtr = std::unique_ptr<udev_enumerate, UdevUnref>;
using HwdbPtr = std::unique_ptr<udev_hwdb, UdevUnref>;

// A missing node or attribute comes back null and becomes an empty string, which IsSerialPort
// treats as absent.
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

// An existing key always wins, and a null or empty value is skipped. So the daemon's properties
// come before the USB attributes, and those come before the hardware database.
void InsertMissing(DeviceProperties& properties, const QString& key, const char* value) {
    if (value && *value && !properties.contains(key))
        properties.insert(key, QString::fromUtf8(value));
}

// Without a udev daemon the device database is empty: the USB device's own attributes and the
// hardware database stand in for what its rules would have stored.
void AddUsbParent(udev* context, udev_device* tty, DeviceProperties& properties) {
    // A tty with no USB device above it keeps only the properties it already had.
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(tty, "usb", "usb_device");
    if (!usb)
        return;
    InsertMissing(properties, kBus, "usb");
    InsertMissing(properties, kVendorId, udev_device_get_sysattr_value(usb, "idVendor"));
    InsertMissing(properties, kModelId, udev_device_get_sysattr_value(usb, "idProduct"));
    InsertMissing(properties, kVendor, udev_device_get_sysattr_value(usb, "manufacturer"));
    InsertMissing(properties, kModel, udev_device_get_sysattr_value(usb, "product"));
    const HwdbPtr hwdb(udev_hwdb_new(context));
    if (!hwdb)
        return;
    // The lookup key is built from the IDs in upper case, e.g. "usb:v1A86p7523".
    const QByteArray modalias =
        QStringLiteral("usb:v%1p%2")
            .arg(properties.value(kVendorId).toUpper(), properties.value(kModelId).toUpper())
            .toLatin1();
    udev_list_entry* entry = nullptr;
    // Every database property is offered, but only keys still missing are taken.
    udev_list_entry_foreach(entry, udev_hwdb_get_properties_list_entry(hwdb.get(), modalias.constData(), 0)) {
        InsertMissing(properties, QString::fromUtf8(udev_list_entry_get_name(entry)),
                      udev_list_entry_get_value(entry));
    }
}

// The daemon's stored properties go in first and unconditionally; AddUsbParent then fills only the
// gaps.
DeviceProperties PropertiesOf(udev* context, udev_device* tty) {
    DeviceProperties properties;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_device_get_properties_list_entry(tty)) {
        const char* value = udev_list_entry_get_value(entry);
        properties.insert(QString::fromUtf8(udev_list_entry_get_name(entry)),
                          QString::fromUtf8(value ? value : ""));
    }
    AddUsbParent(context, tty, properties);
    return properties;
}

// Other actions, such as a change to an existing device, leave the list as it was. A null action
// counts as neither.
bool IsArrivalOrRemoval(const char* action) {
    return action && (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0);
}

} // namespace

// udev_ is null when the context cannot be created, and every method checks it before use. Members
// are destroyed in reverse order, so the context goes last.
struct SystemSerialPorts::Watch {
    std::unique_ptr<udev, UdevUnref> udev_{udev_new()};
    std::unique_ptr<udev_monitor, UdevUnref> monitor_;
    std::unique_ptr<QSocketNotifier> notifier_; // released before the monitor it watches
};

SystemSerialPorts::SystemSerialPorts(QObject* parent)
    : SerialPortSource(parent)
    , watch_(std::make_unique<Watch>()) {
    WatchHotPlug();
}

SystemSerialPorts::~SystemSerialPorts() = default;

// Ports come in udev's enumeration order; this list is not sorted.
QStringList SystemSerialPorts::SerialPorts() const {
    QStringList ports;
    if (!watch_->udev_)
        return ports;
    const EnumeratePtr enumerate(udev_enumerate_new(watch_->udev_.get()));
    // Any failure while setting up or scanning gives an empty list rather than a partial one.
    if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), kTtySubsystem) < 0 ||
        udev_enumerate_scan_devices(enumerate.get()) < 0)
        return ports;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
        // Each device is opened by its sysfs path and released at the end of its iteration; one
        // that cannot be opened is skipped.
        const DevicePtr tty(
            udev_device_new_from_syspath(watch_->udev_.get(), udev_list_entry_get_name(entry)));
        if (!tty)
            continue;
        const TtyDevice device = Describe(tty.get());
        if (IsSerialPort(device))
            ports.append(device.devnode);
    }
    return ports;
}

QString SystemSerialPorts::Description(const QString& port) const {
    struct stat status {};
    // stat follows symbolic links, so a link to the device yields the same device number. Anything
    // that is not a character device gets no description.
    if (!watch_->udev_ || ::stat(QFile::encodeName(port).constData(), &status) != 0 ||
        !S_ISCHR(status.st_mode))
        return {};
    // The lookup is by number, so the path given need not be the devnode udev knows.
    const DevicePtr tty(udev_device_new_from_devnum(watch_->udev_.get(), 'c', status.st_rdev));
    // A pseudo-terminal or a console is no serial port and has nothing to tell.
    if (!tty || !IsSerialPort(Describe(tty.get())))
        return {};
    return DescribePort(PropertiesOf(watch_->udev_.get(), tty.get()));
}

// Without a monitor (no udev daemon, no netlink) the list is simply not refreshed.
void SystemSerialPorts::WatchHotPlug() {
    if (!watch_->udev_)
        return;
    // The "udev" source delivers events after the daemon has processed them, rather than raw
    // kernel events.
    watch_->monitor_.reset(udev_monitor_new_from_netlink(watch_->udev_.get(), "udev"));
    if (!watch_->monitor_ ||
        udev_monitor_filter_add_match_subsystem_devtype(watch_->monitor_.get(), kTtySubsystem, nullptr) < 0 ||
        udev_monitor_enable_receiving(watch_->monitor_.get()) < 0) {
        // A monitor that is only partly set up is dropped, so monitor_ stays null and no notifier
        // is made.
        watch_->monitor_.reset();
        return;
    }
    // The descriptor belongs to the monitor and lives as long as it does.
    watch_->notifier_ =
        std::make_unique<QSocketNotifier>(udev_monitor_get_fd(watch_->monitor_.get()), QSocketNotifier::Read);
    // The loop reads until no device is waiting, so one wake-up drains a burst of events and emits
    // Changed at most once.
    connect(watch_->notifier_.get(), &QSocketNotifier::activated, this, [this] {
        bool arrivedOrRemoved = false;
        while (const DevicePtr device{udev_monitor_receive_device(watch_->monitor_.get())}) {
            if (IsArrivalOrRemoval(udev_device_get_action(device.get())))
                arrivedOrRemoved = true;
        }
        if (arrivedOrRemoved)
            emit Changed();
    });
}

} // namespace pttprog
