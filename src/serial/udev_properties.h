#pragma once
// The names of the udev properties the port list reads (the Linux list and its descriptions).

#include <QString>

namespace pttprog::udev_properties {

inline const QString kBus = QStringLiteral("ID_BUS");
inline const QString kVendorId = QStringLiteral("ID_VENDOR_ID");
inline const QString kModelId = QStringLiteral("ID_MODEL_ID");
inline const QString kVendor = QStringLiteral("ID_VENDOR");
inline const QString kModel = QStringLiteral("ID_MODEL");
inline const QString kVendorFromDatabase = QStringLiteral("ID_VENDOR_FROM_DATABASE");
inline const QString kModelFromDatabase = QStringLiteral("ID_MODEL_FROM_DATABASE");

} // namespace pttprog::udev_properties
