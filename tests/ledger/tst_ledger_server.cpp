// The server backend: the ledger contract against a real database server the test starts, and
// what only a server has (several fleets in one database, a schema made by its operator).

#include "ledger_contract.h"
#include "test_server.h"

#include <QFileInfo>
#include <libpq-fe.h>

namespace pttprog::ledger {

namespace {

// The server's folder, for the claimer processes the contract starts.
constexpr char kFolderVariable[] = "PTTPROG_TEST_SERVER_FOLDER";
// This is the same name TestServer passes to initdb as the server's user. The server uses trust
// authentication, so connecting under this name needs no password.
constexpr char kUser[] = "pttprog";

// Reads the server's folder from the environment on each call instead of from a TestServer.
// Claimer processes have no TestServer of their own, and they reach the same server through the
// variable that main sets before any test runs.
QString UriOf(const QString& database) {
    return QStringLiteral("postgresql:///%1?host=%2&user=%3")
        .arg(database, qEnvironmentVariable(kFolderVariable), QString::fromLatin1(kUser));
}

// Runs sql in a database of the test server; what the server said when it failed.
QString Sql(const QString& database, const QString& sql) {
    // Each call opens its own connection and closes it afterwards. A failed connection ends up
    // reported like a failed statement: libpq then gives no successful result, and PQerrorMessage
    // explains why.
    PGconn* connection = PQconnectdb(UriOf(database).toUtf8().constData());
    PGresult* result = PQexec(connection, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    // Only command-ok and tuples-ok count as success. A string of several statements runs as one
    // PQexec, and the status checked is the one PQexec returns.
    const QString error = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK
                              ? QString()
                              : QString::fromUtf8(PQerrorMessage(connection));
    PQclear(result);
    PQfinish(connection);
    return error;
}

// A database of its own for each test's folder.
QString DatabaseFor(const QString& folder) {
    // The folder's last path component, lowercased, with dashes turned into underscores. For
    // example, a temporary folder named tst_ledger_server-AbC123 gives tst_ledger_server_abc123.
    // The contract treats this name as its fleet "path".
    return QFileInfo(folder).fileName().toLower().replace('-', '_');
}

// The result of CREATE DATABASE is ignored, so an existing database of that name does not stop a
// create. InitServer then makes or confirms the schema, and CreateServerLedger reports a duplicate
// fleet name as already existing. The name is quoted, so it is used exactly as given.
Result<std::unique_ptr<Ledger>> CreateIn(const QString& database, const NewFleet& fleet) {
    Sql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\"").arg(database));
    if (const auto init = InitServer(UriOf(database)); std::holds_alternative<Error>(init))
        return std::get<Error>(init);
    return CreateServerLedger(UriOf(database), fleet);
}

// Open names the fleet FleetOf(0).name; the tests below open fleets made with FleetOf(1) and
// FleetOf(2) under that same name, so the name does not vary with the row count.
Backend ServerBackend() {
    return {DatabaseFor, CreateIn,
            [](const QString& database) { return OpenServerLedger(UriOf(database), FleetOf(0).name); },
            [](const QString& database, const QString& sql) {
                // A failed statement ends the program, as RunSql does for the file backend; the
                // message handler installed in main stops the server before the process ends.
                if (const QString error = Sql(database, sql); !error.isEmpty())
                    qFatal("%s: %s", qPrintable(sql), qPrintable(error));
            }};
}

// Returns the error text, or an empty string on success. A test can then call contains on either
// outcome, and an unexpected success simply fails that check.
template <typename T> QString ErrorOf(const Result<T>& result) {
    return std::holds_alternative<Error>(result) ? std::get<Error>(result).text : QString();
}

} // namespace

// Each test makes a new numbered database on the one server started by main, so the tests share
// only the server.
class ServerLedgerTest : public QObject {
    Q_OBJECT
    QTemporaryDir folder_;
    // Incremented before use, so the databases are named server_test_1, server_test_2 and so on,
    // in the order the tests run. A name that already exists makes NewDatabase fatal.
    int databases_ = 0;
    QString NewDatabase() {
        const QString name = QStringLiteral("server_test_%1").arg(++databases_);
        const QString error = Sql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1").arg(name));
        if (!error.isEmpty())
            qFatal("%s", qPrintable(error));
        return name;
    }

private slots:
    // Two fleets with the same accounts in one database stay separate: north hands out rows 1 and
    // 2 and then nothing, while south's first claim is still its own row 1, and south opened again
    // by name reports 2 rows.
    void severalFleetsInOneDatabase() {
        const QString database = NewDatabase();
        Ok(InitServer(UriOf(database)));
        NewFleet north = FleetOf(2);
        north.name = QStringLiteral("north");
        NewFleet south = FleetOf(2); // the same accounts: each fleet's own
        south.name = QStringLiteral("south");
        auto northLedger = Ok(CreateServerLedger(UriOf(database), north));
        auto southLedger = Ok(CreateServerLedger(UriOf(database), south));
        const Claimant me = ThisStation(QStringLiteral("ttyA"), {});
        QCOMPARE(Ok(northLedger->ClaimNext(me))->row, 1);
        QCOMPARE(Ok(northLedger->ClaimNext(me))->row, 2);
        // A claim on a fleet with no free rows gives an empty result, not an error.
        QVERIFY(!Ok(northLedger->ClaimNext(me)));
        QCOMPARE(Ok(southLedger->ClaimNext(me))->row, 1);
        QCOMPARE(Ok(Ok(OpenServerLedger(UriOf(database), south.name))->Info()).rows, 2);

        // A fleet name may occur only once in a database, and opening an unknown name is refused.
        QVERIFY(ErrorOf(CreateServerLedger(UriOf(database), north)).contains("already exists"));
        const auto missing = OpenServerLedger(UriOf(database), QStringLiteral("west"));
        QVERIFY2(ErrorOf(missing).contains("no such fleet"), qPrintable(ErrorOf(missing)));
    }

