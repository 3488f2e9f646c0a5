#include "cli/station.h"

#include "cli/files.h"
#include "cli/interrupt.h"
#include "cli/profile.h"
#include "cli/runner.h"
#include "protocol/radio.h"
#include "serial/osname.h"
#include "serial/serialports.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace pttprog::cli {

namespace {

QString Now() {
    return QDateTime::currentDateTime()
        .toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
        .toString(Qt::ISODate);
}

// What a step's exit status says about the radio, for the line a dealer reads.
QString ExitMeaning(int exitCode) {
    switch (exitCode) {
    case kExitFileNotWritten:
        return QStringLiteral("the backup could not be written; nothing was written to the radio");
    case kExitRefused:
        return QStringLiteral("input refused; nothing was sent");
    case kExitLoginRefused:
        return QStringLiteral("the radio refused the dealer password");
    case kExitNoAnswer:
        return QStringLiteral("no answer from the radio");
    case kExitBlockFailed:
        return QStringLiteral("a block could not be written or read");
    case kExitPortUnavailable:
        return QStringLiteral("the port could not be used");
    case kExitDiffers:
        return QStringLiteral("the radio does not hold the profile");
    default:
        return exitCode < 0 ? QStringLiteral("the step ended abnormally")
                            : QStringLiteral("exit status %1").arg(exitCode);
    }
}

QJsonArray BlocksWritten(const QJsonObject& load) {
    QJsonArray written;
    for (const QJsonValue& block : load.value("blocks").toArray())
        if (block.toObject().value("ok").toBool())
            written.append(block.toObject().value("block"));
    return written;
}

void PrintOut(const QString& text) {
    WriteStream(stdout, NameToOs(text));
}

void PrintError(const QString& text) {
    WriteStream(stderr, NameToOs(QStringLiteral("pttprog-cli: ") + text + '\n'));
}

// "2024-05-01 10:00:03"
QString ClockText(const QJsonValue& isoTime) {
    return QDateTime::fromString(isoTime.toString(), Qt::ISODate)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString RadioLine(const QJsonObject& record) {
    const QString head = QStringLiteral("%1  %2  %3  ")
                             .arg(ClockText(record.value("time")), record.value("port").toString(),
                                  ForTerminal(record.value("version").toString()));
    const QString seconds = QStringLiteral("%1 s").arg(record.value("seconds").toDouble(), 0, 'f', 1);
    if (record.value("ok").toBool())
        return head + QStringLiteral("programmed  ") + seconds + '\n';
    const QString block = record.value("block").toString();
    QString failure = QStringLiteral("FAILED");
    failure += block.isEmpty() ? QStringLiteral(" in %1").arg(record.value("step").toString())
                               : QStringLiteral(" at block %1").arg(block);
    const QString message = record.value("message").toString();
    if (!message.isEmpty())
        failure += QStringLiteral(": ") + message;
    QStringList fields;
    for (const QJsonValue& difference : record.value("differences").toArray())
        fields << difference.toObject().value("block").toString() + '.' +
                      difference.toObject().value("field").toString();
    if (!fields.isEmpty())
        failure += QStringLiteral(" [%1]").arg(fields.join(QStringLiteral(", ")));
    failure += QStringLiteral(" (exit %1: %2)")
                   .arg(record.value("exitCode").toInt())
                   .arg(record.value("meaning").toString());
    // The bell calls the dealer back to the bench.
    return head + failure + QStringLiteral("  ") + seconds + QStringLiteral("\a\n");
}

QString EventLine(const QJsonObject& event) {
    const QString kind = event.value("event").toString();
    if (kind == QStringLiteral("radio"))
        return RadioLine(event);
    if (kind == QStringLiteral("summary"))
        return QStringLiteral("programmed %1, failed %2\n")
            .arg(event.value("programmed").toInt())
            .arg(event.value("failed").toInt());
    if (kind == QStringLiteral("start"))
        return QStringLiteral("station: %1 (sha256 %2); Ctrl+C stops\n")
            .arg(event.value("profile").toString(), event.value("sha256").toString());
    if (kind == QStringLiteral("stopping")) {
        const QStringList ports = event.value("finishing").toVariant().toStringList();
        if (ports.isEmpty())
            return QStringLiteral("stopping\n");
        return QStringLiteral("stopping: finishing the radio on %1 (Ctrl+C again stops at once, "
                              "leaving it unreported)\n")
            .arg(ports.join(QStringLiteral(", ")));
    }
    const QString head =
        QStringLiteral("%1  %2  ").arg(ClockText(event.value("time")), event.value("port").toString());
    if (kind == QStringLiteral("waiting"))
        return head + QStringLiteral("waiting for a radio\n");
    QString text = head + QStringLiteral("cannot use the port: ") + event.value("message").toString();
    if (event.contains("detail"))
        text += QStringLiteral(" (%1)").arg(event.value("detail").toString());
    return text + '\n';
}

// The children get a process group of their own: Ctrl+C in the terminal reaches the station
// alone, which lets a load in progress finish instead of cutting it off.
void OwnProcessGroup() {
    ::setpgid(0, 0);
}

} // namespace

// ---- one port's line of work ----

PortLine::PortLine(const StationSetup& setup, QString port, QObject* parent)
    : QObject(parent)
    , setup_(setup)
    , port_(std::move(port)) {
    child_.setChildProcessModifier(OwnProcessGroup);
    child_.setStandardErrorFile(QProcess::nullDevice()); // --json: everything is in stdout
    connect(&child_, &QProcess::finished, this, &PortLine::ChildFinished);
    connect(&child_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ChildFinished(-1, QProcess::CrashExit);
    });
    pollTimer_.setSingleShot(true);
    connect(&pollTimer_, &QTimer::timeout, this, &PortLine::Poll);
}

