// The fleet in one local file, through the embedded engine's C interface. The SQL is standard
// (a claim is one UPDATE ... RETURNING in one transaction) so that a server backend can take the
// same statements; what is the engine's own is said where it is used.

#include "ledger/ledger.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <sqlite3.h>

namespace pttprog::ledger {

namespace {

// A station waits this long for another one's claim to commit; a claim takes milliseconds, but
// the engine's waiting is not fair: under a storm of claims one station may wait seconds.
constexpr int kBusyTimeoutMs = 30000;

// row_no INTEGER PRIMARY KEY is the engine's row id; on a server it is a plain primary key, and
// BLOB is bytea there.
const char* const kSchema[] = {
    "CREATE TABLE ledger_schema (version INTEGER NOT NULL)",
    "CREATE TABLE fleet (id INTEGER PRIMARY KEY CHECK (id = 1), name TEXT NOT NULL, "
    "profile BLOB NOT NULL, profile_sha256 TEXT NOT NULL, created TEXT NOT NULL)",
    "CREATE TABLE fleet_row (row_no INTEGER PRIMARY KEY, account TEXT NOT NULL UNIQUE, "
    "terminal_id TEXT UNIQUE, row_values TEXT NOT NULL, "
    "state TEXT NOT NULL DEFAULT 'free' CHECK (state IN ('free', 'loading', 'programmed', 'failed')), "
    "claim_serial INTEGER NOT NULL DEFAULT 0, host TEXT, pid INTEGER, port TEXT, version TEXT, "
    "claimed TEXT, finished TEXT, blocks_written TEXT, failed_block TEXT, message TEXT)",
    "CREATE INDEX fleet_row_state ON fleet_row (state, row_no)",
    "CREATE TABLE fleet_step (step_no INTEGER PRIMARY KEY, "
    "row_no INTEGER NOT NULL REFERENCES fleet_row (row_no), time TEXT NOT NULL, kind TEXT NOT NULL, "
    "host TEXT, pid INTEGER, port TEXT, detail TEXT)",
    "CREATE INDEX fleet_step_row ON fleet_step (row_no, step_no)",
};

const char kRowColumns[] = "row_no, account, terminal_id, state, host, pid, port, version, claimed, "
                           "finished, blocks_written, failed_block, message";

QString Now() {
    const QDateTime now = QDateTime::currentDateTime();
    return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);
}

struct DbClose {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;

struct StatementFinalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// One prepared statement, its values bound in order.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        sqlite3_stmt* prepared = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &prepared, nullptr);
        statement_.reset(prepared);
    }
    Statement& Bind(const QString& text) {
        if (text.isNull())
            return BindNull();
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(statement_.get(), ++bound_, utf8.constData(), static_cast<int>(utf8.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(qint64 number) {
        sqlite3_bind_int64(statement_.get(), ++bound_, number);
        return *this;
    }
    Statement& Bind(const QByteArray& bytes) {
        sqlite3_bind_blob(statement_.get(), ++bound_, bytes.constData(), static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Statement& BindNull() {
        sqlite3_bind_null(statement_.get(), ++bound_);
        return *this;
    }
    // True while a row comes; a failure leaves failed() set.
    bool Next() {
        if (!statement_) {
            failed_ = true;
            return false;
        }
        const int status = sqlite3_step(statement_.get());
        failed_ = status != SQLITE_ROW && status != SQLITE_DONE;
        return status == SQLITE_ROW;
    }
    // Runs a statement that returns no rows.
    bool Run() {
        Next();
        return !failed_;
    }
    bool Failed() const { return failed_; }
    QString Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), column));
        return text ? QString::fromUtf8(text) : QString();
    }
    qint64 Int(int column) const { return sqlite3_column_int64(statement_.get(), column); }
    QByteArray Blob(int column) const {
        const void* bytes = sqlite3_column_blob(statement_.get(), column);
        return QByteArray(static_cast<const char*>(bytes), sqlite3_column_bytes(statement_.get(), column));
    }

private:
    std::unique_ptr<sqlite3_stmt, StatementFinalize> statement_;
    int bound_ = 0;
    bool failed_ = false;
};

bool Execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A write transaction, rolled back unless committed. BEGIN IMMEDIATE takes the write lock at
// once: two stations never both read "row 5 is free" and then both write.
class Transaction {
public:
    explicit Transaction(sqlite3* db)
        : db_(db)
        , begun_(Execute(db, "BEGIN IMMEDIATE")) {}
    ~Transaction() {
        if (begun_ && !committed_)
            Execute(db_, "ROLLBACK");
    }
    bool Begun() const { return begun_; }
    bool Commit() {
        committed_ = Execute(db_, "COMMIT");
        return committed_;
    }

private:
    sqlite3* db_;
    bool begun_;
    bool committed_ = false;
};

RowState StateNamed(const QString& name) {
    if (name == QLatin1String("loading"))
        return RowState::Loading;
    if (name == QLatin1String("programmed"))
        return RowState::Programmed;
    if (name == QLatin1String("failed"))
        return RowState::Failed;
    return RowState::Free;
}

// A loading row whose station is gone: nobody knows what its radio got.
RowState Seen(RowState state, const QString& host, qint64 pid) {
    return state == RowState::Loading && !StationRunning(host, pid) ? RowState::Unknown : state;
}

RowView RowFrom(const Statement& s) {
    RowView row;
    row.row = static_cast<int>(s.Int(0));
    row.account = s.Text(1);
    row.terminalId = s.Text(2);
    row.host = s.Text(4);
    row.pid = s.Int(5);
    row.state = Seen(StateNamed(s.Text(3)), row.host, row.pid);
    row.port = s.Text(6);
    row.version = s.Text(7);
    row.claimed = s.Text(8);
    row.finished = s.Text(9);
    row.blocksWritten = s.Text(10).split(',', Qt::SkipEmptyParts);
    row.block = s.Text(11);
    row.message = s.Text(12);
    return row;
}

class FileLedger final : public Ledger {
public:
    FileLedger(Db db, QString path)
        : db_(std::move(db))
        , path_(std::move(path)) {
        sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs);
    }

