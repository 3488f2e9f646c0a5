#include "cli/runner.h"

#include "cli/files.h"
#include "cli/fleet.h"
#include "cli/fleet_commands.h"
#include "cli/interrupt.h"
#include "cli/profile.h"
#include "cli/station.h"
#include "protocol/codecs.h"
#include "protocol/messages.h"
#include "protocol/radio.h"
#include "protocol/trace.h"
#include "protocol/user_files.h"
#include "serial/osname.h"
#include "serial/platform/Backend.h"
#include "serial/serialports.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <sys/stat.h>

namespace pttprog::cli {

namespace {

struct RunnerText {
    Q_DECLARE_TR_FUNCTIONS(Runner)
};

// What a save, load or verify was doing when it was interrupted, named in the language of the
// moment when it is shown.
constexpr const char* kSaveOperation = QT_TRANSLATE_NOOP("Operation", "save");
constexpr const char* kLoadOperation = QT_TRANSLATE_NOOP("Operation", "load");
constexpr const char* kVerifyOperation = QT_TRANSLATE_NOOP("Operation", "verify");
constexpr const char* kBackupOperation = QT_TRANSLATE_NOOP("Operation", "backup");

void TraceToStderr(const QString& text) {
    WriteStream(stderr, (text + '\n').toUtf8());
}

// One block's steps within a command's exchange (a step of the program's own has no block);
// operation names what an interruption there stopped, none for a command of one block.
struct SessionBlock {
    std::optional<Block> block;
    Steps steps;
    const char* operation = nullptr;
    std::optional<QByteArray> setsLogin; // the new dealer password these steps write
};

struct ExchangeEnd {
    ExchangeOutcome outcome = ExchangeOutcome::NoAnswer;
    QString message;
    size_t at = 0; // the block the exchange ended at
};

// The serial link of one command, with its support trace and its Ctrl+C handling. Made only
// once every check has passed, so that a refused command never touches a port.
class Session {
public:
    Session(const Invocation& call, QString port, Reporter& reporter)
        : port_(std::move(port))
        , reporter_(reporter)
        , interrupt_([this](int signal) { Signalled(signal); }) {
        link_.serialPort.setReadIntervalTimeout(call.intervalMs);
        if (call.trace) {
            TraceToStderr(TraceHead());
            trace_.emplace(link_, TraceToStderr);
        }
        WatchWrites();
    }

    // Runs the blocks in one login; reports each block done as it finishes.
    ExchangeEnd Exchange(const QByteArray& login, const std::vector<SessionBlock>& blocks,
                         const std::function<void(size_t block, const QString& message)>& done = {}) {
        // A block that has sent a write is finished before a signal stops the exchange.
        const auto blockDone = [this, &done](size_t index, const QString& message) {
            wroteInBlock_ = false;
            if (done)
                done(index, message);
        };
        ExchangeJob job{port_, login, {}, {}, {}, blockDone, {}};
        for (const SessionBlock& block : blocks)
            job.blocks.push_back(block.steps);
        ExchangeEnd end;
        // Until the radio logs in, the exchange stands at its first block.
        const auto at = [this, &blocks, &end](size_t index) {
            end.at = index;
            if (blocks[index].operation)
                AtBlock(blocks[index].operation, blocks[index].block);
        };
        if (!blocks.empty())
            at(0);
        std::optional<QByteArray> changedLogin;
        job.atBlockStart = [this, &at, &blocks, &changedLogin](size_t index) {
            at(index);
            if (pendingSignal_ != 0 && !wroteInBlock_)
                Interrupted(pendingSignal_);
            if (blocks[index].setsLogin)
                changedLogin = blocks[index].setsLogin;
        };
        job.changedLogin = [&changedLogin] { return changedLogin; };
        if (trace_)
            job.atAttemptStart = trace_->Attempts({});
        end.outcome = RunExchange(link_, job, [&end](const QString& text) { end.message = text; });
        return end;
    }

    VersionReply Version() { return AskVersion(link_, port_); }

