// The fleet in one local file, through the embedded engine's C interface: the engine's own part
// of the ledger (statements run, the file's write lock, its column types).

#include "ledger/sql_ledger.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace pttprog::ledger {

namespace {

struct SqliteLedgerText {
    Q_DECLARE_TR_FUNCTIONS(SqliteLedger)
};

// A station waits this long for another one's claim to commit; a claim takes milliseconds, but
// the engine's waiting is not fair: under a storm of claims one station may wait seconds.
constexpr int kBusyTimeoutMs = 30000;

struct DbClose {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;

struct StatementFinalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

class FileQuery final : public sql::Query {
public:
    FileQuery(sqlite3* db, const QByteArray& sql) {
        sqlite3_stmt* prepared = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &prepared, nullptr);
        statement_.reset(prepared);
    }
    Query& Bind(const QString& text) override {
        if (text.isNull())
            return BindNull();
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(statement_.get(), ++bound_, utf8.constData(), static_cast<int>(utf8.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Query& Bind(qint64 number) override {
        sqlite3_bind_int64(statement_.get(), ++bound_, number);
        return *this;
    }
    Query& Bind(const QByteArray& bytes) override {
        sqlite3_bind_blob(statement_.get(), ++bound_, bytes.constData(), static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Query& BindNull() override {
        sqlite3_bind_null(statement_.get(), ++bound_);
        return *this;
    }
    bool Next() override {
        if (!statement_ || done_) {
            failed_ = failed_ || !statement_;
            return false;
        }
        const int status = sqlite3_step(statement_.get());
        failed_ = status != SQLITE_ROW && status != SQLITE_DONE;
        done_ = status != SQLITE_ROW;
        return status == SQLITE_ROW;
    }
    bool Failed() const override { return failed_; }
    QString Text(int column) const override {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), column));
        return text ? QString::fromUtf8(text) : QString();
    }
    qint64 Int(int column) const override { return sqlite3_column_int64(statement_.get(), column); }
    QByteArray Blob(int column) const override {
        const void* bytes = sqlite3_column_blob(statement_.get(), column);
        return QByteArray(static_cast<const char*>(bytes), sqlite3_column_bytes(statement_.get(), column));
    }

private:
    std::unique_ptr<sqlite3_stmt, StatementFinalize> statement_;
    int bound_ = 0;
    bool failed_ = false;
    bool done_ = false;
};

class FileEngine final : public sql::Engine {
public:
    FileEngine(Db db, QString path)
        : db_(std::move(db))
        , path_(std::move(path)) {
        sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs);
    }
    std::unique_ptr<sql::Query> Prepare(const QByteArray& sql) override {
        return std::make_unique<FileQuery>(db_.get(), sql);
    }
    bool Execute(const char* sql) override {
        return sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    const char* BeginWrite() const override { return "BEGIN IMMEDIATE"; }
    const char* LockRows() const override { return ""; }
    const char* SkipLockedRows() const override { return ""; }
    const char* BytesType() const override { return "BLOB"; }
    const char* NewKey() const override { return "INTEGER PRIMARY KEY"; } // the engine's row id
    const char* IdType() const override { return "INTEGER"; }
    const char* ClockSeconds() const override { return "CAST(strftime('%s', 'now') AS INTEGER)"; }
    QString LastError() const override {
        if (Busy())
            return SqliteLedgerText::tr("stayed locked by another station for %1 s")
                .arg(kBusyTimeoutMs / 1000);
        return QString::fromUtf8(sqlite3_errmsg(db_.get()));
    }

    bool Busy() const {
        const int code = sqlite3_errcode(db_.get());
        return code == SQLITE_BUSY || code == SQLITE_LOCKED;
    }

    // What every connection sets: a commit that is on the disk when it returns (a claim must
    // survive a power cut), and the keys between rows and steps kept.
    Failure Configure() {
        if (!Execute("PRAGMA synchronous = FULL") || !Execute("PRAGMA foreign_keys = ON"))
            return Lost();
        return std::nullopt;
    }

    // The schema, in a new file. Write-ahead logging: readers (a status, a window) never hold up
    // a claim. It needs the shared memory of one machine, which a fleet file, local by design, has.
    Failure Fill() {
        if (!Execute("PRAGMA journal_mode = WAL") || !Execute(BeginWrite()))
            return Lost();
        if (!sql::CreateSchema(*this) || !Execute("COMMIT")) {
            Failure lost = Lost();
            Execute("ROLLBACK");
            return lost;
        }
        return std::nullopt;
    }

    Failure CheckSchema() {
        const auto version = Version();
        if (const auto* error = std::get_if<Error>(&version))
            return *error;
        if (auto refusal = sql::RefuseVersion(path_, std::get<qint64>(version)))
            return refusal;
        return std::get<qint64>(version) < kSchemaVersion ? Upgrade() : std::nullopt;
    }

private:
    Result<qint64> Version() {
        auto s = Prepare("SELECT version FROM ledger_schema");
        if (!s->Next())
            return Busy() ? Lost() : Error{SqliteLedgerText::tr("%1 is not a fleet").arg(path_), true};
        const qint64 version = s->Int(0);
        s->Run();
        return version;
    }

    // A fleet of an older schema is brought up to date as it is opened: a file has no operator
    // to do it, and its data stays as it was. Read again under the write lock, as another station
    // may have upgraded it meanwhile.
    Failure Upgrade() {
        if (!Execute(BeginWrite()))
            return Lost();
        const auto version = Version();
        const bool upgraded = std::holds_alternative<qint64>(version) &&
                              (std::get<qint64>(version) >= kSchemaVersion ||
                               sql::UpgradeSchema(*this, std::get<qint64>(version))) &&
                              Execute("COMMIT");
        if (upgraded)
            return std::nullopt;
        Failure lost = std::holds_alternative<Error>(version) ? std::get<Error>(version) : Lost();
        Execute("ROLLBACK");
        return lost;
    }

private:
    Error Lost() const { return {SqliteLedgerText::tr("%1: %2").arg(path_, LastError())}; }

    Db db_;
    QString path_;
};

Result<std::unique_ptr<FileEngine>> OpenDb(const QString& path) {
    sqlite3* opened = nullptr;
    const int status = sqlite3_open_v2(path.toUtf8().constData(), &opened, SQLITE_OPEN_READWRITE, nullptr);
    Db db(opened);
    if (status != SQLITE_OK)
        return Error{SqliteLedgerText::tr("%1: %2").arg(path, QString::fromUtf8(sqlite3_errstr(status)))};
    return std::make_unique<FileEngine>(std::move(db), path);
}

Result<std::unique_ptr<Ledger>> CreateIn(const QString& path, const NewFleet& fleet) {
    auto opened = OpenDb(path);
    if (auto* error = std::get_if<Error>(&opened))
        return *error;
    auto engine = std::move(std::get<std::unique_ptr<FileEngine>>(opened));
    Failure failure = engine->Configure();
    if (!failure)
        failure = engine->Fill();
    if (failure)
        return *failure;
    return sql::CreateFleet(std::move(engine), path, fleet);
}

} // namespace

Result<std::unique_ptr<Ledger>> CreateFileLedger(const QString& path, const NewFleet& fleet) {
    {
        // A new file only, never one that is there: the engine would open an existing fleet.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
            return Error{
                QFileInfo::exists(path)
                    ? SqliteLedgerText::tr("%1 already exists: a fleet never replaces a file").arg(path)
                    : SqliteLedgerText::tr("%1: %2").arg(path, file.errorString()),
                QFileInfo::exists(path)};
    }
    auto created = CreateIn(path, fleet);
    if (std::holds_alternative<Error>(created))
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(path + QLatin1String(suffix));
    return created;
}

Result<std::unique_ptr<Ledger>> OpenFileLedger(const QString& path) {
    if (!QFileInfo(path).isFile())
        return Error{SqliteLedgerText::tr("%1: no such fleet").arg(path), true};
    auto opened = OpenDb(path);
    if (auto* error = std::get_if<Error>(&opened))
        return *error;
    auto engine = std::move(std::get<std::unique_ptr<FileEngine>>(opened));
    Failure failure = engine->CheckSchema();
    if (!failure)
        failure = engine->Configure();
    if (failure)
        return *failure;
    return sql::OpenFleet(std::move(engine), path, {});
}

bool IsFleetFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3", 16);
}

} // namespace pttprog::ledger