    Result<FleetInfo> Info() override {
        Statement s(db_.get(), "SELECT name, profile, profile_sha256, created, "
                               "(SELECT COUNT(*) FROM fleet_row) FROM fleet");
        if (!s.Next())
            return Lost();
        return FleetInfo{s.Text(0), s.Blob(1), s.Text(2), s.Text(3), static_cast<int>(s.Int(4))};
    }

    Result<std::optional<Duplicate>> AddRows(const std::vector<NewRow>& rows) override {
        Transaction transaction(db_.get());
        if (!transaction.Begun())
            return Lost();
        auto added = InsertRows(rows);
        if (!std::holds_alternative<std::optional<Duplicate>>(added) ||
            std::get<std::optional<Duplicate>>(added))
            return added;
        if (!transaction.Commit())
            return Lost();
        return added;
    }

    // Within a transaction.
    Result<std::optional<Duplicate>> InsertRows(const std::vector<NewRow>& rows) {
        for (size_t i = 0; i < rows.size(); ++i) {
            const NewRow& row = rows[i];
            if (auto held = RowHolding("account", row.account))
                return std::optional<Duplicate>(Duplicate{i, QStringLiteral("account"), *held});
            if (!row.terminalId.isEmpty())
                if (auto held = RowHolding("terminal_id", row.terminalId))
                    return std::optional<Duplicate>(Duplicate{i, QStringLiteral("terminalId"), *held});
            Statement insert(db_.get(),
                             "INSERT INTO fleet_row (row_no, account, terminal_id, row_values) VALUES "
                             "((SELECT COALESCE(MAX(row_no), 0) + 1 FROM fleet_row), ?, ?, ?)");
            insert.Bind(row.account)
                .Bind(row.terminalId.isEmpty() ? QString() : row.terminalId)
                .Bind(QString::fromUtf8(QJsonDocument(row.values).toJson(QJsonDocument::Compact)));
            if (!insert.Run())
                return Lost();
        }
        return std::optional<Duplicate>();
    }

