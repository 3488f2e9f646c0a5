// The ledger's statements and row logic, for every engine. The SQL is standard: a claim is one
// UPDATE ... RETURNING in one transaction, its row picked by a subquery the engine may lock.
// Every table names its fleet, so that one database on a server holds several.

#include "ledger/sql_ledger.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QRegularExpression>

namespace pttprog::ledger {

namespace {

// Gives the namespace-scope helpers a tr() whose translation context is "SqlLedger", the same
// context that StepText marks and looks up its step kinds under.
struct SqlLedgerText {
    Q_DECLARE_TR_FUNCTIONS(SqlLedger)
};

// A failure's step detail as the database keeps it, in every language: the block, then what the
// station said.
QString FailureDetail(const QString& block, const QString& message) {
    // The untranslated "block %1: %2" form is what lands in the database, so StepDetailText can
    // recognise it later and translate its frame. For example, block "abc" and message "timeout"
    // give "block abc: timeout", while an empty block keeps the message alone.
    return block.isEmpty() ? message : QStringLiteral("block %1: %2").arg(block, message);
}

} // namespace

namespace sql {

namespace {

// Each running station's last beat, by the database's clock in seconds: one table for every
// fleet of the database, as a station is one process whatever fleet it works.
const char kStationSeen[] = "CREATE TABLE station_seen (host TEXT NOT NULL, pid {id} NOT NULL, "
                            "seen {id} NOT NULL, PRIMARY KEY (host, pid))";

// Statements for a new database, run in order by CreateSchema. {key}, {bytes} and {id} are
// placeholders that SchemaStatement fills with each engine's own types. fleet_row.state may hold
// only the four stored states; Unknown is never stored and is worked out when a row is read.
const char* const kSchema[] = {
    "CREATE TABLE ledger_schema (version INTEGER NOT NULL)",
    "CREATE TABLE fleet (id {key}, name TEXT NOT NULL UNIQUE, profile {bytes} NOT NULL, "
    "profile_sha256 TEXT NOT NULL, created TEXT NOT NULL)",
    "CREATE TABLE fleet_row (fleet_id {id} NOT NULL REFERENCES fleet (id), row_no INTEGER NOT NULL, "
    "account TEXT NOT NULL, terminal_id TEXT, row_values TEXT NOT NULL, "
    "state TEXT NOT NULL DEFAULT 'free' CHECK (state IN ('free', 'loading', 'programmed', 'failed')), "
    "claim_serial {id} NOT NULL DEFAULT 0, host TEXT, pid {id}, port TEXT, version TEXT, "
    "claimed TEXT, finished TEXT, blocks_written TEXT, failed_block TEXT, message TEXT, "
    "PRIMARY KEY (fleet_id, row_no), UNIQUE (fleet_id, account), UNIQUE (fleet_id, terminal_id))",
    "CREATE INDEX fleet_row_state ON fleet_row (fleet_id, state, row_no)",
    "CREATE TABLE fleet_step (step_no {key}, fleet_id {id} NOT NULL, row_no INTEGER NOT NULL, "
    "time TEXT NOT NULL, kind TEXT NOT NULL, host TEXT, pid {id}, port TEXT, detail TEXT, "
    "FOREIGN KEY (fleet_id, row_no) REFERENCES fleet_row (fleet_id, row_no))",
    "CREATE INDEX fleet_step_row ON fleet_step (fleet_id, row_no, step_no)",
    kStationSeen,
};

// What each version adds to the one before it, from version 2 on.
const std::vector<std::vector<const char*>> kUpgrades = {
    {kStationSeen},
};

// Rows a statement when a fleet is filled: few enough for any engine's limit on values.
constexpr size_t kRowsAStatement = 500;

// The column order is what RowFrom reads by index, 0 to 12. The trailing ", " lets SilentFor's
// expression follow as column 13.
const char kRowColumns[] = "row_no, account, terminal_id, state, host, pid, port, version, claimed, "
                           "finished, blocks_written, failed_block, message, ";

// The seconds since a loading row's station last beat; null for other rows, and for a station
// that never beat.
QByteArray SilentFor(const Engine& engine) {
    // The correlated subquery takes both the beat and "now" from the database's clock, the same
    // clock RecordBeat writes. The difference is therefore the silence in seconds whatever the
    // stations' own clocks say, and it is NULL when no station_seen row matches.
    return QByteArray("CASE WHEN state = 'loading' THEN (SELECT ") + engine.ClockSeconds() +
           " - seen FROM station_seen WHERE station_seen.host = fleet_row.host AND "
           "station_seen.pid = fleet_row.pid) END";
}

// Tests for NULL through the text value, because Int alone could not tell a NULL from 0 seconds of
// silence.
std::optional<qint64> SecondsOrNone(const Query& s, int column) {
    return s.Text(column).isNull() ? std::nullopt : std::optional<qint64>(s.Int(column));
}

// Each placeholder is replaced wherever it occurs. A statement without placeholders passes through
// unchanged.
QByteArray SchemaStatement(const Engine& engine, const char* statement) {
    return QByteArray(statement)
        .replace("{key}", engine.NewKey())
        .replace("{bytes}", engine.BytesType())
        .replace("{id}", engine.IdType());
}

// A write transaction, rolled back unless committed.
class Transaction {
public:
    // begun_ is set from whether BeginWrite ran. Callers check Begun() before doing anything,
    // because a failed begin leaves nothing to roll back.
    explicit Transaction(Engine& engine)
        : engine_(engine)
        , begun_(engine.Execute(engine.BeginWrite())) {}
    // A destructor that runs without a successful Commit undoes everything, including after an
    // early return on error or after a failed COMMIT.
    ~Transaction() {
        if (begun_ && !committed_)
            engine_.Execute("ROLLBACK");
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool Begun() const { return begun_; }
    // committed_ stays false when COMMIT fails, so the destructor still sends ROLLBACK.
    bool Commit() {
        committed_ = engine_.Execute("COMMIT");
        return committed_;
    }

private:
    Engine& engine_;
    bool begun_;
    bool committed_ = false;
};

// Any text other than the three names, "free" included, reads as Free.
RowState StateNamed(const QString& name) {
    if (name == QLatin1String("loading"))
        return RowState::Loading;
    if (name == QLatin1String("programmed"))
        return RowState::Programmed;
    if (name == QLatin1String("failed"))
        return RowState::Failed;
    return RowState::Free;
}

// A loading row whose station is gone, or that no process of ours ever held (carried over
// from an older station's record): nobody knows what its radio got.
RowState Seen(RowState state, const QString& host, qint64 pid, std::optional<qint64> silentFor) {
    // CarryOver writes pid 0, so a carried-over row that was still loading always comes back as
    // Unknown. Other loading rows become Unknown when StationRunning, given the silence, says the
    // station is not running.
    return state == RowState::Loading && (pid == 0 || !StationRunning(host, pid, silentFor))
               ? RowState::Unknown
               : state;
}

// The state is derived after host and pid are read, because Seen needs them together with the
// silence in column 13.
RowView RowFrom(const Query& s) {
    RowView row;
    row.row = static_cast<int>(s.Int(0));
    row.account = s.Text(1);
    row.terminalId = s.Text(2);
    row.host = s.Text(4);
    row.pid = s.Int(5);
    row.state = Seen(StateNamed(s.Text(3)), row.host, row.pid, SecondsOrNone(s, 13));
    row.port = s.Text(6);
    row.version = s.Text(7);
    row.claimed = s.Text(8);
    row.finished = s.Text(9);
    // SkipEmptyParts turns a NULL or empty blocks_written into an empty list rather than a list
    // with one empty string.
    row.blocksWritten = s.Text(10).split(',', Qt::SkipEmptyParts);
    row.block = s.Text(11);
    row.message = s.Text(12);
    return row;
}

// Keeps one engine and the id of one fleet in it. Every statement filters on fleet_id = fleet_, so
// several fleets can share one database.
class SqlLedger final : public Ledger {
public:
    SqlLedger(std::unique_ptr<Engine> engine, QString where)
        : engine_(std::move(engine))
        , where_(std::move(where)) {}

