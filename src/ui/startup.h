#pragma once
// The program's start: its command line and Qt's own texts.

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

// arguments as QCoreApplication::arguments() gives them, the program's name first. On misuse
// returns nothing and the reason in error.
std::optional<CommandLine> ParseCommandLine(const QStringList& arguments, QString& error);

// Qt's own texts (standard buttons such as "确定") in Chinese, from the system's Qt
// translations; false when they are not installed.
bool InstallChineseQtTexts(QCoreApplication& app);

} // namespace pttprog