    Result<std::optional<Claim>> ClaimNext(const Claimant& claimant) override {
        Transaction transaction(db_.get());
        if (!transaction.Begun())
            return Lost();
        return Take(transaction, "(SELECT MIN(row_no) FROM fleet_row WHERE state = 'free')", {}, claimant,
                    RowState::Free);
    }

    Result<std::optional<Claim>> ClaimRow(int row, const Claimant& claimant) override {
        Transaction transaction(db_.get());
        if (!transaction.Begun())
            return Lost();
        const auto current = Current(row);
        if (const auto* error = std::get_if<Error>(&current))
            return *error;
        const RowState before = std::get<RowNow>(current).state;
        if (before == RowState::Loading)
            return std::optional<Claim>(); // a running station has its radio on the cable
        return Take(transaction, "?", row, claimant, before);
    }

    Failure GiveBack(const Claim& claim, const QString& reason) override {
        // What it was before this claim: a row that was its radio's stays that radio's.
        const char* state = claim.before == RowState::Free         ? "state = 'free'"
                            : claim.before == RowState::Programmed ? "state = 'programmed'"
                                                                   : "state = 'failed'";
        return Finish(claim, "given back", reason, state, {});
    }

    Failure RecordWritten(const Claim& claim, const QStringList& blocks) override {
        const QString written = blocks.join(',');
        return Finish(claim, "written", written, "blocks_written = ?", {written});
    }

    Failure RecordProgrammed(const Claim& claim) override {
        return Finish(claim, "programmed", {}, "state = 'programmed', finished = ?", {Now()});
    }

    Failure RecordFailed(const Claim& claim, const QString& block, const QString& message) override {
        const QString detail = block.isEmpty() ? message : QStringLiteral("block %1: %2").arg(block, message);
        return Finish(claim, "failed", detail,
                      "state = 'failed', finished = ?, failed_block = ?, message = ?",
                      {Now(), block.isEmpty() ? QString() : block, message});
    }

    Failure Release(int row, const QString& reason) override {
        Transaction transaction(db_.get());
        if (!transaction.Begun())
            return Lost();
        const auto current = Current(row);
        if (const auto* error = std::get_if<Error>(&current))
            return *error;
        const auto [state, port] = std::get<RowNow>(current);
        if (auto refusal = RefuseRelease(row, state, port))
            return refusal;
        Statement release(db_.get(), "UPDATE fleet_row SET state = 'free' WHERE row_no = ?");
        release.Bind(qint64(row));
        if (!release.Run() || !AddStep(row, Now(), "released", ThisStation({}, {}), reason) ||
            !transaction.Commit())
            return Lost();
        return std::nullopt;
    }

    Result<std::vector<RowView>> Rows() override { return RowsWhere("1 = 1"); }

    Result<std::vector<std::pair<int, QString>>> Accounts() override {
        Statement s(db_.get(), "SELECT row_no, account FROM fleet_row ORDER BY row_no");
        std::vector<std::pair<int, QString>> accounts;
        while (s.Next())
            accounts.emplace_back(static_cast<int>(s.Int(0)), s.Text(1));
        if (s.Failed())
            return Lost();
        return accounts;
    }

    Result<std::vector<RowView>> UnknownRows() override {
        auto loading = RowsWhere("state = 'loading'");
        if (auto* rows = std::get_if<std::vector<RowView>>(&loading))
            std::erase_if(*rows, [](const RowView& row) { return row.state != RowState::Unknown; });
        return loading;
    }

