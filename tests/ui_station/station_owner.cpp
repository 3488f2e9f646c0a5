// Starts pttprog-cli with the given arguments as the station window does, prints the child's
// process id, and runs until it is killed: a window program that dies without stopping its child.
#include "ui/cli_child.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    pttprog::CliChild child;
    if (!child.Start(QCoreApplication::arguments().mid(1), QStringLiteral("470258")))
        return 1;
    QObject::connect(&child, &pttprog::CliChild::Finished, &app, [] { QCoreApplication::exit(0); });
    std::printf("%lld\n", static_cast<long long>(child.ProcessId()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}