    // A claim is committed when it returns: another station's connection sees it at once.
    void aClaimIsCommittedBeforeItReturns() {
        // The two ledgers use separate connections. Their only link is the committed data, so
        // whatever theirs sees right after mine's claim must already be committed.
        const QString database = NewDatabase();
        Ok(InitServer(UriOf(database)));
        auto mine = Ok(CreateServerLedger(UriOf(database), FleetOf(2)));
        auto theirs = Ok(OpenServerLedger(UriOf(database), FleetOf(0).name));
        const Claim claim = *Ok(mine->ClaimNext(ThisStation(QStringLiteral("ttyA"), {})));
        const RowView seen = Ok(theirs->Rows())[0];
        QCOMPARE(seen.state, RowState::Loading);
        QCOMPARE(seen.port, QStringLiteral("ttyA"));
        // The expected host comes from a station made without a port, so the check does not depend
        // on the ttyA argument.
        QCOMPARE(seen.host, ThisStation({}, {}).host);
        QVERIFY(!seen.claimed.isEmpty());
        QCOMPARE(Ok(theirs->ClaimNext(ThisStation(QStringLiteral("ttyB"), {})))->row, 2);
        QVERIFY(!mine->RecordProgrammed(claim));
    }

    // The bench role of the README claims and records, and cannot release a row: that is the
    // operator's, who checked the radio.
    void theBenchRoleClaimsAndRecordsButReleasesNothing() {
        // The role gets exactly these grants: select on four tables, update on the listed
        // fleet_row columns, insert into fleet_step, and select, insert and update on
        // station_seen. Whatever Release needs lies outside them, so it must fail with the
        // server's permission error.
        const QString database = NewDatabase();
        Ok(InitServer(UriOf(database)));
        Ok(CreateServerLedger(UriOf(database), FleetOf(2)));
        for (const char* grant :
             {"CREATE ROLE bench_of_test LOGIN", "GRANT USAGE ON SCHEMA public TO bench_of_test",
              "GRANT SELECT ON ledger_schema, fleet, fleet_row, fleet_step TO bench_of_test",
              "GRANT UPDATE (state, claim_serial, host, pid, port, version, claimed, finished, "
              "blocks_written, failed_block, message) ON fleet_row TO bench_of_test",
              "GRANT INSERT ON fleet_step TO bench_of_test",
              "GRANT SELECT, INSERT, UPDATE ON station_seen TO bench_of_test"})
            QCOMPARE(Sql(database, QString::fromLatin1(grant)), QString());
        // Swaps only the user in the URI; this relies on UriOf writing user=pttprog verbatim.
        const QString benchUri =
            UriOf(database).replace(QStringLiteral("user=pttprog"), QStringLiteral("user=bench_of_test"));
        auto bench = Ok(OpenServerLedger(benchUri, FleetOf(0).name));
        const Claimant me = ThisStation(QStringLiteral("ttyA"), {});
        QVERIFY(!bench->Beat());
        // The first claim (row 1) is recorded as written and then as failed, which leaves it
        // Failed. The second claim (row 2) is given back.
        const Claim failed = *Ok(bench->ClaimNext(me));
        QVERIFY(!bench->RecordWritten(failed, {QStringLiteral("main")}));
        QVERIFY(!bench->RecordFailed(failed, QStringLiteral("apn"), QStringLiteral("no answer")));
        const Claim given = *Ok(bench->ClaimNext(me));
        QVERIFY(!bench->GiveBack(given, QStringLiteral("login refused")));

        // Failure is empty on success. Here it must hold the server's refusal, and the row must
        // stay Failed until the operator's own connection releases it, after which the bench sees
        // it Free.
        const Failure refused = bench->Release(failed.row, QStringLiteral("checked"));
        QVERIFY(refused);
        QVERIFY2(refused->text.contains("permission denied"), qPrintable(refused->text));
        QCOMPARE(Ok(bench->Rows())[0].state, RowState::Failed);
        auto operatorLedger = Ok(OpenServerLedger(UriOf(database), FleetOf(0).name));
        QVERIFY(!operatorLedger->Release(failed.row, QStringLiteral("checked")));
        QCOMPARE(Ok(bench->Rows())[0].state, RowState::Free);
    }