void PortLine::SetWanted(bool wanted) {
    if (wanted == wanted_)
        return;
    wanted_ = wanted;
    if (wanted) {
        if (running_ == Running::Nothing) {
            EnterWaiting();
            Poll();
        }
        return;
    }
    pollTimer_.stop();
    if (stage_ == Stage::Watching)
        stage_ = Stage::Waiting; // the port went, and the radio with it
    if (running_ == Running::Poll)
        child_.terminate(); // a version query: it closes the port and ends at once
    else if (running_ == Running::Nothing)
        emit WentIdle();
}

void PortLine::EnterWaiting() {
    stage_ = Stage::Waiting;
    emit Event({{"event", "waiting"}, {"time", Now()}, {"port", port_}});
}

// About once a second, counted from the start of the last query; a query that found no radio
// took longer than that (three baud rates), so the next one follows at once.
void PortLine::SchedulePoll() {
    if (!wanted_)
        return;
    const std::chrono::milliseconds since{pollStarted_.msecsTo(QDateTime::currentDateTimeUtc())};
    pollTimer_.start(std::max(std::chrono::milliseconds::zero(), setup_.pollPeriod - since));
}

void PortLine::Poll() {
    pollStarted_ = QDateTime::currentDateTimeUtc();
    Start(Running::Poll, {QStringLiteral("version")});
}

void PortLine::Start(Running what, const QStringList& arguments) {
    running_ = what;
    child_.start(setup_.program,
                 setup_.childOptions + QStringList{QStringLiteral("--port"), port_} + arguments);
}

void PortLine::ChildFinished(int exitCode, QProcess::ExitStatus status) {
    const Running finished = std::exchange(running_, Running::Nothing);
    if (finished == Running::Nothing)
        return; // errorOccurred and finished both told of the same end
    const QJsonObject answer = QJsonDocument::fromJson(child_.readAllStandardOutput()).object();
    const int code = status == QProcess::NormalExit ? exitCode : -1;
    switch (finished) {
    case Running::Poll:
        if (wanted_)
            PollDone(code, answer);
        break;
    case Running::Load:
        LoadDone(code, answer);
        break;
    case Running::Verify:
        VerifyDone(code, answer);
        break;
    case Running::Nothing:
        break;
    }
    if (!wanted_ && running_ == Running::Nothing)
        emit WentIdle();
}

void PortLine::NotePortState(int exitCode, const QJsonObject& answer) {
    const bool usable = exitCode != kExitPortUnavailable;
    if (usable == portUsable_)
        return;
    portUsable_ = usable;
    if (usable) {
        EnterWaiting();
        return;
    }
    QJsonObject event{
        {"event", "port"}, {"time", Now()}, {"port", port_}, {"message", answer.value("message")}};
    if (answer.contains("detail"))
        event.insert("detail", answer.value("detail"));
    emit Event(event);
}

void PortLine::PollDone(int exitCode, const QJsonObject& answer) {
    if (exitCode != kExitSuccess) {
        if (stage_ == Stage::Watching)
            EnterWaiting(); // the radio was taken away
        NotePortState(exitCode, answer);
        SchedulePoll();
        return;
    }
    NotePortState(exitCode, answer);
    if (stage_ == Stage::Watching) {
        SchedulePoll();
        return;
    }
    stage_ = Stage::Programming;
    version_ = answer.value("version").toString().trimmed();
    radioStarted_ = QDateTime::currentDateTime();
    load_ = {};
    QStringList load{QStringLiteral("load"), setup_.profileCopy};
    if (!setup_.backup)
        load << QStringLiteral("--no-backup");
    Start(Running::Load, load);
}