    Result<FleetInfo> Info() override {
        // The fleet and its row count come from one query. Its two placeholders are bound in text
        // order, the subquery's one first.
        auto s = Prepare("SELECT name, profile, profile_sha256, created, "
                         "(SELECT COUNT(*) FROM fleet_row WHERE fleet_id = ?) FROM fleet WHERE id = ?");
        s->Bind(fleet_).Bind(fleet_);
        if (!s->Next())
            return Lost();
        FleetInfo info{s->Text(0), s->Blob(1), s->Text(2), s->Text(3), static_cast<int>(s->Int(4))};
        // Running the statement after reading its one row ends it before the next statement is
        // prepared. The same Next-then-Run pattern recurs below.
        s->Run();
        return info;
    }

    Result<std::optional<Duplicate>> AddRows(const std::vector<NewRow>& rows) override {
        Transaction transaction(*engine_);
        if (!transaction.Begun())
            return Lost();
        // Rows are numbered after the last: one adding station at a time.
        auto lock = Prepare(QByteArray("SELECT id FROM fleet WHERE id = ?") + engine_->LockRows());
        // The fleet row stays locked until the transaction ends, so a second AddRows on the same
        // fleet waits here. It then reads a last row number that includes the first one's rows.
        if (!lock->Bind(fleet_).Run())
            return Lost();
        auto added = InsertRows(rows);
        // An Error or a Duplicate returns without Commit, so the transaction's destructor rolls
        // back every row already inserted.
        if (!std::holds_alternative<std::optional<Duplicate>>(added) ||
            std::get<std::optional<Duplicate>>(added))
            return added;
        if (!transaction.Commit())
            return Lost();
        return added;
    }

    Result<std::optional<Claim>> ClaimNext(const Claimant& claimant) override {
        Transaction transaction(*engine_);
        if (!transaction.Begun())
            return Lost();
        // SkipLockedRows lets concurrent stations pass over a free row that another's open
        // transaction has locked, rather than waiting for it. If every free row is locked or
        // taken, the UPDATE matches nothing and the claim is empty.
        const QByteArray next =
            QByteArray("(SELECT row_no FROM fleet_row WHERE fleet_id = ? AND state = 'free' "
                       "ORDER BY row_no LIMIT 1") +
            engine_->SkipLockedRows() + ")";
        // A claim found this way always starts from Free, which makes the Claim fresh.
        return Take(transaction, next, {}, claimant, RowState::Free);
    }

