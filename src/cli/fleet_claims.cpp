/*
 * Keeps a station's claims on fleet rows and the record of each radio's result, over a ledger that
 * is either a fleet file or a server. Take claims a row and turns its values into a load profile.
 * Record, GiveBack and Release each turn the open claim into ledger steps and drop it from open_.
 * Deliver sends those steps at once while the fleet answers and nothing waits, and otherwise
 * appends them to the spool, which Retry later replays in order. Lost is the only place that marks
 * the fleet out of reach; a claim that gets an answer, or a retry that loses nothing, clears it.
 */
#include "cli/fleet_claims.h"

#include "cli/files.h"
#include "cli/station.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace pttprog::cli {

namespace {

// Gives tr() the translation context FleetClaims, the same context the refusal in Take names.
struct FleetClaimsText {
    Q_DECLARE_TR_FUNCTIONS(FleetClaims)
};

// Null unless the result holds an error, so several results can be checked in one loop.
template <typename T> const ledger::Error* ErrorOf(const ledger::Result<T>& result) {
    return std::get_if<ledger::Error>(&result);
}

// A step of a claim, as it is sent and as it waits in the spool.
QJsonObject StepOf(const ledger::Claim& claim, const QString& kind) {
    // The prior row state is stored as its integer so ClaimOf can rebuild the claim from a spooled
    // step; the claim's values are not kept.
    return {{"step", kind},
            {"row", claim.row},
            {"serial", claim.serial},
            {"account", claim.account},
            {"before", static_cast<int>(claim.before)}};
}

ledger::Claim ClaimOf(const QJsonObject& step) {
    ledger::Claim claim;
    claim.row = step.value("row").toInt();
    claim.serial = step.value("serial").toInteger();
    claim.account = step.value("account").toString();
    claim.before = static_cast<ledger::RowState>(step.value("before").toInt());
    // Derived rather than stored: a step whose before is Free comes back as a fresh claim.
    claim.fresh = claim.before == ledger::RowState::Free;
    return claim;
}

} // namespace

FleetClaims::FleetClaims(std::unique_ptr<ledger::Ledger> ledger, QString path, Profile base,
                         std::optional<FleetSpool> spool)
    : ledger_(std::move(ledger))
    , path_(std::move(path))
    , base_(std::move(base))
    , spool_(std::move(spool)) {}

ledger::Result<QJsonObject> FleetClaims::StartEvent() {
    const auto info = ledger_->Info();
    const auto counts = ledger_->Counts();
    const auto unknown = ledger_->UnknownRows();
    // The first error, in the order info, counts, unknown rows, is returned; the std::get calls
    // below rely on none holding one.
    for (const ledger::Error* error : {ErrorOf(info), ErrorOf(counts), ErrorOf(unknown)})
        if (error)
            return *error;
    // Counts may hold several entries for one state, so free rows are summed over every Free
    // entry.
    int free = 0;
    for (const ledger::StateCount& count : std::get<std::vector<ledger::StateCount>>(counts))
        if (count.state == ledger::RowState::Free)
            free += count.rows;
    QJsonArray held;
    for (const ledger::RowView& row : std::get<std::vector<ledger::RowView>>(unknown))
        held.append(QJsonObject{{"row", row.row},
                                {"account", row.account},
                                {"port", row.port},
                                {"host", row.host.section('/', 0, 0)},
                                {"pid", row.pid},
                                {"claimed", row.claimed}});
    return QJsonObject{{"event", "fleetFile"},
                       {"fleet", path_},
                       {"name", std::get<ledger::FleetInfo>(info).name},
                       {"rows", std::get<ledger::FleetInfo>(info).rows},
                       {"free", free},
                       {"unknown", held}};
}

ledger::Result<QByteArray> FleetClaims::RowsJson() {
    // Written row by row as the rows come: a JSON tree, or a list of every account, of a large
    // fleet's rows would hold many times the text's size.
    QByteArray json("[");
    const ledger::Failure failed = ledger_->EachAccount([&json](int row, const QString& account) {
        // Every entry but the first is preceded by a comma: only before the first does the text
        // still end with '['.
        if (!json.endsWith('['))
            json += ',';
        // The account is escaped by JSON itself: the array ["ab"] with its brackets cut off leaves
        // "ab", quotes and escapes as JSON writes them.
        json += "{\"row\":" + QByteArray::number(row) + ",\"account\":" +
                QJsonDocument(QJsonArray{account}).toJson(QJsonDocument::Compact).chopped(1).mid(1) + '}';
    });
    if (failed)
        return *failed;
    json += ']';
    // Spare capacity grown while appending is released before the bytes are handed on.
    json.squeeze();
    return json;
}

