/*
 * Gives no serial ports: the list is always empty.
 */
#include "cli/portlist.h"

namespace pttprog::cli {

QStringList ListedPorts() { return {}; }

} // namespace pttprog::cli
