// pttprog-cli: the programming tool's exchanges from the command line, for programming many
// radios in a row (or side by side, one process per port) without typing into the windows.

#include "cli/arguments.h"
#include "cli/report.h"
#include "cli/runner.h"
#include "serial/osname.h"
#include "version.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <csignal>
#include <cstdio>

namespace {

// Arguments are UTF-8 whatever the locale says. Bytes that are not UTF-8 are kept as they are:
// a file or port name reaches the same file, and a text holding them is refused.
QStringList OsArguments(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << pttprog::NameFromOs(QByteArray(argv[i]));
    return arguments;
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
#ifdef SIGPIPE
    // A station whose reader went away (the window program that ran it died) still finishes the
    // radios in progress and records them: a print to the closed pipe fails instead of ending it.
    if (line.invocation.command == pttprog::cli::Command::Station)
        std::signal(SIGPIPE, SIG_IGN);
#endif
    return pttprog::cli::Run(line.invocation, reporter);
}