    Result<std::vector<StateCount>> Counts() override {
        // Free rows count alone: the station that last gave one back has nothing of it.
        Statement s(db_.get(),
                    "SELECT state, host, pid, port, COUNT(*) FROM "
                    "(SELECT state, CASE WHEN state = 'free' THEN NULL ELSE host END AS host, "
                    "CASE WHEN state = 'free' THEN NULL ELSE pid END AS pid, "
                    "CASE WHEN state = 'free' THEN NULL ELSE port END AS port FROM fleet_row) "
                    "AS rows_seen GROUP BY state, host, pid, port ORDER BY state, host, pid, port");
        std::vector<StateCount> counts;
        while (s.Next())
            counts.push_back({Seen(StateNamed(s.Text(0)), s.Text(1), s.Int(2)), s.Text(1), s.Int(2),
                              s.Text(3), static_cast<int>(s.Int(4))});
        if (s.Failed())
            return Lost();
        return counts;
    }

    Result<std::vector<Step>> History(const QString& account) override {
        Statement s(db_.get(), "SELECT s.row_no, r.account, s.time, s.kind, s.host, s.pid, s.port, s.detail "
                               "FROM fleet_step AS s JOIN fleet_row AS r ON r.row_no = s.row_no "
                               "WHERE r.account = ? ORDER BY s.step_no");
        s.Bind(account);
        std::vector<Step> steps;
        while (s.Next())
            steps.push_back({static_cast<int>(s.Int(0)), s.Text(1), s.Text(2), s.Text(3), s.Text(4), s.Int(5),
                             s.Text(6), s.Text(7)});
        if (s.Failed())
            return Lost();
        if (steps.empty() && !RowHolding("account", account))
            return Error{QStringLiteral("%1: no row holds account \"%2\"").arg(path_, account), true};
        return steps;
    }

    // The fleet's name, profile and first rows, in one transaction with the schema.
    Failure Fill(const NewFleet& fleet) {
        // Write-ahead logging: readers (a status, a window) never hold up a claim. It needs the
        // shared memory of one machine, which a fleet file, local by design, has.
        if (!Execute(db_.get(), "PRAGMA journal_mode = WAL"))
            return Lost();
        Transaction transaction(db_.get());
        if (!transaction.Begun())
            return Lost();
        for (const char* statement : kSchema)
            if (!Execute(db_.get(), statement))
                return Lost();
        Statement version(db_.get(), "INSERT INTO ledger_schema (version) VALUES (?)");
        Statement info(db_.get(), "INSERT INTO fleet (id, name, profile, profile_sha256, created) "
                                  "VALUES (1, ?, ?, ?, ?)");
        info.Bind(fleet.name)
            .Bind(fleet.profile)
            .Bind(QString::fromLatin1(
                QCryptographicHash::hash(fleet.profile, QCryptographicHash::Sha256).toHex()))
            .Bind(Now());
        if (!version.Bind(qint64(kSchemaVersion)).Run() || !info.Run())
            return Lost();
        auto added = InsertRows(fleet.rows);
        if (const auto* error = std::get_if<Error>(&added))
            return *error;
        if (std::get<std::optional<Duplicate>>(added))
            return Error{QStringLiteral("%1: a row is given twice").arg(path_)};
        if (!transaction.Commit())
            return Lost();
        return std::nullopt;
    }

    // What every connection sets: waiting for other stations, and a commit that is on the disk
    // when it returns (a claim must survive a power cut).
    Failure Configure() {
        if (!Execute(db_.get(), "PRAGMA synchronous = FULL") ||
            !Execute(db_.get(), "PRAGMA foreign_keys = ON"))
            return Lost();
        return std::nullopt;
    }

    Failure CheckSchema() {
        Statement s(db_.get(), "SELECT version FROM ledger_schema");
        if (!s.Next()) {
            const int code = sqlite3_errcode(db_.get());
            if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
                return Lost();
            return Error{QStringLiteral("%1 is not a fleet").arg(path_), true};
        }
        const qint64 version = s.Int(0);
        if (version > kSchemaVersion)
            return Error{QStringLiteral("%1 is a fleet of a newer pttprog (schema %2; this one reads %3): "
                                        "open it with that version")
                             .arg(path_)
                             .arg(version)
                             .arg(kSchemaVersion),
                         true};
        if (version != kSchemaVersion)
            return Error{QStringLiteral("%1: unknown fleet schema %2").arg(path_).arg(version), true};
        return std::nullopt;
    }

private:
    Error Lost() const {
        const int code = sqlite3_errcode(db_.get());
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            return {QStringLiteral("%1 stayed locked by another station for %2 s")
                        .arg(path_)
                        .arg(kBusyTimeoutMs / 1000)};
        return {QStringLiteral("%1: %2").arg(path_, QString::fromUtf8(sqlite3_errmsg(db_.get())))};
    }

