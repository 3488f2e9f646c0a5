// The command line's main paths run once in each language, as a user runs them: its human texts
// are in that language only, and what machines read (--json keys and values other than the
// human texts, exit statuses) is the same in both.
#include "cli/sim_process.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using pttprog::test::SimulatedRadio;

namespace {

struct Run {
    int exitCode = -1;
    QString output; // standard output and error
};

Run RunIn(const QString& language, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PTTPROG_LANG"), language);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(PTTPROG_CLI), arguments);
    process.waitForFinished(60'000);
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

// What is left of a human text once what the user gave (arguments, paths) and the names
// written the same in every language (options, acronyms) are taken out.
QString HumanWords(QString text, const QStringList& given) {
    for (const QString& word : given) {
        text.remove(word);
        text.remove(QString(word).remove(QLatin1Char('-')));
    }
    // A read's values are listed by their fields' keys, as a profile and --set name them.
    static const QRegularExpression fieldKeys(QStringLiteral("^[a-z][A-Za-z.]*:"),
                                              QRegularExpression::MultilineOption);
    text.remove(fieldKeys);
    static const QRegularExpression kept(QStringLiteral(
        R"((--?[A-Za-z][\w-]*|/[\w./-]+|\b(APN|GPS|URL|USB|CDMA|IP|ID|JSON|CSV|COM\d+|pttprog(-cli)?)\b))"));
    return text.remove(kept);
}

const QRegularExpression kChinese(QStringLiteral("[\\x{3400}-\\x{9fff}\\x{ff01}-\\x{ff5e}]"));
const QRegularExpression kEnglishWord(QStringLiteral("[A-Za-z]{3,}"));

} // namespace

class TestBothLanguages : public QObject {
    Q_OBJECT

private slots:
    void mainPaths_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("write main") << QStringList{"write",     "main",        "--ip",       "10.1.2.3",
                                                   "--account", "13900001001", "--password", "k7Qa",
                                                   "--phone",   "on"}
                                    << 0;
        QTest::newRow("read main") << QStringList{"read", "main"} << 0;
        QTest::newRow("version") << QStringList{"version"} << 0;
        QTest::newRow("refused text")
            << QStringList{"write", "url", "http://example.com/\u00e9\u20ac\U0001F600"} << 2;
        QTest::newRow("bad option") << QStringList{"read", "main", "--frobnicate"} << 2;
        QTest::newRow("missing port") << QStringList{"read", "main"} << 6;
    }
    void mainPaths() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        SimulatedRadio radio;
        const QString port = QByteArray(QTest::currentDataTag()) == "missing port"
                                 ? QStringLiteral("/dev/pttprog-no-such-port")
                                 : radio.path();
        const QStringList line = QStringList{"--port", port} + arguments;
        const QStringList given = line + QStringList{port};

        const Run chinese = RunIn(QStringLiteral("zh"), line);
        const Run english = RunIn(QStringLiteral("en"), line);
        QCOMPARE(chinese.exitCode, exitCode);
        QCOMPARE(english.exitCode, exitCode);
        if (QByteArray(QTest::currentDataTag()) != "version") { // the radio's own answer
            const QString leftInChinese = HumanWords(chinese.output, given);
            QVERIFY2(!leftInChinese.contains(kEnglishWord), qPrintable(chinese.output));
        }
        QVERIFY2(!english.output.contains(kChinese), qPrintable(english.output));

        const Run chineseJson = RunIn(QStringLiteral("zh"), QStringList{"--json"} + line);
        const Run englishJson = RunIn(QStringLiteral("en"), QStringList{"--json"} + line);
        QJsonObject inChinese = QJsonDocument::fromJson(chineseJson.output.toUtf8()).object();
        QJsonObject inEnglish = QJsonDocument::fromJson(englishJson.output.toUtf8()).object();
        QVERIFY2(!inEnglish.isEmpty(), qPrintable(englishJson.output));
        QCOMPARE(chineseJson.exitCode, englishJson.exitCode);
        for (const char* human : {"message", "detail"}) {
            QCOMPARE(inChinese.contains(human), inEnglish.contains(human));
            inChinese.remove(human);
            inEnglish.remove(human);
        }
        QCOMPARE(inChinese, inEnglish);
    }

    // Help in each language names every option and command the other does.
    void helpNamesTheSameOptions() {
        const Run chinese = RunIn(QStringLiteral("zh"), {"--help"});
        const Run english = RunIn(QStringLiteral("en"), {"--help"});
        QCOMPARE(chinese.exitCode, 0);
        QVERIFY(chinese.output.contains(kChinese));
        QVERIFY(!english.output.contains(kChinese));
        static const QRegularExpression option(QStringLiteral("--[a-z][a-z-]+"));
        QSet<QString> inChinese, inEnglish;
        for (const auto& match : option.globalMatch(chinese.output))
            inChinese.insert(match.captured());
        for (const auto& match : option.globalMatch(english.output))
            inEnglish.insert(match.captured());
        QCOMPARE(inChinese, inEnglish);
    }
};

QTEST_GUILESS_MAIN(TestBothLanguages)
#include "tst_both_languages.moc"