    Result<std::optional<Claim>> ClaimRow(int row, const Claimant& claimant) override {
        Transaction transaction(*engine_);
        // Current also locks the row and maps a loading row with a stopped station to Unknown.
        // Such a row is therefore claimable here, while a row a running station holds is not.
        const auto current = Current(transaction, row);
        if (const auto* error = std::get_if<Error>(&current))
            return *error;
        const RowState before = std::get<RowNow>(current).state;
        if (before == RowState::Loading)
            return std::optional<Claim>(); // a running station has its radio on the cable
        // The row number itself is bound for "?". The lock taken by Current keeps the row's state
        // from changing before this UPDATE.
        return Take(transaction, "?", row, claimant, before);
    }

    // Free and Programmed rows return to their own state. Any other before state, Failed or
    // Unknown, is given back as failed.
    Failure GiveBack(const Claim& claim, const QString& reason) override {
        // What it was before this claim: a row that was its radio's stays that radio's.
        const char* state = claim.before == RowState::Free         ? "state = 'free'"
                            : claim.before == RowState::Programmed ? "state = 'programmed'"
                                                                   : "state = 'failed'";
        // The set and done texts are the same with no values, so a give-back sent twice finds the
        // row already in that state and records one step.
        return Finish(claim, "given back", reason, {state, {}, state, {}});
    }

    Failure RecordWritten(const Claim& claim, const QStringList& blocks) override {
        const QString written = blocks.join(',');
        // Done compares the joined list with COALESCE, so a first write of zero blocks ("") counts
        // as already recorded against a NULL column.
        return Finish(claim, "written", written,
                      {"blocks_written = ?", {written}, "COALESCE(blocks_written, '') = ?", {written}});
    }

    Failure RecordProgrammed(const Claim& claim) override {
        // Done tests only the state, so a repeated call does not overwrite finished with a second
        // time.
        return Finish(claim, "programmed", {},
                      {"state = 'programmed', finished = ?", {Now()}, "state = 'programmed'", {}});
    }

    Failure RecordFailed(const Claim& claim, const QString& block, const QString& message) override {
        // An empty block is stored as NULL, while the step detail is built with FailureDetail in
        // its stored form.
        return Finish(claim, "failed", FailureDetail(block, message),
                      {"state = 'failed', finished = ?, failed_block = ?, message = ?",
                       {Now(), block.isEmpty() ? QString() : block, message},
                       "state = 'failed'",
                       {}});
    }

    // Release is refused for any state that RefuseRelease names. Only Failed and Unknown rows go
    // back to free.
    Failure Release(int row, const QString& reason) override {
        Transaction transaction(*engine_);
        const auto current = Current(transaction, row);
        if (const auto* error = std::get_if<Error>(&current))
            return *error;
        const auto [state, port] = std::get<RowNow>(current);
        if (auto refusal = RefuseRelease(row, state, port))
            return refusal;
        // The account named in the change asks for the right to change accounts, which only the
        // fleet's operator has: a bench may change a row's state to claim and record, not release.
        auto release = Prepare(
            "UPDATE fleet_row SET state = 'free', account = account WHERE fleet_id = ? AND row_no = ?");
        // The row number is widened to qint64 before binding, as every row_no bind in this class
        // does.
        release->Bind(fleet_).Bind(qint64(row));
        // Any failure returns Lost without Commit, so the update and the step are undone together.
        if (!release->Run() || !AddStep(row, Now(), "released", ThisStation({}, {}), reason) ||
            !transaction.Commit())
            return Lost();
        return std::nullopt;
    }

    Result<std::vector<RowView>> Rows() override { return RowsWhere("1 = 1"); }

    Result<std::vector<RowView>> RowsFrom(int first, int count) override {
        // This is a half-open range computed in 64 bits so first plus count cannot overflow int.
        // For example, first 100 and count 50 select rows 100 to 149.
        return RowsWhere("row_no >= ? AND row_no < ?", {first, qint64(first) + count});
    }

    Result<std::optional<RowView>> NextFree() override {
        // This is a plain read with no lock, so another station may claim the row before ClaimNext
        // runs. It is only a look at what comes next.
        auto s = Prepare(QByteArray("SELECT ") + kRowColumns + SilentFor(*engine_) +
                         " FROM fleet_row WHERE fleet_id = ? AND state = 'free' ORDER BY row_no LIMIT 1");
        s->Bind(fleet_);
        std::optional<RowView> next;
        if (s->Next())
            next = RowFrom(*s);
        if (!s->Run())
            return Lost();
        return next;
    }

    Failure EachAccount(const std::function<void(int row, const QString& account)>& take) override {
        // Hands each account to take as it is read, ordered by row, without building a list.
        auto s = Prepare("SELECT row_no, account FROM fleet_row WHERE fleet_id = ? ORDER BY row_no");
        s->Bind(fleet_);
        while (s->Next())
            take(static_cast<int>(s->Int(0)), s->Text(1));
        if (s->Failed())
            return Lost();
        return std::nullopt;
    }

    Result<std::vector<RowView>> UnknownRows() override {
        // Only loading rows can become Unknown, so the query stays narrow and Seen decides which
        // of them to keep.
        auto loading = RowsWhere("state = 'loading'");
        if (auto* rows = std::get_if<std::vector<RowView>>(&loading))
            std::erase_if(*rows, [](const RowView& row) { return row.state != RowState::Unknown; });
        return loading;
    }

