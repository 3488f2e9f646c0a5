/*
 * Parses the command line into a CommandLine with QCommandLineParser, and keeps the windows'
 * language in QSettings under pttprog. Parsing fails on an unknown option, an option that lacks
 * its value, or any positional argument, and the reason goes to error. The language is stored as
 * its code and turned back through LanguageFromCode; Kept opens a fresh QSettings on each call.
 */
#include "ui/startup.h"

#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>

namespace pttprog {

namespace {
// The tr() context Startup for this file's translatable texts.
struct StartupText {
    Q_DECLARE_TR_FUNCTIONS(Startup)
};
} // namespace

QString Usage() {
    return StartupText::tr("usage: pttprog [--port PATH]... [--trace FILE] [--station] [--version]");
}

std::optional<CommandLine> ParseCommandLine(const QStringList& arguments, QString& error) {
    QCommandLineParser parser;
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Lists PATH first among the serial ports."),
                                  QStringLiteral("PATH"));
    const QCommandLineOption trace(QStringLiteral("trace"),
                                   QStringLiteral("Writes every exchange's bytes to FILE as well."),
                                   QStringLiteral("FILE"));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Prints the version."));
    const QCommandLineOption station(QStringLiteral("station"),
                                     QStringLiteral("Opens the station window (批量写码) as well."));
    parser.addOptions({port, trace, version, station});
    // parse rather than process: nothing here prints help or exits, and the caller decides how to
    // report a misuse.
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return std::nullopt;
    }
    // For example, "pttprog COM3" is refused here, naming COM3, since ports are only given with
    // --port.
    if (!parser.positionalArguments().isEmpty()) {
        error = StartupText::tr("Unexpected argument '%1'.").arg(parser.positionalArguments().front());
        return std::nullopt;
    }
    // values() keeps each --port in its order, and value() is empty when --trace is absent.
    return CommandLine{parser.values(port), parser.value(trace), parser.isSet(version),
                       parser.isSet(station)};
}

namespace {
constexpr char kLanguageKey[] = "language";
QSettings Kept() {
    return QSettings(QStringLiteral("pttprog"), QStringLiteral("pttprog"));
}
} // namespace

std::optional<Language> KeptWindowLanguage() {
    // Reads the stored code as a string and lets LanguageFromCode turn it into a language or into
    // nothing.
    return LanguageFromCode(Kept().value(kLanguageKey).toString());
}

void KeepWindowLanguage(Language language) {
    Kept().setValue(kLanguageKey, LanguageCode(language));
}

} // namespace pttprog
