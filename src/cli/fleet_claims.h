#pragma once
// A station's rows from a fleet file: each radio's row claimed in the fleet before its first
// write, and every result recorded there. What the station keeps itself is the claims of the
// radios on its cables now.

#include "cli/fleet.h"
#include "cli/fleet_spool.h"
#include "ledger/ledger.h"

#include <QJsonArray>
#include <QJsonObject>
#include <map>
#include <memory>

namespace pttprog::cli {

struct LoadTicket;

class FleetClaims {
public:
    // With a spool, the fleet is on a server that may be out of reach for a while: results wait
    // in the spool meanwhile. Without one, a fleet that cannot be written is a failure.
    FleetClaims(std::unique_ptr<ledger::Ledger> ledger, QString path, Profile base,
                std::optional<FleetSpool> spool = std::nullopt);

    const QString& Path() const { return path_; }
    // What the station says at its start: the fleet, its free rows, and each row whose outcome
    // is unknown (held until released).
    ledger::Result<QJsonObject> StartEvent();
    // The accounts by row (a JSON array), for the children: a radio that holds one is that row's radio.
    ledger::Result<QByteArray> RowsJson();

    // A radio's row: the one asked for, else the next free one, else (held only) a row whose
    // radio failed part-way. Nothing when none is left; rowsOut is set when the free rows ran out.
    ledger::Result<std::optional<LoadTicket>> Take(const QString& port, const QString& version,
                                                   std::optional<int> row, bool& rowsOut);
    // The row goes back to what it was before this claim.
    ledger::Failure GiveBack(int row, const QString& reason);
    // The radio's record: blocks written, then programmed, failed, or given back.
    ledger::Failure Record(const QJsonObject& radio);
    // A claim that ends without a record gives its row back.
    ledger::Failure Release(int row);

    // Whether the fleet answered the last time it was asked; why not, when it did not.
    bool Reachable() const { return !lostBecause_; }
    const std::optional<QString>& LostBecause() const { return lostBecause_; }
    // Sends the steps waiting in the spool, or only asks whether the fleet answers. A step the
    // fleet refuses is dropped and its refusal returned.
    ledger::Failure Retry();
    // Says this station is alive, for the stations of other machines that see its rows. A beat
    // lost with the server only notes it out of reach (Reachable); the next one says it again.
    void Beat();
    // Whether steps wait to be recorded in the fleet, and where.
    bool StepsWaiting() const { return spool_ && !spool_->Empty(); }
    QString SpoolPath() const { return spool_ ? spool_->Path() : QString(); }

private:
    ledger::Result<std::optional<ledger::Claim>> ClaimFailedRow(const ledger::Claimant& claimant);
    // Each step recorded in turn; once the fleet is out of reach, this step and the rest wait.
    ledger::Failure Deliver(const std::vector<QJsonObject>& steps);
    ledger::Failure Send(const QJsonObject& step);
    // Whether the failure is the fleet out of reach (noted so); a refusal is not.
    bool Lost(const ledger::Failure& failure);

    std::unique_ptr<ledger::Ledger> ledger_;
    QString path_;
    Profile base_;
    std::map<int, ledger::Claim> open_; // by row: claims whose radio has no record yet
    std::optional<FleetSpool> spool_;
    std::optional<QString> lostBecause_;
};

// Whether the file is a fleet file rather than a list (it starts as the engine's files do).
bool IsFleetFile(const QString& path);

// Why a row goes back when its radio failed before the first write, as the fleet records it:
// in English, shown in the reader's language.
QString FailedBeforeAnyWrite();

} // namespace pttprog::cli
