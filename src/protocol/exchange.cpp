#include "protocol/exchange.h"

#include "protocol/codecs.h"
#include "protocol/messages.h"

#include <algorithm>
#include <array>

namespace pttprog {

namespace {

constexpr std::array<quint32, 3> kBaudOrder{4800, 57600, 2400};
constexpr quint32 kSettleMs = 100;
constexpr quint32 kEchoOffMs = 50;
constexpr quint32 kVersionWaitMs = 100;
// The answer has no length: it is whole once the line has been quiet this long. Longer than the
// pauses within an answer a radio sends in pieces (over 100 ms between them), and shorter than the
// fixed wait, so an answer that came at once is taken when the fixed wait ends.
constexpr quint32 kVersionQuietMs = 160;
constexpr quint32 kVersionReadOnCapMs = 1000;
// Longer than one character at the slowest rate: a full chunk is handed over while the line is
// still busy, and its next byte shows within this.
constexpr quint32 kVersionSliceMs = 10;

// Marks the link busy for the length of one exchange or query, so that a second one started
// from inside its waits leaves the port, its settings and the receive strings alone.
class HoldLink {
public:
    explicit HoldLink(Link& link)
        : link_(link) {
        link_.SetInUse(true);
    }
    ~HoldLink() { link_.SetInUse(false); }
    HoldLink(const HoldLink&) = delete;
    HoldLink& operator=(const HoldLink&) = delete;

private:
    Link& link_;
};

// Closes the port on every way out of an attempt, exceptions included.
class PortGuard {
public:
    explicit PortGuard(SerialPort& comm)
        : comm_(comm) {}
    ~PortGuard() { comm_.close(); }
    PortGuard(const PortGuard&) = delete;
    PortGuard& operator=(const PortGuard&) = delete;

private:
    SerialPort& comm_;
};

// Waits the fixed 200 ms, then on until the line has been quiet for kVersionQuietMs, for at most
// the cap: an answer may come in pieces, or still be arriving. Bytes the component holds but has
// not handed over yet count as arriving: they reach the receive strings only once the line has
// paused for the receive interval.
void WaitForWholeAnswer(Link& link) {
    const quint32 start = SystemTickCount();
    quint32 lastArrival = start;
    qsizetype seen = 0;
    for (;;) {
        DelayMs(kVersionSliceMs);
        const quint32 now = SystemTickCount();
        if (link.RxHex.size() != seen || link.serialPort.pendingReceiveBytes() > 0) {
            seen = link.RxHex.size();
            lastArrival = now;
        }
        const quint32 spent = now - start;
        const bool waitedFixed = spent >= 2 * kVersionWaitMs;
        if (link.LineLost() || spent >= 2 * kVersionWaitMs + kVersionReadOnCapMs ||
            (waitedFixed && now - lastArrival >= kVersionQuietMs))
            return;
    }
}

bool LinkTaken(const Link& link) {
    return link.InUse() || link.serialPort.isOpen();
}

void EchoOff(Link& link) {
    for (int i = 0; i < 2; ++i) {
        link.Send(kEchoOff);
        DelayMs(kEchoOffMs);
    }
}

enum class AttemptEnd { Done, NextAttempt };

struct AttemptResult {
    AttemptEnd end;
    ExchangeOutcome outcome;
    QString message; // shown once the port is closed
};

// A line that hung up ends the exchange at once: no later attempt can reach the radio.
AttemptResult LineGone() {
    return {AttemptEnd::Done, ExchangeOutcome::PortMissing, msg::kPortMissing};
}

// What carries over from one attempt to the next.
struct ExchangeState {
    bool loggedIn = false; // the radio took a login in some attempt
    size_t nextBlock = 0;  // the first block not yet done
};

// The blocks from the first one not yet done; the last one's message on success.
AttemptResult RunBlocks(Link& link, const ExchangeJob& job, int attempt, ExchangeState& state) {
    const bool last = attempt == kAttempts - 1;
    QString message;
    for (; state.nextBlock < job.blocks.size(); ++state.nextBlock) {
        if (job.atBlockStart)
            job.atBlockStart(state.nextBlock);
        const StepResult step = job.blocks[state.nextBlock](link, attempt);
        if (step.verdict != StepVerdict::Success) {
            if (link.LineLost())
                return LineGone();
            if (step.verdict == StepVerdict::Stop || last)
                return {AttemptEnd::Done, ExchangeOutcome::Failed, step.message};
            return {AttemptEnd::NextAttempt, ExchangeOutcome::Failed, {}};
        }
        if (job.atBlockDone)
            job.atBlockDone(state.nextBlock, step.message);
        message = step.message;
    }
    return {AttemptEnd::Done, ExchangeOutcome::Succeeded, message};
}

AttemptResult RunAttempt(Link& link, const ExchangeJob& job, int attempt, ExchangeState& state) {
    const bool last = attempt == kAttempts - 1;
    link.ClearLineLost();
    link.serialPort.open();
    PortGuard guard(link.serialPort);
    DelayMs(kSettleMs);
    EchoOff(link);
    link.ClearReceived();
    QString reply = link.Transact(LoginFrame(job.password), 2);
    if (reply == kLoginError && job.changedLogin && !link.LineLost())
        if (const std::optional<QByteArray> changed = job.changedLogin()) {
            link.ClearReceived();
            reply = link.Transact(LoginFrame(*changed), 2);
        }
    if (link.LineLost())
        return LineGone();
    if (reply == kLoginError)
        return {AttemptEnd::Done, ExchangeOutcome::LoginRefused, msg::kLoginRefused};
    if (reply != kAck) {
        if (!last)
            return {AttemptEnd::NextAttempt, ExchangeOutcome::NoAnswer, {}};
        // The radio was there in an earlier attempt: the block failed, not the line.
        return {AttemptEnd::Done, state.loggedIn ? ExchangeOutcome::Failed : ExchangeOutcome::NoAnswer,
                msg::kNoAnswer};
    }
    state.loggedIn = true;
    return RunBlocks(link, job, attempt, state);
}

ExchangeOutcome OpenFailureOutcome(const SerialError& error) {
    switch (error.reason()) {
    case OpenFailure::PermissionDenied:
        return ExchangeOutcome::PortDenied;
    case OpenFailure::NotFound:
    case OpenFailure::NotCharDevice:
        return ExchangeOutcome::PortMissing;
    case OpenFailure::None:
    case OpenFailure::Busy:
    case OpenFailure::Other:
        break;
    }
    return ExchangeOutcome::PortBusy;
}

} // namespace

quint32 AttemptBaudRate(int attempt) {
    return kBaudOrder[static_cast<size_t>(attempt) % kBaudOrder.size()];
}

QString PortNameFor(const QString& portText) {
    if (portText.size() < 5)
        return portText;
    return QStringLiteral("\\\\.\\") + portText;
}

QString PortFailureMessage(ExchangeOutcome outcome) {
    switch (outcome) {
    case ExchangeOutcome::PortDenied:
        return msg::kPortDenied;
    case ExchangeOutcome::PortMissing:
        return msg::kPortMissing;
    default:
        return msg::kPortBusy;
    }
}

ExchangeOutcome RunExchange(Link& link, const ExchangeJob& job, const Notify& notify) {
    auto show = [&](const QString& message) {
        if (!message.isEmpty() && notify)
            notify(message);
    };
    if (LinkTaken(link)) {
        show(msg::kPortBusy);
        return ExchangeOutcome::PortBusy;
    }
    HoldLink hold(link);
    link.ClearReceived();
    link.serialPort.setPortName(PortNameFor(job.portText));
    ExchangeOutcome outcome = ExchangeOutcome::NoAnswer;
    ExchangeState state;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        AttemptResult result;
        try {
            link.serialPort.setBaudRate(AttemptBaudRate(attempt));
            if (job.atAttemptStart)
                job.atAttemptStart(attempt);
            result = RunAttempt(link, job, attempt, state);
        } catch (const SerialError& error) {
            outcome = OpenFailureOutcome(error);
            show(PortFailureMessage(outcome));
            return outcome;
        }
        outcome = result.outcome;
        if (result.end == AttemptEnd::Done) {
            show(result.message);
            return outcome;
        }
    }
    return outcome;
}

VersionReply AskVersion(Link& link, const QString& portText) {
    if (LinkTaken(link))
        return {ExchangeOutcome::PortBusy, {}};
    if (portText.isEmpty())
        return {ExchangeOutcome::NoAnswer, {}};
    HoldLink hold(link);
    link.ClearReceived();
    link.serialPort.setPortName(PortNameFor(portText));
    for (quint32 baud : kBaudOrder) {
        QByteArray answer;
        try {
            link.serialPort.setBaudRate(baud);
            link.serialPort.open();
            PortGuard guard(link.serialPort);
            DelayMs(kSettleMs);
            link.ClearReceived();
            link.Send(kVersionQuery);
            WaitForWholeAnswer(link);
            answer = link.RxText;
        } catch (const SerialError& error) {
            return {OpenFailureOutcome(error), {}};
        }
        if (!answer.isEmpty())
            return {ExchangeOutcome::Succeeded, answer};
    }
    return {ExchangeOutcome::NoAnswer, {}};
}

std::optional<QByteArray> QueryVersion(Link& link, const QString& portText) {
    VersionReply reply = AskVersion(link, portText);
    if (reply.outcome != ExchangeOutcome::Succeeded)
        return std::nullopt;
    return reply.answer;
}

} // namespace pttprog
