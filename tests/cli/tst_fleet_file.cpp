// A fleet file, as the real pttprog-cli makes and reads it: made once from a list, then the
// list is out of the story; what it reports of rows that stations took.
#include "cli/xlsx.h"
#include "ledger/ledger.h"
#include "said_in_chinese.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace pttprog;

namespace {

// The path of the command-line program the tests run as a child process, and the directory of
// prepared workbook lists; both come from macros given to the build rather than from this file.
const QString kCli = QStringLiteral(PTTPROG_CLI);
const QString kLists = QStringLiteral(PTTPROG_LIST_DATA);

// A profile with a main block and a gps block; the list columns below name their fields as
// block.field, and the values here are shared by every row the lists do not set.
const QByteArray kProfile = R"({"format": "pttprog-profile", "version": 1, "blocks": {
  "main": {"ip": "10.20.30.40", "account": "acct", "password": "pw", "phone": "on"},
  "gps": {"mode": "server", "address": "gps.example.com", "serverPort": "7000", "phone": "1",
          "terminalId": "T0"}}})";

// Three rows with CRLF line ends whose accounts 1001 to 1003 and terminal IDs T1 to T3 are all
// distinct, so create accepts them; later tests reuse T2 and 1001 on purpose to collide with these
// rows.
const QByteArray kList = "main.account,main.password,gps.terminalId\r\n"
                         "1001,pw1,T1\r\n"
                         "1002,pw2,T2\r\n"
                         "1003,pw3,T3\r\n";

using testing::Ran;

// Unwraps a ledger::Result holding either a T or a ledger::Error; an error ends the whole run with
// qFatal, because the helpers that call it are not test functions and have no QTest verdict to
// give.
template <typename T> T Ok(ledger::Result<T> result) {
    if (const auto* error = std::get_if<ledger::Error>(&result))
        qFatal("ledger: %s", qPrintable(error->text));
    return std::move(std::get<T>(result));
}

} // namespace

class TestFleetFile : public QObject {
    Q_OBJECT

    std::optional<QTemporaryDir> dir_;

    // Valid only after init() has made dir_; each test function gets its own temporary directory,
    // so fixed names such as f.fleet never meet a file left by another test.
    QString Path(const QString& name) const { return dir_->filePath(name); }
    // Opening with Truncate replaces any earlier file of the same name, which theListIsReadOnce
    // uses to edit the list after creation; the full path is returned for use as a CLI argument.
    QString Write(const QString& name, const QByteArray& bytes) {
        QFile file(Path(name));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        return file.fileName();
    }
    // Runs the CLI to completion, waiting up to 30 seconds, and gathers exit code, standard output
    // and standard error. With a language, PTTPROG_LANG is set on a copy of the system
    // environment; with none, the child inherits this process's environment as it is.
    static Ran Cli(const QStringList& arguments, const QString& language = {}) {
        QProcess cli;
        if (!language.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("PTTPROG_LANG"), language);
            cli.setProcessEnvironment(environment);
        }
        cli.start(kCli, arguments);
        cli.waitForFinished(30000);
        return {cli.exitCode(), cli.readAllStandardOutput(), cli.readAllStandardError()};
    }
    // A fleet of kList's three rows.
    QString Created() {
        // Both input files are written fresh into the test's directory; a failed create aborts
        // with the CLI's own error text, since no test can go on without the fleet.
        const Ran created = Cli({"fleet", "create", Path("f.fleet"), "--list", Write("list.csv", kList),
                                 "--profile", Write("profile.json", kProfile)});
        if (created.exitCode != 0)
            qFatal("fleet create: %s", created.err.constData());
        return Path("f.fleet");
    }
    // Created(), its first row programmed on ttyA by a radio whose version answer is a formula.
    QString WithRowOneProgrammed() {
        const QString fleet = Created();
        // The fleet is opened through the ledger library rather than the CLI, so the claim comes
        // from this test process; on a fresh fleet the first claim is row 1.
        auto ledger = Ok(ledger::OpenFileLedger(fleet));
        const auto claim =
            Ok(ledger->ClaimNext(ledger::ThisStation("ttyA", QStringLiteral("=HYPERLINK(1)"))));
        // A true result from RecordProgrammed is taken as a failure to record.
        if (ledger->RecordProgrammed(*claim))
            qFatal("row 1 could not be recorded as programmed");
        return fleet;
    }
    // A station of this machine that ended mid-load: a process that has finished.
    static ledger::Claimant DeadStation() {
        QProcess ended;
        ended.start(kCli, {"--version"});
        ended.waitForStarted();
        // ThisStation describes a station of this machine by port and version; replacing its pid
        // with that of a process about to end makes the claim look like one from a station that
        // died mid-load.
        ledger::Claimant dead = ledger::ThisStation(QStringLiteral("ttyUSB7"), QStringLiteral("V1"));
        dead.pid = ended.processId(); // taken while it runs: once it has finished, it has none
        // Waiting here means that by the time the claim is made no running process has this pid.
        ended.waitForFinished();
        return dead;
    }

    void ExpectSaidInChinese(const QStringList& arguments, const QStringList& quoted) {
        // Passes this class's Cli to the shared helper, with the arguments to run and the strings
        // that must appear in the Chinese output.
        testing::ExpectSaidInChinese(&Cli, arguments, quoted);
    }

