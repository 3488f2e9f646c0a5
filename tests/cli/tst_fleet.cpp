// The fleet list as spreadsheets write it, checked value by value before any port is touched,
// and the same per-radio values given to one radio with --set (the real pttprog-cli against the
// real pttprog-sim on a kernel pseudo-terminal).
#include "cli/fleet.h"
#include "cli/xlsx.h"
#include "protocol/codecs.h"
#include "sim_process.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/wait.h>
#include <unistd.h>

using namespace pttprog;
using namespace pttprog::cli;

// Tests the fleet-list reader and the --set option of the command-line tool. List tests either
// write their bytes into one temporary directory or take a saved list from the data folder. They
// read it with ListText, ParseCsv, ReadFleetList or ReadXlsxSheet against the profile parsed from
// kProfile, then compare the rows and values, or check that the Refusal's text names the file and
// holds the expected line, column and reason. Log tests feed hand-built JSON lines to
// ReadRowHistory and check which rows stay taken and what the delivery list writes. The --set
// tests start the CLI as a process against a simulated radio and judge it by exit code, JSON
// answer and whether the radio heard anything. The metatype declaration lets ListEncoding be a
// QTest data column.
Q_DECLARE_METATYPE(pttprog::cli::ListEncoding)

namespace {

// Path of the CLI executable, given by a build-time define; the process tests start it with
// QProcess.
const QString kCli = QStringLiteral(PTTPROG_CLI);
// Lists as a spreadsheet program saved them, and workbooks crafted for what it seldom saves.
const QString kLists = QStringLiteral(PTTPROG_LIST_DATA);

// The one profile every test starts from: main, apn and gps blocks and no url block, so url.*
// columns are refused. Its gps mode is "server", under which gps.phone and gps.terminalId are
// accepted. Its main.account "acct" differs from the 1001 that setOnLoadAndVerify loads.
const QByteArray kProfile = R"({"format": "pttprog-profile", "version": 1, "blocks": {
  "main": {"ip": "10.20.30.40", "account": "acct", "password": "pw", "phone": "on"},
  "apn": {"name": "cmnet", "password": "secret"},
  "gps": {"mode": "server", "address": "gps.example.com", "serverPort": "7000", "phone": "1",
          "terminalId": "T0"}}})";

// Parses kProfile afresh on each call; std::get throws std::bad_variant_access if ParseProfile
// gives anything but a Profile, so a broken kProfile fails every test that calls this.
Profile BaseProfile() {
    return std::get<Profile>(ParseProfile(kProfile));
}

// Walks the profile's pairs of block and value map and returns the key's value of the first
// matching block as a string; a block the profile lacks gives a null QString.
QString Value(const Profile& profile, Block block, const QString& key) {
    for (const auto& [known, values] : profile)
        if (known == block)
            return values.value(key).toString();
    return {};
}

// Joins a refusal's message and detail with one space, for failure output and for contains()
// checks that may match text in either part; a successful read gives a null string.
template <typename Value> QString RefusalText(const std::variant<Value, Refusal>& read) {
    const auto* refusal = std::get_if<Refusal>(&read);
    return refusal ? refusal->message + ' ' + refusal->detail : QString();
}

// GBK bytes of a UTF-8 text, as a spreadsheet on a Chinese system saves it.
QByteArray Gbk(const QString& text) {
    // value() throws if ToRadioText gives no bytes, so a test string the radio encoding cannot
    // hold stops the test here rather than producing wrong bytes.
    return ToRadioText(text).value();
}

} // namespace

// QTest runs initTestCase first and then the private slots in declaration order; each _data slot
// supplies the rows for the slot of the same name without the suffix.
class TestFleet : public QObject {
    Q_OBJECT

private:
    // One temporary directory for the whole run, removed with the test object. Write reuses names
    // such as bad.csv and crafted.csv, so each data row overwrites the previous row's file.
    QTemporaryDir dir_;

