#include "serial/serialports.h"

#include <QFile>
#include <QSocketNotifier>
#include <QStringList>
#include <cstring>
#include <libudev.h>
#include <sys/stat.h>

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
struct HwdbUnref {
    void operator()(udev_hwdb* hwdb) const { udev_hwdb_unref(hwdb); }
};
using DevicePtr = std::unique_ptr<udev_device, DeviceUnref>;
using EnumeratePtr = std::unique_ptr<udev_enumerate, EnumerateUnref>;
using HwdbPtr = std::unique_ptr<udev_hwdb, HwdbUnref>;

const QString kBus = QStringLiteral("ID_BUS");
const QString kVendorId = QStringLiteral("ID_VENDOR_ID");
const QString kModelId = QStringLiteral("ID_MODEL_ID");
const QString kVendor = QStringLiteral("ID_VENDOR");
const QString kModel = QStringLiteral("ID_MODEL");
const QString kVendorFromDatabase = QStringLiteral("ID_VENDOR_FROM_DATABASE");
const QString kModelFromDatabase = QStringLiteral("ID_MODEL_FROM_DATABASE");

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

// Words that name no product: corporate suffixes of a vendor, generic words after a model.
const QStringList kVendorFiller{"Electronics", "Technology", "Technologies", "Inc.", "Inc",
                                "Corp.",       "Corp",       "Corporation",  "Co.",  "Ltd.",
                                "Ltd",         "Limited",    "International"};
const QStringList kModelFiller{"serial", "converter", "port", "adapter", "controller"};

// The database's long names made short: "QinHeng Electronics" is "QinHeng", "CH340 serial
// converter" is "CH340". A name made only of such words stays whole.
QString WithoutFiller(const QString& name, const QStringList& filler) {
    QStringList words = name.split(' ', Qt::SkipEmptyParts);
    const QStringList whole = words;
    while (!words.isEmpty() && filler.contains(words.last(), Qt::CaseInsensitive))
        words.removeLast();
    return (words.isEmpty() ? whole : words).join(' ');
}

QString ShortVendor(const QString& name) {
    return WithoutFiller(name.section(',', 0, 0), kVendorFiller);
}

QString ShortModel(const QString& name) {
    return WithoutFiller(name.section(QStringLiteral(" / "), 0, 0), kModelFiller);
}

// The adapter's own strings, as udev spells them with underscores; a bare number says nothing.
QString OwnName(const DeviceProperties& properties, const QString& key, const QString& idKey) {
    QString name = properties.value(key);
    name.replace('_', ' ');
    name = name.trimmed();
    return name.compare(properties.value(idKey), Qt::CaseInsensitive) == 0 ? QString() : name;
}

void InsertMissing(DeviceProperties& properties, const QString& key, const char* value) {
    if (value && *value && !properties.contains(key))
        properties.insert(key, QString::fromUtf8(value));
}

// Without a udev daemon the device database is empty: the USB device's own attributes and the
// hardware database stand in for what its rules would have stored.
void AddUsbParent(udev* context, udev_device* tty, DeviceProperties& properties) {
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
    const QByteArray modalias =
        QStringLiteral("usb:v%1p%2")
            .arg(properties.value(kVendorId).toUpper(), properties.value(kModelId).toUpper())
            .toLatin1();
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_hwdb_get_properties_list_entry(hwdb.get(), modalias.constData(), 0)) {
        InsertMissing(properties, QString::fromUtf8(udev_list_entry_get_name(entry)),
                      udev_list_entry_get_value(entry));
    }
}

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

bool IsArrivalOrRemoval(const char* action) {
    return action && (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0);
}

} // namespace

bool IsSerialPort(const TtyDevice& device) {
    return !device.devnode.isEmpty() && device.hasDriver &&
           device.uartType != QLatin1String(kUartTypeUnknown);
}

QString DescribePort(const DeviceProperties& properties) {
    const QString vendorId = properties.value(kVendorId).toLower();
    const QString modelId = properties.value(kModelId).toLower();
    if (properties.value(kBus) != QLatin1String("usb") && vendorId.isEmpty())
        return QStringLiteral("built-in serial port");
    QString vendor = ShortVendor(properties.value(kVendorFromDatabase));
    if (vendor.isEmpty())
        vendor = OwnName(properties, kVendor, kVendorId);
    QString model = ShortModel(properties.value(kModelFromDatabase));
    if (model.isEmpty())
        model = OwnName(properties, kModel, kModelId);
    QStringList names;
    for (const QString& name : {vendor, model})
        if (!name.isEmpty())
            names.append(name);
    QString description = names.isEmpty() ? QStringLiteral("USB serial adapter") : names.join(' ');
    if (!vendorId.isEmpty() && !modelId.isEmpty())
        description += QStringLiteral(" (%1:%2)").arg(vendorId, modelId);
    return description;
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

QString UdevSerialPorts::Description(const QString& port) const {
    struct stat status {};
    if (!udev_ || ::stat(QFile::encodeName(port).constData(), &status) != 0 || !S_ISCHR(status.st_mode))
        return {};
    const DevicePtr tty(udev_device_new_from_devnum(udev_.get(), 'c', status.st_rdev));
    // A pseudo-terminal or a console is no serial port and has nothing to tell.
    if (!tty || !IsSerialPort(Describe(tty.get())))
        return {};
    return DescribePort(PropertiesOf(udev_.get(), tty.get()));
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
