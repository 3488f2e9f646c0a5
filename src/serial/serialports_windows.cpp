// The Windows port list: the ports device class through SetupAPI, the registry's SERIALCOMM map
// where that lists nothing, and a short poll for arrivals and removals.
#include "serial/serialports.h"

#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

// windows.h first: the SetupAPI headers need its types; initguid.h makes devguid.h define
// the GUIDs it names.
#include <windows.h>

#include <initguid.h>

#include <devguid.h>
#include <setupapi.h>

namespace pttprog {

namespace {

// How often the list is compared with the last one; adapters come and go at a person's pace.
constexpr int kPollMilliseconds = 1000;

struct DeviceListCloser {
    void operator()(HDEVINFO list) const { ::SetupDiDestroyDeviceInfoList(list); }
};
using DeviceList = std::unique_ptr<std::remove_pointer_t<HDEVINFO>, DeviceListCloser>;

struct KeyCloser {
    void operator()(HKEY key) const { ::RegCloseKey(key); }
};
using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

struct PortEntry {
    QString name; // "COM5"
    QString description;
};

QString RegistryText(HKEY key, const wchar_t* value) {
    wchar_t text[256] = {};
    DWORD type = 0;
    DWORD size = sizeof text - sizeof(wchar_t);
    if (::RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    return QString::fromWCharArray(text);
}

// A text or multi-text property of the device; a multi-text one as its items.
QStringList DeviceTexts(HDEVINFO list, SP_DEVINFO_DATA& device, DWORD property) {
    wchar_t text[1024] = {};
    DWORD type = 0;
    if (!::SetupDiGetDeviceRegistryPropertyW(list, &device, property, &type, reinterpret_cast<BYTE*>(text),
                                             sizeof text - 2 * sizeof(wchar_t), nullptr))
        return {};
    QStringList items;
    for (const wchar_t* item = text; *item; item += wcslen(item) + 1) {
        items.append(QString::fromWCharArray(item));
        if (type != REG_MULTI_SZ)
            break;
    }
    return items;
}

std::vector<PortEntry> PortsOfDeviceClass() {
    std::vector<PortEntry> ports;
    HDEVINFO found = ::SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (found == INVALID_HANDLE_VALUE)
        return ports;
    const DeviceList list(found);
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; ::SetupDiEnumDeviceInfo(list.get(), index, &device); ++index) {
        HKEY opened = ::SetupDiOpenDevRegKey(list.get(), &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (opened == INVALID_HANDLE_VALUE)
            continue;
        const Key key(opened);
        const QString name = RegistryText(key.get(), L"PortName");
        // The class also holds printer ports (LPT1).
        if (!name.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
            continue;
        const QStringList friendly = DeviceTexts(list.get(), device, SPDRP_FRIENDLYNAME);
        ports.push_back({name, DescribeWindowsPort(friendly.value(0),
                                                   DeviceTexts(list.get(), device, SPDRP_HARDWAREID))});
    }
    return ports;
}

// Wine's SetupAPI lists no ports; its registry map does, for the ports it was told about.
std::vector<PortEntry> PortsOfSerialCommMap() {
    std::vector<PortEntry> ports;
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &opened) !=
        ERROR_SUCCESS)
        return ports;
    const Key key(opened);
    for (DWORD index = 0;; ++index) {
        wchar_t valueName[256];
        DWORD nameLength = 256;
        wchar_t data[64] = {};
        DWORD dataSize = sizeof data - sizeof(wchar_t);
        DWORD type = 0;
        const LONG status = ::RegEnumValueW(key.get(), index, valueName, &nameLength, nullptr, &type,
                                            reinterpret_cast<BYTE*>(data), &dataSize);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status == ERROR_SUCCESS && type == REG_SZ)
            ports.push_back({QString::fromWCharArray(data), {}});
    }
    return ports;
}

std::vector<PortEntry> SystemPorts() {
    std::vector<PortEntry> ports = PortsOfDeviceClass();
    return ports.empty() ? PortsOfSerialCommMap() : ports;
}

} // namespace

struct SystemSerialPorts::Watch {
    QTimer poll;
    QStringList lastSeen;
};

SystemSerialPorts::SystemSerialPorts(QObject* parent)
    : SerialPortSource(parent)
    , watch_(std::make_unique<Watch>()) {
    WatchHotPlug();
}

SystemSerialPorts::~SystemSerialPorts() = default;

QStringList SystemSerialPorts::SerialPorts() const {
    QStringList names;
    for (const PortEntry& port : SystemPorts())
        names.append(port.name);
    return InNaturalOrder(names);
}

QString SystemSerialPorts::Description(const QString& port) const {
    for (const PortEntry& entry : SystemPorts())
        if (entry.name.compare(port, Qt::CaseInsensitive) == 0)
            return entry.description;
    return {};
}

// A window message for device changes would need a window; the command line and the station
// have none, so every user polls the same short list.
void SystemSerialPorts::WatchHotPlug() {
    watch_->lastSeen = SerialPorts();
    watch_->poll.setInterval(kPollMilliseconds);
    connect(&watch_->poll, &QTimer::timeout, this, [this] {
        QStringList now = SerialPorts();
        if (now == watch_->lastSeen)
            return;
        watch_->lastSeen = std::move(now);
        emit Changed();
    });
    watch_->poll.start();
}

} // namespace pttprog
