#pragma once
// What every ledger backend must do, whatever keeps the fleet: a backend that passes this suite
// is a backend. A backend's test names where a fresh fleet lives and how it is created and
// opened; racing stations are real processes (the test program run again as a claimer).

#include "ledger/ledger.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <set>

namespace pttprog::ledger {

struct Backend {
    // A place for a new fleet under the test's folder (a file, a database name, ...).
    std::function<QString(const QString& folder)> location;
    std::function<Result<std::unique_ptr<Ledger>>(const QString& location, const NewFleet& fleet)> create;
    std::function<Result<std::unique_ptr<Ledger>>(const QString& location)> open;
    // Runs statements in the fleet's database as its administrator would, past the ledger.
    std::function<void(const QString& location, const QString& sql)> sql;
};

inline NewFleet FleetOf(int rows) {
    NewFleet fleet{QStringLiteral("test fleet"), QByteArray(R"({"format":"profile"})"), {}};
    for (int i = 1; i <= rows; ++i)
        fleet.rows.push_back({QString::number(1000 + i), QStringLiteral("T%1").arg(i),
                              QJsonObject{{"main.account", QString::number(1000 + i)},
                                          {"main.password", QStringLiteral("pw%1").arg(i)}},
                              std::nullopt});
    return fleet;
}

template <typename T> T Ok(Result<T> result) {
    if (const auto* error = std::get_if<Error>(&result))
        qFatal("ledger: %s", qPrintable(error->text));
    return std::move(std::get<T>(result));
}

// The claimer process: takes rows until none is left and prints each, one a line.
inline int RunClaimer(const Backend& backend, const QString& location) {
    auto ledger = Ok(backend.open(location));
    const Claimant me = ThisStation(QStringLiteral("racer"), {});
    while (auto claim = Ok(ledger->ClaimNext(me))) {
        std::printf("%d\n", claim->row);
        if (ledger->RecordProgrammed(*claim))
            return 1;
    }
    return 0;
}
inline constexpr char kClaimerOption[] = "--claimer";

class LedgerContract : public QObject {
    Q_OBJECT
public:
    explicit LedgerContract(Backend backend)
        : backend_(std::move(backend)) {}

private:
    std::unique_ptr<Ledger> Fresh(int rows) { return Ok(backend_.create(Place(), FleetOf(rows))); }
    QString Place() { return backend_.location(folder_->path()); }

    // A station of this machine that is no longer running: a process that has ended.
    static Claimant DeadStation() {
        QProcess ended;
        ended.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--help")});
        ended.waitForStarted();
        const qint64 pid = ended.processId();
        ended.waitForFinished();
        Claimant dead = ThisStation(QStringLiteral("ttyGONE"), {});
        dead.pid = pid;
        return dead;
    }

    static int Count(Ledger& ledger, RowState state) {
        int rows = 0;
        for (const StateCount& count : Ok(ledger.Counts()))
            if (count.state == state)
                rows += count.rows;
        return rows;
    }

    std::optional<QTemporaryDir> folder_;
    Backend backend_;

private slots:
    void init() { folder_.emplace(); }

    void claimsRowsInOrderWithTheirValues() {
        auto ledger = Fresh(3);
        const Claimant me = ThisStation(QStringLiteral("ttyA"), QStringLiteral("V1"));
        for (int row = 1; row <= 3; ++row) {
            const auto claim = Ok(ledger->ClaimNext(me));
            QVERIFY(claim);
            QCOMPARE(claim->row, row);
            QVERIFY(claim->fresh);
            QCOMPARE(claim->account, QString::number(1000 + row));
            QCOMPARE(claim->values.value("main.password").toString(), QStringLiteral("pw%1").arg(row));
        }
        QVERIFY(!Ok(ledger->ClaimNext(me)));
        const FleetInfo info = Ok(ledger->Info());
        QCOMPARE(info.rows, 3);
        QCOMPARE(info.name, QStringLiteral("test fleet"));
        QCOMPARE(info.sha256,
                 QStringLiteral("%1").arg(QString::fromLatin1(
                     QCryptographicHash::hash(info.profile, QCryptographicHash::Sha256).toHex())));
    }

    // Stations in their own processes race for the last rows: each row goes out once, and
    // every row goes out.
    void racingStationsNeverShareARow() {
        const int rows = 60;
        Fresh(rows);
        std::vector<std::unique_ptr<QProcess>> racers;
        for (int i = 0; i < 4; ++i) {
            auto& racer = racers.emplace_back(std::make_unique<QProcess>());
            racer->start(QCoreApplication::applicationFilePath(),
                         {QString::fromLatin1(kClaimerOption), Place()});
        }
        std::multiset<int> claimed;
        for (auto& racer : racers) {
            QVERIFY(racer->waitForFinished(60000));
            QCOMPARE(racer->exitCode(), 0);
            for (const QByteArray& line : racer->readAllStandardOutput().split('\n'))
                if (!line.isEmpty())
                    claimed.insert(line.toInt());
        }
        QCOMPARE(claimed.size(), size_t(rows));
        for (int row = 1; row <= rows; ++row)
            QCOMPARE(claimed.count(row), size_t(1));
        QCOMPARE(Count(*Ok(backend_.open(Place())), RowState::Programmed), rows);
    }

