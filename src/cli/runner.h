#pragma once
// Runs one command line: its checks, then the shared exchanges on the port, and its report.

#include "cli/arguments.h"
#include "cli/report.h"
#include "protocol/exchange.h"

namespace pttprog::cli {

// The exit statuses that --help documents.
enum ExitStatus : int {
    kExitSuccess = 0,
    kExitFileNotWritten = 1,
    kExitRefused = 2,
    kExitLoginRefused = 3,
    kExitNoAnswer = 4,
    kExitBlockFailed = 5,
    kExitPortUnavailable = 6,
    kExitDiffers = 7,
    kExitStationFailures = 8, // station: at least one radio failed
};

int ExitStatusFor(ExchangeOutcome outcome);

// The login bytes of --dealer, or what a window would say instead for a read or write of block.
std::variant<QByteArray, Refusal> CheckedLogin(const Invocation& call, Block block, bool write);
// Reports input that must not reach the radio; the exit status for it.
int Refused(Reporter& reporter, const Refusal& refusal);

int Run(const Invocation& call, Reporter& reporter);

} // namespace pttprog::cli
