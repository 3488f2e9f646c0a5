// The static SQLite of the Windows build, run by run_wine_tests.sh: a database in a folder whose
// name is not ASCII (as under a Chinese user name), a committed transaction read back after the
// file was closed and opened again, and a rolled-back one that left nothing.

#include <sqlite3.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Lets a unique_ptr close the connection when it leaves scope, on every return path of the test.
struct CloseDatabase {
    void operator()(sqlite3* database) const { sqlite3_close(database); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// The path goes in as UTF-8, which sqlite3_open_v2 takes, so the non-ASCII folder name reaches the
// file system whole.
Database Open(const QString& path) {
    sqlite3* handle = nullptr;
    const int status = sqlite3_open_v2(path.toUtf8().constData(), &handle,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Wrapped before the status check, so a handle that was set despite a failed open is still
    // closed when this local wrapper goes out of scope.
    Database database(handle);
    if (status != SQLITE_OK)
        qWarning("cannot open %s: %s", qPrintable(path), sqlite3_errmsg(handle));
    return status == SQLITE_OK ? std::move(database) : Database();
}

// Runs every statement in sql, separated by semicolons, and logs SQLite's message on failure; true
// only for SQLITE_OK.
bool Execute(sqlite3* database, const char* sql) {
    char* message = nullptr;
    const int status = sqlite3_exec(database, sql, nullptr, nullptr, &message);
    if (status != SQLITE_OK)
        qWarning("%s: %s", sql, message);
    sqlite3_free(message);
    return status == SQLITE_OK;
}

// On a failed prepare, such as a missing table, returns a single line naming the error, so the
// QCOMPARE shows why instead of an empty list.
QStringList Serials(sqlite3* database) {
    sqlite3_stmt* handle = nullptr;
    if (sqlite3_prepare_v2(database, "SELECT serial FROM radios ORDER BY serial", -1, &handle, nullptr) !=
        SQLITE_OK)
        return {QStringLiteral("(no table: %1)").arg(QString::fromUtf8(sqlite3_errmsg(database)))};
    const Statement statement(handle);
    QStringList serials;
    while (sqlite3_step(statement.get()) == SQLITE_ROW)
        serials << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)));
    return serials;
}

} // namespace

class TestSqlite : public QObject {
    Q_OBJECT

private slots:
    void committedTransactionIsReadBack() {
        // QTemporaryDir replaces the trailing XXXXXX; the name holds Chinese characters and a
        // space.
        const QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/写码 数据-XXXXXX"));
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("车队.db"));
        {
            // The inner scope closes this connection before the reopen below, so the rows read
            // back come from the file on disk rather than from an open connection.
            const Database database = Open(path);
            QVERIFY(database);
            QVERIFY(Execute(database.get(), "PRAGMA journal_mode=WAL"));
            QVERIFY(Execute(database.get(), "CREATE TABLE radios (serial TEXT PRIMARY KEY)"));
            QVERIFY(Execute(database.get(), "BEGIN; INSERT INTO radios VALUES ('A-1');"
                                            "INSERT INTO radios VALUES ('B-2'); COMMIT"));
            QVERIFY(Execute(database.get(), "BEGIN; INSERT INTO radios VALUES ('C-3'); ROLLBACK"));
            // A second row with the same serial breaks the transaction; its first row goes too.
            QVERIFY(Execute(database.get(), "BEGIN"));
            QVERIFY(Execute(database.get(), "INSERT INTO radios VALUES ('D-4')"));
            // Marks the warning that Execute logs for the duplicate key as expected; the test
            // fails if no such warning appears.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("UNIQUE constraint failed"));
            QVERIFY(!Execute(database.get(), "INSERT INTO radios VALUES ('A-1')"));
            QVERIFY(Execute(database.get(), "ROLLBACK"));
        }
        QVERIFY(QFile::exists(path));
        const Database reopened = Open(path);
        QVERIFY(reopened);
        // Only the committed pair is left: C-3 and D-4 were both rolled back.
        QCOMPARE(Serials(reopened.get()), (QStringList{"A-1", "B-2"}));
        // The library that runs must be the one whose header this test was compiled against.
        QCOMPARE(QString::fromUtf8(sqlite3_libversion()), QStringLiteral(SQLITE_VERSION));
    }
};

QTEST_GUILESS_MAIN(TestSqlite)
#include "tst_sqlite.moc"
