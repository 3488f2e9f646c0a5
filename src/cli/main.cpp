// pttprog-cli: the programming tool's exchanges from the command line, for programming many
// radios in a row (or side by side, one process per port) without typing into the windows.

#include "cli/arguments.h"
#include "cli/report.h"
#include "cli/runner.h"
#include "serial/osname.h"
#include "version.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#ifdef Q_OS_WIN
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

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = OsArguments(argc, argv);
    const pttprog::cli::CommandLine line = pttprog::cli::ParseCommandLine(arguments);
    if (line.help) {
        const QByteArray help = pttprog::cli::HelpText(QFileInfo(arguments.value(0)).fileName()).toUtf8();
        std::fwrite(help.constData(), 1, static_cast<size_t>(help.size()), stdout);
        return pttprog::cli::kExitSuccess;
    }
    if (line.version) {
        std::fputs("pttprog-cli " PTTPROG_VERSION "\n", stdout);
        return pttprog::cli::kExitSuccess;
    }
    pttprog::cli::Reporter reporter(line.invocation.json);
    if (line.error) {
        reporter.Refuse(*line.error);
        return reporter.Finish(pttprog::cli::kExitRefused);
    }
    return pttprog::cli::Run(line.invocation, reporter);
}
