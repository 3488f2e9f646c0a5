// The help each system's pttprog-cli prints: its own names for ports, folders, stops and file
// privacy. Both are built here, so the Windows words are checked on Linux too.
#include "cli/arguments.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTranslator>

using namespace pttprog::cli;

namespace {

// What a reader types from the help: every option, and what begins the entries of commands,
// options, variables and exit statuses, up to the column where their explanation starts.
QSet<QString> TypedWords(const QString& help) {
    QSet<QString> words;
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])--?[a-z][a-z0-9-]*"));
    for (auto it = option.globalMatch(help); it.hasNext();)
        words << it.next().captured();
    static const QRegularExpression entry(QStringLiteral("^  ([^ ].*?)(?:  |$)"),
                                          QRegularExpression::MultilineOption);
    for (auto it = entry.globalMatch(help); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        words << match.captured(1).left(27).trimmed();
    }
    return words;
}

} // namespace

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

    // The Chinese help explains in Chinese, and keeps every command, option, variable and exit
    // status as it is typed and read by scripts.
    void chineseHelpKeepsWhatIsTyped_data() { eachSystemInItsOwnWords_data(); }
    void chineseHelpKeepsWhatIsTyped() {
        QFETCH(HelpSystem, system);
        const QString english = HelpText(QStringLiteral("pttprog-cli"), HelpWordsFor(system));
        QTranslator chinese;
        QVERIFY(chinese.load(QStringLiteral("pttprog_zh_CN"), QStringLiteral(":/i18n")));
        QVERIFY(QCoreApplication::installTranslator(&chinese));
        const QString help = HelpText(QStringLiteral("pttprog-cli"), HelpWordsFor(system));
        QCoreApplication::removeTranslator(&chinese);

        QVERIFY(help.startsWith(QStringLiteral("用法：pttprog-cli [--port ")));
        const QSet<QString> typed = TypedWords(english);
        const QSet<QString> kept = TypedWords(help);
        QVERIFY2((typed - kept).isEmpty(), qPrintable(QStringList((typed - kept).values()).join(" | ")));
        QVERIFY2((kept - typed).isEmpty(), qPrintable(QStringList((kept - typed).values()).join(" | ")));
        // No English sentence is left: a run of four lowercase words is one (what is typed has
        // options and capitals between its words).
        static const QRegularExpression sentence(QStringLiteral("\\b[a-z]+ [a-z]+ [a-z]+ [a-z]+\\b"));
        const QRegularExpressionMatch left = sentence.match(help);
        QVERIFY2(!left.hasMatch(), qPrintable(left.captured()));
    }
};

QTEST_GUILESS_MAIN(TestHelp)
#include "tst_help.moc"
