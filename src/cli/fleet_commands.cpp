/*
 * Runs the fleet subcommands: making a server's schema, creating a fleet from a profile and a
 * list, and, on a fleet opened as a file or on a server, adding rows, showing status, exporting
 * the delivery list, showing an account's history and releasing a row. RunFleet dispatches on the
 * action; init and create run without an opened fleet, and the rest share the ledger Opened
 * returns. Each command reports through the Reporter: Set for machine-readable fields, Message or
 * Output for text, and Finish for the exit code. Ledger errors end through LedgerFailed in a
 * refusal or a not-written exit.
 */
#include "cli/fleet_commands.h"

#include "cli/files.h"
#include "cli/fleet.h"
#include "cli/runner.h"
#include "ledger/ledger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <map>

namespace pttprog::cli {

namespace {

using ledger::Ledger;
using ledger::RowState;

// Gives tr() the translation context FleetCommands for the texts below.
struct FleetCommandsText {
    Q_DECLARE_TR_FUNCTIONS(FleetCommands)
};

// Profile paths of the account and terminal ID columns, used to find a duplicate's column in the
// list.
const QString kAccountPath = QStringLiteral("main.account");
const QString kTerminalIdPath = QStringLiteral("gps.terminalId");

// A row carried over from an older station's log names that log where a claim names its station
// (and no process).
const QString kCarriedFrom = QStringLiteral("log ");

QString CarriedStation(const QString& logName) {
    return kCarriedFrom + logName;
}
// The log a row was carried over from; nothing for a row a station took.
std::optional<QString> CarriedLog(const QString& host, qint64 pid) {
    // Only a row with process 0 whose host starts with "log " was carried over; e.g. host "log
    // station.log" gives "station.log".
    if (pid != 0 || !host.startsWith(kCarriedFrom))
        return std::nullopt;
    return host.mid(kCarriedFrom.size());
}

// A refusal when nothing was asked that could be done; else the fleet could not be written.
int LedgerFailed(Reporter& reporter, const ledger::Error& error) {
    // A refusal ends as a refusal with no hint; any other error as the fleet not written.
    if (error.refused)
        return Refused(reporter, {error.text, {}});
    reporter.Message(error.text, false);
    return reporter.Finish(kExitFileNotWritten);
}

// The list's rows as the fleet keeps them. A terminal ID counts as the row's own only when the
// list gives it: one from the profile is every row's.
std::vector<ledger::NewRow> NewRows(const FleetList& list) {
    // Checked once for the whole list: with no terminal ID column, every row's terminal ID is left
    // empty.
    const bool ownTerminalIds = list.columns.contains(kTerminalIdPath);
    std::vector<ledger::NewRow> rows;
    rows.reserve(list.rows.size());
    for (const FleetRow& row : list.rows) {
        QJsonObject values;
        // Values are keyed by column path; a row shorter than the columns gets the default value
        // for those it lacks.
        for (qsizetype column = 0; column < list.columns.size(); ++column)
            values.insert(list.columns[column], row.values.value(column));
        // Carried is left empty here; CarryOver fills it for rows an older log took.
        rows.push_back({row.account, ownTerminalIds ? row.terminalId : QString(), values, std::nullopt});
    }
    return rows;
}

Refusal DuplicateRefusal(const FleetList& list, const ledger::Duplicate& duplicate) {
    // duplicate.index is the row's position in the list; duplicate.row is the fleet row it
    // repeats.
    const FleetRow& row = list.rows[duplicate.index];
    const bool account = duplicate.field == QStringLiteral("account");
    const QString& path = account ? kAccountPath : kTerminalIdPath;
    // The column is given 1-based: index 0 of the columns is column 1.
    return {FleetCommandsText::tr("%1 line %2, column %3 (%4): \"%5\" is already row %6 of the fleet")
                .arg(list.path, QString::number(row.line), QString::number(list.columns.indexOf(path) + 1),
                     path, account ? row.account : row.terminalId, QString::number(duplicate.row)),
            FleetCommandsText::tr("each row is one radio of its own")};
}

// The list read and checked against the profile, as a station would load its rows.
std::variant<FleetList, Refusal> CheckedList(const Invocation& call, const QByteArray& profileBytes) {
    // The profile is checked first, so a bad profile is refused before the list is read.
    const auto profile = CheckedProfileBytes(profileBytes);
    if (const auto* refusal = std::get_if<Refusal>(&profile))
        return *refusal;
    return ReadFleetList(call.listFile, std::get<Profile>(profile), call.listEncoding, call.listSheet);
}

// A station's log of a list: a record for each radio, a few hundred bytes each.
constexpr qint64 kMostLogBytes = 64 * 1024 * 1024;

// A row taken in an older station's log, as the log left it: the last radio's result, or none.
ledger::CarriedRow CarriedFrom(const RowHistory& history, int row, const QString& station) {
    ledger::CarriedRow carried;
    carried.station = station;
    // A row with no loading record gets an empty port and version.
    const QJsonObject loading = history.lastLoading.count(row) ? history.lastLoading.at(row) : QJsonObject();
    carried.port = loading.value("port").toString();
    carried.version = loading.value("version").toString();
    // Without a recorded time the claim is dated now, in ISO form.
    carried.claimed = loading.value("time").toString(QDateTime::currentDateTime().toString(Qt::ISODate));
    const auto last = history.lastRadio.find(row);
    if (last == history.lastRadio.end())
        return carried; // taken, and no result: outcome unknown
    const QJsonObject& radio = last->second;
    // With a result, the state is Programmed when ok and Failed otherwise; the result's port,
    // version and time replace the loading's only when present, and finished falls back to the
    // claim time.
    carried.state = radio.value("ok").toBool() ? RowState::Programmed : RowState::Failed;
    carried.port = radio.value("port").toString(carried.port);
    carried.version = radio.value("version").toString(carried.version);
    carried.finished = radio.value("time").toString(carried.claimed);
    carried.blocksWritten = radio.value("blocksWritten").toVariant().toStringList();
    if (carried.state == RowState::Failed) {
        carried.block = radio.value("block").toString();
        const QString message = radio.value("message").toString();
        // As in a station's record, an empty message is replaced by the result's meaning.
        carried.message = message.isEmpty() ? radio.value("meaning").toString() : message;
    }
    return carried;
}

// The rows an older station took on this list, with their results, as its log says; a log kept
// for another list is refused.
std::optional<Refusal> CarryOver(const QString& logPath, const FleetList& list,
                                 std::vector<ledger::NewRow>& rows, std::map<RowState, int>& carried) {
    const auto contents = ReadSmallFile(logPath, FleetCommandsText::tr("station log"), kMostLogBytes);
    // Any file error, kMostLogBytes being the limit given to the read, becomes a refusal with no
    // hint.
    if (const auto* error = std::get_if<FileError>(&contents))
        return Refusal{error->text, {}};
    const auto history = ReadRowHistory(std::get<QByteArray>(contents), logPath, list);
    if (const auto* refusal = std::get_if<Refusal>(&history))
        return *refusal;
    const QString station = CarriedStation(QFileInfo(logPath).fileName());
    for (const int row : std::get<RowHistory>(history).taken) {
        // Row numbers are 1-based, so row N is rows[N - 1]; each carried row adds one to the count
        // of its state.
        rows[static_cast<size_t>(row - 1)].carried = CarriedFrom(std::get<RowHistory>(history), row, station);
        ++carried[rows[static_cast<size_t>(row - 1)].carried->state];
    }
    return std::nullopt;
}

int CreateFleet(const Invocation& call, Reporter& reporter) {
    // "-": the window hands the profile it shows over, as the station hands its children theirs.
    auto contents = call.file == kStandardInput
                        ? ReadStandardInput(FleetCommandsText::tr("profile"), kMostProfileBytes)
                        : ReadProfileFile(call.file);
    if (auto* error = std::get_if<FileError>(&contents))
        return Refused(reporter, {error->text, {}});
    const QByteArray& profile = std::get<QByteArray>(contents);
    auto list = CheckedList(call, profile);
    if (const auto* refusal = std::get_if<Refusal>(&list))
        return Refused(reporter, *refusal);
    const FleetList& rows = std::get<FleetList>(list);
    // On a server the fleet file argument is the fleet's name; for a file, fleetName when given,
    // else the file name up to its last dot, e.g. "batch" for batch.fleet.
    const QString name = !call.server.isEmpty()     ? call.fleetFile
                         : call.fleetName.isEmpty() ? QFileInfo(call.fleetFile).completeBaseName()
                                                    : call.fleetName;
    ledger::NewFleet fleet{name, profile, NewRows(rows)};
    std::map<RowState, int> carried;
    // Carried rows are filled in before creation, so they enter the fleet with it.
    if (!call.fromLog.isEmpty())
        if (auto refusal = CarryOver(call.fromLog, rows, fleet.rows, carried))
            return Refused(reporter, *refusal);
    auto created = call.server.isEmpty() ? ledger::CreateFileLedger(call.fleetFile, fleet)
                                         : ledger::CreateServerLedger(call.server, fleet);
    if (const auto* error = std::get_if<ledger::Error>(&created))
        return LedgerFailed(reporter, *error);
    // Name, row count and profile hash are read back from the created fleet, so the report shows
    // what it stores.
    const auto info = std::get<std::unique_ptr<Ledger>>(created)->Info();
    if (const auto* error = std::get_if<ledger::Error>(&info))
        return LedgerFailed(reporter, *error);
    const ledger::FleetInfo& made = std::get<ledger::FleetInfo>(info);
    reporter.Set("name", made.name);
    reporter.Set("rows", made.rows);
    reporter.Set("sha256", made.sha256);
    QString text = FleetCommandsText::tr("%1: fleet \"%2\", %3 rows from %4; profile %5 (sha256 %6)")
                       .arg(call.fleetFile, made.name, QString::number(made.rows), call.listFile, call.file,
                            made.sha256);
    if (!call.fromLog.isEmpty()) {
        QJsonObject byState;
        // Every state is reported, zeros included: the map's operator[] yields 0 for a state no
        // carried row had.
        for (RowState state : {RowState::Programmed, RowState::Failed, RowState::Unknown})
            byState.insert(ledger::RowStateName(state), carried[state]);
        reporter.Set("carriedOver", byState);
        text +=
            FleetCommandsText::tr("; from %1: %2 programmed, %3 failed, %4 of unknown outcome")
                .arg(call.fromLog, QString::number(carried[RowState::Programmed]),
                     QString::number(carried[RowState::Failed]), QString::number(carried[RowState::Unknown]));
    }
    reporter.Message(text, true);
    return reporter.Finish(kExitSuccess);
}

// On failure the exit code comes back in place of a ledger; fleet is set first so even a failed
// open names the fleet.
std::variant<std::unique_ptr<Ledger>, int> Opened(const Invocation& call, Reporter& reporter) {
    reporter.Set("fleet", call.fleetFile);
    auto opened = OpenFleet(call);
    if (const auto* error = std::get_if<ledger::Error>(&opened))
        return LedgerFailed(reporter, *error);
    return std::move(std::get<std::unique_ptr<Ledger>>(opened));
}

int AddToFleet(Ledger& fleet, const Invocation& call, Reporter& reporter) {
    const auto info = fleet.Info();
    if (const auto* error = std::get_if<ledger::Error>(&info))
        return LedgerFailed(reporter, *error);
    // The list is checked against the profile the fleet stores, not a profile file, so added rows
    // load as the fleet's stations load theirs.
    auto list = CheckedList(call, std::get<ledger::FleetInfo>(info).profile);
    if (const auto* refusal = std::get_if<Refusal>(&list))
        return Refused(reporter, *refusal);
    const FleetList& rows = std::get<FleetList>(list);
    const auto added = fleet.AddRows(NewRows(rows));
    if (const auto* error = std::get_if<ledger::Error>(&added))
        return LedgerFailed(reporter, *error);
    // A repeated account or terminal ID is refused, naming the list line, its column and the fleet
    // row it repeats.
    if (const auto& duplicate = std::get<std::optional<ledger::Duplicate>>(added))
        return Refused(reporter, DuplicateRefusal(rows, *duplicate));
    // New rows follow the fleet's last: with 100 rows before and 20 added, they are rows 101 to
    // 120.
    const int before = std::get<ledger::FleetInfo>(info).rows;
    const int count = static_cast<int>(rows.rows.size());
    reporter.Set("added", count);
    reporter.Set("rows", before + count);
    reporter.Message(
        FleetCommandsText::tr("%1: rows %2 to %3 added from %4")
            .arg(call.fleetFile, QString::number(before + 1), QString::number(before + count), call.listFile),
        true);
    return reporter.Finish(kExitSuccess);
}

// "host" without the boot it was claimed in.
QString MachineOf(const QString& host) {
    // E.g. "machine/boot" gives "machine"; a host with no '/' comes back whole.
    return host.section('/', 0, 0);
}

// The delivery list's result, in its own words whatever the language.
QString ResultText(const ledger::RowView& row) {
    // A failed row names its block when one is known.
    if (row.state == RowState::Failed)
        return row.block.isEmpty() ? QStringLiteral("failed")
                                   : QStringLiteral("failed at block %1").arg(row.block);
    return ledger::RowStateName(row.state);
}

// A delivery list named *.xlsx is written as a workbook; any other as CSV.
bool IsWorkbookName(const QString& path) {
    return path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive);
}

// An existing file is replaced only when it is a delivery list: never the fleet, a list holding
// passwords, or anything else a mistyped name may reach.
std::optional<Refusal> RefuseDeliveryPath(const QString& path, const QString& fleetPath) {
    // The fleet is checked first, whether or not the path exists yet.
    if (SameFile(path, fleetPath))
        return Refusal{FleetCommandsText::tr("%1 is the fleet itself").arg(path),
                       FleetCommandsText::tr("give the delivery list a name of its own")};
    // A path with no file may be written; an existing one must open and read as a delivery list.
    QFile existing(path);
    if (!existing.exists())
        return std::nullopt;
    // A workbook is read whole to see its first row; a CSV's first line is enough.
    if (!existing.open(QIODevice::ReadOnly) ||
        !IsDeliveryList(existing.read(IsWorkbookName(path) ? kMostListBytes : 256)))
        return Refusal{
            FleetCommandsText::tr("%1 is there and is not a delivery list; it is left as it is").arg(path),
            FleetCommandsText::tr("export replaces only a delivery list it wrote")};
    return std::nullopt;
}

int ExportFleet(Ledger& fleet, const Invocation& call, Reporter& reporter) {
    // The path is checked before the fleet is read, so a refused export reads nothing.
    if (auto refusal = RefuseDeliveryPath(call.outputFile, call.fleetFile))
        return Refused(reporter, *refusal);
    const auto rows = fleet.Rows();
    if (const auto* error = std::get_if<ledger::Error>(&rows))
        return LedgerFailed(reporter, *error);
    std::vector<DeliveryLine> lines;
    // Free rows were never handed out and are left out; every other row, unknown ones included, is
    // listed, timed by finished or, while it has none, claimed.
    for (const ledger::RowView& row : std::get<std::vector<ledger::RowView>>(rows))
        if (row.state != RowState::Free)
            lines.push_back({row.row, row.account, row.terminalId, row.port, row.version,
                             row.finished.isEmpty() ? row.claimed : row.finished, ResultText(row)});
    // The writer follows the name, and either writer may return a message instead of bytes.
    const std::variant<QByteArray, QString> delivery =
        IsWorkbookName(call.outputFile) ? DeliveryXlsx(lines) : DeliveryCsv(lines);
    if (const auto* error = std::get_if<QString>(&delivery)) {
        reporter.Message(FleetCommandsText::tr("%1: %2").arg(call.outputFile, *error), false);
        return reporter.Finish(kExitFileNotWritten);
    }
    if (const auto saved = SaveFileAtomically(call.outputFile, std::get<QByteArray>(delivery),
                                              FleetCommandsText::tr("delivery list"));
        std::holds_alternative<FileError>(saved)) {
        reporter.Message(std::get<FileError>(saved).text, false);
        return reporter.Finish(kExitFileNotWritten);
    }
    reporter.Set("delivery", call.outputFile);
    reporter.Set("rows", static_cast<int>(lines.size()));
    reporter.Message(
        FleetCommandsText::tr("%1: %2 rows handed out").arg(call.outputFile, QString::number(lines.size())),
        true);
    return reporter.Finish(kExitSuccess);
}

// Radios programmed per minute, between the first and the last programmed; nothing before two.
std::optional<double> PerMinute(const std::vector<ledger::RowView>& rows) {
    // Only programmed rows count, by their finish time.
    std::vector<QDateTime> times;
    for (const ledger::RowView& row : rows)
        if (row.state == RowState::Programmed)
            times.push_back(QDateTime::fromString(row.finished, Qt::ISODate));
    if (times.size() < 2)
        return std::nullopt;
    const auto [first, last] = std::minmax_element(times.begin(), times.end());
    // E.g. three radios finished at 10:00, 10:01 and 10:04 span 4 minutes with 2 intervals, giving
    // 0.5 a minute; the first radio only starts the span.
    const double minutes = static_cast<double>(first->msecsTo(*last)) / 60000.0;
    // All finished at one time: no rate rather than a division by zero.
    if (minutes <= 0)
        return std::nullopt;
    return static_cast<double>(times.size() - 1) / minutes;
}

// The station of a row as a user reads it: the machine and the process, or the log it came from.
QString StationText(const QString& host, qint64 pid) {
    // A carried-over row names its log; any other its machine and process.
    if (const auto log = CarriedLog(host, pid))
        return FleetCommandsText::tr("log %1").arg(*log);
    return FleetCommandsText::tr("%1, process %2").arg(MachineOf(host)).arg(pid);
}

QString UnknownLine(const ledger::RowView& row, const QString& fleetPath) {
    const QString number = QString::number(row.row);
    // Each line ends with the release command for the row; the second %1 repeats the row number
    // there.
    if (const auto log = CarriedLog(row.host, row.pid))
        return FleetCommandsText::tr("row %1 (%2): outcome unknown; taken in the log %3 on %4 at %5, with no "
                                     "result. Check that radio, then: fleet release %6 --row %1")
                   .arg(number, row.account, *log, row.port, row.claimed, fleetPath) +
               '\n';
    return FleetCommandsText::tr("row %1 (%2): outcome unknown; its station (%3) stopped while loading it on "
                                 "%4 at %5. Check that radio, then: fleet release %6 --row %1")
               .arg(number, row.account, StationText(row.host, row.pid), row.port, row.claimed, fleetPath) +
           '\n';
}

// The server's schema made, or brought up to this program's.
int InitServer(const Invocation& call, Reporter& reporter) {
    // The text of a successful init comes from the ledger and becomes the message.
    const auto done = ledger::InitServer(call.server);
    if (const auto* error = std::get_if<ledger::Error>(&done))
        return LedgerFailed(reporter, *error);
    reporter.Set("schema", ledger::kSchemaVersion);
    reporter.Message(std::get<QString>(done), true);
    return reporter.Finish(kExitSuccess);
}

int FleetStatus(Ledger& fleet, const Invocation& call, Reporter& reporter) {
    const auto info = fleet.Info();
    const auto counts = fleet.Counts();
    const auto rows = fleet.Rows();
    // The first failing read ends the command, in the order info, counts, rows.
    for (const ledger::Error* error : {std::get_if<ledger::Error>(&info), std::get_if<ledger::Error>(&counts),
                                       std::get_if<ledger::Error>(&rows)})
        if (error)
            return LedgerFailed(reporter, *error);
    const ledger::FleetInfo& about = std::get<ledger::FleetInfo>(info);
    std::map<RowState, int> totals;
    QJsonArray stations;
    QString byPort;
    // Counts come grouped by state, host, process and port; totals add every group, while free
    // groups get no station line.
    for (const ledger::StateCount& count : std::get<std::vector<ledger::StateCount>>(counts)) {
        totals[count.state] += count.rows;
        if (count.state == RowState::Free)
            continue;
        stations.append(QJsonObject{{"state", ledger::RowStateName(count.state)},
                                    {"host", MachineOf(count.host)},
                                    {"pid", count.pid},
                                    {"port", count.port},
                                    {"rows", count.rows}});
        const QString station = StationText(count.host, count.pid);
        byPort +=
            QStringLiteral("  %1  %2 %3  (%4)\n")
                .arg(count.port, ledger::RowStateText(count.state), QString::number(count.rows), station);
    }
    QJsonObject byState;
    QStringList summary;
    // All five states are listed in a fixed order, those with no rows as 0.
    for (RowState state :
         {RowState::Free, RowState::Loading, RowState::Programmed, RowState::Failed, RowState::Unknown}) {
        byState.insert(ledger::RowStateName(state), totals[state]);
        summary << QStringLiteral("%1 %2").arg(ledger::RowStateText(state)).arg(totals[state]);
    }
    QJsonArray unknown;
    QString unknownText;
    // Each unknown row gets a line saying how to release it; for a server fleet the command shown
    // also carries the server option.
    for (const ledger::RowView& row : std::get<std::vector<ledger::RowView>>(rows))
        if (row.state == RowState::Unknown) {
            unknown.append(QJsonObject{{"row", row.row},
                                       {"account", row.account},
                                       {"port", row.port},
                                       {"host", MachineOf(row.host)},
                                       {"pid", row.pid},
                                       {"claimed", row.claimed}});
            unknownText +=
                UnknownLine(row, call.server.isEmpty() ? call.fleetFile
                                                       : call.fleetFile + QStringLiteral(" --server URI"));
        }
    const std::optional<double> perMinute = PerMinute(std::get<std::vector<ledger::RowView>>(rows));
    reporter.Set("name", about.name);
    reporter.Set("rows", about.rows);
    reporter.Set("states", byState);
    reporter.Set("stations", stations);
    reporter.Set("unknown", unknown);
    // Rounded to one decimal for JSON, e.g. 2.46 becomes 2.5, matching the one-decimal text below.
    reporter.Set("perMinute", perMinute ? QJsonValue(std::round(*perMinute * 10.0) / 10.0) : QJsonValue());
    QString text = FleetCommandsText::tr("%1: fleet \"%2\", %3 rows: %4")
                       .arg(call.fleetFile, about.name, QString::number(about.rows),
                            summary.join(FleetCommandsText::tr(", "))) +
                   '\n';
    if (perMinute)
        text += FleetCommandsText::tr("%1 radios a minute").arg(*perMinute, 0, 'f', 1) + '\n';
    // The summary, the per-port lines and the unknown rows go out as one text.
    reporter.Output(text + byPort + unknownText);
    return reporter.Finish(kExitSuccess);
}

int FleetHistory(Ledger& fleet, const Invocation& call, Reporter& reporter) {
    // Steps are asked for by account; each step names its own row.
    const auto steps = fleet.History(call.account);
    if (const auto* error = std::get_if<ledger::Error>(&steps))
        return LedgerFailed(reporter, *error);
    QJsonArray list;
    QString text;
    for (const ledger::Step& step : std::get<std::vector<ledger::Step>>(steps)) {
        list.append(QJsonObject{{"row", step.row},
                                {"time", step.time},
                                {"step", step.kind},
                                {"host", MachineOf(step.host)},
                                {"pid", step.pid},
                                {"port", step.port},
                                {"detail", step.detail}});
        // Times are parsed as ISO and shown to the second; details pass through ForTerminal before
        // printing.
        text += FleetCommandsText::tr("%1  row %2  %3  %4  %5")
                    .arg(QDateTime::fromString(step.time, Qt::ISODate)
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                         QString::number(step.row), ledger::StepText(step.kind), step.port,
                         ForTerminal(ledger::StepDetailText(step.detail))) +
                '\n';
    }
    reporter.Set("account", call.account);
    reporter.Set("steps", list);
    // An empty history is not a failure: it gets a message and a successful exit.
    if (list.isEmpty())
        reporter.Message(FleetCommandsText::tr("%1: account \"%2\" has never been handed out")
                             .arg(call.fleetFile, call.account),
                         true);
    reporter.Output(text);
    return reporter.Finish(kExitSuccess);
}

int ReleaseRow(Ledger& fleet, const Invocation& call, Reporter& reporter) {
    // Expects the invocation to carry a row for this action.
    reporter.Set("row", *call.row);
    // The ledger's own release reason, converted from Latin-1, is recorded rather than a
    // translated text.
    if (const auto failure = fleet.Release(*call.row, QString::fromLatin1(ledger::kReleasedByOperator)))
        return LedgerFailed(reporter, *failure);
    reporter.Message(FleetCommandsText::tr("row %1 is free again").arg(*call.row), true);
    return reporter.Finish(kExitSuccess);
}

} // namespace

