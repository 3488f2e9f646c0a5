// Which language the programs pick, that their catalogues and Qt's own are embedded, and the
// window's kept choice.
#include "i18n/language.h"
#include "serial/serialports.h"
#include "ui/language_choice.h"
#include "ui/messagebox.h"
#include "ui/startup.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace pttprog;

// Qt Test runs the slots in declaration order, so the language variable and the installed
// catalogue left by one test are what the next one starts with.
class TestLanguage : public QObject {
    Q_OBJECT

private slots:
    // Runs before any test: the settings home must already be redirected when a test first reads
    // or writes kept settings.
    void initTestCase() {
        QVERIFY(settingsHome.isValid());
        // On Linux, QStandardPaths resolves its config location from XDG_CONFIG_HOME, so settings
        // kept there by the tests land in the temporary folder and not in the user's own.
        qputenv("XDG_CONFIG_HOME", settingsHome.path().toUtf8());
    }

    // The four text columns are the LANGUAGE, LC_ALL, LC_MESSAGES and LANG values in that order;
    // an empty string stands for an unset variable.
    void languageOfLocale_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("all");
        QTest::addColumn<QString>("messages");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<bool>("chinese");
        // With nothing set, the expected answer is Chinese: Chinese is what an unset, C or POSIX
        // locale gives.
        QTest::newRow("no locale") << ""
                                   << ""
                                   << ""
                                   << "" << true;
        QTest::newRow("C") << ""
                           << ""
                           << ""
                           << "C" << true;
        QTest::newRow("C.UTF-8") << ""
                                 << ""
                                 << ""
                                 << "C.UTF-8" << true;
        // LC_ALL=POSIX overrides LANG=de_DE, so the locale counts as C and the result is Chinese,
        // not the English a German LANG gives.
        QTest::newRow("POSIX") << ""
                               << "POSIX"
                               << ""
                               << "de_DE.UTF-8" << true;
        QTest::newRow("zh_CN") << ""
                               << ""
                               << ""
                               << "zh_CN.UTF-8" << true;
        QTest::newRow("zh_TW") << ""
                               << ""
                               << ""
                               << "zh_TW.UTF-8" << true;
        QTest::newRow("en_US") << ""
                               << ""
                               << ""
                               << "en_US.UTF-8" << false;
        QTest::newRow("de_DE") << ""
                               << ""
                               << ""
                               << "de_DE.UTF-8" << false;
        QTest::newRow("LC_ALL before LANG") << ""
                                            << "en_GB.UTF-8"
                                            << ""
                                            << "zh_CN.UTF-8" << false;
        QTest::newRow("LC_MESSAGES before LANG") << ""
                                                 << ""
                                                 << "zh_CN.UTF-8"
                                                 << "en_US.UTF-8" << true;
        QTest::newRow("LANGUAGE first") << "zh_CN:en"
                                        << ""
                                        << ""
                                        << "en_US.UTF-8" << true;
        // Only LANGUAGE's first entry decides: "fr" is not Chinese, so the result is English even
        // though zh_CN follows it and LANG is zh_CN.
        QTest::newRow("LANGUAGE's first entry") << "fr:zh_CN"
                                                << ""
                                                << ""
                                                << "zh_CN.UTF-8" << false;
        // As gettext does: LANGUAGE is not read in the C locale.
        QTest::newRow("LANGUAGE in C") << "en"
                                       << ""
                                       << ""
                                       << "C" << true;
    }
    void languageOfLocale() {
        QFETCH(QString, language);
        QFETCH(QString, all);
        QFETCH(QString, messages);
        QFETCH(QString, lang);
        QFETCH(bool, chinese);
        // Only whether the result is Chinese is checked; every other language must come out as
        // English.
        QCOMPARE(LanguageOfLocale(language, all, messages, lang) == Language::Chinese, chinese);
    }

    // The variable stays set in the process environment, so each step sets its own value and it is
    // unset at the end.
    void variableOverridesTheKeptChoiceAndTheUser() {
        qputenv(kLanguageVariable, "en");
        QCOMPARE(ChosenLanguage(Language::Chinese), Language::English);
        qputenv(kLanguageVariable, "zh");
        QCOMPARE(ChosenLanguage(Language::English), Language::Chinese);
        qputenv(kLanguageVariable, "fr");
        // A value that names neither language is ignored, and the kept choice passed in decides.
        QCOMPARE(ChosenLanguage(Language::English), Language::English); // kept choice next
        qunsetenv(kLanguageVariable);
        QCOMPARE(ChosenLanguage(Language::Chinese), Language::Chinese);
    }

    // The programs' own texts and Qt's come from the program itself, in either language, and
    // children are told the language.
    void catalogueTextsFollowTheLanguage() {
        // A default DeviceProperties is what the English text calls the built-in serial port.
        const DeviceProperties builtIn;
        InstallLanguage(Language::English);
        QCOMPARE(DescribePort(builtIn), QStringLiteral("built-in serial port"));
        // InstallLanguage writes the variable into this process's environment, and child processes
        // inherit it from there.
        QCOMPARE(qgetenv(kLanguageVariable), QByteArray("en"));
        InstallLanguage(Language::Chinese);
        QCOMPARE(DescribePort(builtIn), QStringLiteral("内置串口"));
        // The English catalogue went with English: a Chinese text stays Chinese.
        QCOMPARE(QCoreApplication::translate("msg", "写入成功!"), QStringLiteral("写入成功!"));
        // Qt's own dialog texts are translated too, from Qt's catalogue embedded in the program.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("是(&Y)"));
        QCOMPARE(qgetenv(kLanguageVariable), QByteArray("zh"));
    }

    // Right-click, pick a language: it is kept for the next start and the user told so.
    void windowKeepsTheChosenLanguage() {
        QWidget window;
        OfferLanguageChoice(&window);
        QStringList shown;
        // The hook collects message texts instead of showing boxes; the previous hook is put back
        // at the end so later code sees it again.
        MessageHook previous = SetMessageHook([&shown](QWidget*, const QString& text) { shown << text; });
        auto* english = window.findChild<QAction*>(QStringLiteral("language_en"));
        auto* chinese = window.findChild<QAction*>(QStringLiteral("language_zh"));
        QVERIFY(english && chinese);
        // The menu lists Chinese first, then English.
        QCOMPARE(window.actions(), (QList<QAction*>{chinese, english}));
        // The check mark follows the language installed now, not the kept one.
        QCOMPARE(chinese->isChecked(), CurrentLanguage() == Language::Chinese);
        english->trigger();
        QCOMPARE(KeptWindowLanguage(), std::optional(Language::English));
        QCOMPARE(shown.size(), 1);
        // A choice that differs from the language on screen takes effect only at the next start,
        // and the single message says so.
        QVERIFY(shown.front().contains(QStringLiteral("started again")));
        chinese->trigger();
        QCOMPARE(KeptWindowLanguage(), std::optional(Language::Chinese));
        QCOMPARE(shown.size(), 1); // the language shown now: nothing changes at the next start
        SetMessageHook(std::move(previous));
    }

private:
    // Created with the test object, before initTestCase checks it, and deleted with it.
    QTemporaryDir settingsHome;
};

// QTEST_MAIN makes a QApplication here, which the QWidget and QAction tests need.
QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
