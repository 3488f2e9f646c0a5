// pttprog: programs CDMA push-to-talk radios over a serial port.
// Usage: pttprog [--port PATH]...

#include "ui/messagebox.h"
#include "ui/startup.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf16(pttprog::kApplicationTitle));

    pttprog::InstallChineseQtTexts(app); // English buttons are the fallback

    QString error;
    const std::optional<pttprog::CommandLine> commandLine =
        pttprog::ParseCommandLine(QApplication::arguments(), error);
    if (!commandLine) {
        std::fprintf(stderr, "pttprog: %s\nusage: pttprog [--port PATH]...\n", qPrintable(error));
        return 2;
    }

    const std::unique_ptr<pttprog::TForm1> mainWindow =
        pttprog::CreateForms({commandLine->givenPorts, {}, {}});
    mainWindow->show();
    return QApplication::exec();
}
