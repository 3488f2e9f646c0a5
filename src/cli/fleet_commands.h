#pragma once
// fleet create|add|status|export|history|release: a fleet file made from a list, and what it
// says of its rows.

#include "cli/arguments.h"
#include "cli/report.h"

namespace pttprog::cli {

int RunFleet(const Invocation& call, Reporter& reporter);

} // namespace pttprog::cli