    // A row given back is the next one out again; a failed row waits for its own radio.
    void givenBackAndFailedRows() {
        auto ledger = Fresh(3);
        const Claimant me = ThisStation(QStringLiteral("ttyA"), {});
        const Claim first = *Ok(ledger->ClaimNext(me));
        QVERIFY(!ledger->GiveBack(first, QStringLiteral("the radio refused the dealer password")));
        const Claim again = *Ok(ledger->ClaimNext(me));
        QCOMPARE(again.row, 1);
        QVERIFY(again.serial != first.serial);
        QVERIFY(!ledger->RecordWritten(again, {QStringLiteral("main"), QStringLiteral("apn")}));
        QVERIFY(!ledger->RecordFailed(again, QStringLiteral("gps"), QStringLiteral("no answer")));
        QCOMPARE(Ok(ledger->ClaimNext(me))->row, 2);
        const RowView failed = Ok(ledger->Rows())[0];
        QCOMPARE(failed.state, RowState::Failed);
        QCOMPARE(failed.blocksWritten, QStringList({QStringLiteral("main"), QStringLiteral("apn")}));
        QCOMPARE(failed.block, QStringLiteral("gps"));

        // Another radio sent to it and given back leaves it its radio's.
        QVERIFY(!ledger->GiveBack(*Ok(ledger->ClaimRow(1, me)), QStringLiteral("another radio")));
        QCOMPARE(Ok(ledger->Rows())[0].state, RowState::Failed);

        // Its radio back on the cable gets it, and nothing else does.
        const auto back = Ok(ledger->ClaimRow(1, me));
        QVERIFY(back);
        QVERIFY(!back->fresh);
        QCOMPARE(back->before, RowState::Failed);
        QVERIFY(!Ok(ledger->ClaimRow(1, me))); // loading by a running station
        QVERIFY(!ledger->RecordProgrammed(*back));
        const auto rows = Ok(ledger->Rows());
        QCOMPARE(rows[0].state, RowState::Programmed);
        QCOMPARE(rows[1].state, RowState::Loading);
        QCOMPARE(rows[2].state, RowState::Free);
        QCOMPARE(rows[1].port, QStringLiteral("ttyA"));

        QStringList kinds;
        for (const Step& step : Ok(ledger->History(QStringLiteral("1001"))))
            kinds << step.kind;
        QCOMPARE(kinds, QStringList({"claimed", "given back", "claimed", "written", "failed", "claimed",
                                     "given back", "claimed", "programmed"}));
    }

    // A window reads a page of rows and the row the next claim takes, a row given back included.
    void pagesAndTheNextFreeRow() {
        auto ledger = Fresh(5);
        const Claimant me = ThisStation(QStringLiteral("ttyA"), {});
        QCOMPARE(Ok(ledger->NextFree())->row, 1);
        const Claim first = *Ok(ledger->ClaimNext(me));
        const Claim second = *Ok(ledger->ClaimNext(me));
        QVERIFY(!ledger->RecordProgrammed(second));
        QCOMPARE(Ok(ledger->NextFree())->row, 3);
        QVERIFY(!ledger->GiveBack(first, QStringLiteral("the radio refused the dealer password")));
        const auto next = Ok(ledger->NextFree());
        QCOMPARE(next->row, 1);
        QCOMPARE(next->account, QStringLiteral("1001"));

        const auto page = Ok(ledger->RowsFrom(2, 3));
        QCOMPARE(page.size(), size_t(3));
        QCOMPARE(page[0].row, 2);
        QCOMPARE(page[0].state, RowState::Programmed);
        QCOMPARE(page[2].row, 4);
        QCOMPARE(Ok(ledger->RowsFrom(5, 10)).size(), size_t(1)); // the end of the fleet
        QVERIFY(Ok(ledger->RowsFrom(6, 10)).empty());

        for (int row = 1; row <= 5; ++row)
            if (row != 2)
                QVERIFY(!ledger->RecordProgrammed(*Ok(ledger->ClaimNext(me))));
        QVERIFY(!Ok(ledger->NextFree()));
    }