    // The schema is the operator's: made and upgraded by init; a newer one is refused, never guessed at.
    void theSchemaIsMadeByInitAndANewerOneRefused() {
        // A database without the schema: opening and creating both refuse and point to fleet init.
        // InitServer creates the schema on its first call and reports it as current on the second,
        // so it can be run again at no cost.
        const QString database = NewDatabase();
        const QString before = ErrorOf(OpenServerLedger(UriOf(database), QStringLiteral("any")));
        QVERIFY2(before.contains("fleet init"), qPrintable(before));
        QVERIFY(ErrorOf(CreateServerLedger(UriOf(database), FleetOf(1))).contains("fleet init"));
        QVERIFY(Ok(InitServer(UriOf(database))).contains("created"));
        QVERIFY(Ok(InitServer(UriOf(database))).contains("is current"));
        Ok(CreateServerLedger(UriOf(database), FleetOf(1)));

        // The first schema, without the stations' beats: refused until its operator upgrades it.
        const Claim held = *Ok(Ok(OpenServerLedger(UriOf(database), FleetOf(0).name))
                                   ->ClaimNext(ThisStation(QStringLiteral("ttyA"), {})));
        // Rewinds to the first schema after a claim has been held. Unlike the file backend, which
        // upgrades when it opens, opening here is refused until InitServer upgrades the schema,
        // after which the held claim can still be recorded.
        QCOMPARE(
            Sql(database, QStringLiteral("DROP TABLE station_seen; UPDATE ledger_schema SET version = 1")),
            QString());
        const QString older = ErrorOf(OpenServerLedger(UriOf(database), FleetOf(0).name));
        QVERIFY2(older.contains("older") && older.contains("fleet init"), qPrintable(older));
        QVERIFY(Ok(InitServer(UriOf(database))).contains("upgraded to 2"));
        QVERIFY(Ok(InitServer(UriOf(database))).contains("is current"));
        auto upgraded = Ok(OpenServerLedger(UriOf(database), FleetOf(0).name));
        QCOMPARE(Ok(upgraded->Rows())[0].state, RowState::Loading);
        QVERIFY(!upgraded->RecordProgrammed(held));
        QVERIFY(!upgraded->Beat());

        // With schema version 99, both opening and InitServer refuse, and the message includes the
        // schema number.
        QCOMPARE(Sql(database, QStringLiteral("UPDATE ledger_schema SET version = 99")), QString());
        for (const QString& refusal : {ErrorOf(OpenServerLedger(UriOf(database), FleetOf(0).name)),
                                       ErrorOf(InitServer(UriOf(database)))})
            QVERIFY2(refusal.contains("newer pttprog (schema 99"), qPrintable(refusal));
    }
};

} // namespace pttprog::ledger

namespace {

// The message handler is a plain function with no context, so it reaches the server through this
// pointer. main sets it only after Start succeeded, so a fatal message before that stops nothing.
pttprog::testing::TestServer* server = nullptr;
// The handler installed before StopServerOnFatal; each message is passed on to it, so messages are
// still printed and a fatal one still ends the program.
QtMessageHandler previousHandler = nullptr;

// A fatal failure ends the program at once: the server is stopped first, not left running.
void StopServerOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg && server)
        server->Stop();
    // Every message passes through here, but only a fatal one stops the server, and the stop comes
    // before handing the message on.
    previousHandler(type, context, message);
}

// The exit status, printed with SKIP, for when no server binaries are installed. Any other start
// failure returns 1.
constexpr int kSkipped = 77;

} // namespace

// The claimer check comes before the server starts, so claimer processes never start a server of
// their own. They use the parent's server through the environment variable.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    using namespace pttprog::ledger;
    if (argc == 3 && qstrcmp(argv[1], kClaimerOption) == 0)
        return RunClaimer(ServerBackend(), QString::fromLocal8Bit(argv[2]));
    // The contract's stand-in for a station that has ended asks only for the help text.
    if (argc == 2 && qstrcmp(argv[1], "--help") == 0) {
        std::printf("the ledger contract on a database server the test starts\n");
        return 0;
    }
    pttprog::testing::TestServer testServer;
    if (const QString failed = testServer.Start(); !failed.isEmpty()) {
        // Binaries() is asked again to tell the cause of Start's failure: an empty result means
        // nothing is installed, so the run is skipped rather than failed.
        const bool noServer = pttprog::testing::TestServer::Binaries().isEmpty();
        std::fprintf(stderr, "%s: %s%s\n", noServer ? "SKIP" : "FAIL", qPrintable(failed),
                     noServer ? " (install the postgresql package: scripts/setup)" : "");
        return noServer ? kSkipped : 1;
    }
    server = &testServer;
    previousHandler = qInstallMessageHandler(StopServerOnFatal);
    // Set before either suite runs, so that every claimer process started later inherits the
    // folder.
    qputenv(kFolderVariable, QFile::encodeName(testServer.Folder()));
    LedgerContract contract(ServerBackend());
    ServerLedgerTest serverOnly;
    // Both suites run whatever the first one's result. The server is stopped by ~TestServer when
    // main returns.
    return QTest::qExec(&contract, argc, argv) | QTest::qExec(&serverOnly, argc, argv);
}

#include "tst_ledger_server.moc"