// A row whose radio failed part-way and is not on a cable of this station.
ledger::Result<std::optional<ledger::Claim>> FleetClaims::ClaimFailedRow(const ledger::Claimant& claimant) {
    const auto rows = ledger_->Rows();
    if (const auto* error = ErrorOf(rows))
        return *error;
    // The first Failed row in the order Rows gives is claimed; ClaimRow's result, error or empty,
    // is returned as it is.
    for (const ledger::RowView& row : std::get<std::vector<ledger::RowView>>(rows))
        if (row.state == ledger::RowState::Failed)
            return ledger_->ClaimRow(row.row, claimant);
    return std::optional<ledger::Claim>();
}

ledger::Result<std::optional<LoadTicket>> FleetClaims::Take(const QString& port, const QString& version,
                                                            std::optional<int> row, bool& rowsOut) {
    const ledger::Claimant me = ledger::ThisStation(port, version);
    // A row asked for is claimed by its number; otherwise the ledger picks the next free one.
    auto claimed = row ? ledger_->ClaimRow(*row, me) : ledger_->ClaimNext(me);
    bool heldOnly = false;
    // Only when no row was asked for and ClaimNext found none without error: rowsOut tells the
    // caller the free rows are gone, and heldOnly marks any ticket as a failed row taken again.
    if (!row && !ErrorOf(claimed) && !std::get<std::optional<ledger::Claim>>(claimed)) {
        rowsOut = true;
        claimed = ClaimFailedRow(me);
        heldOnly = true;
    }
    if (const auto* error = ErrorOf(claimed)) {
        Lost(*error);
        return *error;
    }
    // A claim the fleet answered, even with no row, shows it reachable again.
    lostBecause_.reset();
    const std::optional<ledger::Claim>& claim = std::get<std::optional<ledger::Claim>>(claimed);
    if (!claim)
        return std::optional<LoadTicket>();
    // Entered before the profile is built, so GiveBack below finds the claim and records the row's
    // return.
    open_[claim->row] = *claim;
    Profile profile = base_;
    // The row's values are set over a copy of the base profile; the first one refused gives the
    // row back and ends the take with an error naming the fleet and row.
    for (auto value = claim->values.begin(); value != claim->values.end(); ++value)
        if (auto refusal = SetProfileValue(profile, value.key(), value.value().toString())) {
            GiveBack(claim->row, refusal->message);
            return ledger::Error{QCoreApplication::translate("FleetClaims", "%1 row %2: %3")
                                     .arg(path_, QString::number(claim->row), refusal->message)};
        }
    return std::optional<LoadTicket>(
        LoadTicket{ProfileJson(profile), claim->row, claim->account, claim->fresh, heldOnly});
}

ledger::Failure FleetClaims::GiveBack(int row, const QString& reason) {
    const auto claim = open_.find(row);
    if (claim == open_.end())
        return std::nullopt;
    QJsonObject step = StepOf(claim->second, QStringLiteral("given back"));
    step.insert("reason", reason);
    // Erased before delivery, so a second call for the row does nothing even if delivery fails.
    open_.erase(claim);
    return Deliver({step});
}

ledger::Failure FleetClaims::Record(const QJsonObject& radio) {
    const auto claim = open_.find(radio.value("row").toInt());
    if (claim == open_.end())
        return std::nullopt; // given back already: the radio failed before any write
    const ledger::Claim recorded = claim->second;
    std::vector<QJsonObject> steps;
    // A written step comes first whenever blocks were written, whatever the outcome.
    if (const QJsonArray blocks = radio.value("blocksWritten").toArray(); !blocks.isEmpty()) {
        QJsonObject written = StepOf(recorded, QStringLiteral("written"));
        written.insert("blocks", blocks);
        steps.push_back(written);
    }
    // One outcome step follows: programmed when ok; given back when written is present and false,
    // a missing written counting as true; else failed, with an empty message replaced by meaning.
    if (radio.value("ok").toBool()) {
        steps.push_back(StepOf(recorded, QStringLiteral("programmed")));
    } else if (!radio.value("written").toBool(true)) {
        QJsonObject given = StepOf(recorded, QStringLiteral("given back"));
        given.insert("reason", FailedBeforeAnyWrite());
        steps.push_back(given);
    } else {
        const QString message = radio.value("message").toString();
        QJsonObject failed = StepOf(recorded, QStringLiteral("failed"));
        failed.insert("block", radio.value("block").toString());
        failed.insert("message", message.isEmpty() ? radio.value("meaning").toString() : message);
        steps.push_back(failed);
    }
    open_.erase(claim);
    return Deliver(steps);
}