    std::optional<int> RowHolding(const char* column, const QString& value) {
        const QByteArray sql = QByteArray("SELECT row_no FROM fleet_row WHERE ") + column + " = ?";
        Statement s(db_.get(), sql.constData());
        s.Bind(value);
        if (!s.Next())
            return std::nullopt;
        return static_cast<int>(s.Int(0));
    }

    struct RowNow {
        RowState state;
        QString port;
    };
    Result<RowNow> Current(int row) {
        Statement current(db_.get(), "SELECT state, host, pid, port FROM fleet_row WHERE row_no = ?");
        current.Bind(qint64(row));
        if (!current.Next())
            return current.Failed() ? Lost()
                                    : Error{QStringLiteral("%1: no row %2").arg(path_).arg(row), true};
        return RowNow{Seen(StateNamed(current.Text(0)), current.Text(1), current.Int(2)), current.Text(3)};
    }

    // One statement: the row that which names (a subquery, or "?" for row) becomes the
    // claimant's, or nothing changes; then its step, and the commit.
    Result<std::optional<Claim>> Take(Transaction& transaction, const char* which, std::optional<int> row,
                                      const Claimant& claimant, RowState before) {
        const QByteArray sql =
            QByteArray("UPDATE fleet_row SET state = 'loading', claim_serial = claim_serial + 1, "
                       "host = ?, pid = ?, port = ?, version = ?, claimed = ?, finished = NULL, "
                       "blocks_written = NULL, failed_block = NULL, message = NULL WHERE row_no = ") +
            which + " RETURNING row_no, claim_serial, account, row_values";
        Statement claim(db_.get(), sql.constData());
        const QString now = Now();
        claim.Bind(claimant.host).Bind(claimant.pid).Bind(claimant.port).Bind(claimant.version).Bind(now);
        if (row)
            claim.Bind(qint64(*row));
        if (!claim.Next())
            return claim.Failed() ? Result<std::optional<Claim>>(Lost()) : std::optional<Claim>();
        Claim taken;
        taken.row = static_cast<int>(claim.Int(0));
        taken.serial = claim.Int(1);
        taken.account = claim.Text(2);
        taken.values = QJsonDocument::fromJson(claim.Text(3).toUtf8()).object();
        taken.fresh = before == RowState::Free;
        taken.before = before;
        claim.Run(); // the statement ends before the next one starts
        if (!AddStep(taken.row, now, "claimed", claimant, claimant.version) || !transaction.Commit())
            return Lost();
        return std::optional<Claim>(taken);
    }

    bool AddStep(int row, const QString& time, const char* kind, const Claimant& who, const QString& detail) {
        Statement step(db_.get(),
                       "INSERT INTO fleet_step (row_no, step_no, time, kind, host, pid, port, detail) "
                       "VALUES (?, (SELECT COALESCE(MAX(step_no), 0) + 1 FROM fleet_step), "
                       "?, ?, ?, ?, ?, ?)");
        step.Bind(qint64(row))
            .Bind(time)
            .Bind(QString::fromLatin1(kind))
            .Bind(who.host)
            .Bind(who.pid)
            .Bind(who.port)
            .Bind(detail.isEmpty() ? QString() : detail);
        return step.Run();
    }

