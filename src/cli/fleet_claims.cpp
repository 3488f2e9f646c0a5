#include "cli/fleet_claims.h"

#include "cli/files.h"
#include "cli/station.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace pttprog::cli {

namespace {

template <typename T> const ledger::Error* ErrorOf(const ledger::Result<T>& result) {
    return std::get_if<ledger::Error>(&result);
}

} // namespace

FleetClaims::FleetClaims(std::unique_ptr<ledger::Ledger> ledger, QString path, Profile base)
    : ledger_(std::move(ledger))
    , path_(std::move(path))
    , base_(std::move(base)) {}

ledger::Result<QJsonObject> FleetClaims::StartEvent() {
    const auto info = ledger_->Info();
    const auto counts = ledger_->Counts();
    const auto unknown = ledger_->UnknownRows();
    for (const ledger::Error* error : {ErrorOf(info), ErrorOf(counts), ErrorOf(unknown)})
        if (error)
            return *error;
    int free = 0;
    for (const ledger::StateCount& count : std::get<std::vector<ledger::StateCount>>(counts))
        if (count.state == ledger::RowState::Free)
            free += count.rows;
    QJsonArray held;
    for (const ledger::RowView& row : std::get<std::vector<ledger::RowView>>(unknown))
        held.append(QJsonObject{{"row", row.row},
                                {"account", row.account},
                                {"port", row.port},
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
    const auto accounts = ledger_->Accounts();
    if (const auto* error = ErrorOf(accounts))
        return *error;
    // Written row by row: a JSON tree of a large fleet's rows would hold many times its size.
    QByteArray json("[");
    for (const auto& [row, account] : std::get<std::vector<std::pair<int, QString>>>(accounts)) {
        if (!json.endsWith('['))
            json += ',';
        json += "{\"row\":" + QByteArray::number(row) + ",\"account\":" +
                QJsonDocument(QJsonArray{account}).toJson(QJsonDocument::Compact).chopped(1).mid(1) + '}';
    }
    return json + ']';
}

// A row whose radio failed part-way and is not on a cable of this station.
ledger::Result<std::optional<ledger::Claim>> FleetClaims::ClaimFailedRow(const ledger::Claimant& claimant) {
    const auto rows = ledger_->Rows();
    if (const auto* error = ErrorOf(rows))
        return *error;
    for (const ledger::RowView& row : std::get<std::vector<ledger::RowView>>(rows))
        if (row.state == ledger::RowState::Failed)
            return ledger_->ClaimRow(row.row, claimant);
    return std::optional<ledger::Claim>();
}

ledger::Result<std::optional<LoadTicket>> FleetClaims::Take(const QString& port, const QString& version,
                                                            std::optional<int> row, bool& rowsOut) {
    const ledger::Claimant me = ledger::ThisStation(port, version);
    auto claimed = row ? ledger_->ClaimRow(*row, me) : ledger_->ClaimNext(me);
    bool heldOnly = false;
    if (!row && !ErrorOf(claimed) && !std::get<std::optional<ledger::Claim>>(claimed)) {
        rowsOut = true;
        claimed = ClaimFailedRow(me);
        heldOnly = true;
    }
    if (const auto* error = ErrorOf(claimed))
        return *error;
    const std::optional<ledger::Claim>& claim = std::get<std::optional<ledger::Claim>>(claimed);
    if (!claim)
        return std::optional<LoadTicket>();
    open_[claim->row] = *claim;
    Profile profile = base_;
    for (auto value = claim->values.begin(); value != claim->values.end(); ++value)
        if (auto refusal = SetProfileValue(profile, value.key(), value.value().toString())) {
            GiveBack(claim->row, refusal->message);
            return ledger::Error{
                QStringLiteral("%1 row %2: %3").arg(path_).arg(claim->row).arg(refusal->message)};
        }
    return std::optional<LoadTicket>(
        LoadTicket{ProfileJson(profile), claim->row, claim->account, claim->fresh, heldOnly});
}

ledger::Failure FleetClaims::GiveBack(int row, const QString& reason) {
    const auto claim = open_.find(row);
    if (claim == open_.end())
        return std::nullopt;
    const ledger::Claim given = claim->second;
    open_.erase(claim);
    return ledger_->GiveBack(given, reason);
}

ledger::Failure FleetClaims::Record(const QJsonObject& radio) {
    const auto claim = open_.find(radio.value("row").toInt());
    if (claim == open_.end())
        return std::nullopt; // given back already: the radio failed before any write
    const ledger::Claim recorded = claim->second;
    QStringList blocks;
    for (const QJsonValue& block : radio.value("blocksWritten").toArray())
        blocks << block.toString();
    if (!blocks.isEmpty())
        if (auto failure = ledger_->RecordWritten(recorded, blocks))
            return failure;
    if (radio.value("ok").toBool()) {
        open_.erase(claim);
        return ledger_->RecordProgrammed(recorded);
    }
    if (!radio.value("written").toBool(true))
        return GiveBack(recorded.row, QStringLiteral("the radio failed before any write"));
    open_.erase(claim);
    const QString message = radio.value("message").toString();
    return ledger_->RecordFailed(recorded, radio.value("block").toString(),
                                 message.isEmpty() ? radio.value("meaning").toString() : message);
}

ledger::Failure FleetClaims::Release(int row) {
    return GiveBack(row, QStringLiteral("the radio took nothing"));
}

bool IsFleetFile(const QString& path) {
    return ledger::IsFleetFile(path);
}

} // namespace pttprog::cli
