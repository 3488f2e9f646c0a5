#pragma once
// Which language the programs speak, and their texts in it.
//
// Texts are written in the code in one language and translated into the other: the windows and
// the radio's messages in Chinese, the command line in English. The user's interface language
// picks one; PTTPROG_LANG=zh|en overrides it, and a child program is handed the same.

#include <QString>
#include <optional>

namespace pttprog {

enum class Language { Chinese, English };

inline constexpr char kLanguageVariable[] = "PTTPROG_LANG";

// "zh" or "en", as PTTPROG_LANG takes it.
QString LanguageCode(Language language);
std::optional<Language> LanguageFromCode(const QString& code);

// From POSIX locale variables, as gettext reads them: LANGUAGE unless the locale is C, then
// LC_ALL, LC_MESSAGES, LANG. Chinese for zh*, C, POSIX or none; English otherwise.
Language LanguageOfLocale(const QString& language, const QString& all, const QString& messages,
                          const QString& lang);

// PTTPROG_LANG if it is set to a language; else the window's kept choice when given; else the
// user's interface language.
Language ChosenLanguage(std::optional<Language> keptChoice = std::nullopt);

// The language chosen when the translations were installed.
Language CurrentLanguage();

// Installs the program's texts and Qt's own (dialog buttons) in the language, in place of the
// ones installed before, and sets PTTPROG_LANG so that child programs speak it too. Needs the
// application object.
void InstallLanguage(Language language);

} // namespace pttprog
