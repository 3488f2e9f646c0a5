#pragma once
// Runs one command line: its checks, then the shared exchanges on the port, and its report.

#include "cli/arguments.h"
#include "cli/report.h"
#include "protocol/exchange.h"

namespace pttprog::cli {

int ExitStatusFor(ExchangeOutcome outcome);

// The login bytes of --dealer, or what a window would say instead for a read or write of block.
std::variant<QByteArray, Refusal> CheckedLogin(const Invocation& call, Block block, bool write);
// Reports input that must not reach the radio; the exit status for it.
int Refused(Reporter& reporter, const Refusal& refusal);

int Run(const Invocation& call, Reporter& reporter);

} // namespace pttprog::cli