    // The block a save or a load is at, for the report of an interruption.
    void AtBlock(const char* operation, std::optional<Block> block) {
        operation_ = operation;
        block_ = block;
    }

private:
    // Notes each write frame as it goes on the line, passing the bytes on to the trace.
    void WatchWrites() {
        link_.Trace = [this, trace = link_.Trace](bool sent, const QByteArray& bytes) {
            if (sent && bytes.startsWith('W'))
                wroteInBlock_ = true;
            if (trace)
                trace(sent, bytes);
        };
    }

    // Runs inside the exchange's waits. A block that has begun writing is let finish (its
    // read-back included), so the radio holds whole blocks only; otherwise it stops at once.
    void Signalled(int signal) {
        if (wroteInBlock_)
            pendingSignal_ = signal;
        else
            Interrupted(signal);
    }

    QString OperationLabel() const { return QCoreApplication::translate("Operation", operation_); }

    // The port is closed before the process ends.
    void Interrupted(int signal) {
        link_.serialPort.close();
        reporter_.Message(RunnerText::tr("interrupted"), false);
        if (block_) {
            reporter_.Set("block", BlockName(*block_));
            reporter_.Detail(
                RunnerText::tr("%1 interrupted at block %2").arg(OperationLabel(), BlockLabel(*block_)));
        } else if (operation_) {
            reporter_.Detail(RunnerText::tr("%1 interrupted").arg(OperationLabel()));
        }
        const int status = reporter_.Finish(128 + signal);
        std::fflush(nullptr);
        std::_Exit(status);
    }

