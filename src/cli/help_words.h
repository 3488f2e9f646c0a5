#pragma once
// What --help says differently on Linux and on Windows: how ports are named, where backups go,
// how a station is stopped, how files holding passwords are kept private, the exit statuses
// of a stop, and whether the fleet server is reached over TLS. Both sets are built on every
// system, so that either can be checked anywhere.

#include <QString>

namespace pttprog::cli {

enum class HelpSystem { Linux, Windows };

struct HelpWords {
    QString portValue;          // the value --port takes in the usage line
    QString portOption;         // --port's lines in the option list
    QString backupFolder;       // "in FOLDER named by the time ...", each further line indented
    QString backupEnvironment;  // lines of the Environment list; empty when none
    QString stationStop;        // how a station is stopped, two or three lines ending in "The"
    QString privateFiles;       // how files holding passwords are kept
    QString stopStatuses;       // the exit status lines of a stop
    QString serverPasswordFile; // where the fleet server's client keeps passwords, in brackets
    QString serverUriExample;   // the fleet server's URI as the help shows it
    QString serverTls;          // what the build does for a server asking for TLS; empty when it can
};

HelpWords HelpWordsFor(HelpSystem system);
// This system's.
HelpWords SystemHelpWords();

} // namespace pttprog::cli