ledger::Result<std::unique_ptr<ledger::Ledger>> OpenFleet(const Invocation& call) {
    // With a server, the fleet file argument names the fleet on that server, as at create.
    return call.server.isEmpty() ? ledger::OpenFileLedger(call.fleetFile)
                                 : ledger::OpenServerLedger(call.server, call.fleetFile);
}

int RunFleet(const Invocation& call, Reporter& reporter) {
    // Init and create make what does not exist yet, so they run before any fleet is opened.
    if (call.fleetAction == FleetAction::Init)
        return InitServer(call, reporter);
    if (call.fleetAction == FleetAction::Create)
        return CreateFleet(call, reporter);
    auto opened = Opened(call, reporter);
    if (const int* exitCode = std::get_if<int>(&opened))
        return *exitCode;
    // The ledger stays owned by opened for the rest of the call.
    Ledger& fleet = *std::get<std::unique_ptr<Ledger>>(opened);
    switch (call.fleetAction) {
    case FleetAction::Add:
        return AddToFleet(fleet, call, reporter);
    case FleetAction::Status:
        return FleetStatus(fleet, call, reporter);
    case FleetAction::Export:
        return ExportFleet(fleet, call, reporter);
    case FleetAction::History:
        return FleetHistory(fleet, call, reporter);
    case FleetAction::Release:
        return ReleaseRow(fleet, call, reporter);
    // Listed so every action is handled; both have returned above.
    case FleetAction::Init:
    case FleetAction::Create:
        break;
    }
    // An action outside the switch ends as refused.
    return kExitRefused;
}

} // namespace pttprog::cli