    Failure Beat() override {
        // The beat is recorded under this process's own host and pid.
        const Claimant me = ThisStation({}, {});
        if (!RecordBeat(me.host, me.pid))
            return Lost();
        return std::nullopt;
    }

    // Groups rows by state and by the station holding them, so each group has one station. That
    // lets Seen judge the group with one MAX silence, read from column 5.
    Result<std::vector<StateCount>> Counts() override {
        // Free rows count alone: the station that last gave one back has nothing of it.
        auto s = Prepare("SELECT state, host, pid, port, COUNT(*), MAX(silent_for) FROM "
                         "(SELECT state, CASE WHEN state = 'free' THEN NULL ELSE host END AS host, "
                         "CASE WHEN state = 'free' THEN NULL ELSE pid END AS pid, "
                         "CASE WHEN state = 'free' THEN NULL ELSE port END AS port, " +
                         SilentFor(*engine_) +
                         " AS silent_for FROM fleet_row WHERE fleet_id = ?) AS rows_seen "
                         "GROUP BY state, host, pid, port ORDER BY state, host, pid, port");
        s->Bind(fleet_);
        std::vector<StateCount> counts;
        // Free rows have NULL host, pid and port, so all free rows form one group. For example, 40
        // free rows held by various stations give one free count of 40.
        while (s->Next())
            counts.push_back({Seen(StateNamed(s->Text(0)), s->Text(1), s->Int(2), SecondsOrNone(*s, 5)),
                              s->Text(1), s->Int(2), s->Text(3), static_cast<int>(s->Int(4))});
        if (s->Failed())
            return Lost();
        return counts;
    }

    Result<std::vector<Step>> History(const QString& account) override {
        // Steps are listed in insertion order through step_no, joined to their row by fleet and
        // row number.
        auto s = Prepare("SELECT s.row_no, r.account, s.time, s.kind, s.host, s.pid, s.port, s.detail "
                         "FROM fleet_step AS s JOIN fleet_row AS r "
                         "ON r.fleet_id = s.fleet_id AND r.row_no = s.row_no "
                         "WHERE s.fleet_id = ? AND r.account = ? ORDER BY s.step_no");
        s->Bind(fleet_).Bind(account);
        std::vector<Step> steps;
        while (s->Next())
            steps.push_back({static_cast<int>(s->Int(0)), s->Text(1), s->Text(2), s->Text(3), s->Text(4),
                             s->Int(5), s->Text(6), s->Text(7)});
        if (s->Failed())
            return Lost();
        // An empty list is only an error when no row holds the account. A row that has no steps
        // yet returns an empty list.
        if (steps.empty() && !RowHolding("account", account))
            return Error{SqlLedgerText::tr("%1: no row holds account \"%2\"").arg(where_, account), true};
        return steps;
    }

    // The fleet's name, profile and first rows, in one transaction.
    Failure Fill(const NewFleet& fleet) {
        Transaction transaction(*engine_);
        if (!transaction.Begun())
            return Lost();
        // Checks the name inside the write transaction before inserting, so a taken name gives a
        // readable error rather than a UNIQUE violation.
        auto named = Prepare("SELECT id FROM fleet WHERE name = ?");
        named->Bind(fleet.name);
        if (named->Next())
            return Error{SqlLedgerText::tr("%1 already exists").arg(where_), true};
        if (named->Failed())
            return Lost();
        // RETURNING hands back the new id, which every later statement uses as fleet_.
        auto info = Prepare("INSERT INTO fleet (name, profile, profile_sha256, created) "
                            "VALUES (?, ?, ?, ?) RETURNING id");
        info->Bind(fleet.name)
            .Bind(fleet.profile)
            .Bind(QString::fromLatin1(
                QCryptographicHash::hash(fleet.profile, QCryptographicHash::Sha256).toHex()))
            .Bind(Now());
        // fleet_ is set before the rows go in, since InsertRows binds it. If Commit then fails,
        // fleet_ still holds that id.
        if (!info->Next())
            return Lost();
        fleet_ = info->Int(0);
        if (!info->Run())
            return Lost();
        // In a new fleet, last starts at 0, so the first rows are numbered from 1.
        auto added = InsertRows(fleet.rows);
        if (const auto* error = std::get_if<Error>(&added))
            return *error;
        // Unlike AddRows, a duplicate among the first rows fails the whole create, and the
        // destructor rolls the fleet row back.
        if (std::get<std::optional<Duplicate>>(added))
            return Error{SqlLedgerText::tr("%1: a row is given twice").arg(where_)};
        if (!transaction.Commit())
            return Lost();
        return std::nullopt;
    }

    // A file with the tables and no fleet is what a fleet create stopped before its commit leaves.
    QString NoFleetText(const QString& name) const {
        // An empty name means Find looked for any fleet and found none at all.
        return name.isEmpty() ? SqlLedgerText::tr("%1 holds no fleet: the fleet create that made it did not "
                                                  "finish; remove the file and create the fleet again")
                                    .arg(where_)
                              : SqlLedgerText::tr("%1: no such fleet").arg(where_);
    }