    // Rows handed out before the fleet, carried in with their results: a row of unknown
    // outcome is held by no running station, so it is named, and its radio or an operator frees it.
    void rowsCarriedOverKeepTheirResults() {
        NewFleet fleet = FleetOf(4);
        CarriedRow programmed{RowState::Programmed,
                              QStringLiteral("log old.log"),
                              QStringLiteral("ttyA"),
                              QStringLiteral("V1"),
                              QStringLiteral("2026-01-02T10:00:00Z"),
                              QStringLiteral("2026-01-02T10:00:30Z"),
                              {QStringLiteral("main")},
                              {},
                              {}};
        CarriedRow failed = programmed;
        failed.state = RowState::Failed;
        failed.block = QStringLiteral("apn");
        failed.message = QStringLiteral("no answer");
        CarriedRow unknown = programmed;
        unknown.state = RowState::Unknown;
        fleet.rows[0].carried = programmed;
        fleet.rows[1].carried = failed;
        fleet.rows[2].carried = unknown;
        auto ledger = Ok(backend_.create(Place(), fleet));
        const auto rows = Ok(ledger->Rows());
        QCOMPARE(rows[0].state, RowState::Programmed);
        QCOMPARE(rows[1].state, RowState::Failed);
        QCOMPARE(rows[1].block, QStringLiteral("apn"));
        QCOMPARE(rows[2].state, RowState::Unknown);
        QCOMPARE(rows[3].state, RowState::Free);
        QCOMPARE(Ok(ledger->UnknownRows()).size(), size_t(1));
        QStringList kinds;
        for (const Step& step : Ok(ledger->History(QStringLiteral("1002"))))
            kinds << step.kind + ' ' + step.port;
        QCOMPARE(kinds, QStringList({"claimed ttyA", "failed ttyA"}));

        const Claimant me = ThisStation(QStringLiteral("ttyB"), {});
        QCOMPARE(Ok(ledger->ClaimNext(me))->row, 4);
        const auto back = Ok(ledger->ClaimRow(3, me)); // its radio, back on a cable
        QVERIFY(back);
        QCOMPARE(back->before, RowState::Unknown);
        QVERIFY(!ledger->RecordProgrammed(*back));
        QVERIFY(!ledger->Release(2, QStringLiteral("checked")));
        QCOMPARE(Count(*ledger, RowState::Free), 1);
    }

    // A step sent again, as a station does when the answer to it was lost, is recorded once;
    // one of an older claim of the row is still refused.
    void aStepSentTwiceIsRecordedOnce() {
        auto ledger = Fresh(3);
        const Claimant me = ThisStation(QStringLiteral("ttyA"), {});
        const Claim programmed = *Ok(ledger->ClaimNext(me));
        const Claim failed = *Ok(ledger->ClaimNext(me));
        const Claim given = *Ok(ledger->ClaimNext(me));
        for (int sent = 0; sent < 2; ++sent) {
            QVERIFY(!ledger->RecordWritten(programmed, {QStringLiteral("main")}));
            QVERIFY(!ledger->RecordProgrammed(programmed));
            QVERIFY(!ledger->RecordFailed(failed, QStringLiteral("apn"), QStringLiteral("no answer")));
            QVERIFY(!ledger->GiveBack(given, QStringLiteral("the radio refused the login")));
        }
        QStringList kinds;
        for (const QString account : {"1001", "1002", "1003"})
            for (const Step& step : Ok(ledger->History(account)))
                kinds << step.kind;
        QCOMPARE(kinds, QStringList({"claimed", "written", "programmed", "claimed", "failed", "claimed",
                                     "given back"}));
        const auto rows = Ok(ledger->Rows());
        QCOMPARE(rows[0].state, RowState::Programmed);
        QCOMPARE(rows[1].state, RowState::Failed);
        QCOMPARE(rows[2].state, RowState::Free);

        const Claim next = *Ok(ledger->ClaimNext(me));
        QCOMPARE(next.row, 3);
        QVERIFY(ledger->GiveBack(given, QStringLiteral("again"))); // the row's claim is another now
        QCOMPARE(Ok(ledger->Rows())[2].state, RowState::Loading);
    }