    // A step of a claim still loading: refused once the claim is no longer the row's (an
    // operator released it, and it may be another radio's now).
    Failure Finish(const Claim& claim, const char* kind, const QString& detail, const char* set,
                   const QStringList& values) {
        Transaction transaction(db_.get());
        if (!transaction.Begun())
            return Lost();
        const QByteArray sql = QByteArray("UPDATE fleet_row SET ") + set +
                               " WHERE row_no = ? AND claim_serial = ? AND state = 'loading' RETURNING port";
        Statement update(db_.get(), sql.constData());
        for (const QString& value : values)
            update.Bind(value);
        update.Bind(qint64(claim.row)).Bind(claim.serial);
        if (!update.Next())
            return update.Failed()
                       ? Lost()
                       : Error{QStringLiteral("%1: row %2 was released while its radio was loading")
                                   .arg(path_)
                                   .arg(claim.row)};
        Claimant who = ThisStation(update.Text(0), {});
        update.Run();
        if (!AddStep(claim.row, Now(), kind, who, detail) || !transaction.Commit())
            return Lost();
        return std::nullopt;
    }

    Failure RefuseRelease(int row, RowState state, const QString& port) const {
        switch (state) {
        case RowState::Free:
            return Error{QStringLiteral("row %1 is free").arg(row), true};
        case RowState::Programmed:
            return Error{QStringLiteral("row %1 is programmed: its radio holds it").arg(row), true};
        case RowState::Loading:
            return Error{
                QStringLiteral("row %1 is being loaded on %2 by a running station").arg(row).arg(port), true};
        case RowState::Failed:
        case RowState::Unknown:
            break;
        }
        return std::nullopt;
    }

    Result<std::vector<RowView>> RowsWhere(const char* condition) {
        const QByteArray sql =
            QByteArray("SELECT ") + kRowColumns + " FROM fleet_row WHERE " + condition + " ORDER BY row_no";
        Statement s(db_.get(), sql.constData());
        std::vector<RowView> rows;
        while (s.Next())
            rows.push_back(RowFrom(s));
        if (s.Failed())
            return Lost();
        return rows;
    }

    Db db_;
    QString path_;
};

Result<Db> OpenDb(const QString& path) {
    sqlite3* opened = nullptr;
    const int status =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &opened, SQLITE_OPEN_READWRITE, nullptr);
    Db db(opened);
    if (status != SQLITE_OK)
        return Error{QStringLiteral("%1: %2").arg(path, QString::fromUtf8(sqlite3_errstr(status)))};
    return db;
}

} // namespace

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

Result<std::unique_ptr<Ledger>> CreateFileLedger(const QString& path, const NewFleet& fleet) {
    {
        // A new file only, never one that is there: the engine would open an existing fleet.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
            return Error{QFileInfo::exists(path)
                             ? QStringLiteral("%1 already exists: a fleet never replaces a file").arg(path)
                             : QStringLiteral("%1: %2").arg(path, file.errorString()),
                         QFileInfo::exists(path)};
    }
    auto db = OpenDb(path);
    if (auto* error = std::get_if<Error>(&db)) {
        QFile::remove(path);
        return *error;
    }
    auto ledger = std::make_unique<FileLedger>(std::move(std::get<Db>(db)), path);
    Failure failure = ledger->Configure();
    if (!failure)
        failure = ledger->Fill(fleet);
    if (failure) {
        ledger.reset();
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(path + QLatin1String(suffix));
        return *failure;
    }
    return std::unique_ptr<Ledger>(std::move(ledger));
}

Result<std::unique_ptr<Ledger>> OpenFileLedger(const QString& path) {
    if (!QFileInfo(path).isFile())
        return Error{QStringLiteral("%1: no such fleet").arg(path), true};
    auto db = OpenDb(path);
    if (auto* error = std::get_if<Error>(&db))
        return *error;
    auto ledger = std::make_unique<FileLedger>(std::move(std::get<Db>(db)), path);
    if (auto failure = ledger->CheckSchema())
        return *failure;
    if (auto failure = ledger->Configure())
        return *failure;
    return std::unique_ptr<Ledger>(std::move(ledger));
}

} // namespace pttprog::ledger
