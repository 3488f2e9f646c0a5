// A fleet on a database server the test starts, as the real pttprog-cli makes and reads it; and
// a server's password kept out of every command line.
#include "../ledger/test_server.h"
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

const QString kCli = QStringLiteral(PTTPROG_CLI);

const QByteArray kProfile = R"({"format": "pttprog-profile", "version": 1, "blocks": {
  "main": {"ip": "10.20.30.40", "account": "acct", "password": "pw", "phone": "on"}}})";

using testing::Ran;

} // namespace

class TestFleetServer : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    testing::TestServer server_;

    QString Write(const QString& name, const QByteArray& bytes) {
        QFile file(dir_.filePath(name));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        return file.fileName();
    }
    static Ran Cli(const QStringList& arguments, const QString& serverVariable = {},
                   const QString& language = {}) {
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("PTTPROG_SERVER");
        if (!serverVariable.isEmpty())
            environment.insert("PTTPROG_SERVER", serverVariable);
        if (!language.isEmpty())
            environment.insert("PTTPROG_LANG", language);
        cli.setProcessEnvironment(environment);
        cli.start(kCli, arguments);
        cli.waitForFinished(30000);
        return {cli.exitCode(), cli.readAllStandardOutput(), cli.readAllStandardError()};
    }

private slots:
    void initTestCase() {
        if (!ledger::HasServerSupport() || testing::TestServer::Binaries().isEmpty())
            QSKIP("no database server here: install the postgresql package (scripts/setup)");
        const QString failed = server_.Start();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    // Made, filled and read on the server, the server given or taken from the environment.
    void aFleetOnTheServer() {
        const QString uri = server_.Uri();
        QCOMPARE(Cli({"fleet", "status", "north", "--server", uri}).exitCode, 2); // no schema yet
        const Ran init = Cli({"--json", "fleet", "init", "--server", uri});
        QCOMPARE(init.exitCode, 0);
        QCOMPARE(init.json().value("schema").toInt(), ledger::kSchemaVersion);
        const QString list = Write("list.csv", "main.account,main.password\n1001,pw1\n1002,pw2\n");
        const QString profile = Write("profile.json", kProfile);
        for (const char* name : {"north", "south"})
            QCOMPARE(Cli({"fleet", "create", name, "--server", uri, "--list", list, "--profile", profile})
                         .exitCode,
                     0);
        QCOMPARE(
            Cli({"fleet", "create", "north", "--server", uri, "--list", list, "--profile", profile}).exitCode,
            2);
        QCOMPARE(
            Cli({"fleet", "add", "north", Write("more.csv", "main.account,main.password\n1003,pw3\n")}, uri)
                .exitCode,
            0);

        const Ran status = Cli({"--json", "fleet", "status", "north"}, uri);
        QCOMPARE(status.exitCode, 0);
        QCOMPARE(status.json().value("name").toString(), QStringLiteral("north"));
        QCOMPARE(status.json().value("rows").toInt(), 3);
        QCOMPARE(status.json().value("states").toObject().value("free").toInt(), 3);
        QCOMPARE(Cli({"--json", "fleet", "status", "south", "--server", uri}).json().value("rows").toInt(),
                 2);
        QCOMPARE(Cli({"fleet", "history", "north", "--account", "1003"}, uri).exitCode, 0);
        QCOMPARE(Cli({"fleet", "release", "north", "--row", "1"}, uri).exitCode, 2); // free already
    }

    // What the server's fleets say, in Chinese: a database without fleets, its schema made, one
    // too old or too new for this program, a fleet it does not hold.
    void aServerSaysInChinese() {
        QVERIFY(server_.Sql(QStringLiteral("CREATE DATABASE chinese")).isEmpty());
        const QString uri = server_.Uri(QStringLiteral("chinese"));
        const auto run = [](const QStringList& arguments, const QString& language) {
            return Cli(arguments, {}, language);
        };
        const QStringList quoted{"pttprog-cli fleet init --server URI", "pttprog", "north"};
        const QStringList status{"fleet", "status", "north", "--server", uri};
        testing::ExpectSaidInChinese(run, status, quoted);
        testing::ExpectSaidInChinese(run, {"fleet", "init", "--server", uri}, quoted); // made
        testing::ExpectSaidInChinese(run, {"fleet", "init", "--server", uri}, quoted); // current
        testing::ExpectSaidInChinese(run, status, quoted);                             // no such fleet
        for (const char* version : {"1", "99"}) {
            QVERIFY(server_
                        .Sql(QStringLiteral("UPDATE ledger_schema SET version = %1").arg(version),
                             QStringLiteral("chinese"))
                        .isEmpty());
            testing::ExpectSaidInChinese(run, status, quoted);
        }
    }

    // A fleet file named while the environment names a server: which one is meant is asked,
    // never guessed; --server, or an empty variable, says it.
    void aFileAndTheEnvironmentsServerAreNotMixedUp() {
        const QString uri = server_.Uri();
        QCOMPARE(Cli({"fleet", "init", "--server", uri}).exitCode, 0);
        const QString list = Write("local.csv", "main.account,main.password\n2001,pw1\n");
        const QString local = dir_.filePath("local.fleet");
        QCOMPARE(Cli({"fleet", "create", local, "--list", list, "--profile", Write("profile.json", kProfile)})
                     .exitCode,
                 0);
        for (const QStringList& command :
             {QStringList{"fleet", "status", local}, QStringList{"fleet", "release", local, "--row", "1"},
              QStringList{"station", "--fleet", local, "--port", "/nonexistent/ttyNONE"}}) {
            const Ran ambiguous = Cli(command, uri);
            QCOMPARE(ambiguous.exitCode, 2);
            QVERIFY2(ambiguous.err.contains("PTTPROG_SERVER names a fleet server"),
                     ambiguous.err.constData());
        }
        const Ran onServer = Cli({"fleet", "status", local, "--server", uri}, uri);
        QCOMPARE(onServer.exitCode, 2);
        QVERIFY2(onServer.err.contains("no such fleet"), onServer.err.constData());
        const Ran file = Cli({"--json", "fleet", "status", local});
        QCOMPARE(file.exitCode, 0);
        QCOMPARE(file.json().value("rows").toInt(), 1);
    }

    // A password in a command line, or in the variable children inherit, is refused before
    // anything is sent, and is not repeated.
    void aPasswordStaysOutOfCommandLines_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("inVariable");
        QTest::newRow("in the URI") << "postgresql://bench:s3cret@db.example/fleets" << false;
        QTest::newRow("as a parameter") << "postgresql://bench@db.example/fleets?password=s3cret" << false;
        QTest::newRow("key and value") << "host=db.example user=bench password=s3cret" << false;
        QTest::newRow("in the variable") << "postgresql://bench:s3cret@db.example/fleets" << true;
    }
    void aPasswordStaysOutOfCommandLines() {
        QFETCH(QString, given);
        QFETCH(bool, inVariable);
        for (const QStringList& command :
             {QStringList{"fleet", "status", "north"},
              QStringList{"station", "--fleet", "north", "--port", "/nonexistent/ttyNONE"}}) {
            const Ran ran = inVariable ? Cli(command, given) : Cli(command + QStringList{"--server", given});
            QCOMPARE(ran.exitCode, 2);
            QVERIFY2(ran.err.contains("PGPASSWORD"), ran.err.constData());
            QVERIFY(!ran.err.contains("s3cret") && !ran.out.contains("s3cret"));
        }
    }
};

QTEST_GUILESS_MAIN(TestFleetServer)

#include "tst_fleet_server.moc"
