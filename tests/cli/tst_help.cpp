// The help each system's pttprog-cli prints: its own names for ports, folders, stops and file
// privacy. Both are built here, so the Windows words are checked on Linux too.
#include "cli/arguments.h"

#include <QTest>

using namespace pttprog::cli;

Q_DECLARE_METATYPE(pttprog::cli::HelpSystem)

class TestHelp : public QObject {
    Q_OBJECT

private slots:
    void eachSystemInItsOwnWords_data() {
        QTest::addColumn<HelpSystem>("system");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QStringList>("unsaid");
        QTest::newRow("Linux") << HelpSystem::Linux << QStringList{"--port PATH",
                                                                   "/dev",
                                                                   "SIGHUP",
                                                                   "(0600)",
                                                                   "$XDG_DATA_HOME/pttprog/backups/",
                                                                   "?sslmode=verify-full"}
                               << QStringList{"COM5", "%LOCALAPPDATA%", "Ctrl+Break", "without TLS"};
        QTest::newRow("Windows") << HelpSystem::Windows
                                 << QStringList{"--port COMn", "COM5:",
                                                "Ctrl+Break",  "%LOCALAPPDATA%\\pttprog\\backups\\",
                                                "pgpass.conf", "without TLS"}
                                 << QStringList{"/dev", "SIGHUP", "SIGTERM",   "SIGINT", "0600",     "0700",
                                                "XDG",  "~/",     "/pttprog/", "129 ",   "?sslmode="};
    }
    void eachSystemInItsOwnWords() {
        QFETCH(HelpSystem, system);
        QFETCH(QStringList, said);
        QFETCH(QStringList, unsaid);
        const QString help = HelpText(QStringLiteral("pttprog-cli"), HelpWordsFor(system));
        for (const QString& words : said)
            QVERIFY2(help.contains(words), qPrintable(words));
        for (const QString& words : unsaid)
            QVERIFY2(!help.contains(words), qPrintable(words));
        // Every line within the width of a terminal.
        for (const QString& line : help.split('\n'))
            QVERIFY2(line.size() <= 100, qPrintable(line));
    }
};

QTEST_GUILESS_MAIN(TestHelp)
#include "tst_help.moc"
