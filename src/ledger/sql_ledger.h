#pragma once
// The ledger written once over any SQL engine: the statements, the row logic and the schema are
// the same for the embedded file and the server. An engine says only what is its own: how a
// statement is run, how a write transaction begins, how a row is locked, a few column types.

#include "ledger/ledger.h"

namespace pttprog::ledger::sql {

// One statement, its values bound in order ("?" in the text).
class Query {
public:
    virtual ~Query() = default;
    virtual Query& Bind(const QString& text) = 0;
    virtual Query& Bind(qint64 number) = 0;
    virtual Query& Bind(const QByteArray& bytes) = 0;
    virtual Query& BindNull() = 0;
    // True while a row comes; a failure leaves Failed() set.
    virtual bool Next() = 0;
    virtual bool Failed() const = 0;
    virtual QString Text(int column) const = 0;
    virtual qint64 Int(int column) const = 0;
    virtual QByteArray Blob(int column) const = 0;
    // Runs a statement that returns no rows, or reads it to its end.
    bool Run() {
        while (Next()) {
        }
        return !Failed();
    }
};

class Engine {
public:
    virtual ~Engine() = default;
    virtual std::unique_ptr<Query> Prepare(const QByteArray& sql) = 0;
    virtual bool Execute(const char* sql) = 0;
    // A transaction that will write: the file takes its write lock at once, so that two stations
    // never both read "row 5 is free" and then both write; the server locks rows as it goes.
    virtual const char* BeginWrite() const = 0;
    // Appended to a SELECT of rows about to change: held until the commit. The file needs
    // nothing, its transaction holds the whole file.
    virtual const char* LockRows() const = 0;
    // Appended to the SELECT that picks the next free row: a row another station is taking is
    // passed over, not waited for.
    virtual const char* SkipLockedRows() const = 0;
    // Column types and keys, named in the schema as {bytes}, {key} and {id}.
    virtual const char* BytesType() const = 0;
    virtual const char* NewKey() const = 0; // a key the engine numbers on insert
    virtual const char* IdType() const = 0;
    // The database's clock in whole seconds: stations on several machines compare beats by one
    // clock, never by their own.
    virtual const char* ClockSeconds() const = 0;
    // What went wrong last, for the place the fleet lives.
    virtual QString LastError() const = 0;
};

// The schema, created in one transaction (begun by the caller).
bool CreateSchema(Engine& engine);
// The schema of version from brought to this program's, in the caller's transaction.
bool UpgradeSchema(Engine& engine, qint64 from);
// A refusal of a schema version this program does not read, worded for where the fleet lives.
// An older one is read once upgraded.
Failure RefuseVersion(const QString& where, qint64 version);

// A fleet in the engine's database, named as the user named it (a file, a fleet on a server).
Result<std::unique_ptr<Ledger>> CreateFleet(std::unique_ptr<Engine> engine, const QString& where,
                                            const NewFleet& fleet);
// The fleet named name; an empty name is the database's only fleet (the file's).
Result<std::unique_ptr<Ledger>> OpenFleet(std::unique_ptr<Engine> engine, const QString& where,
                                          const QString& name);

// The current time as the ledger writes it.
QString Now();

} // namespace pttprog::ledger::sql
