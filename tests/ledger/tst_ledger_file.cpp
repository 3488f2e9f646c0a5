// The embedded file backend: the ledger contract, and what only a file has.

#include "ledger_contract.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace pttprog::ledger {

Backend FileBackend() {
    return {[](const QString& folder) { return folder + QStringLiteral("/fleet.db"); }, CreateFileLedger,
            OpenFileLedger};
}

class FileLedgerTest : public QObject {
    Q_OBJECT
    QTemporaryDir folder_;
    QString Path() const { return folder_.filePath(QStringLiteral("fleet.db")); }

private slots:
    void init() {
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(Path() + QLatin1String(suffix));
    }

    // It holds passwords: its owner's alone, the engine's side files too.
    void privateToItsOwner() {
        auto ledger = Ok(CreateFileLedger(Path(), FleetOf(1)));
        QVERIFY(Ok(ledger->ClaimNext(ThisStation(QStringLiteral("ttyA"), {}))));
        for (const char* suffix : {"", "-wal"}) {
            const QString file = Path() + QLatin1String(suffix);
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
            QCOMPARE(QFile::permissions(file) & 0x0FFF, QFile::ReadUser | QFile::WriteUser);
        }
    }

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
        const auto created = CreateFileLedger(Path(), FleetOf(1));
        QVERIFY(std::get<Error>(created).text.contains("already exists"));
        QCOMPARE(QFileInfo(Path()).size(), contents.size()); // left as it was
        const auto opened = OpenFileLedger(Path());
        QVERIFY(std::holds_alternative<Error>(opened));
        QVERIFY2(std::get<Error>(opened).text.contains(message), qPrintable(std::get<Error>(opened).text));
    }

    void refusesANewerSchema() {
        Ok(CreateFileLedger(Path(), FleetOf(1)));
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(Path()).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "UPDATE ledger_schema SET version = 99", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        const auto opened = OpenFileLedger(Path());
        QVERIFY(std::holds_alternative<Error>(opened));
        QVERIFY2(std::get<Error>(opened).text.contains("newer"), qPrintable(std::get<Error>(opened).text));
    }
};

} // namespace pttprog::ledger

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    using namespace pttprog::ledger;
    if (argc == 3 && qstrcmp(argv[1], kClaimerOption) == 0)
        return RunClaimer(FileBackend(), QString::fromLocal8Bit(argv[2]));
    LedgerContract contract(FileBackend());
    FileLedgerTest file;
    return QTest::qExec(&contract, argc, argv) | QTest::qExec(&file, argc, argv);
}

#include "tst_ledger_file.moc"