    // The fleet named name, or the only one.
    Failure Find(const QString& name) {
        // With no name, the lowest id is taken.
        auto s = Prepare(name.isEmpty() ? "SELECT id FROM fleet ORDER BY id LIMIT 1"
                                        : "SELECT id FROM fleet WHERE name = ?");
        if (!name.isEmpty())
            s->Bind(name);
        // No row is an error unless the query itself failed, in which case the engine's error is
        // reported.
        if (!s->Next())
            return s->Failed() ? Lost() : Error{NoFleetText(name), true};
        fleet_ = s->Int(0);
        s->Run();
        return std::nullopt;
    }

private:
    // Every statement is prepared fresh; no prepared statement is kept between calls.
    std::unique_ptr<Query> Prepare(const QByteArray& sql) { return engine_->Prepare(sql); }

    // Prefixes the engine's last error with where_ so the message names the database.
    Error Lost() const { return {SqlLedgerText::tr("%1: %2").arg(where_, engine_->LastError())}; }

    // Within a transaction that holds the fleet. What the fleet holds is read once and the new
    // rows checked against it here, then written many to a statement: a round trip to a server
    // per row would make a large fleet slow to create.
    Result<std::optional<Duplicate>> InsertRows(const std::vector<NewRow>& rows) {
        // These hold account and terminal-id to row number, for stored rows first and then for new
        // ones. A duplicate within the batch is found the same way as one against the fleet.
        QHash<QString, int> accounts;
        QHash<QString, int> terminalIds;
        // last stays 0 for a fleet without rows.
        int last = 0;
        auto held = Prepare("SELECT row_no, account, terminal_id FROM fleet_row WHERE fleet_id = ?");
        held->Bind(fleet_);
        while (held->Next()) {
            const int row = static_cast<int>(held->Int(0));
            accounts.insert(held->Text(1), row);
            if (const QString terminalId = held->Text(2); !terminalId.isEmpty())
                terminalIds.insert(terminalId, row);
            last = std::max(last, row);
        }
        if (held->Failed())
            return Lost();
        // The check is done in memory before any insert. For example, with last = 7 and three rows
        // numbered 8, 9 and 10, a rows[1] account equal to rows[0]'s returns Duplicate{1,
        // "account", 8}.
        for (size_t i = 0; i < rows.size(); ++i) {
            const int number = last + 1 + static_cast<int>(i);
            if (const auto taken = accounts.constFind(rows[i].account); taken != accounts.cend())
                return std::optional<Duplicate>(Duplicate{i, QStringLiteral("account"), *taken});
            accounts.insert(rows[i].account, number);
            // Rows without a terminal id are never compared with one another.
            if (rows[i].terminalId.isEmpty())
                continue;
            if (const auto taken = terminalIds.constFind(rows[i].terminalId); taken != terminalIds.cend())
                return std::optional<Duplicate>(Duplicate{i, QStringLiteral("terminalId"), *taken});
            terminalIds.insert(rows[i].terminalId, number);
        }
        // 1200 rows go in as batches [0,500), [500,1000) and [1000,1200), each numbered from last
        // + 1 plus its index.
        for (size_t first = 0; first < rows.size(); first += kRowsAStatement)
            if (!InsertBatch(rows, first, std::min(rows.size(), first + kRowsAStatement), last + 1))
                return Lost();
        // Carried rows are updated only after every batch exists, since CarryOver updates a row by
        // number.
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].carried && !CarryOver(last + 1 + static_cast<int>(i), *rows[i].carried))
                return Lost();
        // An empty optional means the rows were inserted without a duplicate.
        return std::optional<Duplicate>();
    }

    // A new row as an older station left it, with its steps.
    bool CarryOver(int row, const CarriedRow& carried) {
        // A carried row that neither finished nor failed is stored as loading with pid 0, which
        // Seen reports as Unknown. Only Programmed or Failed reach RowStateName, and their names
        // match the column's CHECK values.
        const bool unknown = carried.state != RowState::Programmed && carried.state != RowState::Failed;
        auto update =
            Prepare("UPDATE fleet_row SET state = ?, claim_serial = 1, host = ?, pid = 0, port = ?, "
                    "version = ?, claimed = ?, finished = ?, blocks_written = ?, failed_block = ?, "
                    "message = ? WHERE fleet_id = ? AND row_no = ?");
        // Empty texts are bound as NULL, and an unknown row has its finished time cleared.
        update->Bind(unknown ? QStringLiteral("loading") : RowStateName(carried.state))
            .Bind(carried.station)
            .Bind(carried.port)
            .Bind(carried.version)
            .Bind(carried.claimed)
            .Bind(unknown ? QString() : carried.finished)
            .Bind(carried.blocksWritten.isEmpty() ? QString() : carried.blocksWritten.join(','))
            .Bind(carried.block.isEmpty() ? QString() : carried.block)
            .Bind(carried.message.isEmpty() ? QString() : carried.message)
            .Bind(fleet_)
            .Bind(qint64(row));
        // pid 0 marks the steps as those of a station that no process here held.
        const Claimant who{carried.station, 0, carried.port, carried.version};
        if (!update->Run() || !AddStep(row, carried.claimed, "claimed", who, carried.version))
            return false;
        // An unknown row has no outcome, so only its claim step is written.
        if (unknown)
            return true;
        return AddStep(row, carried.finished, carried.state == RowState::Programmed ? "programmed" : "failed",
                       who, FailureDetail(carried.block, carried.message));
    }

