#include "cli/runner.h"

#include "cli/files.h"
#include "cli/interrupt.h"
#include "cli/profile.h"
#include "protocol/codecs.h"
#include "protocol/messages.h"
#include "protocol/radio.h"
#include "serial/osname.h"
#include "serial/platform/PosixBackend.h"
#include "serial/serialports.h"

#include <QTime>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace pttprog::cli {

namespace {

void TraceLine(const QString& text) {
    const QByteArray line =
        (QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz ")) + text + '\n').toUtf8();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
}

// The serial link of one command, with its support trace and its Ctrl+C handling. Made only
// once every check has passed, so that a refused command never touches a port.
class Session {
public:
    Session(const Invocation& call, QString port, Reporter& reporter)
        : port_(std::move(port))
        , reporter_(reporter)
        , interrupt_([this](int signal) { Interrupted(signal); }) {
        if (call.trace)
            link_.Trace = [](bool sent, const QByteArray& bytes) {
                TraceLine((sent ? QStringLiteral("> ") : QStringLiteral("< ")) +
                          QString::fromLatin1(bytes.toHex(' ').toUpper()));
            };
    }

    ExchangeOutcome Exchange(const QByteArray& login, const Steps& steps, QString& message) {
        ExchangeJob job{port_, login, {}, steps};
        if (link_.Trace)
            job.atAttemptStart = [](int attempt) {
                TraceLine(
                    QStringLiteral("attempt %1 at %2 baud").arg(attempt + 1).arg(AttemptBaudRate(attempt)));
            };
        message.clear();
        return RunExchange(link_, job, [&message](const QString& text) { message = text; });
    }

    VersionReply Version() { return AskVersion(link_, port_); }

    // The block a save or a load is at, for the report of an interruption.
    void AtBlock(const QString& operation, Block block) {
        operation_ = operation;
        block_ = block;
    }

private:
    // Runs inside the exchange's waits: the port is closed before the process ends.
    void Interrupted(int signal) {
        link_.Comm1.ClosePort();
        reporter_.Message(QStringLiteral("interrupted"), false);
        if (block_) {
            reporter_.Set("block", BlockName(*block_));
            reporter_.Detail(
                QStringLiteral("%1 interrupted at block %2").arg(operation_, BlockName(*block_)));
        }
        const int status = reporter_.Finish(128 + signal);
        std::fflush(nullptr);
        std::_Exit(status);
    }

    QString port_;
    Reporter& reporter_;
    QString operation_;
    std::optional<Block> block_;
    Link link_;
    InterruptWatch interrupt_;
};

std::variant<QString, Refusal> CheckedPort(const Invocation& call, const QString& missingMessage) {
    const QString port = call.port ? *call.port : ListSerialPorts().value(0);
    if (port.isEmpty())
        return Refusal{missingMessage, QStringLiteral("no serial port: give --port PATH")};
    return port;
}

std::variant<QByteArray, Refusal> CheckedLogin(const Invocation& call, Block block, bool write) {
    if (call.dealer.isEmpty())
        return Refusal{PrecheckMessage(block, write, Missing::DealerPassword),
                       QStringLiteral("the dealer password is empty")};
    // The radio's field holds at most 7 bytes: a longer password can never match it, and the
    // main window's box would not let it be typed.
    if (auto refusal = radio::RefuseDealerPassword(call.dealer))
        return Refusal{*refusal, QStringLiteral("in the dealer password (--dealer)")};
    return ToRadioText(call.dealer).value();
}

// The port and the login bytes of a command that logs in, or what a window would say instead.
struct Target {
    QString port;
    QByteArray login;
};
std::variant<Target, Refusal> CheckedTarget(const Invocation& call, Block block, bool write) {
    auto port = CheckedPort(call, PrecheckMessage(block, write, Missing::Port));
    if (auto* refusal = std::get_if<Refusal>(&port))
        return *refusal;
    auto login = CheckedLogin(call, block, write);
    if (auto* refusal = std::get_if<Refusal>(&login))
        return *refusal;
    return Target{std::get<QString>(port), std::get<QByteArray>(login)};
}

// What stands at the port's path, for a port that could not be used: the message alone
// cannot tell a missing device from a file that is no serial port.
QString PortProblem(const QString& port) {
    const QString path = NameFromOs(
        QByteArray::fromStdString(platform::devicePathFor(NameToOs(PortNameFor(port)).toStdString())));
    struct stat status {};
    if (::stat(NameToOs(path).constData(), &status) != 0)
        return QStringLiteral("%1 does not exist (not plugged in?)").arg(path);
    if (S_ISREG(status.st_mode))
        return QStringLiteral("%1 is a regular file, not a serial device").arg(path);
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("%1 is a directory, not a serial device").arg(path);
    if (!S_ISCHR(status.st_mode))
        return QStringLiteral("%1 is not a serial device").arg(path);
    return QStringLiteral("%1 is not a serial device, or its line hung up").arg(path);
}

// The explanations a script needs beyond the window's message.
void ExplainOutcome(Reporter& reporter, ExchangeOutcome outcome, const QString& message,
                    const QString& port) {
    if (outcome == ExchangeOutcome::PortMissing) {
        const QString problem = PortProblem(port);
        reporter.Set("portProblem", problem);
        reporter.Detail(problem);
    } else if (outcome == ExchangeOutcome::Failed && message == msg::kNoAnswer) {
        reporter.Detail(QStringLiteral("the radio logged in on an earlier attempt but the block failed each "
                                       "time; at the last attempt it did not answer the login"));
    }
}

int Refused(Reporter& reporter, const Refusal& refusal) {
    reporter.Refuse(refusal);
    return reporter.Finish(kExitRefused);
}

int RunPorts(Reporter& reporter) {
    const QStringList ports = ListSerialPorts();
    reporter.Set("ports", QJsonArray::fromStringList(ports));
    for (const QString& port : ports)
        reporter.Output(port + '\n');
    return reporter.Finish(kExitSuccess);
}

int RunVersion(const Invocation& call, Reporter& reporter) {
    auto port = CheckedPort(call, QStringLiteral("no serial port"));
    if (auto* refusal = std::get_if<Refusal>(&port))
        return Refused(reporter, *refusal);
    Session session(call, std::get<QString>(port), reporter);
    const VersionReply reply = session.Version();
    if (reply.outcome != ExchangeOutcome::Succeeded) {
        // The window shows nothing then; a script needs to hear it.
        const bool noAnswer = reply.outcome == ExchangeOutcome::NoAnswer;
        reporter.Message(noAnswer ? QStringLiteral("no answer to the version query")
                                  : PortFailureMessage(reply.outcome),
                         false);
        ExplainOutcome(reporter, reply.outcome, {}, std::get<QString>(port));
        return reporter.Finish(ExitStatusFor(reply.outcome));
    }
    const QString text = FromRadioText(reply.answer);
    reporter.Set("version", text);
    reporter.Set("message", text);
    reporter.Output(text.endsWith('\n') ? text : text + '\n');
    return reporter.Finish(kExitSuccess);
}

int RunRead(const Invocation& call, Reporter& reporter) {
    auto target = CheckedTarget(call, call.block, false);
    if (auto* refusal = std::get_if<Refusal>(&target))
        return Refused(reporter, *refusal);
    const auto& [port, login] = std::get<Target>(target);
    reporter.Set("block", BlockName(call.block));
    Session session(call, port, reporter);
    Values values;
    QString message;
    const ExchangeOutcome outcome = session.Exchange(login, ReadSteps(call.block, values), message);
    const bool ok = outcome == ExchangeOutcome::Succeeded;
    reporter.Message(message, ok);
    ExplainOutcome(reporter, outcome, message, port);
    if (ok)
        reporter.BlockValues(call.block, values);
    return reporter.Finish(ExitStatusFor(outcome));
}

int RunWrite(const Invocation& call, Reporter& reporter) {
    reporter.Set("block", BlockName(call.block));
    auto steps = CheckedWrite(call.block, call.values, {call.newDealer, false});
    if (auto* refusal = std::get_if<Refusal>(&steps))
        return Refused(reporter, *refusal);
    auto target = CheckedTarget(call, call.block, true);
    if (auto* refusal = std::get_if<Refusal>(&target))
        return Refused(reporter, *refusal);
    const auto& [port, login] = std::get<Target>(target);
    Session session(call, port, reporter);
    QString message;
    const ExchangeOutcome outcome = session.Exchange(login, std::get<Steps>(steps), message);
    reporter.Message(message, outcome == ExchangeOutcome::Succeeded);
    ExplainOutcome(reporter, outcome, message, port);
    return reporter.Finish(ExitStatusFor(outcome));
}

// detail holds %1 for the block's name.
int StoppedAt(Reporter& reporter, Block block, const QString& detail, ExchangeOutcome outcome,
              const QString& message, const QString& port) {
    reporter.Set("block", BlockName(block));
    ExplainOutcome(reporter, outcome, message, port);
    reporter.Detail(detail.arg(BlockName(block)));
    return reporter.Finish(ExitStatusFor(outcome));
}

int RunSave(const Invocation& call, Reporter& reporter) {
    auto target = CheckedTarget(call, Block::Main, false);
    if (auto* refusal = std::get_if<Refusal>(&target))
        return Refused(reporter, *refusal);
    if (!CanSaveTo(call.file))
        return Refused(reporter, {QStringLiteral("cannot write the profile file %1").arg(call.file), {}});
    const auto& [port, login] = std::get<Target>(target);
    reporter.Set("file", call.file);
    Session session(call, port, reporter);
    Profile profile;
    for (Block block : kProfileOrder) {
        session.AtBlock(QStringLiteral("save"), block);
        Values values;
        QString message;
        const ExchangeOutcome outcome = session.Exchange(login, ReadSteps(block, values), message);
        const bool ok = outcome == ExchangeOutcome::Succeeded;
        reporter.BlockMessage(block, message, ok);
        if (!ok)
            return StoppedAt(reporter, block, QStringLiteral("save stopped at block %1; no file was written"),
                             outcome, message, port);
        profile.push_back({block, values});
    }
    for (const auto& [block, reason] : KeepWritableBlocks(profile))
        reporter.LeftOut(block, reason);
    const auto saved = SaveFileAtomically(call.file, ProfileJson(profile));
    if (const auto* error = std::get_if<FileError>(&saved)) {
        reporter.Detail(error->text);
        return reporter.Finish(kExitFileNotWritten);
    }
    reporter.Output(QStringLiteral("saved %1\n").arg(call.file));
    return reporter.Finish(kExitSuccess);
}

struct CheckedBlock {
    Block block;
    Steps steps;
};

// Every block of the profile is checked before the first one is sent.
std::variant<std::vector<CheckedBlock>, Refusal> CheckedProfile(const QString& path, Reporter& reporter) {
    auto contents = ReadProfileFile(path);
    if (auto* error = std::get_if<FileError>(&contents))
        return Refusal{error->text, {}};
    auto profile = ParseProfile(std::get<QByteArray>(contents));
    if (auto* refusal = std::get_if<Refusal>(&profile))
        return *refusal;
    std::vector<CheckedBlock> blocks;
    for (const auto& [block, values] : std::get<Profile>(profile)) {
        auto steps = CheckedWrite(block, values, {std::nullopt, true});
        if (auto* refusal = std::get_if<Refusal>(&steps)) {
            reporter.Set("block", BlockName(block));
            const QString where = QStringLiteral("profile block %1").arg(BlockName(block));
            return Refusal{refusal->message,
                           refusal->detail.isEmpty() ? where : where + ": " + refusal->detail};
        }
        blocks.push_back({block, std::get<Steps>(steps)});
    }
    return blocks;
}

int RunLoad(const Invocation& call, Reporter& reporter) {
    reporter.Set("file", call.file);
    auto blocks = CheckedProfile(call.file, reporter);
    if (auto* refusal = std::get_if<Refusal>(&blocks))
        return Refused(reporter, *refusal);
    auto target = CheckedTarget(call, Block::Main, true);
    if (auto* refusal = std::get_if<Refusal>(&target))
        return Refused(reporter, *refusal);
    const auto& [port, login] = std::get<Target>(target);
    Session session(call, port, reporter);
    for (const auto& [block, steps] : std::get<std::vector<CheckedBlock>>(blocks)) {
        session.AtBlock(QStringLiteral("load"), block);
        QString message;
        const ExchangeOutcome outcome = session.Exchange(login, steps, message);
        const bool ok = outcome == ExchangeOutcome::Succeeded;
        reporter.BlockMessage(block, message, ok);
        if (!ok)
            return StoppedAt(reporter, block, QStringLiteral("load stopped at block %1"), outcome, message,
                             port);
    }
    return reporter.Finish(kExitSuccess);
}

} // namespace

int ExitStatusFor(ExchangeOutcome outcome) {
    switch (outcome) {
    case ExchangeOutcome::Succeeded:
        return kExitSuccess;
    case ExchangeOutcome::Failed:
        return kExitBlockFailed;
    case ExchangeOutcome::LoginRefused:
        return kExitLoginRefused;
    case ExchangeOutcome::NoAnswer:
        return kExitNoAnswer;
    case ExchangeOutcome::PortBusy:
    case ExchangeOutcome::PortDenied:
    case ExchangeOutcome::PortMissing:
        return kExitPortUnavailable;
    }
    return kExitBlockFailed;
}

int Run(const Invocation& call, Reporter& reporter) {
    switch (call.command) {
    case Command::Ports:
        return RunPorts(reporter);
    case Command::Version:
        return RunVersion(call, reporter);
    case Command::Read:
        return RunRead(call, reporter);
    case Command::Write:
        return RunWrite(call, reporter);
    case Command::Save:
        return RunSave(call, reporter);
    case Command::Load:
        return RunLoad(call, reporter);
    }
    return kExitRefused;
}

} // namespace pttprog::cli
