#pragma once
// fleet init|create|add|status|export|history|release: a fleet file, or a fleet on a server,
// made from a list, and what it says of its rows.

#include "cli/arguments.h"
#include "cli/report.h"
#include "ledger/ledger.h"

namespace pttprog::cli {

int RunFleet(const Invocation& call, Reporter& reporter);
// The fleet the command names: a file, or a fleet on the server.
ledger::Result<std::unique_ptr<ledger::Ledger>> OpenFleet(const Invocation& call);

} // namespace pttprog::cli
