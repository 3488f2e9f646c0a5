#pragma once
// The serial ports the main window lists, for "ports" and the default of --port.

#include <QStringList>

namespace pttprog::cli {

QStringList ListedPorts();

} // namespace pttprog::cli
