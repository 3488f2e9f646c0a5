#include "cli/station.h"

#include "cli/child_process.h"
#include "cli/files.h"
#include "cli/fleet_claims.h"
#include "cli/fleet_commands.h"
#include "cli/interrupt.h"
#include "cli/profile.h"
#include "cli/runner.h"
#include "protocol/messages.h"
#include "protocol/radio.h"
#include "serial/osname.h"
#include "serial/serialports.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <cstdio>

namespace pttprog::cli {

namespace {

struct StationText {
    Q_DECLARE_TR_FUNCTIONS(Station)
};

QString Now() {
    return QDateTime::currentDateTime()
        .toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
        .toString(Qt::ISODate);
}

// What a step's exit status says about the radio, for the line a dealer reads.
QString ExitMeaning(int exitCode) {
    switch (exitCode) {
    case kExitFileNotWritten:
        return StationText::tr("the backup could not be written; nothing was written to the radio");
    case kExitRefused:
        return StationText::tr("input refused; nothing was sent");
    case kExitLoginRefused:
        return StationText::tr("the radio refused the dealer password");
    case kExitNoAnswer:
        return StationText::tr("no answer from the radio");
    case kExitBlockFailed:
        return StationText::tr("a block could not be written or read");
    case kExitPortUnavailable:
        return StationText::tr("the port could not be used");
    case kExitDiffers:
        return StationText::tr("the radio does not hold the profile");
    default:
        return exitCode < 0 ? StationText::tr("the step ended abnormally")
                            : StationText::tr("exit status %1").arg(exitCode);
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

// A port's state, as the events name it: what the dealer is to do there.
const QString kStateWaiting = QStringLiteral("waiting");         // put a radio on
const QString kStateProgramming = QStringLiteral("programming"); // leave it
const QString kStateDone = QStringLiteral("done");               // take it off
const QString kStateFailed = QStringLiteral("failed");           // take it off, it is not programmed
const QString kStateUnusable = QStringLiteral("unusable");       // the port itself needs seeing to

const QString kHoldsProfile = QStringLiteral("holds the profile");
// How often a delivery list another program holds is tried again.
constexpr std::chrono::milliseconds kDeliveryRetry{2000};

// The dealer password a profile (checked by this station) gives the radio.
std::optional<QString> DealerPasswordSetBy(const QByteArray& profile) {
    const QJsonValue dealer =
        QJsonDocument::fromJson(profile).object().value("blocks").toObject().value("dealer");
    if (!dealer.toObject().contains(QStringLiteral("password")))
        return std::nullopt;
    return dealer.toObject().value(QStringLiteral("password")).toString();
}

// A port another program holds for a while is no sign of the radio on it. The step says so in
// the station's own language: it inherits PTTPROG_LANG.
bool PortBusy(int exitCode, const QJsonObject& answer) {
    return exitCode == kExitPortUnavailable && answer.value("message").toString() == msg::kPortBusy;
}

// What a check found the radio to hold, to be compared with the next check's; nothing when the
// check could not tell (the radio went quiet, a read failed part-way).
std::optional<QString> HeldByRadio(int exitCode, const QJsonObject& answer) {
    switch (exitCode) {
    case kExitSuccess:
        return kHoldsProfile;
    case kExitLoginRefused:
        return QStringLiteral("refuses the login");
    case kExitDiffers:
        return QString::fromUtf8(
            QJsonDocument(answer.value("differences").toArray()).toJson(QJsonDocument::Compact));
    default:
        return std::nullopt;
    }
}

// What the dealer is to do at the port, in the words of the terminal.
QString StateText(const QString& state) {
    if (state == kStateWaiting)
        return StationText::tr("waiting for a radio");
    if (state == kStateProgramming)
        return StationText::tr("programming");
    if (state == kStateDone)
        return StationText::tr("done, take it off");
    if (state == kStateFailed)
        return StationText::tr("failed, take it off");
    return StationText::tr("cannot use the port");
}

// Where a row's radio failed, for the summary.
QString FailedRowAt(const QString& step, const QString& block) {
    if (step != QStringLiteral("verify"))
        return StationText::tr("block %1").arg(BlockCaption(block));
    return block.isEmpty() ? StationText::tr("the verify")
                           : StationText::tr("the verify (block %1)").arg(BlockCaption(block));
}

// A text and what follows it, with the colon of the language.
QString Joined(const QString& text, const QString& more) {
    return more.isEmpty() ? text : StationText::tr("%1: %2").arg(text, more);
}

QString StepCaption(const QString& step) {
    if (step == QStringLiteral("load"))
        return StationText::tr("load", "step");
    if (step == QStringLiteral("verify"))
        return StationText::tr("verify", "step");
    return step;
}

// Where a radio failed, as the terminal line and the summary name it.
QString FailedAt(const QJsonObject& record) {
    const QString block = BlockCaption(record.value("block").toString());
    const QString step = StepCaption(record.value("step").toString());
    const bool atBlock = !record.value("block").toString().isEmpty();
    if (record.value("step").toString() == QStringLiteral("verify"))
        return atBlock ? StationText::tr("FAILED at the verify (block %1)").arg(block)
                       : StationText::tr("FAILED at the verify");
    if (record.value("written") == QJsonValue(false))
        return atBlock ? StationText::tr("FAILED before writing, at block %1").arg(block)
                       : StationText::tr("FAILED before writing, in %1").arg(step);
    return atBlock ? StationText::tr("FAILED at block %1").arg(block)
                   : StationText::tr("FAILED in %1").arg(step);
}

QString RadioLine(const QJsonObject& record) {
    QString head = QStringLiteral("%1  %2  %3  ")
                       .arg(ClockText(record.value("time")), record.value("port").toString(),
                            ForTerminal(record.value("version").toString()));
    const QString seconds = StationText::tr("%1 s").arg(record.value("seconds").toDouble(), 0, 'f', 1);
    if (record.contains("row"))
        head += StationText::tr("row %1 %2")
                    .arg(record.value("row").toInt())
                    .arg(ForTerminal(record.value("account").toString())) +
                QStringLiteral("  ");
    const QString then = QStringLiteral("  ") + StateText(record.value("state").toString());
    if (record.value("result").toString() == QStringLiteral("held"))
        return head +
               (record.contains("row")
                    ? StationText::tr("already programmed as row %1").arg(record.value("row").toInt())
                    : StationText::tr("already holds the profile")) +
               QStringLiteral("  ") + seconds + then + '\n';
    if (record.value("ok").toBool())
        return head + StationText::tr("programmed") + QStringLiteral("  ") + seconds + then + '\n';
    QString failure = Joined(FailedAt(record), record.value("message").toString());
    QStringList fields;
    for (const QJsonValue& difference : record.value("differences").toArray())
        fields << FieldCaption(difference.toObject().value("block").toString(),
                               difference.toObject().value("field").toString());
    if (!fields.isEmpty())
        failure += QStringLiteral(" [%1]").arg(fields.join(StationText::tr(", ")));
    failure = StationText::tr("%1 (exit %2: %3)")
                  .arg(failure, QString::number(record.value("exitCode").toInt()),
                       record.value("meaning").toString());
    // The bell calls the dealer back to the bench.
    return head + failure + QStringLiteral("  ") + seconds + then + QStringLiteral("\a\n");
}

QString SummaryText(const QJsonObject& summary) {
    const int programmed = summary.value("programmed").toInt();
    const int failed = summary.value("failed").toInt();
    const int held = summary.value("held").toInt();
    QString text = held > 0 ? StationText::tr("programmed %1, failed %2, already programmed %3")
                                  .arg(programmed)
                                  .arg(failed)
                                  .arg(held)
                            : StationText::tr("programmed %1, failed %2").arg(programmed).arg(failed);
    text += '\n';
    for (const QJsonValue& row : summary.value("failedRows").toArray())
        text += StationText::tr("row %1 %2 went into a radio that failed at %3")
                    .arg(row.toObject().value("row").toInt())
                    .arg(ForTerminal(row.toObject().value("account").toString()),
                         row.toObject().value("at").toString()) +
                '\n';
    return text;
}

// The fleet file at the start, with every row whose outcome is unknown: held until released.
QString FleetFileText(const QJsonObject& event) {
    const QString fleet = event.value("fleet").toString();
    QString text =
        StationText::tr("fleet: %1 \"%2\", %3 rows, %4 free")
            .arg(fleet, ForTerminal(event.value("name").toString()),
                 QString::number(event.value("rows").toInt()), QString::number(event.value("free").toInt())) +
        '\n';
    for (const QJsonValue& value : event.value("unknown").toArray()) {
        const QJsonObject row = value.toObject();
        if (row.value("pid").toInteger() == 0) { // carried over from an older station's log
            text +=
                StationText::tr("row %1 (%2): outcome unknown, taken in the %3 on %4 with no result; held "
                                "until its radio is checked and: pttprog-cli fleet release %5 --row %1")
                    .arg(row.value("row").toInt())
                    .arg(ForTerminal(row.value("account").toString()), row.value("host").toString(),
                         row.value("port").toString(), fleet) +
                '\n';
            continue;
        }
        text += StationText::tr(
                    "row %1 (%2): outcome unknown, its station (%3, process %4) stopped while loading it "
                    "on %5 at %6; held until its radio is checked and: pttprog-cli fleet release %7 "
                    "--row %1")
                    .arg(row.value("row").toInt())
                    .arg(ForTerminal(row.value("account").toString()), row.value("host").toString(),
                         QString::number(row.value("pid").toInteger()), row.value("port").toString(),
                         ClockText(row.value("claimed")), fleet) +
                '\n';
    }
    return text;
}

QString FleetLine(const QJsonObject& event) {
    const QString list = event.value("list").toString();
    const int rows = event.value("rows").toInt();
    if (event.value("next").isNull())
        return StationText::tr("fleet: %1, %2 rows; all taken in the log").arg(list, QString::number(rows));
    return StationText::tr("fleet: %1, %2 rows; %3 taken in the log, starting at row %4")
        .arg(list, QString::number(rows), QString::number(event.value("taken").toInt()),
             QString::number(event.value("next").toInt()));
}

QString FleetServerLine(const QJsonObject& event) {
    const QString time = ClockText(event.value("time"));
    if (event.value("reachable").toBool())
        return StationText::tr("%1  the fleet server answers again").arg(time);
    return StationText::tr("%1  the fleet server cannot be reached (%2): no radio is started until it "
                           "answers; results wait on this machine meanwhile")
        .arg(time, event.value("detail").toString());
}

QString StoppingLine(const QJsonObject& event) {
    const QStringList ports = event.value("finishing").toVariant().toStringList();
    if (ports.isEmpty())
        return StationText::tr("stopping");
    return StationText::tr("stopping: finishing the radio on %1 (Ctrl+C again stops at once, "
                           "leaving it unreported)")
        .arg(ports.join(StationText::tr(", ")));
}

// The lines of a port's own events: its time and name, then what the dealer is to do there.
QString PortLineText(const QString& kind, const QJsonObject& event) {
    const QString head =
        QStringLiteral("%1  %2  ").arg(ClockText(event.value("time")), event.value("port").toString());
    if (kind == QStringLiteral("waiting"))
        return head + StateText(kStateWaiting);
    if (kind == QStringLiteral("loading"))
        return head + (event.contains("row") ? StationText::tr("programming row %1 %2")
                                                   .arg(event.value("row").toInt())
                                                   .arg(ForTerminal(event.value("account").toString()))
                                             : StateText(kStateProgramming));
    if (kind == QStringLiteral("state"))
        return head + Joined(StateText(event.value("state").toString()), event.value("message").toString());
    if (kind == QStringLiteral("returned"))
        return head +
               StationText::tr("row %1 %2 given back: %3")
                   .arg(event.value("row").toInt())
                   .arg(ForTerminal(event.value("account").toString()), event.value("reason").toString());
    const QString message = event.value("message").toString();
    return head + (event.contains("detail") ? StationText::tr("cannot use the port: %1 (%2)")
                                                  .arg(message, event.value("detail").toString())
                                            : StationText::tr("cannot use the port: %1").arg(message));
}

QString EventText(const QJsonObject& event) {
    const QString kind = event.value("event").toString();
    const QString time = ClockText(event.value("time"));
    if (kind == QStringLiteral("fleet"))
        return FleetLine(event);
    if (kind == QStringLiteral("fleetServer"))
        return FleetServerLine(event);
    if (kind == QStringLiteral("rowsOut"))
        return event.contains("rows")
                   ? StationText::tr("all %1 rows of the list are taken; the station takes no more radios")
                         .arg(event.value("rows").toInt())
                   : StationText::tr("all rows of the fleet are taken; the station takes no more radios");
    if (kind == QStringLiteral("fileHeld"))
        return StationText::tr("%1  the delivery list %2 cannot be written (%3): if another program has it "
                               "open (a spreadsheet), close it there; every row is kept and written once it "
                               "can be")
            .arg(time, event.value("path").toString(), event.value("detail").toString());
    if (kind == QStringLiteral("fileFree"))
        return StationText::tr("%1  the delivery list %2 is written again, every row in it")
            .arg(time, event.value("path").toString());
    if (kind == QStringLiteral("start"))
        return StationText::tr("station: %1 (sha256 %2); Ctrl+C stops")
            .arg(event.value("profile").toString(), event.value("sha256").toString());
    if (kind == QStringLiteral("stopping"))
        return StoppingLine(event);
    return PortLineText(kind, event);
}

QString EventLine(const QJsonObject& event) {
    const QString kind = event.value("event").toString();
    if (kind == QStringLiteral("radio"))
        return RadioLine(event);
    if (kind == QStringLiteral("summary"))
        return SummaryText(event);
    if (kind == QStringLiteral("fleetFile"))
        return FleetFileText(event);
    return EventText(event) + '\n';
}

} // namespace

// ---- one port's line of work ----

PortLine::PortLine(const StationSetup& setup, RadioLedger& ledger, QString port, QObject* parent)
    : QObject(parent)
    , setup_(setup)
    , ledger_(ledger)
    , port_(std::move(port)) {
    SetUpChild(child_);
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
    if (running_ == Running::Poll || running_ == Running::Check)
        EndChild(child_); // it only reads: it closes the port and ends at once
    else if (running_ == Running::Nothing)
        emit WentIdle();
}

void PortLine::EnterWaiting() {
    stage_ = Stage::Waiting;
    emit Event({{"event", "waiting"}, {"time", Now()}, {"port", port_}, {"state", kStateWaiting}});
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

// What a step loads or compares reaches it on its standard input: no copy of it is left on the
// disk, whatever becomes of the station.
void PortLine::Start(Running what, const QStringList& arguments, const std::optional<QString>& login,
                     const QByteArray& input) {
    running_ = what;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (login)
        environment.insert(QString::fromLatin1(kDealerVariable), *login);
    child_.setProcessEnvironment(environment);
    child_.start(setup_.program,
                 setup_.childOptions + QStringList{QStringLiteral("--port"), port_} + arguments);
    child_.write(input);
    child_.closeWriteChannel();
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
    case Running::Check:
        if (wanted_)
            CheckDone(code, answer);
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
        if (stage_ == Stage::Watching) // the radio left on it is still to be taken off
            emit Event({{"event", "state"}, {"time", Now()}, {"port", port_}, {"state", watchedState_}});
        else
            EnterWaiting();
        return;
    }
    QJsonObject event{{"event", "port"},
                      {"time", Now()},
                      {"port", port_},
                      {"state", kStateUnusable},
                      {"message", answer.value("message")}};
    if (answer.contains("detail"))
        event.insert("detail", answer.value("detail"));
    emit Event(event);
}

// Gone once the port went, or once it has missed every poll for a while: counted between the
// starts of the missed polls, so that a slow poll does not shorten the while.
bool PortLine::RadioGone(int exitCode) {
    if (exitCode == kExitPortUnavailable)
        return true;
    if (!missingSince_)
        missingSince_ = pollStarted_;
    return std::chrono::milliseconds(missingSince_->msecsTo(pollStarted_)) >= setup_.goneAfter;
}

// A radio that missed a poll may have been swapped meanwhile: what it holds is looked into
// once it answers again.
void PortLine::RadioMissed(int exitCode, const QJsonObject& answer) {
    checkDue_ = true;
    if (PortBusy(exitCode, answer))
        return;
    if (RadioGone(exitCode)) {
        missingSince_.reset();
        EnterWaiting(); // the radio was taken away
    }
}

void PortLine::PollDone(int exitCode, const QJsonObject& answer) {
    if (exitCode != kExitSuccess) {
        if (stage_ == Stage::Watching)
            RadioMissed(exitCode, answer);
        NotePortState(exitCode, answer);
        SchedulePoll();
        return;
    }
    missingSince_.reset();
    NotePortState(exitCode, answer);
    lastVersion_ = answer.value("version").toString().trimmed();
    if (stage_ != Stage::Watching)
        NewRadio(lastVersion_);
    else if (CheckDue())
        StartCheck();
    else
        SchedulePoll();
}

void PortLine::NewRadio(const QString& version) {
    version_ = version;
    login_.reset();
    radioStarted_ = QDateTime::currentDateTime();
    rowAskedFor_ = false;
    StartLoad(std::nullopt);
}

bool PortLine::CheckDue() const {
    return checkDue_ || !lastCheck_.isValid() ||
           std::chrono::milliseconds(lastCheck_.msecsTo(QDateTime::currentDateTimeUtc())) >=
               setup_.checkPeriod;
}

// A login and a read of what the radio holds, compared with what it was given: the profile's
// dealer password opens a radio that holds the profile; any other radio is found so.
void PortLine::StartCheck() {
    Start(Running::Check, {QStringLiteral("verify"), kStandardInput}, DealerPasswordSetBy(watchedProfile_),
          watchedProfile_);
}

void PortLine::CheckDone(int exitCode, const QJsonObject& answer) {
    const std::optional<QString> held = HeldByRadio(exitCode, answer);
    if (!held) {
        // A read that failed once the radio had answered the login says nothing of its going.
        if (exitCode == kExitNoAnswer || exitCode == kExitPortUnavailable)
            RadioMissed(exitCode, answer);
        NotePortState(exitCode, answer);
        SchedulePoll();
        return;
    }
    checkDue_ = false;
    lastCheck_ = QDateTime::currentDateTimeUtc();
    if (!held_)
        held_ = held; // the first look at a radio that failed, or was given nothing
    if (*held_ == *held) {
        SchedulePoll();
        return;
    }
    NewRadio(lastVersion_); // another radio: the dealer swapped them between two polls
}

void PortLine::StartLoad(std::optional<int> row) {
    load_ = {};
    const std::optional<LoadTicket> ticket = ledger_.BeforeLoad(port_, version_, row);
    if (!ticket && ledger_.Waits()) {
        stage_ = Stage::Waiting;
        SchedulePoll();
        return;
    }
    if (!ticket) {
        LeaveAlone(
            QCoreApplication::translate("Station", "nothing was written: the station takes no radio now"));
        return;
    }
    ticket_ = *ticket;
    stage_ = Stage::Programming;
    // A radio that already holds what it would get is written nothing: one that restarted, or
    // missed polls, is not programmed twice.
    QStringList load{QStringLiteral("load"), kStandardInput, QStringLiteral("--if-differs")};
    QByteArray input = ticket_.profile;
    if (!setup_.backup)
        load << QStringLiteral("--no-backup");
    if (!setup_.fleetRows.isEmpty()) {
        load << QStringLiteral("--fleet-rows") << kStandardInput;
        // Joined as text: a large fleet's rows as a JSON tree would hold many times their size.
        input = "{\"profile\":" + QJsonDocument::fromJson(ticket_.profile).toJson(QJsonDocument::Compact) +
                ",\"rows\":" + setup_.fleetRows + '}';
    }
    if (ticket_.heldOnly)
        load << QStringLiteral("--held-only");
    loadArguments_ = load;
    loadInput_ = input;
    Start(Running::Load, load, login_, input);
}

// The radio on the cable gets nothing: it waits there to be taken off.
void PortLine::LeaveAlone(const QString& why) {
    Watch(setup_.profileBytes, std::nullopt, kStateFailed);
    emit Event(
        {{"event", "state"}, {"time", Now()}, {"port", port_}, {"state", kStateFailed}, {"message", why}});
    SchedulePoll();
}

// Until it goes, or is found to be another radio.
void PortLine::Watch(const QByteArray& profile, std::optional<QString> held, const QString& state) {
    stage_ = Stage::Watching;
    watchedProfile_ = profile;
    checkDue_ = !held.has_value();
    held_ = std::move(held);
    lastCheck_ = QDateTime::currentDateTimeUtc();
    watchedState_ = state;
}

void PortLine::LoadDone(int exitCode, const QJsonObject& answer) {
    // A radio that refuses the station's dealer password may hold the one the profile gives: a
    // radio the profile was loaded into, whole or in part, before a restart. It is asked with
    // that one too, and known then by what it holds.
    // A wrong password goes unanswered, as a radio that is gone would.
    const bool loginFailed = (exitCode == kExitLoginRefused || exitCode == kExitNoAnswer) &&
                             answer.value("written") == QJsonValue(false);
    if (loginFailed && !login_ && wanted_) {
        login_ = DealerPasswordSetBy(ticket_.profile);
        if (login_ && *login_ != NameFromOs(qgetenv(kDealerVariable))) {
            Start(Running::Load, loadArguments_, login_, loadInput_);
            return;
        }
    }
    load_ = answer;
    const bool nothingWritten = answer.value("written") == QJsonValue(false);
    if (exitCode == kExitSuccess && nothingWritten && !answer.value("held").toBool()) {
        // Another row's radio (or, for a row of a radio that failed, another radio).
        if (ticket_.fresh)
            ledger_.GiveBack(port_, ticket_, answer.value("message").toString());
        ledger_.Release(ticket_);
        const QJsonValue heldRow = answer.value("heldRow");
        if (wanted_ && heldRow.isDouble() && !std::exchange(rowAskedFor_, true)) {
            StartLoad(heldRow.toInt());
            return;
        }
        LeaveAlone(answer.value("message").toString());
        return;
    }
    if (exitCode != kExitSuccess || nothingWritten) {
        if (exitCode != kExitSuccess && nothingWritten && ticket_.fresh)
            ledger_.GiveBack(port_, ticket_, FailedBeforeAnyWrite());
        Report(exitCode, answer, QStringLiteral("load"));
        return;
    }
    // The load read every block back already; the verify is a second look, in a login of its
    // own, at what the radio holds once the load has ended: with the dealer password the
    // profile gave it, when it gave one.
    Start(Running::Verify, {QStringLiteral("verify"), kStandardInput}, DealerPasswordSetBy(ticket_.profile),
          ticket_.profile);
}

void PortLine::VerifyDone(int exitCode, const QJsonObject& answer) {
    Report(exitCode, answer, QStringLiteral("verify"));
}

void PortLine::Report(int exitCode, const QJsonObject& answer, const QString& step) {
    const bool ok = exitCode == kExitSuccess;
    const bool held = ok && answer.value("held").toBool();
    const double seconds = static_cast<double>(radioStarted_.msecsTo(QDateTime::currentDateTime())) / 1000.0;
    QJsonObject record{
        {"event", "radio"},
        {"time", radioStarted_.toOffsetFromUtc(radioStarted_.offsetFromUtc()).toString(Qt::ISODate)},
        {"port", port_},
        {"version", version_},
        {"profile", setup_.profile},
        {"sha256", setup_.profileSha256},
        {"ok", ok},
        {"result", held ? "held"
                   : ok ? "programmed"
                        : "failed"},
        {"state", ok ? kStateDone : kStateFailed},
        {"exitCode", exitCode},
        {"seconds", std::round(seconds * 10.0) / 10.0},
        {"blocksWritten", BlocksWritten(load_)},
        // Whether anything may have reached the radio's memory: only a load that says it
        // stopped before its first write (or wrote nothing on purpose) wrote nothing.
        {"written", load_.value("written") != QJsonValue(false)},
        {"backup", load_.contains("backup") ? load_.value("backup") : QJsonValue()},
    };
    if (ticket_.row) {
        record.insert("row", *ticket_.row);
        record.insert("account", ticket_.account);
    }
    if (!ok) {
        record.insert("step", step);
        record.insert("meaning", ExitMeaning(exitCode));
        for (const char* key : {"block", "message", "detail", "differences"})
            if (answer.contains(key))
                record.insert(key, answer.value(key));
    }
    // A radio that holds the profile was just found so; what a failed one holds is looked into
    // at once, so that it is not loaded again while it stays on the cable.
    Watch(ticket_.profile, ok ? std::optional<QString>(kHoldsProfile) : std::nullopt,
          ok ? kStateDone : kStateFailed);
    emit RadioDone(record); // recorded before the row is let go: a row without a record goes back
    ledger_.Release(ticket_);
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
    fleetRetry_.setInterval(1000);
    connect(&fleetRetry_, &QTimer::timeout, this, &Station::RetryFleet);
    fleetBeat_.setInterval(std::chrono::seconds(ledger::kBeatSeconds));
    connect(&fleetBeat_, &QTimer::timeout, this, [this] {
        fleetFile_->Beat();
        NoteFleetReach();
    });
}

Station::~Station() = default;

std::optional<FileError> Station::OpenLog(const QString& path) {
    logPath_ = path;
    return log_.Open(path);
}

void Station::UseFleetFile(std::unique_ptr<FleetClaims> claims) {
    fleetFile_ = std::move(claims);
}

void Station::UseFleet(FleetList list, RowHistory history) {
    fleet_.emplace(Fleet{std::move(list), std::move(history), {}, false});
}

// Appends the record and syncs it to the disk; false when it could not be kept.
bool Station::Log(const QJsonObject& record) {
    if (!log_.IsOpen())
        return true;
    if (auto error = log_.Append(QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n')) {
        logFailed_ = true;
        PrintError(error->text);
        return false;
    }
    return true;
}

std::optional<int> Station::NextFreeRow() const {
    for (const FleetRow& row : fleet_->list.rows)
        if (!fleet_->history.taken.contains(row.row) && !fleet_->inUse.contains(row.row))
            return row.row;
    return std::nullopt;
}

// A row whose radio failed after something was written to it, waiting for that radio.
std::optional<int> Station::PartFailedRow() const {
    for (const auto& [row, radio] : fleet_->history.lastRadio)
        if (FailedAfterWriting(radio) && !fleet_->inUse.contains(row))
            return row;
    return std::nullopt;
}

QJsonObject Station::RowRecord(const QString& kind, const QString& port, int row) const {
    return {{"event", kind},
            {"time", Now()},
            {"port", port},
            {"row", row},
            {"account", fleet_->list.rows[static_cast<size_t>(row - 1)].account}};
}

LoadTicket Station::TicketFor(int row, bool fresh, bool heldOnly) const {
    const FleetRow& listed = fleet_->list.rows[static_cast<size_t>(row - 1)];
    return LoadTicket{ProfileJson(listed.profile), row, listed.account, fresh, heldOnly};
}

std::optional<LoadTicket> Station::BeforeLoad(const QString& port, const QString& version,
                                              std::optional<int> row) {
    if (stopping_)
        return std::nullopt;
    QJsonObject record{{"event", "loading"},
                       {"time", Now()},
                       {"port", port},
                       {"state", kStateProgramming},
                       {"version", version},
                       {"profile", setup_.profile},
                       {"sha256", setup_.profileSha256}};
    if (fleetFile_)
        return ClaimFromFleetFile(port, version, row, record);
    if (!fleet_) {
        if (!Log(record))
            return LogLost(); // no radio is written without a record
        Print(record);
        return LoadTicket{setup_.profileBytes, std::nullopt, {}, false, false};
    }
    // A row asked for (the one a radio holds) may be free still: taken here, it goes back as
    // any other when the radio fails before writing.
    bool fresh = row && !fleet_->history.taken.contains(*row);
    bool heldOnly = false;
    if (!row) {
        row = NextFreeRow();
        fresh = row.has_value();
    }
    if (!row) {
        if (!std::exchange(fleet_->rowsOutSaid, true))
            Print({{"event", "rowsOut"},
                   {"time", Now()},
                   {"rows", static_cast<int>(fleet_->list.rows.size())}});
        // Only a radio that failed part-way, back on the cable, still gets its row.
        row = PartFailedRow();
        heldOnly = row.has_value();
    }
    if (!row || fleet_->inUse.contains(*row))
        return std::nullopt;
    const LoadTicket ticket = TicketFor(*row, fresh, heldOnly);
    record.insert("row", *row);
    record.insert("account", ticket.account);
    // Taken before the radio's first write: neither a crash nor a restart hands it out twice.
    if (!Log(record))
        return LogLost();
    fleet_->history.taken.insert(*row);
    fleet_->inUse[*row] = port;
    Print(record);
    return ticket;
}

std::optional<LoadTicket> Station::ClaimFromFleetFile(const QString& port, const QString& version,
                                                      std::optional<int> row, QJsonObject record) {
    // No radio is started without a committed claim: while the server is out of reach, the
    // radios wait.
    if (!fleetFile_->Reachable())
        return std::nullopt;
    bool rowsOut = false;
    auto taken = fleetFile_->Take(port, version, row, rowsOut);
    if (rowsOut && !std::exchange(fleetFileRowsOutSaid_, true))
        Print({{"event", "rowsOut"}, {"time", Now()}, {"fleet", fleetFile_->Path()}});
    if (const auto* error = std::get_if<ledger::Error>(&taken)) {
        if (fleetFile_->Reachable())
            FleetFileLost(error->text);
        NoteFleetReach();
        return std::nullopt;
    }
    std::optional<LoadTicket> ticket = std::get<std::optional<LoadTicket>>(taken);
    if (!ticket)
        return std::nullopt;
    record.insert("row", *ticket->row);
    record.insert("account", ticket->account);
    if (!Log(record)) {
        fleetFile_->GiveBack(
            *ticket->row, QCoreApplication::translate("Station", "the station's log could not be written"));
        return LogLost();
    }
    Print(record);
    return ticket;
}

// A fleet that cannot be written takes no more radios: the station stops.
void Station::FleetFileLost(const QString& text) {
    logFailed_ = true;
    PrintError(QCoreApplication::translate("Station", "%1; the station stops").arg(text));
    Stop();
}

bool Station::Waits() const {
    return fleetFile_ && !fleetFile_->Reachable() && !stopping_;
}

// Said once each time the fleet server goes out of reach and comes back; tried again meanwhile,
// and while steps wait to be recorded there.
void Station::NoteFleetReach() {
    if (!fleetFile_)
        return;
    if (!fleetFile_->Reachable() || fleetFile_->StepsWaiting()) {
        if (!fleetRetry_.isActive())
            fleetRetry_.start();
    } else {
        fleetRetry_.stop();
    }
    if (fleetFile_->Reachable() == fleetReachableSaid_)
        return;
    fleetReachableSaid_ = fleetFile_->Reachable();
    QJsonObject event{{"event", "fleetServer"}, {"time", Now()}, {"reachable", fleetReachableSaid_}};
    if (const auto& why = fleetFile_->LostBecause())
        event.insert("detail", *why);
    Print(event);
}

void Station::RetryFleet() {
    if (const auto refused = fleetFile_->Retry()) {
        logFailed_ = true;
        PrintError(refused->text);
    }
    NoteFleetReach();
}

// Without a record no radio may be written: the station stops.
std::nullopt_t Station::LogLost() {
    PrintError(QCoreApplication::translate("Station", "the log cannot be written; the station stops"));
    Stop();
    return std::nullopt;
}

void Station::GiveBack(const QString& port, const LoadTicket& ticket, const QString& reason) {
    if (fleetFile_ && ticket.row) {
        if (const auto failure = fleetFile_->GiveBack(*ticket.row, reason))
            FleetFileLost(failure->text);
        NoteFleetReach();
        fleetFileRowsOutSaid_ = false;
        Print({{"event", "returned"},
               {"time", Now()},
               {"port", port},
               {"row", *ticket.row},
               {"account", ticket.account},
               {"reason", reason}});
        return;
    }
    if (!fleet_ || !ticket.row)
        return;
    QJsonObject record = RowRecord(QStringLiteral("returned"), port, *ticket.row);
    record.insert("reason", reason);
    Log(record);
    fleet_->history.taken.erase(*ticket.row);
    fleet_->rowsOutSaid = false;
    Print(record);
}

void Station::Release(const LoadTicket& ticket) {
    if (fleetFile_ && ticket.row) {
        if (const auto failure = fleetFile_->Release(*ticket.row))
            FleetFileLost(failure->text);
        NoteFleetReach();
    }
    if (fleet_ && ticket.row)
        fleet_->inUse.erase(*ticket.row);
}

// The rows that went into radios which then failed, with where they failed.
QJsonArray Station::FailedRows() const {
    QJsonArray rows;
    if (!fleet_)
        return rows;
    for (const auto& [row, radio] : fleet_->history.lastRadio)
        if (FailedAfterWriting(radio)) {
            const QString block = radio.value("block").toString();
            const QString step = radio.value("step").toString();
            rows.append(QJsonObject{{"row", row},
                                    {"account", radio.value("account")},
                                    {"block", block.isEmpty() ? QJsonValue() : QJsonValue(block)},
                                    {"step", step},
                                    {"at", FailedRowAt(step, block)}});
        }
    return rows;
}

// Written whole each time from the rows the station holds: a list that could not be written
// once loses nothing, the next write has every row.
void Station::KeepDeliveryList() {
    const QString path = DeliveryPath(logPath_);
    const auto saved = SaveFileAtomically(path, DeliveryCsv(fleet_->list, fleet_->history),
                                          QCoreApplication::translate("Station", "delivery list"));
    if (const auto* error = std::get_if<FileError>(&saved))
        DeliveryListHeld(path, error->text);
    else if (deliveryHeld_)
        DeliveryListFree(path);
}

// Said once, at once; the radios go on, and the list is tried again every few seconds.
void Station::DeliveryListHeld(const QString& path, const QString& detail) {
    if (std::exchange(deliveryHeld_, true))
        return;
    deliveryRetry_.setInterval(kDeliveryRetry);
    connect(&deliveryRetry_, &QTimer::timeout, this, &Station::KeepDeliveryList, Qt::UniqueConnection);
    deliveryRetry_.start();
    Print({{"event", "fileHeld"},
           {"time", Now()},
           {"file", "delivery"},
           {"path", ShownPath(path)},
           {"detail", detail}});
}

void Station::DeliveryListFree(const QString& path) {
    deliveryHeld_ = false;
    deliveryRetry_.stop();
    Print({{"event", "fileFree"}, {"time", Now()}, {"file", "delivery"}, {"path", ShownPath(path)}});
}

// Every row with its account and whether the log has it taken, for a window that shows the list.
QJsonArray Station::FleetTable() const {
    QJsonArray table;
    for (const FleetRow& row : fleet_->list.rows)
        table.append(QJsonObject{
            {"row", row.row}, {"account", row.account}, {"taken", fleet_->history.taken.contains(row.row)}});
    return table;
}

void Station::Start() {
    Print({{"event", "start"},
           {"time", Now()},
           {"profile", setup_.profile},
           {"sha256", setup_.profileSha256},
           {"ports", QJsonArray::fromStringList(givenPorts_)}});
    if (fleetFile_) {
        auto event = fleetFile_->StartEvent();
        if (const auto* error = std::get_if<ledger::Error>(&event))
            return FleetFileLost(error->text);
        QJsonObject start = std::get<QJsonObject>(event);
        start.insert("time", Now());
        Print(start);
        RetryFleet(); // steps left by a station of this machine that ended before sending them
        fleetFile_->Beat();
        fleetBeat_.start();
    }
    if (fleet_) {
        const std::optional<int> next = NextFreeRow();
        Print({{"event", "fleet"},
               {"time", Now()},
               {"list", fleet_->list.path},
               {"rows", static_cast<int>(fleet_->list.rows.size())},
               {"taken", static_cast<int>(fleet_->history.taken.size())},
               {"next", next ? QJsonValue(*next) : QJsonValue()},
               {"table", FleetTable()}});
    }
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
    auto& line = lines_.emplace_back(std::make_unique<PortLine>(setup_, *this, port));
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
    if (record.value("result").toString() == QStringLiteral("held"))
        ++held_;
    else
        ++(record.value("ok").toBool() ? programmed_ : failed_);
    Print(record);
    Log(record);
    if (fleetFile_ && record.contains("row")) {
        if (const auto failure = fleetFile_->Record(record))
            FleetFileLost(failure->text);
        NoteFleetReach();
    }
    if (fleet_ && record.contains("row")) {
        NoteRadio(fleet_->history, record);
        KeepDeliveryList();
    }
    // Refused input is refused for every radio alike: no point waiting for the next one.
    if (record.value("exitCode").toInt() == kExitRefused) {
        PrintError(QCoreApplication::translate("Station", "the load refused its input; the station stops"));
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
    fleetBeat_.stop();
    if (fleet_)
        KeepDeliveryList(); // before the exit status: a list that cannot be written is a failure
    deliveryRetry_.stop();
    if (deliveryHeld_) {
        logFailed_ = true;
        PrintError(QCoreApplication::translate(
                       "Station", "the delivery list %1 is still not written: close it in the program that "
                                  "holds it; its rows are in the log %2, and the next start writes them")
                       .arg(ShownPath(DeliveryPath(logPath_)), ShownPath(logPath_)));
    }
    if (fleetFile_ && fleetFile_->StepsWaiting()) {
        RetryFleet();
        if (fleetFile_->StepsWaiting()) {
            logFailed_ = true;
            PrintError(QCoreApplication::translate(
                           "Station", "results wait in %1 for the fleet server; the next station on this "
                                      "fleet on this machine sends them")
                           .arg(fleetFile_->SpoolPath()));
        }
    }
    const int exitCode = logFailed_ ? kExitFileNotWritten : failed_ > 0 ? kExitStationFailures : kExitSuccess;
    QJsonObject summary{{"event", "summary"}, {"time", Now()}, {"programmed", programmed_},
                        {"failed", failed_},  {"held", held_}, {"exitCode", exitCode}};
    if (fleet_) {
        summary.insert("failedRows", FailedRows());
        const std::optional<int> next = NextFreeRow();
        summary.insert("nextRow", next ? QJsonValue(*next) : QJsonValue());
        summary.insert("delivery", ShownPath(DeliveryPath(logPath_)));
    }
    Print(summary);
    emit Finished(exitCode);
}

// ---- station FILE ----

namespace {

// The list's accounts by row, for the children: a radio that holds one is that row's radio.
QByteArray FleetRowsJson(const FleetList& list) {
    QJsonArray rows;
    for (const FleetRow& row : list.rows)
        rows.append(QJsonObject{{"row", row.row}, {"account", row.account}});
    return QJsonDocument(rows).toJson(QJsonDocument::Compact);
}

// The list checked against the profile, and what the locked log says of its rows.
struct FleetStart {
    FleetList list;
    RowHistory history;
};
std::variant<FleetStart, Refusal> CheckedFleet(const Invocation& call, const Profile& profile,
                                               const LogLock& log) {
    auto list = ReadFleetList(call.fleetFile, profile, call.listEncoding);
    if (auto* refusal = std::get_if<Refusal>(&list))
        return *refusal;
    const auto contents = log.Contents();
    if (const auto* error = std::get_if<FileError>(&contents))
        return Refusal{error->text, {}};
    auto history = ReadRowHistory(std::get<QByteArray>(contents), call.logFile, std::get<FleetList>(list));
    if (auto* refusal = std::get_if<Refusal>(&history))
        return *refusal;
    return FleetStart{std::move(std::get<FleetList>(list)), std::move(std::get<RowHistory>(history))};
}

// A station on a fleet file: the fleet, and the profile it holds. Without one, the profile file.
struct StationInput {
    std::unique_ptr<ledger::Ledger> fleet;
    QByteArray profile;
};
std::variant<StationInput, Refusal> StationProfile(const Invocation& call) {
    if (call.file.isEmpty()) {
        auto opened = OpenFleet(call);
        if (const auto* error = std::get_if<ledger::Error>(&opened))
            return Refusal{error->text, {}};
        auto fleet = std::move(std::get<std::unique_ptr<ledger::Ledger>>(opened));
        const auto info = fleet->Info();
        if (const auto* error = std::get_if<ledger::Error>(&info))
            return Refusal{error->text, {}};
        return StationInput{std::move(fleet), std::get<ledger::FleetInfo>(info).profile};
    }
    if (!call.fleetFile.isEmpty() && IsFleetFile(call.fleetFile))
        return Refusal{StationText::tr("%1 is a fleet file: it holds its own profile").arg(call.fleetFile),
                       StationText::tr("start the station with --fleet %1 alone").arg(call.fleetFile)};
    auto contents = ReadProfileFile(call.file);
    if (auto* error = std::get_if<FileError>(&contents))
        return Refusal{error->text, {}};
    return StationInput{nullptr, std::get<QByteArray>(contents)};
}

// Most often another program holds the log open (an editor, a spreadsheet): say which file it
// is and what to do. The window names it by "unwritable" in its own words.
int LogNotWritten(Reporter& reporter, const QString& path, const FileError& error) {
    reporter.Set("unwritable", QStringLiteral("log"));
    reporter.Set("path", ShownPath(path));
    reporter.Message(error.text, false);
    reporter.Detail(StationText::tr("the station's log %1 cannot be written: if another program has it open, "
                                    "close it there and start the station again")
                        .arg(ShownPath(path)));
    return reporter.Finish(kExitFileNotWritten);
}

} // namespace

int RunStation(const Invocation& call, Reporter& reporter) {
    reporter.Set(call.file.isEmpty() ? "fleet" : "file", call.file.isEmpty() ? call.fleetFile : call.file);
    auto input = StationProfile(call);
    if (const auto* refusal = std::get_if<Refusal>(&input))
        return Refused(reporter, *refusal);
    std::unique_ptr<ledger::Ledger> fleetFile = std::move(std::get<StationInput>(input).fleet);
    const QByteArray bytes = std::get<StationInput>(input).profile;
    const auto profile = CheckedProfileBytes(bytes);
    if (const auto* refusal = std::get_if<Refusal>(&profile))
        return Refused(reporter, *refusal);
    // Every radio logs in as a load would, so the login is checked as a load checks it.
    const auto login = CheckedLogin(call, Block::Main, true);
    if (const auto* refusal = std::get_if<Refusal>(&login))
        return Refused(reporter, *refusal);
    if (call.ports.contains(QString()))
        return Refused(reporter,
                       {StationText::tr("no serial port"), StationText::tr("--port names no port")});

    LogLock logLock;
    if (!call.logFile.isEmpty())
        if (auto error = logLock.Lock(call.logFile)) {
            if (logLock.HeldElsewhere())
                return Refused(reporter, {error->text, {}});
            return LogNotWritten(reporter, call.logFile, *error);
        }
    std::optional<FleetStart> fleet;
    if (!call.fleetFile.isEmpty() && !fleetFile) {
        auto checked = CheckedFleet(call, std::get<Profile>(profile), logLock);
        if (const auto* refusal = std::get_if<Refusal>(&checked))
            return Refused(reporter, *refusal);
        fleet = std::move(std::get<FleetStart>(checked));
    }

    StationSetup setup;
    setup.program = QCoreApplication::applicationFilePath();
    setup.profile = QFileInfo(call.file.isEmpty() ? call.fleetFile : call.file).absoluteFilePath();
    setup.profileBytes = bytes;
    setup.profileSha256 =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    // The children inherit the dealer password in their environment, which only this user
    // can read: arguments are shown to every user of the machine.
    qputenv(kDealerVariable, NameToOs(call.dealer));
    setup.childOptions = {QStringLiteral("--interval"), QString::number(call.intervalMs),
                          QStringLiteral("--json")};
    setup.backup = call.backup;
    setup.json = call.json;
    std::unique_ptr<FleetClaims> claims;
    if (fleetFile) {
        // A fleet on a server may be out of reach for a while: results wait on this machine.
        std::optional<FleetSpool> spool;
        if (!call.server.isEmpty())
            spool.emplace(FleetSpool::FolderFor(call.server, call.fleetFile));
        claims = std::make_unique<FleetClaims>(std::move(fleetFile), call.fleetFile,
                                               std::get<Profile>(profile), std::move(spool));
        auto rows = claims->RowsJson();
        if (const auto* error = std::get_if<ledger::Error>(&rows))
            return Refused(reporter, {error->text, {}});
        setup.fleetRows = std::get<QByteArray>(rows);
    } else if (fleet) {
        setup.fleetRows = FleetRowsJson(fleet->list);
    }

    std::shared_ptr<SerialPortSource> source;
    if (call.ports.isEmpty())
        source = std::make_shared<SystemSerialPorts>();
    Station station(setup, call.ports, source);
    if (!call.logFile.isEmpty()) {
        if (auto error = station.OpenLog(call.logFile))
            return LogNotWritten(reporter, call.logFile, *error);
    }
    if (fleet)
        station.UseFleet(std::move(fleet->list), std::move(fleet->history));
    if (claims)
        station.UseFleetFile(std::move(claims));
    const InterruptWatch interrupt([&station](int) { station.Stop(); });
    // Queued: a station that finishes at its start (a fleet it cannot read) ends the loop it runs in.
    QObject::connect(
        &station, &Station::Finished, QCoreApplication::instance(),
        [](int exitCode) { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
    station.Start();
    return QCoreApplication::exec();
}

} // namespace pttprog::cli
