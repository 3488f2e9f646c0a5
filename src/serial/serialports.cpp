/*
 * Turns system data into the port names and descriptions a user chooses from. Linux descriptions
 * come from udev properties, with trailing filler words cut from database names. Windows
 * descriptions come from the friendly name and hardware IDs. Given names are normalized and
 * deduplicated by an identity that ignores Windows case and prefixes and resolves POSIX links.
 * Lists are merged with the given ports first, or sorted so that digit runs compare by value.
 */
#include "serial/serialports.h"

#include "serial/udev_properties.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace pttprog {

namespace {

using namespace udev_properties;

struct SerialPortsText {
    Q_DECLARE_TR_FUNCTIONS(SerialPorts)
};

constexpr char kUartTypeUnknown[] = "0";

// Words that name no product: corporate suffixes of a vendor, generic words after a model.
const QStringList kVendorFiller{"Electronics", "Technology", "Technologies", "Inc.", "Inc",
                                "Corp.",       "Corp",       "Corporation",  "Co.",  "Ltd.",
                                "Ltd",         "Limited",    "International"};
const QStringList kModelFiller{"serial", "converter", "port", "adapter", "controller"};

// The database's long names made short: "QinHeng Electronics" is "QinHeng", "CH340 serial
// converter" is "CH340". A name made only of such words stays whole.
QString WithoutFiller(const QString& name, const QStringList& filler) {
    // Only trailing filler words are dropped: "CH340 serial converter" loses "converter", then
    // "serial", and stops at "CH340". "Serial Port" loses both, so the untouched copy in whole is
    // returned instead of an empty name.
    QStringList words = name.split(' ', Qt::SkipEmptyParts);
    const QStringList whole = words;
    while (!words.isEmpty() && filler.contains(words.last(), Qt::CaseInsensitive))
        words.removeLast();
    return (words.isEmpty() ? whole : words).join(' ');
}

QString ShortVendor(const QString& name) {
    // Only the part before the first comma counts, so "Example Co., Ltd" becomes "Example Co." and
    // then "Example".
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
    // An adapter whose own vendor string is "1a86", the same as its ID property, gets an empty
    // name, so DescribePort falls back to its generic text.
    return name.compare(properties.value(idKey), Qt::CaseInsensitive) == 0 ? QString() : name;
}

} // namespace

bool IsSerialPort(const TtyDevice& device) {
    // An empty uartType passes, because only ports reporting "0" are dropped. A USB adapter's tty
    // without a type attribute therefore counts.
    return !device.devnode.isEmpty() && device.hasDriver &&
           device.uartType != QLatin1String(kUartTypeUnknown);
}

QString DescribePort(const DeviceProperties& properties) {
    const QString vendorId = properties.value(kVendorId).toLower();
    const QString modelId = properties.value(kModelId).toLower();
    // A port counts as USB when the bus property says so or when it has a vendor ID. Only when
    // neither holds is it called built-in.
    if (properties.value(kBus) != QLatin1String("usb") && vendorId.isEmpty())
        return SerialPortsText::tr("built-in serial port");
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
    // With no name at all the generic text stands in, and the IDs are still appended: "USB serial
    // adapter (1a86:7523)".
    QString description = names.isEmpty() ? SerialPortsText::tr("USB serial adapter") : names.join(' ');
    if (!vendorId.isEmpty() && !modelId.isEmpty())
        description += QStringLiteral(" (%1:%2)").arg(vendorId, modelId);
    return description;
}

QStringList ComposePortList(const QStringList& givenPorts, const QStringList& systemPorts) {
    QStringList ports;
    // Duplicates are found by exact string comparison, so "/dev/ttyUSB0" and a link to it both
    // stay.
    for (const QStringList* source : {&givenPorts, &systemPorts}) {
        for (const QString& port : *source) {
            if (!ports.contains(port))
                ports.append(port);
        }
    }
    return ports;
}

