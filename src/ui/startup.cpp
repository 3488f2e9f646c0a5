#include "ui/startup.h"

#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace pttprog {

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
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().front());
        return std::nullopt;
    }
    return CommandLine{parser.values(port), parser.value(trace), parser.isSet(version),
                       parser.isSet(station)};
}

bool InstallChineseQtTexts(QCoreApplication& app) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QTranslator* installed = translator.release();
    installed->setParent(&app);
    return QCoreApplication::installTranslator(installed);
}

} // namespace pttprog