    QString port_;
    Reporter& reporter_;
    const char* operation_ = nullptr;
    std::optional<Block> block_;
    Link link_;
    std::optional<LinkTrace> trace_;
    bool wroteInBlock_ = false;
    int pendingSignal_ = 0; // a signal that came while a block was writing
    InterruptWatch interrupt_;
};

std::variant<QString, Refusal> CheckedPort(const Invocation& call, const QString& missingMessage) {
    const QString port = call.port ? *call.port : ListSerialPorts().value(0);
    if (port.isEmpty())
        return Refusal{missingMessage, RunnerText::tr("no serial port: give --port PATH")};
    return port;
}

} // namespace

std::variant<QByteArray, Refusal> CheckedLogin(const Invocation& call, Block block, bool write) {
    if (call.dealer.isEmpty())
        return Refusal{PrecheckMessage(block, write, Missing::DealerPassword),
                       RunnerText::tr("the dealer password is empty (%1)").arg(call.dealerSource)};
    // The radio's field holds at most 7 bytes: a longer password can never match it, and the
    // main window's box would not let it be typed.
    if (auto refusal = radio::RefuseDealerPassword(call.dealer))
        return Refusal{*refusal, RunnerText::tr("in the dealer password (%1)").arg(call.dealerSource)};
    return ToRadioText(call.dealer).value();
}

namespace {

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
QString DevicePath(const QString& port) {
    return NameFromOs(
        QByteArray::fromStdString(platform::devicePathFor(NameToOs(PortNameFor(port)).toStdString())));
}

// A port's problem: read by people in their language (the detail), and by scripts always in
// the same words ("portProblem").
struct PortProblemText {
    const char* source; // the English text, marked for the catalogue
    QStringList args;
    QString Translated() const { return Filled(QCoreApplication::translate("Runner", source)); }
    QString Untranslated() const { return Filled(QString::fromLatin1(source)); }

private:
    QString Filled(const QString& text) const {
        return args.size() > 1 ? text.arg(args[0], args[1]) : text.arg(args.value(0));
    }
};

PortProblemText PortProblem(const QString& port) {
    const QString path = DevicePath(port);
    struct stat status {};
    if (::stat(NameToOs(path).constData(), &status) != 0) {
        if (errno == ENOENT)
            return {QT_TRANSLATE_NOOP("Runner", "%1 does not exist (not plugged in?)"), {path}};
        return {QT_TRANSLATE_NOOP("Runner", "%1: %2"), {path, QString::fromLocal8Bit(std::strerror(errno))}};
    }
    if (S_ISREG(status.st_mode))
        return {QT_TRANSLATE_NOOP("Runner", "%1 is a regular file, not a serial device"), {path}};
    if (S_ISDIR(status.st_mode))
        return {QT_TRANSLATE_NOOP("Runner", "%1 is a directory, not a serial device"), {path}};
    if (!S_ISCHR(status.st_mode))
        return {QT_TRANSLATE_NOOP("Runner", "%1 is not a serial device"), {path}};
    return {QT_TRANSLATE_NOOP("Runner", "%1 is not a serial device, or its line hung up"), {path}};
}

// The explanations a script needs beyond the window's message.
void ExplainOutcome(Reporter& reporter, ExchangeOutcome outcome, const QString& message,
                    const QString& port) {
    const auto explain = [&reporter](const PortProblemText& problem) {
        reporter.Set("portProblem", problem.Untranslated());
        reporter.Detail(problem.Translated());
    };
    if (outcome == ExchangeOutcome::PortBusy) {
        const QString path = DevicePath(port);
        const std::string ownUse = platform::ownTerminalUse(NameToOs(path).toStdString());
        if (!ownUse.empty())
            explain({QT_TRANSLATE_NOOP("Runner", "%1 is not a serial line: %2"),
                     {path, QString::fromStdString(ownUse)}});
    } else if (outcome == ExchangeOutcome::PortMissing) {
        explain(PortProblem(port));
    } else if (outcome == ExchangeOutcome::Failed && message == msg::kNoAnswer) {
        reporter.Detail(RunnerText::tr("the radio logged in on an earlier attempt but the block failed each "
                                       "time; at the last attempt it did not answer the login"));
    }
}

} // namespace

int Refused(Reporter& reporter, const Refusal& refusal) {
    reporter.Refuse(refusal);
    return reporter.Finish(kExitRefused);
}

namespace {

// One port a line, its description after a tab when the system knows one.
int RunPorts(Reporter& reporter) {
    const SystemSerialPorts system;
    const QStringList ports = ComposePortList({}, system.SerialPorts());
    QJsonObject descriptions;
    for (const QString& port : ports) {
        const QString description = system.Description(port);
        descriptions.insert(port, description);
        reporter.Output(description.isEmpty() ? port + '\n' : port + '\t' + description + '\n');
    }
    reporter.Set("ports", QJsonArray::fromStringList(ports));
    reporter.Set("descriptions", descriptions);
    return reporter.Finish(kExitSuccess);
}

int RunVersion(const Invocation& call, Reporter& reporter) {
    auto port = CheckedPort(call, RunnerText::tr("no serial port"));
    if (auto* refusal = std::get_if<Refusal>(&port))
        return Refused(reporter, *refusal);
    Session session(call, std::get<QString>(port), reporter);
    const VersionReply reply = session.Version();
    if (reply.outcome != ExchangeOutcome::Succeeded) {
        // The window shows nothing then; a script needs to hear it.
        const bool noAnswer = reply.outcome == ExchangeOutcome::NoAnswer;
        reporter.Message(noAnswer ? RunnerText::tr("no answer to the version query")
                                  : PortFailureMessage(reply.outcome),
                         false);
        ExplainOutcome(reporter, reply.outcome, {}, std::get<QString>(port));
        return reporter.Finish(ExitStatusFor(reply.outcome));
    }
    const QString text = FromRadioText(reply.answer);
    reporter.Set("version", text);
    reporter.Set("message", text);
    reporter.Output(LineForTerminal(text));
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
    const ExchangeEnd end = session.Exchange(login, {{call.block, ReadSteps(call.block, values), {}, {}}});
    const bool ok = end.outcome == ExchangeOutcome::Succeeded;
    reporter.Message(end.message, ok);
    ExplainOutcome(reporter, end.outcome, end.message, port);
    if (ok)
        reporter.BlockValues(call.block, values);
    return reporter.Finish(ExitStatusFor(end.outcome));
}

// The login a write of this block changes the radio to, if it does.
std::optional<QByteArray> NewLogin(Block block, const Values& values,
                                   const std::optional<QString>& newDealer) {
    if (block == Block::Dealer)
        return ToRadioText(values.value(QStringLiteral("password")).toString());
    if (block == Block::Main && newDealer)
        return ToRadioText(*newDealer);
    return std::nullopt;
}

int RunWrite(const Invocation& call, Reporter& reporter) {
    reporter.Set("block", BlockName(call.block));
    auto steps = CheckedWrite(call.block, call.values, {call.newDealer});
    if (auto* refusal = std::get_if<Refusal>(&steps))
        return Refused(reporter, *refusal);
    auto target = CheckedTarget(call, call.block, true);
    if (auto* refusal = std::get_if<Refusal>(&target))
        return Refused(reporter, *refusal);
    const auto& [port, login] = std::get<Target>(target);
    Session session(call, port, reporter);
    const ExchangeEnd end = session.Exchange(
        login, {{call.block, std::get<Steps>(steps), {}, NewLogin(call.block, call.values, call.newDealer)}});
    reporter.Message(end.message, end.outcome == ExchangeOutcome::Succeeded);
    ExplainOutcome(reporter, end.outcome, end.message, port);
    return reporter.Finish(ExitStatusFor(end.outcome));
}

// detail holds %1 for the block's name.
int StoppedAt(Reporter& reporter, Block block, const QString& detail, ExchangeOutcome outcome,
              const QString& message, const QString& port) {
    reporter.Set("block", BlockName(block));
    ExplainOutcome(reporter, outcome, message, port);
    reporter.Detail(detail.arg(BlockLabel(block)));
    return reporter.Finish(ExitStatusFor(outcome));
}

// Reads of the blocks into values (sized here once: the steps hold references into it).
std::vector<SessionBlock> ReadsOf(const std::vector<Block>& blocks, std::vector<Values>& values,
                                  const char* operation) {
    values.assign(blocks.size(), Values{});
    std::vector<SessionBlock> reads;
    for (size_t i = 0; i < blocks.size(); ++i)
        reads.push_back({blocks[i], ReadSteps(blocks[i], values[i]), operation, {}});
    return reads;
}

Profile ProfileOf(const std::vector<Block>& blocks, const std::vector<Values>& values) {
    Profile profile;
    for (size_t i = 0; i < blocks.size(); ++i)
        profile.push_back({blocks[i], values[i]});
    return profile;
}

// What a load could write back of the blocks read, as a profile file; says what it left out.
QByteArray WritableProfileJson(Profile profile, Reporter& reporter) {
    for (const auto& [block, reason] : KeepWritableBlocks(profile))
        reporter.LeftOut(block, reason);
    return ProfileJson(profile);
}

std::optional<FileError> SaveProfile(const QString& path, Profile profile, Reporter& reporter) {
    const auto saved = SaveFileAtomically(path, WritableProfileJson(std::move(profile), reporter));
    if (const auto* error = std::get_if<FileError>(&saved))
        return *error;
    return std::nullopt;
}

int RunSave(const Invocation& call, Reporter& reporter) {
    auto target = CheckedTarget(call, Block::Main, false);
    if (auto* refusal = std::get_if<Refusal>(&target))
        return Refused(reporter, *refusal);
    if (const auto problem = SaveProblem(call.file)) {
        reporter.Message(RunnerText::tr("cannot write the profile file %1").arg(call.file), false);
        reporter.Detail(RunnerText::tr("%1; nothing was sent").arg(*problem));
        return reporter.Finish(kExitFileNotWritten);
    }
    const auto& [port, login] = std::get<Target>(target);
    reporter.Set("file", call.file);
    Session session(call, port, reporter);
    const std::vector<Block> order(kProfileOrder.begin(), kProfileOrder.end());
    std::vector<Values> values;
    const ExchangeEnd end = session.Exchange(
        login, ReadsOf(order, values, kSaveOperation),
        [&](size_t index, const QString& message) { reporter.BlockMessage(order[index], message, true); });
    if (end.outcome != ExchangeOutcome::Succeeded) {
        reporter.BlockMessage(order[end.at], end.message, false);
        return StoppedAt(reporter, order[end.at],
                         RunnerText::tr("save stopped at block %1; no file was written"), end.outcome,
                         end.message, port);
    }
    if (const auto error = SaveProfile(call.file, ProfileOf(order, values), reporter)) {
        reporter.Detail(error->text);
        return reporter.Finish(kExitFileNotWritten);
    }
    reporter.Output(RunnerText::tr("saved %1\n").arg(call.file));
    return reporter.Finish(kExitSuccess);
}

struct CheckedProfileFile {
    Profile profile;
    std::vector<SessionBlock> writes;
};

// What a load or verify reads before it sends anything: the profile, and for the station's
// loads the list's accounts by row.
struct CommandInput {
    QByteArray profile;
    QByteArray fleetRows; // empty without --fleet-rows
};

// "-" is standard input. The station hands its children what they load that way, so that no copy
// of a profile (passwords and all) waits on the disk for a station that was killed; with
// --fleet-rows - too, standard input holds both: {"profile": {...}, "rows": [...]}.
std::variant<CommandInput, Refusal> ReadCommandInput(const Invocation& call) {
    const bool fromInput = call.file == kStandardInput;
    const bool rowsFromInput = call.fleetRows == kStandardInput;
    if (rowsFromInput && !fromInput)
        return Refusal{RunnerText::tr("--fleet-rows - comes with the profile on standard input"),
                       RunnerText::tr("give the profile as - too")};
    auto contents = fromInput ? ReadStandardInput(RunnerText::tr("profile"),
                                                  rowsFromInput ? kMostProfileBytes + kMostFleetRowsBytes
                                                                : kMostProfileBytes)
                              : ReadProfileFile(call.file);
    if (auto* error = std::get_if<FileError>(&contents))
        return Refusal{error->text, {}};
    CommandInput input{std::get<QByteArray>(contents), {}};
    if (rowsFromInput) {
        const QJsonObject both = QJsonDocument::fromJson(input.profile).object();
        input.profile = QJsonDocument(both.value("profile").toObject()).toJson(QJsonDocument::Compact);
        input.fleetRows =
            QJsonDocument(QJsonObject{{"rows", both.value("rows")}}).toJson(QJsonDocument::Compact);
    } else if (!call.fleetRows.isEmpty()) {
        auto rows = ReadSmallFile(call.fleetRows, RunnerText::tr("fleet rows"), kMostFleetRowsBytes);
        if (auto* error = std::get_if<FileError>(&rows))
            return Refusal{error->text, {}};
        input.fleetRows = std::get<QByteArray>(rows);
    }
    return input;
}

// Every block of the profile, with the values --set gives, is checked before the first one is
// sent.
std::variant<CheckedProfileFile, Refusal> CheckedProfile(const Invocation& call, const QByteArray& bytes,
                                                         Reporter& reporter) {
    auto parsed = ParseProfile(bytes);
    if (auto* refusal = std::get_if<Refusal>(&parsed))
        return *refusal;
    CheckedProfileFile checked{std::get<Profile>(parsed), {}};
    for (const auto& [path, value] : call.settings)
        if (auto refusal = SetProfileValue(checked.profile, path, value))
            return Refusal{RunnerText::tr("--set %1: %2").arg(path, refusal->message), refusal->detail};
    for (const auto& [path, value] : call.settings)
        if (auto refusal = RefuseUnwrittenValue(checked.profile, path))
            return Refusal{RunnerText::tr("--set %1: %2").arg(path, refusal->message), refusal->detail};
    for (const auto& [block, values] : checked.profile) {
        auto steps = CheckedProfileWrite(block, values);
        if (auto* refusal = std::get_if<Refusal>(&steps)) {
            reporter.Set("block", BlockName(block));
            return *refusal;
        }
        checked.writes.push_back(
            {block, std::get<Steps>(steps), kLoadOperation, NewLogin(block, values, {})});
    }
    return checked;
}

// The port as part of a file name: "/dev/ttyUSB0" gives "ttyUSB0", "/dev/pts/3" gives "pts_3".
QString PortTag(const QString& port) {
    QString tag = port.startsWith(QStringLiteral("/dev/")) ? port.mid(5) : port;
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    tag.replace(unsafe, QStringLiteral("_"));
    while (tag.startsWith('_') || tag.startsWith('.'))
        tag.remove(0, 1);
    return tag.isEmpty() ? QStringLiteral("port") : tag;
}

// Where a load's backup goes: the file asked for, or a new file in the backup folder, named by
// the time and the port, that never replaces another backup.
struct BackupTarget {
    QString path;         // the file, or with newName the name's stem
    bool newName = false; // a name already taken gets a suffix ("-2")
};

// Checked before the port is opened.
std::variant<BackupTarget, FileError> BackupPath(const Invocation& call, const QString& port) {
    const auto unwritable = [](const QString& path, const QString& problem) {
        return FileError{
            RunnerText::tr("cannot write the backup file %1 (%2); nothing was written to the radio")
                .arg(path, problem)};
    };
    if (call.backupFile) {
        if (const auto problem = SaveProblem(*call.backupFile))
            return unwritable(*call.backupFile, *problem);
        return BackupTarget{*call.backupFile, false};
    }
    const QString folder = DataHome() + QStringLiteral("/pttprog/backups");
    if (!MakeOwnFolder(folder))
        return FileError{
            RunnerText::tr("cannot make the backup folder %1; nothing was written to the radio").arg(folder)};
    const QString stem = folder + '/' +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) + '-' +
                         PortTag(port);
    if (const auto problem = SaveProblem(stem + QStringLiteral(".json")))
        return unwritable(stem + QStringLiteral(".json"), *problem);
    return BackupTarget{stem, true};
}

// The reads of what the load overwrites, then the step that saves them (when there is a path);
// a backup that cannot be saved stops the exchange before the first write.
class Backup {
public:
    Backup(std::optional<BackupTarget> target, const Profile& profile, Reporter& reporter)
        : target_(std::move(target))
        , blocks_(OverwrittenBlocks(profile))
        , reporter_(reporter) {}