namespace {

// "\\.\" or "\\?\" in front of a Windows device name.
QString WithoutDevicePrefix(const QString& name) {
    static const QRegularExpression prefix(QStringLiteral(R"(^\\\\[.?]\\)"));
    return QString(name).remove(prefix);
}

// What tells devices apart: names with one identity reach one device.
QString PortIdentity(const QString& name, PortNaming naming) {
    // "\\.\com5:" loses its prefix and colon and folds case to "com5", the same identity as
    // "COM5".
    if (naming == PortNaming::Windows) {
        QString bare = WithoutDevicePrefix(name);
        if (bare.endsWith(':'))
            bare.chop(1);
        return bare.toCaseFolded();
    }
    // canonicalFilePath resolves links but is empty for a path that does not exist; then the name
    // itself is the identity.
    const QString resolved = QFileInfo(name).canonicalFilePath();
    return resolved.isEmpty() ? name : resolved;
}

} // namespace

QString GivenPortName(const QString& given, PortNaming naming) {
    if (naming != PortNaming::Windows)
        return given;
    // Only a COM name loses its prefix: the port-name rule puts it back on names of five
    // characters or more, and a short name without it would be a file in the working folder.
    static const QRegularExpression comName(QStringLiteral(R"(^(?:\\\\[.?]\\)?COM([0-9]+):?$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch com = comName.match(given);
    // "com5:" and "\\?\COM12" become "COM5" and "COM12". "\\.\PORT1" does not match and keeps its
    // prefix.
    return com.hasMatch() ? QStringLiteral("COM") + com.captured(1) : given;
}

QStringList DistinctPorts(const QStringList& given, PortNaming naming) {
    QStringList ports;
    QStringList identities;
    for (const QString& name : given) {
        const QString port = GivenPortName(name, naming);
        const QString identity = PortIdentity(port, naming);
        if (identities.contains(identity))
            continue;
        identities.append(identity);
        ports.append(port);
    }
    return ports;
}

QString DescribeWindowsPort(const QString& friendlyName, const QStringList& hardwareIds) {
    static const QRegularExpression portSuffix(QStringLiteral("\\s*\\(COM[0-9]+\\)$"));
    static const QRegularExpression usbIds(QStringLiteral("VID_([0-9A-F]{4})&PID_([0-9A-F]{4})"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString description = QString(friendlyName).remove(portSuffix).trimmed();
    for (const QString& id : hardwareIds) {
        const QRegularExpressionMatch ids = usbIds.match(id);
        // The first hardware ID with a VID_ and PID_ pair decides. With none, the friendly name
        // alone is returned, possibly empty.
        if (!ids.hasMatch())
            continue;
        // Hex digits are lowercased to match the Linux descriptions: VID_1A86&PID_7523 gives
        // "1a86:7523".
        const QString usb = QStringLiteral("%1:%2").arg(ids.captured(1).toLower(), ids.captured(2).toLower());
        return description.isEmpty() ? SerialPortsText::tr("USB serial adapter (%1)").arg(usb)
                                     : QStringLiteral("%1 (%2)").arg(description, usb);
    }
    return description;
}

QStringList InNaturalOrder(QStringList ports) {
    // Each name as its text with every run of digits as a number, compared piece by piece.
    static const QRegularExpression pieces(QStringLiteral("[0-9]+|[^0-9]+"));
    // COM3 against COM10: the text pieces "COM" are equal, then 3 < 10 as numbers, although "10"
    // sorts before "3" as text.
    const auto less = [](const QString& a, const QString& b) {
        auto left = pieces.globalMatch(a);
        auto right = pieces.globalMatch(b);
        while (left.hasNext() && right.hasNext()) {
            const QString x = left.next().captured();
            const QString y = right.next().captured();
            const bool numbers = x[0].isDigit() && y[0].isDigit();
            // Equal numbers written differently, such as "07" and "7", fall through to the text
            // comparison, which puts "07" first.
            if (numbers && x.toULongLong() != y.toULongLong())
                return x.toULongLong() < y.toULongLong();
            if (const int order = x.compare(y, Qt::CaseInsensitive); order != 0)
                return order < 0;
        }
        // When all shared pieces are equal, the name that ran out first is smaller, so "COM"
        // precedes "COM1"; identical names are not less.
        return !left.hasNext() && right.hasNext();
    };
    // stable_sort keeps names that compare equal, such as "com3" and "COM3", in their given order.
    std::stable_sort(ports.begin(), ports.end(), less);
    return ports;
}

QStringList ListSerialPorts(const QStringList& givenPorts) {
    // Each call builds a SystemSerialPorts, whose constructor also starts its hot-plug watch, and
    // lists once.
    return ComposePortList(givenPorts, SystemSerialPorts().SerialPorts());
}

} // namespace pttprog