    // Writes bytes to name inside dir_, truncating any earlier file of that name, and returns its
    // path. A failed open or a short write gives a null string instead of a path to a partial
    // file.
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // Points XDG_DATA_HOME into the temporary directory before any other slot runs; the CLI
        // processes started later inherit this environment, so whatever they keep under that
        // folder stays inside dir_.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.filePath("data")));
    }

    // What a spreadsheet saves, read only by evidence that cannot mislead: bytes that read both
    // as UTF-8 and as GBK need the list's encoding given.
    void listText_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ListEncoding>("encoding");
        QTest::addColumn<QString>("text");    // null: refused
        QTest::addColumn<QString>("refusal"); // in the refusal's message and detail
        const QString names = QStringLiteral("main.account\n张三,李四\n");
        const QString xie = QStringLiteral("main.account\n小谢\n");
        const QByteArray bom("\xEF\xBB\xBF");
        // Adds one data row; a text left as {} is null, which listText takes to mean the bytes
        // must be refused, and the refusal words are checked only then.
        const auto row = [](const char* name, const QByteArray& bytes, ListEncoding encoding,
                            const QString& text, const QString& refusal = {}) {
            QTest::newRow(name) << bytes << encoding << text << refusal;
        };
        const ListEncoding automatic = ListEncoding::Auto;
        // Plain ASCII reads the same in both encodings, so Auto has nothing to decide.
        row("ASCII", "main.account\n1001\n", automatic, QStringLiteral("main.account\n1001\n"));
        // A byte-order mark settles UTF-8 and is not part of the returned text.
        row("UTF-8 with a byte-order mark", bom + names.toUtf8(), automatic, names);
        // GBK bytes that are not valid UTF-8 can only be GBK, so Auto takes them without being
        // told.
        row("GBK, not UTF-8", Gbk(names), automatic, names);
        // 小谢 in GBK is D0 A1 D0 BB, the UTF-8 of "Сл".
        row("GBK that is also UTF-8", Gbk(xie), automatic, {},
            QStringLiteral("line 2 reads as \"Сл\" in UTF-8 and as \"小谢\" in GBK"));
        // E5 BC A0 E4 B8 89 of 张三 read as GBK pairs B8 with 89, outside GB2312: an accident.
        row("UTF-8 that GBK reads only as rare characters", names.toUtf8(), automatic, names);
        // 张 is E5 BC A0 in UTF-8: read as GBK, A0 would lead a character, and a line end ends none.
        row("UTF-8 that is no GBK", QStringLiteral("main.account\n张\n").toUtf8(), automatic,
            QStringLiteral("main.account\n张\n"));
        // Given explicitly, the encoding settles the bytes that Auto refused in the ambiguous row
        // above.
        row("given as GBK", Gbk(xie), ListEncoding::Gbk, xie);
        row("given as UTF-8", names.toUtf8(), ListEncoding::Utf8, names);
        // A UTF-8 mark is accepted and dropped when UTF-8 is given; with GBK given it is refused
        // two rows down.
        row("given as UTF-8, with a byte-order mark", bom + names.toUtf8(), ListEncoding::Utf8, names);
        // A given encoding is checked, not assumed: GBK bytes declared as UTF-8 are refused.
        row("given as UTF-8, not UTF-8", Gbk(names), ListEncoding::Utf8, {}, "not UTF-8 text");
        row("given as GBK, with a byte-order mark", bom + names.toUtf8(), ListEncoding::Gbk, {},
            "byte-order mark");
        // 0xFF is no GBK byte, and a lead byte at the very end has no second byte.
        row("neither", "a,\xFF\n", automatic, {}, "neither UTF-8 nor GBK");
        // left(1) keeps only the lead byte of the two GBK bytes of 张, the cut-short case described
        // above.
        row("cut GBK", Gbk(QStringLiteral("张")).left(1), automatic, {}, "neither UTF-8 nor GBK");
    }
    // Success rows must give exactly the expected text. Refused rows must open with the file name
    // and a colon, and hold the expected words somewhere in message plus detail, since the detail
    // may carry part of them.
    void listText() {
        QFETCH(QByteArray, bytes);
        QFETCH(ListEncoding, encoding);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        // The file name is only used to label refusals; no file is read.
        const auto read = ListText(bytes, encoding, QStringLiteral("list.csv"));
        if (!text.isNull()) {
            QVERIFY2(std::holds_alternative<QString>(read), qPrintable(RefusalText(read)));
            QCOMPARE(std::get<QString>(read), text);
            return;
        }
        QVERIFY(std::holds_alternative<Refusal>(read));
        const Refusal& refused = std::get<Refusal>(read);
        QVERIFY2(refused.message.startsWith("list.csv: "), qPrintable(refused.message));
        QVERIFY2((refused.message + ' ' + refused.detail).contains(refusal),
                 qPrintable(refused.message + ' ' + refused.detail));
    }

    void csv_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("cells");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("LF") << "a,b\n1,2\n" << QList<QStringList>{{"a", "b"}, {"1", "2"}} << QList<int>{1, 2};
        QTest::newRow("CRLF, no final break")
            << "a,b\r\n1,2" << QList<QStringList>{{"a", "b"}, {"1", "2"}} << QList<int>{1, 2};
        QTest::newRow("quoted comma and quotes")
            << "a,b\n\"x,y\",\"say \"\"hi\"\"\"\n"
            << QList<QStringList>{{"a", "b"}, {"x,y", "say \"hi\""}} << QList<int>{1, 2};
        QTest::newRow("line break in a quoted value counts its lines")
            << "a,b\r\n\"one\r\ntwo\",2\r\n3,4\r\n"
            << QList<QStringList>{{"a", "b"}, {"one\ntwo", "2"}, {"3", "4"}} << QList<int>{1, 2, 4};
        // ParseCsv neither trims blanks nor drops empty cells; trimming is left to the list
        // reader, as the crafted rows of spreadsheetLists_data show.
        QTest::newRow("empty cells kept, spaces kept")
            << "a,b,c\n, x ,\n"
            << QList<QStringList>{{"a", "b", "c"}, {"", " x ", ""}} << QList<int>{1, 2};
        QTest::newRow("empty quoted value") << "a\n\"\"\n"
                                            << QList<QStringList>{{"a"}, {""}} << QList<int>{1, 2};
    }
    // Compares record by record, both the cells and the starting line.
    void csv() {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, cells);
        QFETCH(QList<int>, lines);
        const auto parsed = ParseCsv(text);
        QVERIFY(std::holds_alternative<std::vector<CsvRecord>>(parsed));
        const auto& records = std::get<std::vector<CsvRecord>>(parsed);
        // The size check comes first so the indexes into cells and lines below stay in range.
        QCOMPARE(records.size(), static_cast<size_t>(cells.size()));
        for (size_t i = 0; i < records.size(); ++i) {
            QCOMPARE(records[i].cells, cells[static_cast<qsizetype>(i)]);
            QCOMPARE(records[i].line, lines[static_cast<qsizetype>(i)]);
        }
    }

    void badCsv_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("unclosed quote") << "a\n1\n\"open,\n\n"
                                        << "line 3: a quoted value is not closed";
        QTest::newRow("quote inside a plain value") << "a\nx\"y\n"
                                                    << "line 2: a quote inside a value";
        QTest::newRow("text after a closing quote") << "a,b\n\"x\"y,2\n"
                                                    << "line 2: text after a closing quote";
    }
    void badCsv() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        const auto parsed = ParseCsv(text);
        QVERIFY(std::holds_alternative<Refusal>(parsed));
        // startsWith, so further words may follow the expected message.
        QVERIFY2(std::get<Refusal>(parsed).message.startsWith(message),
                 qPrintable(std::get<Refusal>(parsed).message));
    }

    // What the delivery list writes reads back as the same cells.
    void csvLineReadsBack() {
        const QStringList cells{"plain", "a,b", "say \"hi\"", "two\nlines", ""};
        // CsvLine gives bytes, read here as UTF-8. The record must round-trip a comma, doubled
        // quotes, an embedded newline and an empty last cell.
        const auto parsed = ParseCsv(QString::fromUtf8(CsvLine(cells)));
        // Only the first record is compared; CsvLine writes one line.
        QCOMPARE(std::get<std::vector<CsvRecord>>(parsed).front().cells, cells);
    }

    void listRowsTakeTheProfileAndTheirValues() {
        const QString path =
            Write("gbk.csv", Gbk(QStringLiteral("main.account, main.password ,gps.phone,gps.terminalId\r\n"
                                                "张一,\"p,1\",13800000001,T001\r\n"
                                                ",,,\r\n" // a row a spreadsheet leaves empty
                                                "1002,p2,13800000002,T002\r\n")));
        const auto read = ReadFleetList(path, BaseProfile());
        QVERIFY2(std::holds_alternative<FleetList>(read), qPrintable(RefusalText(read)));
        const FleetList& list = std::get<FleetList>(read);
        QCOMPARE(list.columns, (QStringList{"main.account", "main.password", "gps.phone", "gps.terminalId"}));
        QCOMPARE(list.rows.size(), size_t{2});
        // row counts the list's data rows, skipping empty ones, while line counts lines of the
        // file.
        QCOMPARE(list.rows[0].row, 1);
        QCOMPARE(list.rows[0].account, QStringLiteral("张一"));
        QCOMPARE(Value(list.rows[0].profile, Block::Main, "password"), QStringLiteral("p,1"));
        // Fields the list does not name keep the base profile's values.
        QCOMPARE(Value(list.rows[0].profile, Block::Main, "ip"), QStringLiteral("10.20.30.40"));
        QCOMPARE(Value(list.rows[0].profile, Block::Apn, "name"), QStringLiteral("cmnet"));
        QCOMPARE(list.rows[1].row, 2);
        QCOMPARE(list.rows[1].line, 4);
        QCOMPARE(list.rows[1].terminalId, QStringLiteral("T002"));
    }

    // Every value is checked by its field's rules before a port is touched; the refusal names
    // the file, the line and the column.
    void badListsRefused_data() {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("where");
        const QByteArray head = "main.account,main.password,gps.phone\n";
        QTest::newRow("unknown field") << QByteArray("main.account,main.colour\n1,red\n")
                                       << "line 1, column 2 (main.colour): unknown field";
        QTest::newRow("field named twice") << QByteArray("main.account,main.account\n1,2\n")
                                           << "line 1, column 2 (main.account): the field is named twice";
        QTest::newRow("block the profile leaves out")
            << QByteArray("main.account,url.url\n1,http://x\n")
            << "line 1, column 2 (url.url): the profile holds no block";
        QTest::newRow("no account column")
            << QByteArray("main.password\npw\n") << "line 1: no column main.account";
        QTest::newRow("phone not digits") << head + "1001,p1,138x\n"
                                          << "line 2, column 3 (gps.phone)";
        QTest::newRow("account too long for the radio")
            << head + "1001,p1,1\n" + QByteArray(40, '9') + ",p2,2\n"
            << "line 3, column 1 (main.account)";
        // The mark makes the bytes read as UTF-8, so the password is decoded and then refused as
        // text the radio encoding cannot hold.
        QTest::newRow("password the radio cannot hold") << "\xEF\xBB\xBF" + head + "1001,\xF0\x9F\x93\xBB,1\n"
                                                        << "line 2, column 2 (main.password)";
        QTest::newRow("no account") << head + "1001,p1,1\n,p2,2\n"
                                    << "line 3, column 1 (main.account): no account";
        // Duplicates name the earlier line that holds the same value.
        QTest::newRow("duplicate account") << head + "1001,p1,1\n1002,p2,2\n1001,p3,3\n"
                                           << "line 4, column 1 (main.account): \"1001\" is also on line 2";
        QTest::newRow("duplicate terminal ID")
            << QByteArray("main.account,gps.terminalId\n1,T1\n2,T2\n3,T1\n")
            << "line 4, column 2 (gps.terminalId): \"T1\" is also on line 2";
        QTest::newRow("too few values") << head + "1001,p1\n"
                                        << "line 2: 2 values; the header names 3 fields";
        QTest::newRow("line break in a password") << head + "1001,\"p\n1\",1\n"
                                                  << "line 2, column 2 (main.password)";
        // In GPS mode "poc" the terminal ID is not written, so a column for it is refused rather
        // than ignored.
        QTest::newRow("terminal ID the GPS mode leaves out")
            << QByteArray("main.account,gps.mode,gps.terminalId\n1001,poc,T1\n")
            << "line 2, column 3 (gps.terminalId): gps.terminalId is not written in GPS mode \"poc\"";
        QTest::newRow("header only") << head << "the list has no rows";
        QTest::newRow("unclosed quote") << head + "1001,\"p1,1\n"
                                        << "line 2: a quoted value is not closed";
    }
    void badListsRefused() {
        QFETCH(QByteArray, list);
        QFETCH(QString, where);
        const QString path = Write("bad.csv", list);
        const auto read = ReadFleetList(path, BaseProfile());
        QVERIFY(std::holds_alternative<Refusal>(read));
        const QString message = std::get<Refusal>(read).message;
        // The refusal must open with the file's path, followed by a space or a colon.
        QVERIFY2(message.startsWith(path + ' ') || message.startsWith(path + ':'), qPrintable(message));
        QVERIFY2(message.contains(where), qPrintable(message));
    }

    // Lists as spreadsheets write them, CSV and workbook alike: each read to its rows, or refused
    // naming the line, the column and the value.
    void spreadsheetLists_data() {
        QTest::addColumn<QString>("file"); // in the data folder, or made from "bytes"
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QStringList>("accounts"); // empty: refused
        QTest::addColumn<QString>("refusal");
        // Rows for files kept in the data folder; bytes stays empty, and sheet picks a workbook
        // sheet.
        const auto saved = [](const char* name, const QString& file, const QString& sheet,
                              const QStringList& accounts, const QString& refusal = {}) {
            QTest::newRow(name) << file << QByteArray() << sheet << accounts << refusal;
        };
        // Rows whose bytes are written to crafted.csv; no sheet is given.
        const auto crafted = [](const char* name, const QByteArray& bytes, const QStringList& accounts,
                                const QString& refusal = {}) {
            QTest::newRow(name) << QString() << bytes << QString() << accounts << refusal;
        };
        // Accounts in the order the good lists hold them; the leading zeros of the first must
        // survive the read.
        const QStringList good{"0012345678", "13800000002", "张三"};
        saved("Calc workbook", "calc-good.xlsx", {}, good);
        saved("Calc workbook, second sheet", "calc-good.xlsx", "more", {"2001"});
        saved("Calc CSV", "calc-good.csv", {}, good);
        saved("Calc CSV with semicolons", "calc-good-semicolon.csv", {}, good);
        saved("Calc Unicode text", "calc-good-unicode.csv", {}, good);
        // A sheet name that the workbook lacks, and a sheet name given for a CSV, are both
        // refused.
        saved("no such sheet", "calc-good.xlsx", "other", {}, "no sheet \"other\"");
        saved("sheet of a CSV list", "calc-good.csv", "more", {}, "--sheet is for .xlsx workbooks");
        // A workbook number cell is refused for the account even when it shows only digits; the
        // CSV of the same data shows the number in scientific notation and is refused for that.
        saved("workbook, scientific account", "calc-scientific.xlsx", {}, {},
              "line 3, column 1 (main.account): \"13800100000\" is a number cell, not text");
        saved("CSV, scientific account", "calc-scientific.csv", {}, {},
              "line 3, column 1 (main.account): \"1.38001E+10\" is a number in scientific notation");
        // A column whose values are padded to six digits makes a shorter number such as "103" look
        // cut, and the refusal quotes a padded value and its line.
        saved("workbook, lost zeros", "calc-zeros.xlsx", {}, {},
              "line 4, column 4 (gps.terminalId): \"103\" seems to have lost its leading zeros: \"000101\" "
              "on line 2");
        saved("CSV, lost zeros", "calc-zeros.csv", {}, {},
              "line 4, column 4 (gps.terminalId): \"103\" seems to have lost its leading zeros");
        saved("workbook, more digits than a number holds", "calc-long.xlsx", {}, {},
              "line 3, column 1 (main.account): \"1.23456789012346E+018\" is a number cell");
        saved(
            "CSV, more digits than a number holds", "calc-long.csv", {}, {},
            "line 3, column 1 (main.account): \"1.23456789012346E+018\" is a number in scientific notation");
        saved("workbook, a date", "calc-date.xlsx", {}, {}, "line 2, column 2 (main.password): a date cell");
        saved("inline text and a formula's text", "crafted.xlsx", "inline", {"1001", "1002"});
        saved("formula never computed", "crafted.xlsx", "uncomputed", {},
              "line 2, column 2 (main.password): a formula whose value was never saved");
        saved("TRUE/FALSE", "crafted.xlsx", "boolean", {},
              "line 2, column 2 (main.password): a TRUE/FALSE cell");
        saved("error cell", "crafted.xlsx", "error", {},
              "line 2, column 1 (main.account): a cell showing the error #N/A");

        // Blanks and no-break spaces are trimmed before comparing, so the second row duplicates
        // the first.
        crafted("blanks and no-break spaces around values",
                "main.account,gps.terminalId\n13900001001,T1\n 13900001001\xC2\xA0,T2\n", {},
                "line 3, column 1 (main.account): \"13900001001\" is also on line 2");
        crafted("terminal IDs compared without blanks", "main.account,gps.terminalId\n1,T1\n2,\xC2\xA0T1 \n",
                {}, "line 3, column 2 (gps.terminalId): \"T1\" is also on line 2");
        // A row of nothing but blanks counts as empty and is skipped, leaving one account.
        crafted("a row of blanks", "main.account,main.password\n1001,p\n , \n", {"1001"});
        crafted("inner blanks kept", "main.account,main.password\n 10 01 ,p\n", {"10 01"});
        crafted("account ending in .0", "main.account\n13800000001.0\n", {},
                "line 2, column 1 (main.account): \"13800000001.0\" is a number with a decimal point added");
        // Scientific notation is refused in the phone field, but the next row shows a password of
        // the same form is taken as written.
        crafted("phone in scientific notation", "main.account,gps.phone\n1,1.38E+10\n", {},
                "line 2, column 2 (gps.phone): \"1.38E+10\"");
        crafted("password may look like a number", "main.account,main.password\n1,1.5E+10\n", {"1"});
        // Phones with and without a leading zero are accepted together; the lost-zeros refusal
        // does not fire here.
        crafted("phones with and without a leading zero",
                "main.account,gps.phone\n1,013800000001\n2,13800000002\n3,13800000003\n", {"1", "2", "3"});
        // Empty header cells at the end are dropped, and a row that stops after the named fields
        // is then accepted.
        crafted("trailing empty header cells", "main.account,gps.terminalId,,,\r\n1001,T1,,,\r\n1002,T2\r\n",
                {"1001", "1002"});
        crafted("a value under no field", "main.account,,\n1001,,x\n", {},
                "line 2, column 3: a value under no field (\"x\")");
        crafted("a column without a name", "main.account,,main.password\n1001,,p\n", {},
                "line 1, column 2: the header names no field");
        // Tabs separate the cells here, so the comma stays inside the password value p,1.
        crafted("tabs", "main.account\tmain.password\n1001\tp,1\n", {"1001"});
        crafted("commas and semicolons in the header", "main.account;main.password,gps.phone\n1;2,3\n", {},
                "line 1: the header holds commas and semicolons");
        crafted("another separator", "main.account|main.password\n1|2\n", {}, "separated by \"|\"");
        // A big-endian UTF-16 mark is recognised and the text read to a single account.
        crafted("UTF-16, big-endian",
                QByteArray("\xFE\xFF") +
                    QByteArray::fromHex(
                        "006d00610069006e002e006100630063006f0075006e0074000a0031003000300031000a"),
                {"1001"});
        // Bytes that read both as Windows-1252 and as GBK are refused, quoting both readings.
        crafted("Windows-1252 that is GBK by accident", "main.account,main.password\n1001,J\xF6rgen\n", {},
                "line 2 reads as \"1001,Jörgen\" in Windows-1252 and as \"1001,J鰎gen\" in GBK");
        // Even bytes that only Windows-1252 reads are refused, quoting that reading.
        crafted("Windows-1252 that is no GBK", "main.account,main.password\n1001,Jos\xE9\n", {},
                "line 2 reads as \"1001,José\"");
        crafted("GBK Chinese is no Windows-1252",
                Gbk(QStringLiteral("main.account,main.password\n1001,张三丰\n")), {"1001"});
        // The eight signature bytes followed by zeros are enough for the old-format refusal.
        crafted("old .xls workbook", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(64, '\0'),
                {}, "a workbook of the old .xls format");
        // Bytes that open like a zip archive but hold no workbook.
        crafted("zip that is no workbook", "PK\x03\x04not really", {}, "not an .xlsx workbook");
    }
    void spreadsheetLists() {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, sheet);
        QFETCH(QStringList, accounts);
        QFETCH(QString, refusal);
        // A named file is read from the data folder; otherwise the row's bytes are written to
        // crafted.csv first.
        const QString path = file.isEmpty() ? Write("crafted.csv", bytes) : kLists + '/' + file;
        // The encoding is always Auto; sheet stays empty for every crafted row.
        const auto read = ReadFleetList(path, BaseProfile(), ListEncoding::Auto, sheet);
        // A non-empty account list means the read must succeed with exactly those accounts in
        // order.
        if (!accounts.isEmpty()) {
            QVERIFY2(std::holds_alternative<FleetList>(read), qPrintable(RefusalText(read)));
            QStringList got;
            for (const FleetRow& row : std::get<FleetList>(read).rows)
                got << row.account;
            QCOMPARE(got, accounts);
            return;
        }
        QVERIFY2(std::holds_alternative<Refusal>(read), "read, not refused");
        // The refusal text must open with the list's path and hold the expected words.
        QVERIFY2(RefusalText(read).startsWith(path), qPrintable(RefusalText(read)));
        QVERIFY2(RefusalText(read).contains(refusal), qPrintable(RefusalText(read)));
    }

    // A spreadsheet's list gives each field its value as the cell shows it.
    void spreadsheetValues_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("workbook") << "calc-good.xlsx";
        QTest::newRow("CSV") << "calc-good.csv";
        QTest::newRow("Unicode text") << "calc-good-unicode.csv";
    }
    void spreadsheetValues() {
        QFETCH(QString, file);
        const auto read = ReadFleetList(kLists + '/' + file, BaseProfile());
        QVERIFY2(std::holds_alternative<FleetList>(read), qPrintable(RefusalText(read)));
        const FleetList& list = std::get<FleetList>(read);
        QCOMPARE(list.rows.size(), size_t{3});
        // Values arrive as the cell shows them: a password keeping its inner space, a phone
        // keeping its leading zero, and 1234 as text.
        QCOMPARE(Value(list.rows[0].profile, Block::Main, "password"), QStringLiteral("pw 1"));
        QCOMPARE(Value(list.rows[0].profile, Block::Gps, "phone"), QStringLiteral("13800000001"));
        QCOMPARE(Value(list.rows[1].profile, Block::Main, "password"), QStringLiteral("密码"));
        QCOMPARE(Value(list.rows[1].profile, Block::Gps, "phone"), QStringLiteral("013800000002"));
        QCOMPARE(Value(list.rows[2].profile, Block::Main, "password"), QStringLiteral("1234"));
        QCOMPARE(list.rows[2].terminalId, QStringLiteral("T003"));
        QCOMPARE(list.rows[2].line, 4);
    }

    // The delivery list as a workbook reads back as the rows it was made of, its texts as text.
    void deliveryWorkbookReadsBack() {
        // One line with a formula-like version answer and zero-padded account and terminal ID, one
        // with non-ASCII text and an empty terminal ID.
        const std::vector<DeliveryLine> lines{
            {1, "0012", "000101", "/dev/pts/1", "=HYPERLINK(\"x\")", "2026-01-02T03:04:05Z", "programmed"},
            {12, "13800000001", "", "COM3", "V1.0 版本", "2026-01-02T03:04:06Z", "failed at block gps"},
        };
        // DeliveryXlsx gives either the workbook's bytes or an error text, which fails the test.
        const auto workbook = DeliveryXlsx(lines);
        if (const auto* error = std::get_if<QString>(&workbook))
            QFAIL(qPrintable(*error));
        const QByteArray& bytes = std::get<QByteArray>(workbook);
        // IsDeliveryList must recognise the workbook it just wrote.
        QVERIFY(IsDeliveryList(bytes));
        const auto read = ReadXlsxSheet(bytes, {}, "delivery.xlsx");
        QVERIFY2(std::holds_alternative<std::vector<CsvRecord>>(read), qPrintable(RefusalText(read)));
        const auto& records = std::get<std::vector<CsvRecord>>(read);
        // A header record plus one record per delivery line.
        QCOMPARE(records.size(), size_t{3});
        QCOMPARE(records[0].cells,
                 (QStringList{"row", "account", "terminal ID", "port", "version answer", "time", "result"}));
        // The time comes back without its T and Z, and the formula-like answer stays as literal
        // text.
        QCOMPARE(records[1].cells, (QStringList{"1", "0012", "000101", "/dev/pts/1", "=HYPERLINK(\"x\")",
                                                "2026-01-02 03:04:05", "programmed"}));
        QCOMPARE(records[2].cells, (QStringList{"12", "13800000001", "", "COM3", "V1.0 版本",
                                                "2026-01-02 03:04:06", "failed at block gps"}));
        // Only the row number is stored as an integer cell; every other column, even digits like
        // 13800000001, is text.
        QCOMPARE(records[2].types.value(0), CellType::Integer);
        for (qsizetype column = 1; column < records[2].types.size(); ++column)
            QCOMPARE(records[2].types[column], CellType::Text);
        // The same as CSV holds the same texts.
        const auto csv = ParseCsv(QString::fromUtf8(DeliveryCsv(lines)).mid(1));
        // The mid(1) above drops the byte-order mark that DeliveryCsv writes first; the CSV's
        // third record must then match the workbook's cells exactly.
        QCOMPARE(std::get<std::vector<CsvRecord>>(csv)[2].cells, records[2].cells);
        // A list is no delivery list: export never replaces one.
        QFile list(kLists + "/calc-good.xlsx");
        QVERIFY(list.open(QIODevice::ReadOnly));
        // A fleet list workbook is not taken for a delivery list.
        QVERIFY(!IsDeliveryList(list.readAll()));
    }

    // The log gives row 2 to account 9999, while this list holds 1002 there, so the whole history
    // is refused rather than merged.
    void logOfAnotherListRefused() {
        const QString path = Write("two.csv", "main.account\n1001\n1002\n");
        const FleetList list = std::get<FleetList>(ReadFleetList(path, BaseProfile()));
        const QByteArray foreign = R"({"event":"loading","row":2,"account":"9999"})"
                                   "\n";
        const auto history = ReadRowHistory(foreign, "fleet.log", list);
        QVERIFY(std::holds_alternative<Refusal>(history));
        QVERIFY(std::get<Refusal>(history).message.contains("line 1 gives row 2 to account \"9999\""));
    }

    // Rows taken stay taken; a row given back is free; a line cut short by a crash at the end
    // is no record; a radio that held its programmed row again, or failed before writing, keeps
    // the programming's record.
    void rowHistory() {
        const QString path = Write("three.csv", "main.account\n1001\n1002\n1003\n");
        const FleetList list = std::get<FleetList>(ReadFleetList(path, BaseProfile()));
        // Row 1 is loaded and programmed on /dev/pts/1. Row 2 fails at load and is returned, so it
        // is free again. Row 1 is loaded again, then held and failed with nothing written, so it
        // keeps the /dev/pts/1 record. A radio line with no row takes none, and the cut-off last
        // line is ignored.
        const QByteArray log =
            QByteArrayList{
                R"({"event":"loading","row":1,"account":"1001"})",
                R"j({"event":"radio","row":1,"account":"1001","result":"programmed","port":"/dev/pts/1","version":"=HYPERLINK(\"x\")"})j",
                R"({"event":"loading","row":2,"account":"1002"})",
                R"({"event":"radio","row":2,"account":"1002","result":"failed","blocksWritten":[],"step":"load"})",
                R"({"event":"returned","row":2,"account":"1002"})",
                R"({"event":"loading","row":1,"account":"1001"})",
                R"({"event":"radio","row":1,"account":"1001","result":"held","port":"/dev/pts/2","written":false})",
                R"({"event":"radio","row":1,"account":"1001","result":"failed","port":"/dev/pts/4","written":false})",
                R"({"event":"radio","port":"/dev/pts/3","result":"programmed"})",
                "{\"event\":\"loading\",\"row\":3,\"acc", // cut short
            }
                .join('\n');
        const auto history = ReadRowHistory(log, "fleet.log", list);
        QVERIFY(std::holds_alternative<RowHistory>(history));
        // So only row 1 is taken, and it is the only row with a last radio record, which names the
        // first port.
        QCOMPARE(std::get<RowHistory>(history).taken, (std::set<int>{1}));
        QCOMPARE(std::get<RowHistory>(history).lastRadio.size(), size_t{1});
        QCOMPARE(std::get<RowHistory>(history).lastRadio.at(1).value("port").toString(), "/dev/pts/1");

        // The delivery CSV is built from the list and this history.
        const QByteArray delivery = DeliveryCsv(list, std::get<RowHistory>(history));
        // It opens with a byte-order mark and a CRLF header. Row 1 then carries T0 from the base
        // profile, since the list has no terminal ID column, and an empty time cell. Its version
        // is quoted and prefixed with an apostrophe.
        QVERIFY(delivery.startsWith("\xEF\xBB\xBF"
                                    "row,account,terminal ID,port,version answer,time,result\r\n"));
        // A version answer that a spreadsheet would run as a formula stays text.
        QVERIFY(delivery.contains("\r\n1,1001,T0,/dev/pts/1,\"'=HYPERLINK(\"\"x\"\")\",,programmed\r\n"));
    }

    void secondLockOnALogNamesTheFirst() {
        const QString log = dir_.filePath("locked.log");
        // An empty result from Lock means the lock was taken; a refusal comes back otherwise.
        LogLock first;
        QVERIFY(!first.Lock(log));
        // Locks belong to processes: the second one is taken in a child of this one.
        const pid_t child = ::fork();
        // The child exits 0 only when refused with text naming its parent's process ID; _exit
        // skips the test framework's cleanup in the child.
        if (child == 0) {
            LogLock second;
            const auto refusal = second.Lock(log);
            ::_exit(refusal && refusal->text.contains(QStringLiteral("process %1").arg(::getppid())) ? 0 : 1);
        }
        int status = 0;
        // The parent waits for that child and passes only on a normal exit with status 0.
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    // load --set and verify --set: one radio's own values, checked as the list's are.
    void setOnLoadAndVerify() {
        test::SimulatedRadio radio;
        const QString profile = Write("profile.json", kProfile);
        // Builds --json --port PATH COMMAND PROFILE --no-backup, drops --no-backup for verify,
        // adds each setting as its own --set, waits up to 60 seconds and returns the exit code.
        const auto run = [&radio, &profile](const QString& command, const QStringList& settings) {
            QStringList arguments{"--json", "--port", radio.path(), command, profile, "--no-backup"};
            if (command == QStringLiteral("verify"))
                arguments.removeLast();
            for (const QString& setting : settings)
                arguments << "--set" << setting;
            QProcess cli;
            cli.start(kCli, arguments);
            cli.waitForFinished(60'000);
            return cli.exitCode();
        };
        // main.password=p=1 needs the value to keep its own =, split only at the first one.
        const QStringList own{"main.account=1001", "main.password=p=1", "gps.terminalId=T001"};
        QCOMPARE(run("load", own), 0);
        QCOMPARE(run("verify", own), 0);
        QCOMPARE(run("verify", {}), 7); // the profile's own account is not what the radio holds
        // One differing terminal ID is enough for verify to exit with the same 7.
        QCOMPARE(run("verify", {"main.account=1001", "main.password=p=1", "gps.terminalId=T002"}), 7);
    }

    void setRefusedBeforeThePort_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown field") << QStringList{"load", "--set", "main.colour=red"} << "unknown field";
        QTest::newRow("block not in the profile")
            << QStringList{"verify", "--set", "url.url=http://x"} << "the profile holds no block \"url\"";
        QTest::newRow("bad value") << QStringList{"load", "--set", "gps.phone=12ab"} << "must be digits";
        QTest::newRow("field the GPS mode leaves out")
            << QStringList{"load", "--set", "gps.mode=off", "--set", "gps.phone=138"}
            << "gps.phone is not written in GPS mode \"off\"";
        QTest::newRow("no value") << QStringList{"load", "--set", "main.account"} << "give PATH=VALUE";
        QTest::newRow("field twice") << QStringList{"load", "--set", "main.account=1", "--set",
                                                    "main.account=2"}
                                     << "twice";
        // save takes no --set. The empty message matches any answer, so only the exit code and the
        // radio's silence are checked.
        QTest::newRow("not for save") << QStringList{"save", "--set", "main.account=1"} << "";
    }
    void setRefusedBeforeThePort() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        test::SimulatedRadio radio;
        const QString profile = Write("refused.json", kProfile);
        QProcess cli;
        // The profile path comes last, after the row's command and settings.
        cli.start(kCli, QStringList{"--json", "--port", radio.path()} + arguments + QStringList{profile});
        QVERIFY(cli.waitForFinished(60'000));
        // Every refusal row must exit with 2.
        QCOMPARE(cli.exitCode(), 2);
        // With --json the answer is a JSON object on standard output; its message and detail are
        // joined for the check.
        const QJsonObject answer = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
        const QString said = answer.value("message").toString() + ' ' + answer.value("detail").toString();
        QVERIFY2(said.contains(message), qPrintable(said));
        // Nothing may have reached the radio: each refusal happens before the port is used.
        QCOMPARE(radio.TakeHeard().size(), 0);
    }
};

// Runs the tests under a QCoreApplication with no GUI; the .moc include supplies the Q_OBJECT code
// for a class defined in this .cpp.
QTEST_GUILESS_MAIN(TestFleet)
#include "tst_fleet.moc"
