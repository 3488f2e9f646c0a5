#pragma once
// The programming exchange: port naming, six attempts over three baud rates, echo-off, login,
// and the caller's command steps on the logged-in port, block after block. One routine serves
// every window and the command line.

#include "protocol/link.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace pttprog {

constexpr int kAttempts = 6;
quint32 AttemptBaudRate(int attempt); // 4800, 57600, 2400, 4800, 57600, 2400

// "COM3" stays as it is; five characters or more get the device-namespace prefix.
QString PortNameFor(const QString& portText);

enum class StepVerdict {
    Success, // close the port, show the message, end
    Retry,   // close the port; next attempt, or the message when this was the last one
    Stop,    // close the port, show the message (if any), end
};
struct StepResult {
    StepVerdict verdict;
    QString message;
};

enum class ExchangeOutcome {
    Succeeded,
    Failed,       // a command step failed for good (retries used up, or stopped); also when
                  // the last login went unheard after an earlier attempt had logged in
    LoginRefused, // the radio answered the login with ERROR
    NoAnswer,     // no accepted login in six attempts
    PortBusy,     // could not open: held elsewhere, or by a running exchange of ours
    PortDenied,   // could not open: this user may not
    PortMissing,  // no serial port there (missing, unplugged, not a serial device), or the
                  // line hung up during the exchange
};

// The message a window shows when the port could not be used.
QString PortFailureMessage(ExchangeOutcome outcome);

// One block's command steps on the logged-in port.
using BlockSteps = std::function<StepResult(Link&, int attempt)>;

struct ExchangeJob {
    QString portText;
    QByteArray password;                             // login password bytes
    std::function<void(int attempt)> atAttemptStart; // right after the baud rate is set
    // Run in order after one login. A block whose steps ask to retry starts the next attempt,
    // and the blocks before it, already done, are not run again; a block that stops ends the
    // exchange. The message of the last block is the exchange's.
    std::vector<BlockSteps> blocks;
    std::function<void(size_t block)> atBlockStart;                        // before each run of a block
    std::function<void(size_t block, const QString& message)> atBlockDone; // once it succeeded
    // The dealer password a block of this job has begun to set, if any. When a later attempt's
    // login is refused, the radio may have taken it before the acknowledgement was lost, so it
    // is tried once before the refusal counts.
    std::function<std::optional<QByteArray>()> changedLogin;
};

using Notify = std::function<void(const QString& message)>;

ExchangeOutcome RunExchange(Link& link, const ExchangeJob& job, const Notify& notify);

// Asks for the firmware version at 4800, 57600 and 2400 baud without logging in.
struct VersionReply {
    ExchangeOutcome outcome; // Succeeded with the answer, NoAnswer, or a port failure
    QByteArray answer;       // the first non-empty text received, as received
};
VersionReply AskVersion(Link& link, const QString& portText);
// The answer alone, or nothing: the window stays silent on every failure.
std::optional<QByteArray> QueryVersion(Link& link, const QString& portText);

} // namespace pttprog