    // Rows [first, end), numbered from number for rows[0].
    bool InsertBatch(const std::vector<NewRow>& rows, size_t first, size_t end, int number) {
        // A single INSERT with one value group for each row keeps to one round trip for each
        // batch.
        QByteArray sql("INSERT INTO fleet_row (fleet_id, row_no, account, terminal_id, row_values) VALUES ");
        for (size_t i = first; i < end; ++i)
            sql += i == first ? "(?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?)";
        auto insert = Prepare(sql);
        // Values are bound in the same order as the groups. An empty terminal id goes in as NULL
        // so rows without one do not collide under UNIQUE (fleet_id, terminal_id).
        for (size_t i = first; i < end; ++i)
            insert->Bind(fleet_)
                .Bind(qint64(number) + qint64(i))
                .Bind(rows[i].account)
                .Bind(rows[i].terminalId.isEmpty() ? QString() : rows[i].terminalId)
                .Bind(QString::fromUtf8(QJsonDocument(rows[i].values).toJson(QJsonDocument::Compact)));
        return insert->Run();
    }

    // column is spliced into the statement text, while value is bound. A failed query reads the
    // same as no row.
    std::optional<int> RowHolding(const char* column, const QString& value) {
        auto s =
            Prepare(QByteArray("SELECT row_no FROM fleet_row WHERE fleet_id = ? AND ") + column + " = ?");
        s->Bind(fleet_).Bind(value);
        if (!s->Next())
            return std::nullopt;
        const int row = static_cast<int>(s->Int(0));
        s->Run();
        return row;
    }

    // The row's state after Seen, and its port, for Release's refusal message.
    struct RowNow {
        RowState state;
        QString port;
    };
    // In the transaction just begun, locked until it ends.
    Result<RowNow> Current(const Transaction& transaction, int row) {
        // Callers pass a fresh transaction, and its failure to begin is reported here.
        if (!transaction.Begun())
            return Lost();
        // LockRows keeps the row locked until the transaction ends, so its state cannot change
        // between this read and the caller's update.
        auto current = Prepare("SELECT state, host, pid, port, " + SilentFor(*engine_) +
                               " FROM fleet_row WHERE fleet_id = ? AND row_no = ?" + engine_->LockRows());
        current->Bind(fleet_).Bind(qint64(row));
        if (!current->Next())
            return current->Failed()
                       ? Lost()
                       : Error{SqlLedgerText::tr("%1: no row %2").arg(where_, QString::number(row)), true};
        // Column 4 is the silence, which lets Seen turn a dead station's loading row into Unknown.
        RowNow now{
            Seen(StateNamed(current->Text(0)), current->Text(1), current->Int(2), SecondsOrNone(*current, 4)),
            current->Text(3)};
        current->Run();
        return now;
    }

    // One statement: the row that which names (a subquery of free rows, or "?" for row) becomes
    // the claimant's, or nothing changes; then its step, and the commit.
    Result<std::optional<Claim>> Take(Transaction& transaction, const QByteArray& which,
                                      std::optional<int> row, const Claimant& claimant, RowState before) {
        // claim_serial grows with each claim, so a Finish sent for an earlier claim of the same
        // row no longer matches. The result columns of the last run are cleared.
        auto claim = Prepare("UPDATE fleet_row SET state = 'loading', claim_serial = claim_serial + 1, "
                             "host = ?, pid = ?, port = ?, version = ?, claimed = ?, finished = NULL, "
                             "blocks_written = NULL, failed_block = NULL, message = NULL "
                             "WHERE fleet_id = ? AND row_no = " +
                             which + " RETURNING row_no, claim_serial, account, row_values");
        const QString now = Now();
        claim->Bind(claimant.host).Bind(claimant.pid).Bind(claimant.port).Bind(claimant.version).Bind(now);
        claim->Bind(fleet_);
        // Row given: "?" takes the row number. Otherwise the subquery's own placeholder takes the
        // fleet id.
        if (row)
            claim->Bind(qint64(*row));
        else
            claim->Bind(fleet_);
        // No row matched, either because no free row was available or because the subquery skipped
        // locked ones. That gives an empty claim, and the transaction rolls back.
        if (!claim->Next())
            return claim->Failed() ? Result<std::optional<Claim>>(Lost()) : std::optional<Claim>();
        Claim taken;
        taken.row = static_cast<int>(claim->Int(0));
        taken.serial = claim->Int(1);
        taken.account = claim->Text(2);
        taken.values = QJsonDocument::fromJson(claim->Text(3).toUtf8()).object();
        // Only a row that was Free before is fresh. A reclaimed programmed, failed or unknown row
        // keeps its before state for GiveBack.
        taken.fresh = before == RowState::Free;
        taken.before = before;
        claim->Run(); // the statement ends before the next one starts
        if (!AddStep(taken.row, now, "claimed", claimant, claimant.version) ||
            !RecordBeat(claimant.host, claimant.pid) || !transaction.Commit())
            return Lost();
        return std::optional<Claim>(taken);
    }

    // An upsert: the first beat of a host and pid inserts a row, and later beats overwrite seen
    // with the database's clock.
    bool RecordBeat(const QString& host, qint64 pid) {
        auto beat =
            Prepare(QByteArray("INSERT INTO station_seen (host, pid, seen) VALUES (?, ?, ") +
                    engine_->ClockSeconds() + ") ON CONFLICT (host, pid) DO UPDATE SET seen = excluded.seen");
        return beat->Bind(host).Bind(pid).Run();
    }

