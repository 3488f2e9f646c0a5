// pttprog-cli: the programming tool's exchanges from the command line, for programming many
// radios in a row (or side by side, one process per port) without typing into the windows.

#include "cli/arguments.h"
#include "cli/interrupt.h"
#include "cli/report.h"
#include "cli/runner.h"
#include "i18n/language.h"
#include "serial/osname.h"
#include "version.h"

#include <QCoreApplication>
#include <QFileInfo>
#ifdef Q_OS_WIN
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace {

// Arguments are UTF-8 whatever the locale says. Bytes that are not UTF-8 are kept as they are:
// a file or port name reaches the same file, and a text holding them is refused.
// On Windows the arguments come as UTF-16 from the system (argv holds them in the ANSI code
// page, which has no room for most names), and the console shows UTF-8 output as Chinese;
// output bytes are the same as on Linux (no CR added before LF).
QStringList OsArguments(int argc, char* argv[]) {
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    ::SetConsoleOutputCP(CP_UTF8);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    return QCoreApplication::arguments();
#else
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << pttprog::NameFromOs(QByteArray(argv[i]));
    return arguments;
#endif
}

int RunCommandLine(const QStringList& arguments) {
    using namespace pttprog::cli;
    const CommandLine line = ParseCommandLine(arguments, EnvironmentDealer());
    for (const QString& warning : line.warnings)
        WriteStream(stderr, (QStringLiteral("pttprog-cli: ") + warning + '\n').toUtf8());
    if (line.help) {
        WriteStream(stdout, HelpText(QFileInfo(arguments.value(0)).fileName()).toUtf8());
        return kExitSuccess;
    }
    if (line.version) {
        WriteStream(stdout, QByteArrayLiteral("pttprog-cli " PTTPROG_VERSION "\n"));
        return kExitSuccess;
    }
    Reporter reporter(line.invocation.json);
    if (line.error) {
        reporter.Refuse(*line.error);
        return reporter.Finish(kExitRefused);
    }
    return Run(line.invocation, reporter);
}

} // namespace

int main(int argc, char* argv[]) {
    // A reader that went away (`| head -1`) must not end the process between two blocks: the
    // failed write is noticed instead, and the exchange finishes.
    pttprog::cli::IgnoreBrokenPipes();
    QCoreApplication app(argc, argv);
    pttprog::InstallLanguage(pttprog::ChosenLanguage());
    return pttprog::cli::OutputChecked(RunCommandLine(OsArguments(argc, argv)));
}