void PortLine::LoadDone(int exitCode, const QJsonObject& answer) {
    load_ = answer;
    if (exitCode != kExitSuccess) {
        Report(exitCode, answer, QStringLiteral("load"));
        return;
    }
    // The load read every block back already; the verify is a second look, in a login of its
    // own, at what the radio holds once the load has ended.
    Start(Running::Verify, {QStringLiteral("verify"), setup_.profileCopy});
}

void PortLine::VerifyDone(int exitCode, const QJsonObject& answer) {
    Report(exitCode, answer, QStringLiteral("verify"));
}

void PortLine::Report(int exitCode, const QJsonObject& answer, const QString& step) {
    const bool ok = exitCode == kExitSuccess;
    const double seconds = static_cast<double>(radioStarted_.msecsTo(QDateTime::currentDateTime())) / 1000.0;
    QJsonObject record{
        {"event", "radio"},
        {"time", radioStarted_.toOffsetFromUtc(radioStarted_.offsetFromUtc()).toString(Qt::ISODate)},
        {"port", port_},
        {"version", version_},
        {"profile", setup_.profile},
        {"sha256", setup_.profileSha256},
        {"ok", ok},
        {"result", ok ? "programmed" : "failed"},
        {"exitCode", exitCode},
        {"seconds", std::round(seconds * 10.0) / 10.0},
        {"blocksWritten", BlocksWritten(load_)},
        {"backup", load_.contains("backup") ? load_.value("backup") : QJsonValue()},
    };
    if (!ok) {
        record.insert("step", step);
        record.insert("meaning", ExitMeaning(exitCode));
        for (const char* key : {"block", "message", "detail", "differences"})
            if (answer.contains(key))
                record.insert(key, answer.value(key));
    }
    stage_ = Stage::Watching;
    emit RadioDone(record);
    SchedulePoll();
}

// ---- the station ----

Station::Station(StationSetup setup, QStringList ports, std::shared_ptr<SerialPortSource> source,
                 QObject* parent)
    : QObject(parent)
    , setup_(std::move(setup))
    , givenPorts_(std::move(ports))
    , source_(std::move(source)) {
    givenPorts_.removeDuplicates();
}

Station::~Station() = default;

std::optional<FileError> Station::OpenLog(const QString& path) {
    return log_.Open(path);
}

void Station::Start() {
    Print({{"event", "start"},
           {"time", Now()},
           {"profile", setup_.profile},
           {"sha256", setup_.profileSha256},
           {"ports", QJsonArray::fromStringList(givenPorts_)}});
    if (givenPorts_.isEmpty() && source_) {
        presentAtStart_ = source_->SerialPorts();
        connect(source_.get(), &SerialPortSource::Changed, this, &Station::SyncPorts);
    }
    SyncPorts();
}

void Station::SyncPorts() {
    if (stopping_)
        return;
    QStringList wanted = givenPorts_;
    if (givenPorts_.isEmpty() && source_) {
        wanted = source_->SerialPorts();
        presentAtStart_.removeIf([&wanted](const QString& port) { return !wanted.contains(port); });
        wanted.removeIf([this](const QString& port) { return presentAtStart_.contains(port); });
    }
    for (const QString& port : wanted)
        LineFor(port).SetWanted(true);
    for (const auto& line : lines_)
        if (!wanted.contains(line->Port()))
            line->SetWanted(false);
}

PortLine& Station::LineFor(const QString& port) {
    for (const auto& line : lines_)
        if (line->Port() == port)
            return *line;
    auto& line = lines_.emplace_back(std::make_unique<PortLine>(setup_, port));
    connect(line.get(), &PortLine::Event, this, &Station::Print);
    connect(line.get(), &PortLine::RadioDone, this, &Station::Record);
    connect(line.get(), &PortLine::WentIdle, this, &Station::FinishWhenIdle);
    return *line;
}

void Station::Print(const QJsonObject& event) {
    emit Reported(event);
    if (setup_.json)
        PrintOut(QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)) + '\n');
    else
        PrintOut(EventLine(event));
}