private slots:
    // Runs before each test function: emplace destroys the previous QTemporaryDir, and its files
    // with it, before making a new one.
    void init() { dir_.emplace(); }

    // Refusals of a list or a workbook as a dealer reads them in Chinese: where (line and
    // column), what and how to mend it.
    void listRefusedInChinese_data() {
        // Either a path under kLists, used as it is, or CSV text that the test writes to l.csv.
        QTest::addColumn<QString>("list"); // written as l.csv, or a workbook of the test's
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("quoted");
        const QStringList header{"main.account", "main.password"};
        QTest::newRow("account twice") << "main.account,main.password\n1001,a\n1001,b\n"
                                       << QStringList{} << header;
        // The first two accounts have ten digits with leading zeros; the third has eight, as if
        // its zeros had been stripped.
        QTest::newRow("leading zeros lost") << "main.account\n0012345678\n0012345679\n12345680\n"
                                            << QStringList{} << header;
        QTest::newRow("no account column") << "main.password\npw\n" << QStringList{} << header;
        QTest::newRow("a quote inside a value") << "main.account\n10\"01\n" << QStringList{} << header;
        QTest::newRow("two separators") << "main.account;main.password,gps.terminalId\n1;2,3\n"
                                        << QStringList{} << QStringList{};
        QTest::newRow("no rows") << "main.account\n" << QStringList{} << header;
        QTest::newRow("not a workbook") << "PK\x03\x04 cut short" << QStringList{} << QStringList{};
        QTest::newRow("a number cell in a workbook")
            << kLists + "/calc-scientific.xlsx" << QStringList{} << QStringList{"main.account"};
        QTest::newRow("no such sheet") << kLists + "/calc-good.xlsx" << QStringList{"--sheet", "nothere"}
                                       << QStringList{"nothere", "more"};
    }
    void listRefusedInChinese() {
        QFETCH(QString, list);
        QFETCH(QStringList, options);
        QFETCH(QStringList, quoted);
        // Only paths under kLists are taken as files; every other value is list text to write.
        const QString path = list.startsWith(kLists) ? list : Write("l.csv", list.toUtf8());
        ExpectSaidInChinese(QStringList{"fleet", "create", Path("f.fleet"), "--list", path, "--profile",
                                        Write("p.json", kProfile)} +
                                options,
                            quoted);
        // A refused list must leave no fleet file behind.
        QVERIFY(!QFile::exists(Path("f.fleet")));
    }

    // A fleet's status, a row's history and what the fleet refuses, in Chinese.
    void fleetSaysInChinese() {
        // After this block the fleet has one row in each state: row 1 programmed, row 2 claimed by
        // the dead station, row 3 failed by a ttyA station with an empty version.
        const QString fleet = WithRowOneProgrammed();
        {
            auto ledger = Ok(ledger::OpenFileLedger(fleet));
            QVERIFY(Ok(ledger->ClaimNext(DeadStation())));
            // A station speaking Chinese recorded its failure.
            const auto failed = Ok(ledger->ClaimNext(ledger::ThisStation("ttyA", {})));
            // The failure is recorded against the gps block with a message already in Chinese.
            QVERIFY(!ledger->RecordFailed(*failed, QStringLiteral("gps"), QStringLiteral("写入失败!")));
        }
        const QStringList quoted{"ttyA", "ttyUSB7", "fleet release", "--row", "gps"};
        ExpectSaidInChinese({"fleet", "status", fleet}, quoted);
        const Ran status = Cli({"fleet", "status", fleet}, QStringLiteral("zh"));
        // Even in Chinese, the status names the dead station's port and the release command for
        // row 2.
        QVERIFY2(status.out.contains("ttyUSB7") && status.out.contains("--row 2"), status.out.constData());

        // After row 2 is released, its history has a release step to show; 1003 shows the failure,
        // 4242 is an unknown account, row 1 is programmed and cannot be released, none.fleet does
        // not exist, list.csv is not a fleet, and the export would overwrite the fleet.
        QCOMPARE(Cli({"fleet", "release", fleet, "--row", "2"}).exitCode, 0);
        ExpectSaidInChinese({"fleet", "history", fleet, "--account", "1002"}, quoted);
        ExpectSaidInChinese({"fleet", "history", fleet, "--account", "1003"}, quoted);
        ExpectSaidInChinese({"fleet", "history", fleet, "--account", "4242"}, quoted);
        ExpectSaidInChinese({"fleet", "release", fleet, "--row", "1"}, quoted);
        ExpectSaidInChinese({"fleet", "status", Path("none.fleet")}, quoted);
        ExpectSaidInChinese({"fleet", "status", Write("list.csv", kList)}, quoted);
        ExpectSaidInChinese({"fleet", "export", fleet, "-o", fleet}, quoted);
    }

    void createRefusesBeforeMakingAFile_data() {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("account twice") << QByteArray("main.account,main.password\n1001,a\n1001,b\n")
                                       << "line 3, column 1 (main.account): \"1001\" is also on line 2";
        QTest::newRow("terminal ID twice") << QByteArray("main.account,gps.terminalId\n1001,T1\n1002,T1\n")
                                           << "line 3, column 2 (gps.terminalId): \"T1\" is also on line 2";
        QTest::newRow("a value its field refuses")
            << QByteArray("main.account,main.password\n1001,\n") << "line 2, column 2 (main.password)";
    }
    void createRefusesBeforeMakingAFile() {
        QFETCH(QByteArray, list);
        QFETCH(QString, refusal);
        const Ran ran = Cli({"--json", "fleet", "create", Path("f.fleet"), "--list", Write("l.csv", list),
                             "--profile", Write("p.json", kProfile)});
        // Refusals exit with 2, and with --json their text is in the message field of the output.
        QCOMPARE(ran.exitCode, 2);
        QVERIFY2(ran.json().value("message").toString().contains(refusal), ran.out.constData());
        QVERIFY(!QFile::exists(Path("f.fleet")));
    }

    // A path is shown as it is, even one holding what looks like a place for a value ("%1").
    void pathsShownAsTheyAre() {
        // The %1 and %2 in both names must reach the output unchanged, not be filled with other
        // values.
        const QString list = Write("list %1 %2.csv", "main.account,main.password\n1001,a\n1001,b\n");
        const QString fleet = Path("f %1 %2.fleet");
        const Ran refused =
            Cli({"--json", "fleet", "create", fleet, "--list", list, "--profile", Write("p.json", kProfile)});
        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(
            refused.json().value("message").toString().startsWith(list + " line 3, column 1 (main.account)"),
            refused.out.constData());
        // The list is rewritten with kList's distinct rows, and the p.json written above is
        // reused; the second create succeeds because the first made no file.
        QCOMPARE(Cli({"fleet", "create", fleet, "--list", Write("list %1 %2.csv", kList), "--profile",
                      Path("p.json")})
                     .exitCode,
                 0);
        const Ran status = Cli({"fleet", "status", fleet});
        // The fleet's name in the status is its file name without the .fleet suffix.
        QVERIFY2(status.out.startsWith((fleet + ": fleet \"f %1 %2\", 3 rows").toUtf8()),
                 status.out.constData());
    }

    // The list is read at creation only: a row edited later changes neither the fleet's values
    // nor what a station gets; an existing file is never replaced.
    void theListIsReadOnce() {
        const QString fleet = Created();
        // Masking with 0x0FFF keeps the user, group and other bits and drops Qt's separate owner
        // bits, so the fleet must be readable and writable by its user and by no one else.
        QCOMPARE(QFile::permissions(fleet) & 0x0FFF, QFile::ReadUser | QFile::WriteUser);
        // The rewritten list changes row 1's password and adds account 9999; neither may reach the
        // fleet.
        Write("list.csv", "main.account,main.password,gps.terminalId\r\n1001,EDITED,T2\r\n9999,pw2,T9\r\n");
        const Ran again =
            Cli({"fleet", "create", fleet, "--list", Path("list.csv"), "--profile", Path("profile.json")});
        // Creating onto an existing fleet is refused, and the file is left as it was.
        QCOMPARE(again.exitCode, 2);
        auto ledger = Ok(ledger::OpenFileLedger(fleet));
        const auto first = Ok(ledger->ClaimNext(ledger::ThisStation("ttyA", {})));
        QCOMPARE(first->values.value("main.password").toString(), QStringLiteral("pw1"));
        // Row index 1 still holds account 1002, and the row count is still three, not two.
        QCOMPARE(Ok(ledger->Rows())[1].account, QStringLiteral("1002"));
        QCOMPARE(Ok(ledger->Info()).rows, 3);
    }

    void addChecksAgainstTheWholeFleet() {
        const QString fleet = Created();
        const Ran twice = Cli(
            {"fleet", "add", fleet, Write("more.csv", "main.account,gps.terminalId\n1004,T4\n1005,T2\n")});
        QCOMPARE(twice.exitCode, 2);
        QVERIFY2(twice.err.contains("more.csv line 3, column 2 (gps.terminalId): \"T2\" is already row 2"),
                 twice.err.constData());
        const Ran added = Cli({"--json", "fleet", "add", fleet, Write("more.csv", "main.account\n1004\n")});
        QCOMPARE(added.exitCode, 0);
        // Three rows plus 1004 gives four, which also shows that the refused add stored nothing:
        // had it added 1004, this add would have collided with it.
        QCOMPARE(added.json().value("rows").toInt(), 4);
    }

    // The delivery list replaces only a delivery list: never the fleet, never a list.
    void exportRefusesWhatIsNotADeliveryList_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("the fleet") << "f.fleet";
        QTest::newRow("the list") << "list.csv";
        QTest::newRow("the profile") << "profile.json";
    }
    void exportRefusesWhatIsNotADeliveryList() {
        QFETCH(QString, target);
        Created();
        // The target is read before the export and again afterwards, and the two contents are
        // compared.
        QFile file(Path(target));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        const Ran ran = Cli({"fleet", "export", Path("f.fleet"), "-o", Path(target)});
        QCOMPARE(ran.exitCode, 2);
        QVERIFY(file.seek(0));
        QCOMPARE(file.readAll(), before);
    }

    void exportListsTheRowsHandedOut() {
        const QString fleet = WithRowOneProgrammed();
        const QString delivery = Path("delivery.csv");
        for (int run = 0; run < 2; ++run) // the second replaces the first
            QCOMPARE(Cli({"fleet", "export", fleet, "-o", delivery}).exitCode, 0);
        QFile file(delivery);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Lines end with CRLF, so splitting on newline leaves a carriage return on each line and
        // an empty last element.
        const QList<QByteArray> lines = file.readAll().split('\n');
        QVERIFY(lines[0].startsWith("\xEF\xBB\xBFrow,account,terminal ID"));
        // Only the handed-out row is listed; rows 2 and 3, never claimed, are absent.
        QCOMPARE(lines.size(), 3); // header, one row, the last line end
        // In CSV the version starting with = is written behind an apostrophe, and the row's
        // password is never exported.
        QVERIFY2(lines[1].startsWith("1,1001,T1,ttyA,'=HYPERLINK(1),"), lines[1].constData());
        QVERIFY(lines[1].endsWith(",programmed\r"));
        QVERIFY(!lines[1].contains("pw1"));
    }

    // A workbook's sheets make and grow a fleet as a CSV list does.
    void workbookListsMakeAndGrowAFleet() {
        const QString fleet = Path("w.fleet");
        const Ran created = Cli({"--json", "fleet", "create", fleet, "--list", kLists + "/calc-good.xlsx",
                                 "--sheet", "more", "--profile", Write("profile.json", kProfile)});
        QVERIFY2(created.exitCode == 0, created.err.constData());
        QCOMPARE(created.json().value("rows").toInt(), 1);
        const Ran added = Cli({"--json", "fleet", "add", fleet, kLists + "/calc-good.xlsx"});
        QVERIFY2(added.exitCode == 0, added.err.constData());
        QCOMPARE(added.json().value("rows").toInt(), 4);
        auto ledger = Ok(ledger::OpenFileLedger(fleet));
        // The account keeps its leading zeros because the workbook holds it as a text cell.
        QCOMPARE(Ok(ledger->Rows())[1].account, QStringLiteral("0012345678"));
        const Ran mangled = Cli({"fleet", "add", fleet, kLists + "/calc-scientific.xlsx"});
        QCOMPARE(mangled.exitCode, 2);
        // The same account stored as a number cell is refused, with its line and column.
        QVERIFY2(mangled.err.contains("line 3, column 1 (main.account): \"13800100000\" is a number cell"),
                 mangled.err.constData());
    }

    // Named .xlsx, the delivery list is a workbook whose texts are text: read back, it gives the
    // rows handed out as they are; it replaces only a delivery list.
    void exportAsWorkbookReadsBack() {
        const QString fleet = WithRowOneProgrammed();
        const QString delivery = Path("delivery.xlsx");
        for (int run = 0; run < 2; ++run) // the second replaces the first
            QCOMPARE(Cli({"fleet", "export", fleet, "-o", delivery}).exitCode, 0);
        QFile file(delivery);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // An empty sheet name reads the default sheet; the result holds either records or an
        // error, hence the holds_alternative check.
        const auto read = cli::ReadXlsxSheet(file.readAll(), {}, delivery);
        QVERIFY(std::holds_alternative<std::vector<cli::CsvRecord>>(read));
        const auto& records = std::get<std::vector<cli::CsvRecord>>(read);
        QCOMPARE(records.size(), size_t{2});
        QCOMPARE(records[0].cells.value(1), QStringLiteral("account"));
        const QStringList& row = records[1].cells;
        // In a workbook the version is a text cell, so it reads back as it was given, with no
        // apostrophe.
        QCOMPARE(row.mid(0, 5), (QStringList{"1", "1001", "T1", "ttyA", "=HYPERLINK(1)"}));
        QCOMPARE(row.value(6), QStringLiteral("programmed"));
        QVERIFY(!row.contains("pw1"));

        // A copy of a list workbook stands where an export would go; the export must refuse and
        // leave every byte of it unchanged.
        QVERIFY(QFile::copy(kLists + "/calc-good.xlsx", Path("list.xlsx")));
        QCOMPARE(Cli({"fleet", "export", fleet, "-o", Path("list.xlsx")}).exitCode, 2);
        QFile list(Path("list.xlsx"));
        QFile original(kLists + "/calc-good.xlsx");
        QVERIFY(list.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
        QCOMPARE(list.readAll(), original.readAll());
    }

    // A row whose station died mid-load is named, and held, until an operator releases it.
    void unknownOutcomeNamedAndHeldUntilReleased() {
        const QString fleet = Created();
        {
            auto ledger = Ok(ledger::OpenFileLedger(fleet));
            // The claim is made in a block so the ledger is closed before the CLI opens the fleet.
            QVERIFY(Ok(ledger->ClaimNext(DeadStation())));
        }
        const Ran status = Cli({"fleet", "status", fleet});
        QVERIFY2(status.out.contains("outcome unknown 1"), status.out.constData());
        QVERIFY2(status.out.contains("row 1 (1001): outcome unknown") && status.out.contains("ttyUSB7") &&
                     status.out.contains("--row 1"),
                 status.out.constData());
        const QJsonObject json = Cli({"--json", "fleet", "status", fleet}).json();
        QCOMPARE(json.value("unknown").toArray().size(), 1);
        // Rows 2 and 3 remain free; row 1 counts as unknown, not free.
        QCOMPARE(json.value("states").toObject().value("free").toInt(), 2);

        auto ledger = Ok(ledger::OpenFileLedger(fleet));
        // The held row 1 is skipped, so this process, which is still running, now holds row 2.
        QCOMPARE(Ok(ledger->ClaimNext(ledger::ThisStation("ttyA", {})))->row, 2); // held

        // Row 2's claimant is this test process, which is running, so releasing it is refused.
        QCOMPARE(Cli({"fleet", "release", fleet, "--row", "2"}).exitCode, 2); // a running station's
        QCOMPARE(Cli({"fleet", "release", fleet, "--row", "1"}).exitCode, 0);
        QCOMPARE(Cli({"fleet", "release", fleet, "--row", "1"}).exitCode, 2); // free now
        // Once released, row 1 is the next row handed out again.
        QCOMPARE(Ok(ledger->ClaimNext(ledger::ThisStation("ttyA", {})))->row, 1);

        const QJsonArray steps =
            Cli({"--json", "fleet", "history", fleet, "--account", "1001"}).json().value("steps").toArray();
        QStringList kinds;
        for (const QJsonValue& step : steps)
            kinds << step.toObject().value("step").toString();
        // History lists the steps in order: the dead station's claim, the release, the new claim.
        QCOMPARE(kinds, QStringList({"claimed", "released", "claimed"}));
        QCOMPARE(Cli({"fleet", "history", fleet, "--account", "4242"}).exitCode, 2);
    }
};

// No GUI is needed; the moc include is required because the Q_OBJECT class is declared in this
// .cpp.
QTEST_GUILESS_MAIN(TestFleetFile)
#include "tst_fleet_file.moc"