    // An empty detail is stored as NULL.
    bool AddStep(int row, const QString& time, const char* kind, const Claimant& who, const QString& detail) {
        auto step = Prepare("INSERT INTO fleet_step (fleet_id, row_no, time, kind, host, pid, port, detail) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        step->Bind(fleet_)
            .Bind(qint64(row))
            .Bind(time)
            .Bind(QString::fromLatin1(kind))
            .Bind(who.host)
            .Bind(who.pid)
            .Bind(who.port)
            .Bind(detail.isEmpty() ? QString() : detail);
        return step->Run();
    }

    // What a step of a claim changes, and what holds once it has: a step sent again (its answer
    // was lost with the connection) is recorded once.
    struct Change {
        // The SET text, with values bound in its placeholder order.
        const char* set;
        QStringList values;
        // A condition that is true once the change is in place, with its own values. It is bound
        // after the WHERE clause's three values.
        const char* done;
        QStringList doneValues;
    };

    // A step of a claim still loading: refused once the claim is no longer the row's (an
    // operator released it, and it may be another radio's now).
    Failure Finish(const Claim& claim, const char* kind, const QString& detail, const Change& change) {
        // The UPDATE matches only while the claim's serial is current, the row is loading and the
        // change is not yet done. RETURNING port shows that it applied.
        Transaction transaction(*engine_);
        if (!transaction.Begun())
            return Lost();
        auto update = Prepare(QByteArray("UPDATE fleet_row SET ") + change.set +
                              " WHERE fleet_id = ? AND row_no = ? AND claim_serial = ? AND state = 'loading' "
                              "AND NOT (" +
                              change.done + ") RETURNING port");
        // Placeholders are bound in text order: SET values, then fleet, row and serial, then the
        // done values inside NOT (...).
        for (const QString& value : change.values)
            update->Bind(value);
        update->Bind(fleet_).Bind(qint64(claim.row)).Bind(claim.serial);
        for (const QString& value : change.doneValues)
            update->Bind(value);
        // No row changed: either the step is already recorded, from a resend whose answer was
        // lost, which counts as success, or the claim is no longer the row's.
        if (!update->Next()) {
            if (update->Failed())
                return Lost();
            const Result<bool> recorded = Recorded(claim, change);
            if (const auto* error = std::get_if<Error>(&recorded))
                return *error;
            if (std::get<bool>(recorded))
                return std::nullopt;
            return Error{SqlLedgerText::tr("%1: row %2 was released while its radio was loading")
                             .arg(where_, QString::number(claim.row))};
        }
        // The step is attributed through ThisStation, given the row's port as RETURNING reports
        // it.
        Claimant who = ThisStation(update->Text(0), {});
        update->Run();
        if (!AddStep(claim.row, Now(), kind, who, detail) || !transaction.Commit())
            return Lost();
        return std::nullopt;
    }

    // Whether the claim's row already shows the change.
    Result<bool> Recorded(const Claim& claim, const Change& change) {
        // This runs in Finish's transaction and requires the same serial, so a later claim that
        // happens to show the same change is not taken for this one.
        auto s = Prepare(QByteArray("SELECT row_no FROM fleet_row WHERE fleet_id = ? AND row_no = ? AND "
                                    "claim_serial = ? AND (") +
                         change.done + ")");
        s->Bind(fleet_).Bind(qint64(claim.row)).Bind(claim.serial);
        for (const QString& value : change.doneValues)
            s->Bind(value);
        // Running after Next ends the statement even when a row came back.
        const bool recorded = s->Next();
        if (!s->Run())
            return Lost();
        return recorded;
    }

    Failure RefuseRelease(int row, RowState state, const QString& port) const {
        // Free, Programmed and Loading are refused with a reason. Failed and Unknown fall through
        // and may be released.
        switch (state) {
        case RowState::Free:
            return Error{SqlLedgerText::tr("row %1 is free").arg(row), true};
        case RowState::Programmed:
            return Error{SqlLedgerText::tr("row %1 is programmed: its radio holds it").arg(row), true};
        case RowState::Loading:
            return Error{SqlLedgerText::tr("row %1 is being loaded on %2 by a running station")
                             .arg(QString::number(row), port),
                         true};
        case RowState::Failed:
        case RowState::Unknown:
            break;
        }
        return std::nullopt;
    }

    // condition is spliced into the text, and its values are bound after fleet_.
    Result<std::vector<RowView>> RowsWhere(const char* condition, std::initializer_list<qint64> values = {}) {
        auto s = Prepare(QByteArray("SELECT ") + kRowColumns + SilentFor(*engine_) +
                         " FROM fleet_row WHERE fleet_id = ? AND " + condition + " ORDER BY row_no");
        s->Bind(fleet_);
        for (const qint64 value : values)
            s->Bind(value);
        std::vector<RowView> rows;
        while (s->Next())
            rows.push_back(RowFrom(*s));
        if (s->Failed())
            return Lost();
        return rows;
    }

    // Owned, and closed with the ledger.
    std::unique_ptr<Engine> engine_;
    // Names the database in every message.
    QString where_;
    // Stays 0 until Fill or Find sets it.
    qint64 fleet_ = 0;
};

} // namespace

// The local time with its UTC offset, in ISO 8601 form. Converting to an offset-based time makes
// the offset part of the text.
QString Now() {
    const QDateTime now = QDateTime::currentDateTime();
    return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);
}

// Each statement is run with its placeholders filled, and the version row is written only once
// every table exists.
bool CreateSchema(Engine& engine) {
    for (const char* statement : kSchema)
        if (!engine.Execute(SchemaStatement(engine, statement).constData()))
            return false;
    auto version = engine.Prepare("INSERT INTO ledger_schema (version) VALUES (?)");
    return version->Bind(qint64(kSchemaVersion)).Run();
}

// A database at kSchemaVersion runs no statements and only has its version rewritten. From version
// 1, version 2's statements are kUpgrades[0].
bool UpgradeSchema(Engine& engine, qint64 from) {
    for (qint64 version = from + 1; version <= kSchemaVersion; ++version)
        for (const char* statement : kUpgrades.at(static_cast<size_t>(version - 2)))
            if (!engine.Execute(SchemaStatement(engine, statement).constData()))
                return false;
    auto version = engine.Prepare("UPDATE ledger_schema SET version = ?");
    return version->Bind(qint64(kSchemaVersion)).Run();
}

// Versions from 1 to kSchemaVersion are accepted.
Failure RefuseVersion(const QString& where, qint64 version) {
    if (version > kSchemaVersion)
        return Error{SqlLedgerText::tr("%1 is a fleet of a newer pttprog (schema %2; this one reads %3): "
                                       "open it with that version")
                         .arg(where, QString::number(version), QString::number(kSchemaVersion)),
                     true};
    if (version < 1)
        return Error{SqlLedgerText::tr("%1: unknown fleet schema %2").arg(where, QString::number(version)),
                     true};
    return std::nullopt;
}

// The ledger is handed out only after Fill succeeds. On failure, the ledger and its engine are
// destroyed here.
Result<std::unique_ptr<Ledger>> CreateFleet(std::unique_ptr<Engine> engine, const QString& where,
                                            const NewFleet& fleet) {
    auto ledger = std::make_unique<SqlLedger>(std::move(engine), where);
    if (auto failure = ledger->Fill(fleet))
        return *failure;
    return std::unique_ptr<Ledger>(std::move(ledger));
}

// Same as CreateFleet, with Find choosing which fleet of the database to work on.
Result<std::unique_ptr<Ledger>> OpenFleet(std::unique_ptr<Engine> engine, const QString& where,
                                          const QString& name) {
    auto ledger = std::make_unique<SqlLedger>(std::move(engine), where);
    if (auto failure = ledger->Find(name))
        return *failure;
    return std::unique_ptr<Ledger>(std::move(ledger));
}

} // namespace sql

