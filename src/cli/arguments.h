#pragma once
// The command line of pttprog-cli: global options, a command, and the command's own arguments.
// Only the form is checked here; the values themselves are checked with the blocks.

#include "cli/blocks.h"
#include "cli/fleet.h"
#include "cli/help_words.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace pttprog::cli {

enum class Command { Ports, Version, Read, Write, Save, Load, Verify, Station, Fleet };

// fleet ACTION: what is done with a fleet file.
enum class FleetAction { Init, Create, Add, Status, Export, History, Release };

// The main window's dealer password box holds this at start.
inline const QString kDefaultDealerPassword = QStringLiteral("470258");

// The receive interval: a reply is handed over this long after its last byte. Short, as the
// exchange already ends a transaction once the reply has its length; still long enough that a
// reply a USB adapter delivers in pieces (it holds bytes up to about 16 ms) is joined again.
inline constexpr quint32 kDefaultIntervalMs = 20;
inline constexpr quint32 kFewestIntervalMs = 5;
inline constexpr quint32 kMostIntervalMs = 1000;

struct Invocation {
    std::optional<QString> port; // unset: the first port the system lists
    QStringList ports;           // every --port given, in order (station)
    QString dealer = kDefaultDealerPassword;
    QString dealerSource = QStringLiteral("--dealer"); // where dealer came from, for messages
    bool json = false;
    bool trace = false;
    quint32 intervalMs = kDefaultIntervalMs;
    Command command = Command::Version;
    Block block = Block::Main;
    Values values;                     // write: the values given, by the block's names
    std::optional<QString> newDealer;  // write main --new-dealer
    QString file;                      // save, load, verify, station
    bool backup = true;                // load, station: read what it overwrites into a backup first
    std::optional<QString> backupFile; // load --backup FILE; unset: a new file in the backup folder
    QString logFile;                   // station --log: one JSON line appended per radio

    // Per-radio values and the station's fleet list.
    std::vector<std::pair<QString, QString>> settings; // load, verify --set PATH=VALUE, in order
    QString fleetFile;                                 // station --fleet LIST.csv
    ListEncoding listEncoding = ListEncoding::Auto;    // station --encoding
    bool ifDiffers = false;                            // load --if-differs
    QString fleetRows;                                 // load --fleet-rows FILE (the station's)
    bool heldOnly = false;                             // load --held-only (the station's)

    // A fleet on a server: fleetFile is the fleet's name there. A connection URI without a
    // password (libpq finds it in PGPASSWORD or the password file).
    QString server; // --server URI, else the environment's kServerVariable

    // fleet ACTION FLEET: the fleet file is fleetFile; create's profile is file.
    FleetAction fleetAction = FleetAction::Status;
    QString listFile;       // fleet create --list, fleet add's list
    QString listSheet;      // fleet create, add --sheet: a workbook's sheet; empty: its first
    QString fleetName;      // fleet create --name
    QString fromLog;        // fleet create --from-log: an older station's log of the list
    QString outputFile;     // fleet export -o
    QString account;        // fleet history --account
    std::optional<int> row; // fleet release --row
};

struct CommandLine {
    bool help = false;
    bool version = false; // --version: the program's own version
    std::optional<Refusal> error;
    Invocation invocation;             // as far as it was understood; its json flag is set even on an error
    bool dealerGiven = false;          // --dealer
    std::optional<QString> dealerFile; // --dealer-file
    QStringList warnings;              // for standard error, whatever the outcome
};

// The dealer password can stay out of the process's arguments, which every user of the
// machine sees: in this environment variable, or in a file (--dealer-file).
inline constexpr char kDealerVariable[] = "PTTPROG_DEALER";
// The variable's value, when it is set.
std::optional<QString> EnvironmentDealer();

// The fleet server when no --server is given: a bench that works from the server sets it once.
inline constexpr char kServerVariable[] = "PTTPROG_SERVER";

// arguments[0] is the program. The dealer password is --dealer's, else the first line of
// --dealer-file's file, else environmentDealer, else the default.
CommandLine ParseCommandLine(const QStringList& arguments,
                             const std::optional<QString>& environmentDealer = std::nullopt);
QString HelpText(const QString& program, const HelpWords& words = SystemHelpWords());

} // namespace pttprog::cli