void Station::Record(const QJsonObject& record) {
    ++(record.value("ok").toBool() ? programmed_ : failed_);
    Print(record);
    if (log_.IsOpen())
        if (auto error = log_.Append(QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n')) {
            logFailed_ = true;
            PrintError(error->text);
        }
    // Refused input is refused for every radio alike: no point waiting for the next one.
    if (record.value("exitCode").toInt() == kExitRefused) {
        PrintError(QStringLiteral("the load refused its input; the station stops"));
        Stop();
    }
}

void Station::Stop() {
    if (stopping_)
        return;
    stopping_ = true;
    QJsonArray finishing;
    for (const auto& line : lines_)
        if (line->Programming())
            finishing.append(line->Port());
    Print({{"event", "stopping"}, {"time", Now()}, {"finishing", finishing}});
    for (const auto& line : lines_)
        line->SetWanted(false);
    FinishWhenIdle();
}

void Station::FinishWhenIdle() {
    if (!stopping_ || finished_)
        return;
    for (const auto& line : lines_)
        if (!line->Idle())
            return;
    finished_ = true;
    const int exitCode = logFailed_ ? kExitFileNotWritten : failed_ > 0 ? kExitStationFailures : kExitSuccess;
    Print({{"event", "summary"},
           {"time", Now()},
           {"programmed", programmed_},
           {"failed", failed_},
           {"exitCode", exitCode}});
    emit Finished(exitCode);
}

// ---- station FILE ----

namespace {

// The profile is read and checked once; the children load a private copy of exactly these
// bytes, so that what was checked and hashed for the record is what every radio gets.
std::optional<Refusal> CheckProfileBytes(const QByteArray& bytes) {
    auto profile = ParseProfile(bytes);
    if (auto* refusal = std::get_if<Refusal>(&profile))
        return *refusal;
    for (const auto& [block, values] : std::get<Profile>(profile)) {
        const auto steps = CheckedProfileWrite(block, values);
        if (const auto* refusal = std::get_if<Refusal>(&steps))
            return *refusal;
    }
    return std::nullopt;
}

} // namespace

int RunStation(const Invocation& call, Reporter& reporter) {
    reporter.Set("file", call.file);
    auto contents = ReadProfileFile(call.file);
    if (auto* error = std::get_if<FileError>(&contents))
        return Refused(reporter, {error->text, {}});
    const QByteArray bytes = std::get<QByteArray>(contents);
    if (auto refusal = CheckProfileBytes(bytes))
        return Refused(reporter, *refusal);
    // Every radio logs in as a load would, so the login is checked as a load checks it.
    const auto login = CheckedLogin(call, Block::Main, true);
    if (const auto* refusal = std::get_if<Refusal>(&login))
        return Refused(reporter, *refusal);
    if (call.ports.contains(QString()))
        return Refused(reporter, {QStringLiteral("no serial port"), QStringLiteral("--port names no port")});

    QTemporaryDir snapshotDir;
    const QString copy = snapshotDir.filePath(QStringLiteral("profile.json"));
    if (!snapshotDir.isValid() || std::holds_alternative<FileError>(SaveFileAtomically(copy, bytes))) {
        reporter.Message(QStringLiteral("cannot keep a copy of the profile in a temporary folder"), false);
        return reporter.Finish(kExitFileNotWritten);
    }

    StationSetup setup;
    setup.program = QCoreApplication::applicationFilePath();
    setup.profile = QFileInfo(call.file).absoluteFilePath();
    setup.profileCopy = copy;
    setup.profileSha256 =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    // The children inherit the dealer password in their environment, which only this user
    // can read: arguments are shown to every user of the machine.
    qputenv(kDealerVariable, NameToOs(call.dealer));
    setup.childOptions = {QStringLiteral("--interval"), QString::number(call.intervalMs),
                          QStringLiteral("--json")};
    setup.backup = call.backup;
    setup.json = call.json;

    std::shared_ptr<SerialPortSource> source;
    if (call.ports.isEmpty())
        source = std::make_shared<UdevSerialPorts>();
    Station station(setup, call.ports, source);
    if (!call.logFile.isEmpty()) {
        if (auto error = station.OpenLog(call.logFile)) {
            reporter.Message(error->text, false);
            return reporter.Finish(kExitFileNotWritten);
        }
    }
    const InterruptWatch interrupt([&station](int) { station.Stop(); });
    QObject::connect(&station, &Station::Finished, QCoreApplication::instance(),
                     [](int exitCode) { QCoreApplication::exit(exitCode); });
    station.Start();
    return QCoreApplication::exec();
}

} // namespace pttprog::cli
