// pttprog: programs CDMA push-to-talk radios over a serial port.
// Usage: pttprog [--port PATH]... [--trace FILE] [--station] [--version]

#include "i18n/language.h"
#include "protocol/trace.h"
#include "ui/language_choice.h"
#include "ui/main_window.h"
#include "ui/messagebox.h"
#include "ui/startup.h"
#include "version.h"

#include <QApplication>
#include <cstdio>

namespace {

// Answered before the windowing system is reached, so that it works without a display.
bool AskedForVersion(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QString ignored;
    const auto commandLine = pttprog::ParseCommandLine(arguments, ignored);
    return commandLine && commandLine->version;
}

} // namespace

int main(int argc, char* argv[]) {
    if (AskedForVersion(argc, argv)) {
        std::fputs("pttprog " PTTPROG_VERSION "\n", stdout);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf16(pttprog::kApplicationTitle));

    pttprog::InstallLanguage(pttprog::ChosenLanguage(pttprog::KeptWindowLanguage()));

    QString error;
    const std::optional<pttprog::CommandLine> commandLine =
        pttprog::ParseCommandLine(QApplication::arguments(), error);
    if (!commandLine) {
        std::fprintf(stderr, "pttprog: %s\n%s\n", qPrintable(error), qPrintable(pttprog::Usage()));
        return 2;
    }
    pttprog::TraceFiles traces{pttprog::DefaultTraceFolder(), commandLine->traceFile};
    if (!traces.file.isEmpty()) {
        if (const QString failure = pttprog::StartTraceFile(traces.file); !failure.isEmpty()) {
            std::fprintf(stderr, "pttprog: %s\n", qPrintable(failure));
            return 2;
        }
    }

    pttprog::MainWindow mainWindow({commandLine->givenPorts, {}, {}, std::move(traces)});
    pttprog::OfferLanguageChoice(&mainWindow);
    mainWindow.show();
    // The main window stays open behind it: a profile is read from the radio on its port.
    if (commandLine->station)
        mainWindow.openStationWindow();
    return QApplication::exec();
}