ledger::Failure FleetClaims::Send(const QJsonObject& step) {
    // The claim is rebuilt from the step, so a step replayed from the spool carries the same row,
    // serial, account and prior state it was built with.
    const ledger::Claim claim = ClaimOf(step);
    const QString kind = step.value("step").toString();
    if (kind == QLatin1String("written"))
        return ledger_->RecordWritten(claim, step.value("blocks").toVariant().toStringList());
    if (kind == QLatin1String("programmed"))
        return ledger_->RecordProgrammed(claim);
    if (kind == QLatin1String("failed"))
        return ledger_->RecordFailed(claim, step.value("block").toString(), step.value("message").toString());
    // Any other kind is sent as a give-back with its reason.
    return ledger_->GiveBack(claim, step.value("reason").toString());
}

bool FleetClaims::Lost(const ledger::Failure& failure) {
    // Without a spool every failure is passed on and the fleet is never marked out of reach; a
    // refusal never counts as lost.
    if (!spool_ || !failure || failure->refused)
        return false;
    lostBecause_ = failure->text;
    return true;
}

ledger::Failure FleetClaims::Deliver(const std::vector<QJsonObject>& steps) {
    size_t sent = 0;
    // Steps go straight to the ledger only while the fleet answers and the spool is empty, so a
    // new step never overtakes older waiting ones.
    if (Reachable() && !StepsWaiting())
        for (; sent < steps.size(); ++sent) {
            const ledger::Failure failure = Send(steps[sent]);
            // A lost step breaks out and is spooled with those after it; a refusal returns at
            // once, and the steps after it are neither sent nor spooled.
            if (Lost(failure))
                break;
            if (failure)
                return failure;
        }
    // Runs only with a spool: without one Lost never breaks and Reachable stays true, so sent
    // already equals the count.
    for (; sent < steps.size(); ++sent)
        if (const auto error = spool_->Add(steps[sent]))
            return ledger::Error{*error};
    return std::nullopt;
}

ledger::Failure FleetClaims::Retry() {
    if (!spool_)
        return std::nullopt;
    const std::vector<QJsonObject> steps = spool_->Steps();
    ledger::Failure refused;
    bool lost = false;
    size_t sent = 0;
    // A refused step counts as sent and is dropped; a lost one stops the replay. E.g. three steps,
    // the second refused and the third lost, leave sent at 2: the spool keeps the third and the
    // second's refusal is returned.
    while (sent < steps.size()) {
        const ledger::Failure failure = Send(steps[sent]);
        lost = Lost(failure);
        if (lost)
            break;
        if (failure && !refused)
            refused = failure; // it would be refused however often it were sent
        ++sent;
    }
    // With nothing to send, asking for the fleet's info alone tells whether it answers.
    if (steps.empty())
        if (const auto info = ledger_->Info(); const auto* error = ErrorOf(info))
            lost = Lost(*error);
    if (!lost)
        lostBecause_.reset();
    // The spool is rewritten to the unsent steps only; an error writing it is returned in place of
    // any refusal.
    if (const auto error = spool_->Keep({steps.begin() + static_cast<std::ptrdiff_t>(sent), steps.end()}))
        return ledger::Error{*error};
    return refused;
}

void FleetClaims::Beat() {
    // While the server is out of reach, Retry is already asking it. A beat that finds it gone
    // says so, as a claim would have: the station then tries it again.
    if (Reachable())
        Lost(ledger_->Beat());
}

ledger::Failure FleetClaims::Release(int row) {
    // Kept as written here, read in the reader's language (fleet history).
    return GiveBack(row, QStringLiteral(QT_TRANSLATE_NOOP("Ledger", "the radio took nothing")));
}

QString FailedBeforeAnyWrite() {
    return QStringLiteral(QT_TRANSLATE_NOOP("Ledger", "the radio failed before any write"));
}

bool IsFleetFile(const QString& path) {
    return ledger::IsFleetFile(path);
}

} // namespace pttprog::cli