    std::vector<SessionBlock> Reads() { return ReadsOf(blocks_, values_, kOperation); }
    // Saving the file, after the reads; none when the backup has no file.
    std::optional<SessionBlock> SaveStep() {
        if (!target_)
            return std::nullopt;
        return SessionBlock{std::nullopt, [this](Link&, int) { return Save(); }, kOperation, {}};
    }

    const QString& Error() const { return error_; }
    // What the radio held before the load, once the reads are done.
    Profile Held() const { return ProfileOf(blocks_, values_); }

private:
    inline static const char* const kOperation = kBackupOperation;

    std::variant<QString, FileError> Write(const QByteArray& contents) const {
        if (target_->newName)
            return SaveNewFile(target_->path, QStringLiteral(".json"), contents);
        const auto saved = SaveFileAtomically(target_->path, contents);
        if (const auto* error = std::get_if<FileError>(&saved))
            return *error;
        return target_->path;
    }

    StepResult Save() {
        const auto saved = Write(WritableProfileJson(Held(), reporter_));
        if (const auto* error = std::get_if<FileError>(&saved)) {
            error_ = RunnerText::tr("%1; nothing was written to the radio").arg(error->text);
            return {StepVerdict::Stop,
                    RunnerText::tr("cannot write the backup file %1")
                        .arg(target_->newName ? target_->path + QStringLiteral(".json") : target_->path)};
        }
        const QString path = ShownPath(std::get<QString>(saved));
        reporter_.Set("backup", path);
        reporter_.Output(RunnerText::tr("backup %1\n").arg(path));
        return {StepVerdict::Success, {}};
    }