// Untranslated names, which CarryOver binds as stored states. Loading is named "taken".
QString RowStateName(RowState state) {
    switch (state) {
    case RowState::Free:
        return QStringLiteral("free");
    case RowState::Loading:
        return QStringLiteral("taken");
    case RowState::Programmed:
        return QStringLiteral("programmed");
    case RowState::Failed:
        return QStringLiteral("failed");
    case RowState::Unknown:
        return QStringLiteral("outcome unknown");
    }
    return {};
}

// The same names, translated for display.
QString RowStateText(RowState state) {
    switch (state) {
    case RowState::Free:
        return SqlLedgerText::tr("free");
    case RowState::Loading:
        return SqlLedgerText::tr("taken");
    case RowState::Programmed:
        return SqlLedgerText::tr("programmed");
    case RowState::Failed:
        return SqlLedgerText::tr("failed");
    case RowState::Unknown:
        return SqlLedgerText::tr("outcome unknown");
    }
    return {};
}

// QT_TRANSLATE_NOOP only marks the kinds for translation. The lookup below finds the stored kind
// and translates it under the same context.
QString StepText(const QString& kind) {
    static const char* const kinds[] = {
        QT_TRANSLATE_NOOP("SqlLedger", "created"), QT_TRANSLATE_NOOP("SqlLedger", "claimed"),
        QT_TRANSLATE_NOOP("SqlLedger", "written"), QT_TRANSLATE_NOOP("SqlLedger", "programmed"),
        QT_TRANSLATE_NOOP("SqlLedger", "failed"),  QT_TRANSLATE_NOOP("SqlLedger", "given back"),
        QT_TRANSLATE_NOOP("SqlLedger", "released")};
    for (const char* name : kinds)
        if (kind == QLatin1String(name))
            return QCoreApplication::translate("SqlLedger", name);
    // A kind not in the list is returned as stored.
    return kind;
}

// Undoes FailureDetail's stored form and translates its frame. Any other detail is translated as a
// whole.
QString StepDetailText(const QString& detail) {
    if (detail.isEmpty())
        return detail;
    // The block must be lowercase letters, and DotMatchesEverything lets a message span several
    // lines.
    static const QRegularExpression failure(QStringLiteral("\\Ablock ([a-z]+): (.*)\\z"),
                                            QRegularExpression::DotMatchesEverythingOption);
    if (const QRegularExpressionMatch failed = failure.match(detail); failed.hasMatch())
        return SqlLedgerText::tr("block %1: %2").arg(failed.captured(1), failed.captured(2));
    // When the "Ledger" context has no translation for the text, translate returns it unchanged.
    return QCoreApplication::translate("Ledger", detail.toUtf8().constData());
}

} // namespace pttprog::ledger
