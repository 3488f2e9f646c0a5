/*
 * Picks the language for the programs' texts and installs Qt translators for it. ChosenLanguage
 * weighs PTTPROG_LANG, then a kept choice, then the user's system language. InstallLanguage swaps
 * the installed translators, records the language for CurrentLanguage and exports the variable so
 * that child processes follow. Translation files come from the :/i18n resource folder.
 */
#include "i18n/language.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>
#include <memory>
#include <vector>

namespace pttprog {

namespace {

// Chinese until InstallLanguage is first called.
Language current = Language::Chinese;
std::vector<std::unique_ptr<QTranslator>> installed; // removed when another language comes

bool IsCLocale(const QString& locale) {
    // Drops the codeset and modifier. Example: "C.UTF-8" becomes "C" and "en_US.UTF-8@euro"
    // becomes "en_US"; an empty name counts as C.
    const QString name = locale.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    return name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX");
}

Language OfName(const QString& name) {
    return IsCLocale(name) || name.startsWith(QLatin1String("zh")) ? Language::Chinese : Language::English;
}

Language UsersLanguage() {
#ifdef Q_OS_WIN
    // The user's display language, as the system's own dialogs are shown in.
    const QStringList languages = QLocale::system().uiLanguages();
    // Only the first of the user's preferred languages decides.
    return !languages.isEmpty() && languages.first().startsWith(QLatin1String("zh")) ? Language::Chinese
                                                                                     : Language::English;
#else
    return LanguageOfLocale(qEnvironmentVariable("LANGUAGE"), qEnvironmentVariable("LC_ALL"),
                            qEnvironmentVariable("LC_MESSAGES"), qEnvironmentVariable("LANG"));
#endif
}

void Install(const QString& file) {
    auto translator = std::make_unique<QTranslator>();
    // A translator is kept only if its file loaded and it was installed; QCoreApplication does not
    // own it, so installed keeps it alive. A file that fails to load leaves the texts as written
    // in the code.
    if (translator->load(file, QStringLiteral(":/i18n")) &&
        QCoreApplication::installTranslator(translator.get()))
        installed.push_back(std::move(translator));
}

} // namespace

QString LanguageCode(Language language) {
    return language == Language::Chinese ? QStringLiteral("zh") : QStringLiteral("en");
}

std::optional<Language> LanguageFromCode(const QString& code) {
    if (code == QLatin1String("zh"))
        return Language::Chinese;
    if (code == QLatin1String("en"))
        return Language::English;
    return std::nullopt;
}

Language LanguageOfLocale(const QString& language, const QString& all, const QString& messages,
                          const QString& lang) {
    // Example: LC_ALL empty, LC_MESSAGES "C" and LANG "zh_CN.UTF-8" give C, so the result is
    // Chinese and LANGUAGE is not consulted.
    const QString locale = !all.isEmpty() ? all : !messages.isEmpty() ? messages : lang;
    if (IsCLocale(locale))
        return Language::Chinese;
    // Only LANGUAGE's first entry counts. Example: "en:zh" gives English.
    const QString first = language.section(QLatin1Char(':'), 0, 0);
    return OfName(first.isEmpty() ? locale : first);
}

Language ChosenLanguage(std::optional<Language> keptChoice) {
    if (const auto given = LanguageFromCode(qEnvironmentVariable(kLanguageVariable)))
        return *given;
    return keptChoice ? *keptChoice : UsersLanguage();
}

Language CurrentLanguage() {
    return current;
}

void InstallLanguage(Language language) {
    // The old translators are removed from the application before they are destroyed; only then
    // are the new ones installed.
    for (const auto& translator : installed)
        QCoreApplication::removeTranslator(translator.get());
    installed.clear();
    current = language;
    qputenv(kLanguageVariable, LanguageCode(language).toLatin1());
    if (language == Language::Chinese) {
        Install(QStringLiteral("pttprog_zh_CN"));
        Install(QStringLiteral("qtbase_zh_CN"));
    } else {
        Install(QStringLiteral("pttprog_en"));
    }
}

} // namespace pttprog