    // A row whose station died mid-load: held, named, until an operator releases it; the dead
    // station's claim can record nothing after that.
    void unknownOutcomeHeldUntilReleased() {
        auto ledger = Fresh(2);
        const Claimant dead = DeadStation();
        const Claim lost = *Ok(ledger->ClaimNext(dead));
        const auto unknown = Ok(ledger->UnknownRows());
        QCOMPARE(unknown.size(), size_t(1));
        QCOMPARE(unknown[0].row, 1);
        QCOMPARE(unknown[0].port, QStringLiteral("ttyGONE"));
        QCOMPARE(Count(*ledger, RowState::Unknown), 1);

        const Claimant me = ThisStation(QStringLiteral("ttyA"), {});
        QCOMPARE(Ok(ledger->ClaimNext(me))->row, 2);
        QVERIFY(!Ok(ledger->ClaimNext(me)));
        QVERIFY(ledger->Release(2, {})); // loading by a running station
        QVERIFY(!ledger->Release(1, QStringLiteral("checked: the radio is blank")));
        QVERIFY(ledger->Release(1, {})); // free now
        QVERIFY(ledger->RecordProgrammed(lost));
        QCOMPARE(Ok(ledger->ClaimNext(me))->row, 1);
        QVERIFY(Ok(ledger->UnknownRows()).empty());
    }

    // A station of another machine cannot be asked whether its process runs: it is known by its
    // beats, by the database's clock. Silent past the limit, it died there, and its row's outcome
    // is unknown, naming it; still beating, its row is loading.
    void anotherMachinesStationIsKnownByItsBeats() {
        auto ledger = Fresh(3);
        const Claimant silent{QStringLiteral("bench-7/boot-a"), 4242, QStringLiteral("ttyUSB3"), {}};
        const Claimant beating{QStringLiteral("bench-8/boot-b"), 4242, QStringLiteral("ttyUSB0"), {}};
        const Claim lost = *Ok(ledger->ClaimNext(silent));
        Ok(ledger->ClaimNext(beating));
        QCOMPARE(Ok(ledger->Rows())[0].state, RowState::Loading); // a claim is a beat
        QVERIFY(!ledger->Beat());
        QVERIFY(!ledger->Beat()); // again: the same station's beat, renewed

        backend_.sql(Place(), QStringLiteral("UPDATE station_seen SET seen = seen - %1 WHERE host = '%2'")
                                  .arg(kSilenceLimitSeconds + 5)
                                  .arg(silent.host));
        const auto rows = Ok(ledger->Rows());
        QCOMPARE(rows[0].state, RowState::Unknown);
        QCOMPARE(rows[0].host, silent.host);
        QCOMPARE(rows[1].state, RowState::Loading);
        const auto unknown = Ok(ledger->UnknownRows());
        QCOMPARE(unknown.size(), size_t(1));
        QCOMPARE(unknown[0].host, silent.host);
        QCOMPARE(unknown[0].port, silent.port);
        QCOMPARE(Count(*ledger, RowState::Unknown), 1);
        QCOMPARE(Count(*ledger, RowState::Loading), 1);

        QVERIFY(ledger->Release(2, {})); // its station is running
        QVERIFY(!ledger->Release(1, QStringLiteral("checked: the radio is blank")));
        QVERIFY(ledger->RecordProgrammed(lost)); // the dead station's claim is over
    }

    void addRowsAllOrNone_data() {
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<QStringList>("terminalIds");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::newRow("fresh") << QStringList{"2001", "2002"} << QStringList{"X1", ""} << -1 << QString()
                               << 0;
        QTest::newRow("account in the fleet")
            << QStringList{"2001", "1002"} << QStringList{"X1", "X2"} << 1 << "account" << 2;
        QTest::newRow("terminal ID in the fleet")
            << QStringList{"2001", "2002"} << QStringList{"X1", "T1"} << 1 << "terminalId" << 1;
        QTest::newRow("twice among the new")
            << QStringList{"2001", "2001"} << QStringList{"", ""} << 1 << "account" << 3;
    }
    void addRowsAllOrNone() {
        QFETCH(QStringList, accounts);
        QFETCH(QStringList, terminalIds);
        QFETCH(int, index);
        auto ledger = Fresh(2);
        std::vector<NewRow> rows;
        for (qsizetype i = 0; i < accounts.size(); ++i)
            rows.push_back(
                {accounts[i], terminalIds[i], QJsonObject{{"main.account", accounts[i]}}, std::nullopt});
        const auto duplicate = Ok(ledger->AddRows(rows));
        if (index < 0) {
            QVERIFY(!duplicate);
            QCOMPARE(Ok(ledger->Info()).rows, 4);
            QCOMPARE(Ok(ledger->Rows())[3].account, QStringLiteral("2002"));
            return;
        }
        QVERIFY(duplicate);
        QCOMPARE(int(duplicate->index), index);
        QTEST(duplicate->field, "field");
        QTEST(duplicate->row, "row");
        QCOMPARE(Ok(ledger->Info()).rows, 2);
    }

    void aFleetIsCreatedOnce() {
        Fresh(1);
        QVERIFY(std::holds_alternative<Error>(backend_.create(Place(), FleetOf(2))));
        QCOMPARE(Ok(Ok(backend_.open(Place()))->Info()).rows, 1);
    }
};

} // namespace pttprog::ledger
