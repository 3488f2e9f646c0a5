#pragma once
// The fleet's ledger: which row of a fleet went into which radio, kept as committed
// transactions in a small database that any number of stations share. A row is claimed in one
// statement, committed before the radio's first write, so that neither a crash, a power cut nor
// a second station ever hands it out twice.
//
// This is the whole interface a station and the fleet commands use; each backend (the embedded
// file is the default) implements it, and one contract suite checks every backend alike.

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace pttprog::ledger {

// The schema this program writes and reads. A fleet of a newer schema is refused: this program
// would not know what its rows mean.
inline constexpr int kSchemaVersion = 2;

struct Error {
    QString text;
    bool refused = false; // what was asked is not done (no such row, not a fleet); nothing failed
};
template <typename T> using Result = std::variant<T, Error>;
// What a step that returns nothing reports: an error, or nothing when it was recorded.
using Failure = std::optional<Error>;

// A row's state. Unknown is a row being loaded by a station that is no longer running: whether
// its radio got anything is not known, so the row stays held until that radio is completed or
// an operator releases it.
enum class RowState { Free, Loading, Programmed, Failed, Unknown };
// The state as the fleet's readers (JSON, the database) name it, in every language.
QString RowStateName(RowState state);
// The state as a user reads it, in the language of the moment.
QString RowStateText(RowState state);

// The station taking a row: its machine (the name and, where the system has one, the boot),
// its process, and the port and radio it takes the row for.
struct Claimant {
    QString host;
    qint64 pid = 0;
    QString port;
    QString version; // the radio's version answer
};
// This process on this machine, for port and version.
Claimant ThisStation(const QString& port, const QString& version);

// A row handed to a radio. serial tells one claim of the row from the next: what a station
// records for an old claim of a row released since is refused.
struct Claim {
    int row = 0;
    qint64 serial = 0;
    QString account;
    QJsonObject values; // the row's own field values, by path ("main.account": "1001")
    bool fresh = false; // the row was free until this claim
    RowState before = RowState::Free;
};

// A row an older station already handed out, as its own record tells it: programmed, failed,
// or of unknown outcome (taken, and no result recorded). It has no station that could still be
// running: station names where it was handed out (that record's name).
struct CarriedRow {
    RowState state = RowState::Unknown;
    QString station;
    QString port;
    QString version;
    QString claimed;
    QString finished;
    QStringList blocksWritten;
    QString block; // a failure's
    QString message;
};

// A row as the fleet was given it, checked before it reaches the ledger.
struct NewRow {
    QString account;
    QString terminalId; // empty when the row has none
    QJsonObject values;
    std::optional<CarriedRow> carried;
};
struct NewFleet {
    QString name;
    QByteArray profile; // the profile file's bytes
    std::vector<NewRow> rows;
};

// A new row whose account or terminal ID the fleet already holds.
struct Duplicate {
    size_t index = 0; // among the new rows
    QString field;    // "account" or "terminalId"
    int row = 0;      // the fleet's row that holds the value
};

struct FleetInfo {
    QString name;
    QByteArray profile;
    QString sha256; // hex, of profile
    QString created;
    int rows = 0;
};

struct RowView {
    int row = 0;
    QString account;
    QString terminalId;
    RowState state = RowState::Free;
    QString host; // the last claim's
    qint64 pid = 0;
    QString port;
    QString version;
    QString claimed; // time of the last claim
    QString finished;
    QStringList blocksWritten;
    QString block; // a failure's
    QString message;
};

// Rows in one state, claimed last by one station on one port (empty for free rows).
struct StateCount {
    RowState state = RowState::Free;
    QString host;
    qint64 pid = 0;
    QString port;
    int rows = 0;
};

// One step of a row, oldest first: "created", "claimed", "written", "programmed", "failed",
// "given back", "released".
struct Step {
    int row = 0;
    QString account;
    QString time;
    QString kind;
    QString host;
    qint64 pid = 0;
    QString port;
    QString detail;
};

// A step's kind as a user reads it; an unknown kind as it is.
QString StepText(const QString& kind);
// A step's detail as a user reads it. The database keeps what was recorded, in every language the
// same: a text recorded as it is marked with QT_TRANSLATE_NOOP("Ledger", ...) is read in the
// language of the moment, any other (a radio's answer, a station's message) as it was recorded.
QString StepDetailText(const QString& detail);
// What an operator's release records.
inline constexpr char kReleasedByOperator[] = QT_TRANSLATE_NOOP("Ledger", "released by the operator");

class Ledger {
public:
    virtual ~Ledger() = default;

    virtual Result<FleetInfo> Info() = 0;
    // Appends rows after the last, all or none. A row whose account or terminal ID the fleet
    // (or an earlier new row) already holds is refused, with the first such row.
    virtual Result<std::optional<Duplicate>> AddRows(const std::vector<NewRow>& rows) = 0;

    // The lowest free row, now loading for claimant; nothing when no row is free.
    virtual Result<std::optional<Claim>> ClaimNext(const Claimant& claimant) = 0;
    // The named row, for the radio that holds its account: nothing while another running
    // station loads it.
    virtual Result<std::optional<Claim>> ClaimRow(int row, const Claimant& claimant) = 0;
    // The radio took nothing (it failed before any write, or holds another row): the row is
    // as it was before the claim, free or still its own radio's (failed, or of unknown outcome
    // before: then failed).
    virtual Failure GiveBack(const Claim& claim, const QString& reason) = 0;
    virtual Failure RecordWritten(const Claim& claim, const QStringList& blocks) = 0;
    virtual Failure RecordProgrammed(const Claim& claim) = 0;
    // The radio failed once something may have been written: the row stays its radio's.
    virtual Failure RecordFailed(const Claim& claim, const QString& block, const QString& message) = 0;
    // An operator who checked the radio frees a failed row or one of unknown outcome.
    virtual Failure Release(int row, const QString& reason) = 0;

    virtual Result<std::vector<RowView>> Rows() = 0;
    // The rows first to first + count - 1: what a window shows of a fleet of any size.
    virtual Result<std::vector<RowView>> RowsFrom(int first, int count) = 0;
    // The lowest free row: the one the next claim takes; nothing when no row is free.
    virtual Result<std::optional<RowView>> NextFree() = 0;
    // Every row's account, by row, handed over one at a time: a fleet of any size is never held
    // whole in memory.
    virtual Failure EachAccount(const std::function<void(int row, const QString& account)>& take) = 0;
    virtual Result<std::vector<StateCount>> Counts() = 0;
    // The rows whose outcome is unknown, by row.
    virtual Result<std::vector<RowView>> UnknownRows() = 0;
    // This station is alive, as of the database's own clock: what tells a station on another
    // machine from one that died there. A claim says so too.
    virtual Failure Beat() = 0;
    // Refused for an account no row holds.
    virtual Result<std::vector<Step>> History(const QString& account) = 0;
};

// The embedded default: one file on this machine. Create refuses an existing file and makes the
// new one readable by its owner only; Open refuses a file that is not a fleet, or is a fleet of
// a newer schema.
Result<std::unique_ptr<Ledger>> CreateFileLedger(const QString& path, const NewFleet& fleet);
Result<std::unique_ptr<Ledger>> OpenFileLedger(const QString& path);
// Whether the file is a fleet file rather than a list (it starts as the engine's files do).
bool IsFleetFile(const QString& path);

// A fleet among several in one database on a server, reached by a connection URI (empty: the
// client library's own settings and environment). The database's schema is made, and upgraded,
// by InitServer alone, which says what it did; a fleet is created once by its name.
bool HasServerSupport();
// Whether a connection URI (or key=value settings) holds a password.
bool ServerUriHasPassword(const QString& uri);
Result<QString> InitServer(const QString& uri);
Result<std::unique_ptr<Ledger>> CreateServerLedger(const QString& uri, const NewFleet& fleet);
Result<std::unique_ptr<Ledger>> OpenServerLedger(const QString& uri, const QString& name);

// How often a running station says it is alive, and how long one of another machine may be
// silent before it is taken for dead: several beats, so that one slow beat kills nothing.
inline constexpr int kBeatSeconds = 5;
inline constexpr int kSilenceLimitSeconds = 30;

// Whether the station that made a claim still runs: one of this machine (and this boot) by its
// process; one of another by its beats, silentFor being the seconds since its last (nothing
// when it never beat).
bool StationRunning(const QString& host, qint64 pid, std::optional<qint64> silentFor);

} // namespace pttprog::ledger
