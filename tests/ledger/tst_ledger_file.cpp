// The embedded file backend: the ledger contract, and what only a file has.

#include "ledger_contract.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace pttprog::ledger {

// Opens the fleet file with the engine directly, not through a ledger, so a test can empty or
// rewind it underneath the backend. A failure to open or to run any statement ends the whole test
// program through qFatal, naming the statement and the engine's message; since qFatal does not
// return, the close below is reached only when both steps succeeded.
void RunSql(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK ||
        sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("%s: %s", qPrintable(sql), sqlite3_errmsg(db));
    sqlite3_close(db);
}

// The contract receives the file backend as four parts: a fleet path made from a test's folder
// (fleet.db inside it), the create and open calls, and the raw SQL runner above, which the
// contract uses to reach into a fleet file.
Backend FileBackend() {
    return {[](const QString& folder) { return folder + QStringLiteral("/fleet.db"); }, CreateFileLedger,
            OpenFileLedger, RunSql};
}

// Every slot uses the same fleet.db path in one temporary folder that lives as long as the object,
// so leftovers from one test would reach the next unless init clears them.
class FileLedgerTest : public QObject {
    Q_OBJECT
    QTemporaryDir folder_;
    QString Path() const { return folder_.filePath(QStringLiteral("fleet.db")); }

private slots:
    // Qt Test calls init before each test function. Removing the database and its -wal and -shm
    // side files means CreateFileLedger never meets a file from an earlier test and reports it as
    // already existing.
    void init() {
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(Path() + QLatin1String(suffix));
    }

    // It holds passwords: its owner's alone, the engine's side files too.
    void privateToItsOwner() {
        // The claim makes a write, and the loop below expects the -wal side file to exist after
        // it, so the side file's permissions are checked along with the database's.
        auto ledger = Ok(CreateFileLedger(Path(), FleetOf(1)));
        QVERIFY(Ok(ledger->ClaimNext(ThisStation(QStringLiteral("ttyA"), {}))));
        for (const char* suffix : {"", "-wal"}) {
            const QString file = Path() + QLatin1String(suffix);
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
            // The owner bits in QFile::Permissions lie above 0x0FFF and are masked off. What
            // remains, the user, group and other bits, must be exactly read and write for the
            // user, so any group, other or execute bit fails the test.
            QCOMPARE(QFile::permissions(file) & 0x0FFF, QFile::ReadUser | QFile::WriteUser);
        }
    }

    // Files that exist but are not fleet files: a plain text list and an empty file. Both are
    // expected to give the same message on open.
    void refusesWhatIsNotItsFleet_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("message");
        QTest::newRow("a list") << QByteArray("main.account\n1001\n") << "is not a fleet";
        QTest::newRow("empty") << QByteArray() << "is not a fleet";
    }
    void refusesWhatIsNotItsFleet() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, message);
        QFile file(Path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        // Create must refuse a path that already holds something, whatever that is, and the size
        // check below shows it wrote nothing to the file.
        const auto created = CreateFileLedger(Path(), FleetOf(1));
        QVERIFY(std::get<Error>(created).text.contains("already exists"));
        QCOMPARE(QFileInfo(Path()).size(), contents.size()); // left as it was
        const auto opened = OpenFileLedger(Path());
        QVERIFY(std::holds_alternative<Error>(opened));
        QVERIFY2(std::get<Error>(opened).text.contains(message), qPrintable(std::get<Error>(opened).text));
    }

    // A fleet create killed before its commit leaves the tables and no fleet: said so, with the way out.
    void aCreateThatNeverFinishedIsSaidSo() {
        // Emptying the three fleet tables while keeping the schema recreates the state of a create
        // interrupted before its commit: tables are present and no fleet exists.
        Ok(CreateFileLedger(Path(), FleetOf(1)));
        RunSql(Path(), QStringLiteral("DELETE FROM fleet_step; DELETE FROM fleet_row; DELETE FROM fleet"));
        const auto opened = OpenFileLedger(Path());
        QVERIFY(std::holds_alternative<Error>(opened));
        QVERIFY2(std::get<Error>(opened).text.contains("did not finish; remove the file"),
                 qPrintable(std::get<Error>(opened).text));
    }

    // A fleet file of the first schema, without the stations' beats, is upgraded as it is opened,
    // its rows as they were.
    void upgradesAnOlderSchemaAsItOpens() {
        {
            // The inner scope destroys this ledger before RunSql rewrites the schema, so no open
            // ledger holds the file while it is rewound.
            auto ledger = Ok(CreateFileLedger(Path(), FleetOf(2)));
            Ok(ledger->ClaimNext(ThisStation(QStringLiteral("ttyA"), {})));
        }
        // Dropping station_seen and setting version 1 turns the file back into a first-schema
        // file. The following open must upgrade it: the claimed row is still Loading, the next
        // claim gets row 2, and Beat, which needs the stations' table again, returns no failure.
        RunSql(Path(), QStringLiteral("DROP TABLE station_seen; UPDATE ledger_schema SET version = 1"));
        auto ledger = Ok(OpenFileLedger(Path()));
        QCOMPARE(Ok(ledger->Rows())[0].state, RowState::Loading);
        QCOMPARE(Ok(ledger->ClaimNext(ThisStation(QStringLiteral("ttyB"), {})))->row, 2);
        QVERIFY(!ledger->Beat());
        Ok(OpenFileLedger(Path())); // upgraded once: now current
    }

    // Version 99 is beyond anything this build knows, so opening must refuse it rather than read
    // it as a current file.
    void refusesANewerSchema() {
        Ok(CreateFileLedger(Path(), FleetOf(1)));
        RunSql(Path(), QStringLiteral("UPDATE ledger_schema SET version = 99"));
        const auto opened = OpenFileLedger(Path());
        QVERIFY(std::holds_alternative<Error>(opened));
        QVERIFY2(std::get<Error>(opened).text.contains("newer"), qPrintable(std::get<Error>(opened).text));
    }
};

} // namespace pttprog::ledger

// Run with the claimer option and one argument, this binary acts as a claimer process that the
// contract starts, and it runs no tests.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    using namespace pttprog::ledger;
    if (argc == 3 && qstrcmp(argv[1], kClaimerOption) == 0)
        return RunClaimer(FileBackend(), QString::fromLocal8Bit(argv[2]));
    LedgerContract contract(FileBackend());
    FileLedgerTest file;
    // The bitwise | runs the file-only suite even when the contract suite failed; qExec returns a
    // nonzero count on failures, so the exit status is nonzero if either suite had one.
    return QTest::qExec(&contract, argc, argv) | QTest::qExec(&file, argc, argv);
}

#include "tst_ledger_file.moc"