    std::optional<BackupTarget> target_;
    std::vector<Block> blocks_;
    std::vector<Values> values_;
    Reporter& reporter_;
    QString error_;
};

// A command on a profile file: the profile checked as a load checks it, then the target.
struct ProfileCommand {
    CheckedProfileFile checked;
    Target target;
    QByteArray fleetRows;
};
std::variant<ProfileCommand, Refusal> CheckedProfileCommand(const Invocation& call, bool write,
                                                            Reporter& reporter) {
    reporter.Set("file", call.file);
    const auto input = ReadCommandInput(call);
    if (const auto* refusal = std::get_if<Refusal>(&input))
        return *refusal;
    auto checked = CheckedProfile(call, std::get<CommandInput>(input).profile, reporter);
    if (auto* refusal = std::get_if<Refusal>(&checked))
        return *refusal;
    auto target = CheckedTarget(call, Block::Main, write);
    if (auto* refusal = std::get_if<Refusal>(&target))
        return *refusal;
    return ProfileCommand{std::get<CheckedProfileFile>(checked), std::get<Target>(target),
                          std::get<CommandInput>(input).fleetRows};
}

// The station's fleet list as its children see it: the row of each account.
using RowsByAccount = std::map<QString, int>;
std::variant<RowsByAccount, Refusal> ParseFleetRows(const QString& path, const QByteArray& contents) {
    if (path.isEmpty())
        return RowsByAccount{};
    RowsByAccount rows;
    const QJsonArray list = QJsonDocument::fromJson(contents).object().value("rows").toArray();
    for (const QJsonValue& row : list)
        rows.emplace(row.toObject().value("account").toString(), row.toObject().value("row").toInt());
    if (rows.empty())
        return Refusal{RunnerText::tr("%1 holds no rows").arg(path), {}};
    return rows;
}

bool HoldsProfile(const Profile& profile, const Profile& held) {
    for (const ProfileBlock& wanted : profile) {
        const Values* values = BlockValues(held, wanted.block);
        if (!values || !Differences(wanted, *values).empty())
            return false;
    }
    return true;
}

// Whether a load writes at all, decided on what the radio holds, read in the load's own login
// before any write: a radio that already holds the profile (--if-differs), or that holds the
// account of another row of the station's list (--fleet-rows), gets nothing.
struct WriteDecision {
    bool write = true;
    QString message;
    bool held = false;
    std::optional<int> heldRow;
};
WriteDecision DecideWrite(const Invocation& call, const Profile& profile, const Profile& held,
                          const RowsByAccount& rows) {
    const auto account = [](const Profile& of) {
        const Values* main = BlockValues(of, Block::Main);
        return main ? main->value("account").toString() : QString();
    };
    if (!rows.empty()) {
        const QString heldAccount = account(held);
        const auto heldRow = rows.find(heldAccount);
        const auto ownRow = rows.find(account(profile));
        if (heldRow != rows.end() && (ownRow == rows.end() || ownRow->second != heldRow->second))
            return {false,
                    RunnerText::tr("the radio holds the account of row %1 (\"%2\"); nothing was written")
                        .arg(heldRow->second)
                        .arg(heldAccount),
                    false, heldRow->second};
        if (heldRow == rows.end() && call.heldOnly)
            return {false, RunnerText::tr("the radio holds no account of the list; nothing was written"),
                    false, std::nullopt};
    }
    if (call.ifDiffers && HoldsProfile(profile, held))
        return {false, RunnerText::tr("the radio already holds the profile"), true, std::nullopt};
    return {};
}

// A write that a decision can turn into nothing.
SessionBlock UnlessSkipped(const SessionBlock& write, const bool& skip) {
    SessionBlock block = write;
    block.steps = [steps = write.steps, &skip](Link& link, int attempt) {
        return skip ? StepResult{StepVerdict::Success, {}} : steps(link, attempt);
    };
    return block;
}

int RunLoad(const Invocation& call, Reporter& reporter) {
    auto command = CheckedProfileCommand(call, true, reporter);
    if (auto* refusal = std::get_if<Refusal>(&command))
        return Refused(reporter, *refusal);
    const auto& [port, login] = std::get<ProfileCommand>(command).target;
    const auto& [profile, writes] = std::get<ProfileCommand>(command).checked;
    const auto rows = ParseFleetRows(call.fleetRows, std::get<ProfileCommand>(command).fleetRows);
    if (const auto* refusal = std::get_if<Refusal>(&rows))
        return Refused(reporter, *refusal);
    const bool decides = call.ifDiffers || !call.fleetRows.isEmpty();
    std::optional<Backup> backup;
    if (call.backup) {
        // The radio's old values saved over the profile would lose the profile itself.
        if (call.backupFile && call.file != kStandardInput && SameFile(*call.backupFile, call.file))
            return Refused(
                reporter,
                {RunnerText::tr("the backup file %1 is the profile being loaded").arg(*call.backupFile),
                 RunnerText::tr("give --backup another file; nothing was sent")});
        auto path = BackupPath(call, port);
        if (const auto* error = std::get_if<FileError>(&path)) {
            reporter.Message(error->text, false);
            return reporter.Finish(kExitFileNotWritten);
        }
        backup.emplace(std::get<BackupTarget>(path), profile, reporter);
    } else if (decides) {
        backup.emplace(std::nullopt, profile, reporter);
    }
    Session session(call, port, reporter);
    std::vector<SessionBlock> blocks = backup ? backup->Reads() : std::vector<SessionBlock>{};
    WriteDecision decision;
    bool skip = false;
    if (decides)
        blocks.push_back({std::nullopt,
                          // The profile by name: clang 14 cannot capture a structured binding.
                          [&, &wanted = profile](Link&, int) {
                              decision =
                                  DecideWrite(call, wanted, backup->Held(), std::get<RowsByAccount>(rows));
                              skip = !decision.write;
                              return StepResult{StepVerdict::Success, {}};
                          },
                          kVerifyOperation,
                          {}});
    // Still before any write; a radio that gets nothing needs no backup of what it keeps.
    if (const auto save = backup ? backup->SaveStep() : std::nullopt)
        blocks.push_back(decides ? UnlessSkipped(*save, skip) : *save);
    const size_t firstWrite = blocks.size();
    for (const SessionBlock& write : writes)
        blocks.push_back(decides ? UnlessSkipped(write, skip) : write);
    const ExchangeEnd end = session.Exchange(login, blocks, [&](size_t index, const QString& message) {
        if (index >= firstWrite && !skip)
            reporter.BlockMessage(*blocks[index].block, message, true);
    });
    if (end.outcome == ExchangeOutcome::Succeeded && skip) {
        reporter.Set("written", false);
        reporter.Set("held", decision.held);
        if (decision.heldRow)
            reporter.Set("heldRow", *decision.heldRow);
        reporter.Message(decision.message, true);
    }
    if (end.outcome == ExchangeOutcome::Succeeded)
        return reporter.Finish(kExitSuccess);
    const std::optional<Block> at = blocks[end.at].block;
    if (end.at >= firstWrite) {
        reporter.BlockMessage(*at, end.message, false);
        return StoppedAt(reporter, *at, RunnerText::tr("load stopped at block %1"), end.outcome, end.message,
                         port);
    }
    reporter.Set("written", false);
    reporter.Message(end.message, false);
    if (backup && !backup->Error().isEmpty()) {
        reporter.Detail(backup->Error());
        return reporter.Finish(kExitFileNotWritten);
    }
    return StoppedAt(reporter, at.value_or(Block::Main),
                     RunnerText::tr("the backup stopped at block %1; nothing was written to the radio"),
                     end.outcome, end.message, port);
}

QString ShownValue(const QJsonValue& value) {
    return value.isString() ? '"' + ForTerminal(value.toString()) + '"' : RunnerText::tr("(unknown)");
}

int RunVerify(const Invocation& call, Reporter& reporter) {
    auto command = CheckedProfileCommand(call, false, reporter);
    if (auto* refusal = std::get_if<Refusal>(&command))
        return Refused(reporter, *refusal);
    const auto& [port, login] = std::get<ProfileCommand>(command).target;
    const Profile& profile = std::get<ProfileCommand>(command).checked.profile;
    std::vector<Block> blocks;
    for (const ProfileBlock& block : profile)
        blocks.push_back(block.block);
    Session session(call, port, reporter);
    std::vector<Values> held;
    const ExchangeEnd end = session.Exchange(login, ReadsOf(blocks, held, kVerifyOperation));
    if (end.outcome != ExchangeOutcome::Succeeded) {
        reporter.Message(end.message, false);
        return StoppedAt(reporter, blocks[end.at], RunnerText::tr("verify stopped at block %1"), end.outcome,
                         end.message, port);
    }
    QJsonArray differences;
    for (size_t i = 0; i < profile.size(); ++i)
        for (const Difference& difference : Differences(profile[i], held[i])) {
            differences.append(QJsonObject{{"block", BlockName(difference.block)},
                                           {"field", difference.field},
                                           {"profile", difference.profile},
                                           {"radio", difference.radio}});
            reporter.Output(RunnerText::tr("%1.%2: profile %3, radio %4\n")
                                .arg(BlockName(difference.block), difference.field,
                                     ShownValue(difference.profile), ShownValue(difference.radio)));
        }
    reporter.Set("differences", differences);
    if (differences.isEmpty()) {
        reporter.Message(RunnerText::tr("the radio holds the profile"), true);
        return reporter.Finish(kExitSuccess);
    }
    reporter.Message(
        RunnerText::tr("the radio differs from the profile in %1 field(s)").arg(differences.size()), false);
    return reporter.Finish(kExitDiffers);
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
    case Command::Verify:
        return RunVerify(call, reporter);
    case Command::Station:
        return RunStation(call, reporter);
    case Command::Fleet:
        return RunFleet(call, reporter);
    }
    return kExitRefused;
}

} // namespace pttprog::cli
