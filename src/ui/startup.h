#pragma once
// The program's start: its command line and the language it speaks.

#include "i18n/language.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <optional>

namespace pttprog {

struct CommandLine {
    QStringList givenPorts; // each --port PATH, in order
    QString traceFile;      // --trace FILE: every exchange's trace, appended; empty without
    bool version = false;   // --version: print the version and end
    bool station = false;   // --station: open the station window (批量写码) as well
};

// The command line's one-line usage, for a misuse.
QString Usage();

// arguments as QCoreApplication::arguments() gives them, the program's name first. On misuse
// returns nothing and the reason in error.
std::optional<CommandLine> ParseCommandLine(const QStringList& arguments, QString& error);

// The language the windows were last told to speak, kept between runs; nothing until a choice.
std::optional<Language> KeptWindowLanguage();
void KeepWindowLanguage(Language language);

} // namespace pttprog
