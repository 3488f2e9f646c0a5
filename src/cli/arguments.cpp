/*
 * Turns the program's arguments into a CommandLine: one Invocation plus the help, version, error
 * and warning state the caller acts on. Parsing runs in two passes of QCommandLineParser. The
 * first knows only the global options and stops at the first positional argument, which names the
 * command. The second is built for that command and re-reads the rest with the global options plus
 * the command's own, so global options work on either side of the command word. Each Take helper
 * copies parsed values into the Invocation and returns a Refusal at the first problem, which ends
 * parsing; the dealer password is settled last, only when all else passed.
 */
#include "cli/arguments.h"

#include "ledger/ledger.h"

#include "cli/files.h"
#include "cli/nametable.h"
#include "serial/osname.h"
#include "serial/serialports.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

namespace pttprog::cli {

namespace {

// Gives this file's messages a tr() under the translation context Arguments; it holds no data, and
// the code here only calls its static tr.
struct ArgumentsText {
    Q_DECLARE_TR_FUNCTIONS(Arguments)
};

// Option names, each used both to register an option and to look it up, so every name is spelled
// once. kVersion and kFleet share their text with a command word; the option is the dashed form,
// while a bare word stays positional and is matched by CommandNamed or read as an operand.
const QString kPort = QStringLiteral("port");
const QString kDealer = QStringLiteral("dealer");
const QString kDealerFile = QStringLiteral("dealer-file");
const QString kJson = QStringLiteral("json");
const QString kTrace = QStringLiteral("trace");
const QString kInterval = QStringLiteral("interval");
const QString kHelp = QStringLiteral("help");
const QString kVersion = QStringLiteral("version");
const QString kNewDealer = QStringLiteral("new-dealer");
const QString kBackup = QStringLiteral("backup");
const QString kNoBackup = QStringLiteral("no-backup");
const QString kLog = QStringLiteral("log");
const QString kSet = QStringLiteral("set");
const QString kFleet = QStringLiteral("fleet");
const QString kEncoding = QStringLiteral("encoding");
const QString kServer = QStringLiteral("server");
const QString kIfDiffers = QStringLiteral("if-differs");
const QString kFleetRows = QStringLiteral("fleet-rows");
const QString kHeldOnly = QStringLiteral("held-only");
const QString kList = QStringLiteral("list");
const QString kProfile = QStringLiteral("profile");
const QString kName = QStringLiteral("name");
const QString kFromLog = QStringLiteral("from-log");
const QString kOutput = QStringLiteral("output");
const QString kSheet = QStringLiteral("sheet");
const QString kAccount = QStringLiteral("account");
const QString kRow = QStringLiteral("row");

// The command words the first positional argument is matched against; a word not listed here is
// refused as an unknown command.
const NameTable<Command, 9> kCommandNames{{
    {Command::Ports, QStringLiteral("ports")},
    {Command::Version, QStringLiteral("version")},
    {Command::Read, QStringLiteral("read")},
    {Command::Write, QStringLiteral("write")},
    {Command::Save, QStringLiteral("save")},
    {Command::Load, QStringLiteral("load")},
    {Command::Verify, QStringLiteral("verify")},
    {Command::Station, QStringLiteral("station")},
    {Command::Fleet, QStringLiteral("fleet")},
}};

// The words accepted after fleet; NameOf turns the chosen action back into its word for messages
// such as "fleet export: --output is required".
const NameTable<FleetAction, 7> kFleetActionNames{{
    {FleetAction::Init, QStringLiteral("init")},
    {FleetAction::Create, QStringLiteral("create")},
    {FleetAction::Add, QStringLiteral("add")},
    {FleetAction::Status, QStringLiteral("status")},
    {FleetAction::Export, QStringLiteral("export")},
    {FleetAction::History, QStringLiteral("history")},
    {FleetAction::Release, QStringLiteral("release")},
}};

// Every argument refusal is built here, so each one pairs its own detail with the same pointer to
// the help text.
Refusal Usage(const QString& detail) {
    return {detail, ArgumentsText::tr("see --help")};
}

// The global options are understood before the command and after it alike.
void AddGlobalOptions(QCommandLineParser& parser) {
    // An option given a value name takes a value (--port PATH, --interval MS); those without one
    // (json, trace, help, version) are flags read with isSet.
    parser.addOption({kPort, {}, QStringLiteral("PATH")});
    parser.addOption({kDealer, {}, QStringLiteral("PASSWORD")});
    parser.addOption({kDealerFile, {}, QStringLiteral("FILE")});
    parser.addOption({kJson, {}});
    parser.addOption({kTrace, {}});
    parser.addOption({kInterval, {}, QStringLiteral("MS")});
    // -h and --help are one option, so isSet(kHelp) is true for either spelling.
    parser.addOption({{QStringLiteral("h"), kHelp}, {}});
    parser.addOption({kVersion, {}});
}

// Whole milliseconds within the range a radio can use; digits only, as "$" would pass a newline.
std::optional<Refusal> TakeInterval(const QString& text, Invocation& call) {
    // Static, so the pattern is compiled once; anchoredPattern makes the match cover the whole
    // text, so "20ms" or " 20" fails, and at most four digits keep toUInt far from overflow.
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,4}")));
    // Text that fails the pattern becomes 0 and then goes through the same range test as any
    // parsed value, so one message covers both; "0020" reads as 20, while "12345" and "+5" fail
    // the pattern.
    const quint32 ms = digits.match(text).hasMatch() ? text.toUInt() : 0;
    if (ms < kFewestIntervalMs || ms > kMostIntervalMs)
        return Usage(ArgumentsText::tr("--interval \"%1\": whole milliseconds from %2 to %3")
                         .arg(text)
                         .arg(kFewestIntervalMs)
                         .arg(kMostIntervalMs));
    // Only a value inside the range reaches the invocation; a refused one leaves whatever interval
    // was there before.
    call.intervalMs = ms;
    return std::nullopt;
}

// Runs once per pass with that pass's parser, so it merges rather than overwrites: flags are ORed
// with what the first pass found, ports accumulate, and a dealer or interval given in the second
// pass replaces the first's. Only the interval can refuse.
std::optional<Refusal> TakeGlobalOptions(const QCommandLineParser& parser, CommandLine& line) {
    Invocation& call = line.invocation;
    if (parser.isSet(kPort))
        call.port = GivenPortName(parser.value(kPort));
    // call.ports already holds the first pass's ports, so DistinctPorts sees the --port values of
    // both passes together.
    call.ports = DistinctPorts(call.ports + parser.values(kPort));
    if (parser.isSet(kDealer)) {
        call.dealer = parser.value(kDealer);
        // dealerGiven lets TakeDealer refuse --dealer beside --dealer-file and keeps the
        // environment's password from replacing a given one.
        line.dealerGiven = true;
    }
    if (parser.isSet(kDealerFile))
        line.dealerFile = parser.value(kDealerFile);
    // ORed so a flag found in the first pass survives a second pass where it is absent; --json
    // before the command and nothing after still gives json.
    call.json = call.json || parser.isSet(kJson);
    call.trace = call.trace || parser.isSet(kTrace);
    line.help = line.help || parser.isSet(kHelp);
    line.version = line.version || parser.isSet(kVersion);
    // Only an interval given in this pass is checked, and its refusal is the only one this
    // function returns.
    if (parser.isSet(kInterval))
        return TakeInterval(parser.value(kInterval), call);
    return std::nullopt;
}

std::optional<Command> CommandNamed(const QString& name) {
    return Named(kCommandNames, name);
}

// Each field with an option name becomes a value-taking option; a field without one is taken from
// the operand in TakeBlockValues instead. --new-dealer is registered only for the main block, so
// on any other block it is an unknown option and the parse fails.
void AddBlockOptions(QCommandLineParser& parser, Block block) {
    for (const Field& field : Fields(block))
        if (!field.option.isEmpty())
            parser.addOption({field.option, {}, field.valueName});
    if (block == Block::Main)
        parser.addOption({kNewDealer, {}, QStringLiteral("TEXT")});
}

std::optional<Refusal> TakeBlockValues(const QCommandLineParser& parser, const QStringList& operands,
                                       Invocation& call) {
    // Every message of this function starts with this context, such as "write apn: ...", naming
    // the block as BlockName gives it.
    const QString context = QStringLiteral("write ") + BlockName(call.block);
    for (const Field& field : Fields(call.block)) {
        // A field without an option takes the sole operand; no operand, or two of them, is
        // refused, naming the field by its label.
        if (field.option.isEmpty()) {
            if (operands.size() != 1)
                return Usage(ArgumentsText::tr("%1: give the %2 as one argument")
                                 .arg(context, FieldLabel(call.block, field.key)));
            call.values.insert(field.key, operands.front());
            continue;
        }
        // A given option is stored as given, even empty: this function checks presence, not
        // content. An absent optional field leaves no key, which the GPS test below relies on when
        // it counts keys.
        if (parser.isSet(field.option))
            call.values.insert(field.key, parser.value(field.option));
        else if (field.required)
            return Usage(ArgumentsText::tr("%1: --%2 is required").arg(context, field.option));
    }
    // Only the url block may keep an operand; for any other block a leftover operand is refused,
    // and the first one is named.
    if (call.block != Block::Url && !operands.isEmpty())
        return Usage(ArgumentsText::tr("%1: unexpected argument \"%2\"").arg(context, operands.front()));
    // newDealer stays unset unless --new-dealer was given; AddBlockOptions only registers it for
    // main.
    if (call.block == Block::Main && parser.isSet(kNewDealer))
        call.newDealer = parser.value(kNewDealer);
    // Outside server mode the mode must be the only value. A missing --mode reads as an empty
    // string, which is not server, so --address A --server-port 1 without --mode counts two values
    // and is refused, while --mode poc alone counts one and passes.
    if (call.block == Block::Gps && call.values.value("mode").toString() != QStringLiteral("server") &&
        call.values.size() > 1)
        return Usage(
            ArgumentsText::tr("%1: --address, --server-port, --phone and --terminal-id need --mode server")
                .arg(context));
    return std::nullopt;
}

// Refuses with the given text whenever the operand count differs, too many as well as too few.
std::optional<Refusal> ExpectOperands(const QStringList& operands, qsizetype count, const QString& what) {
    if (operands.size() != count)
        return Usage(what);
    return std::nullopt;
}

std::optional<Refusal> TakeBackupOptions(const QCommandLineParser& parser, Invocation& call) {
    // Checked before any value is taken, so the pair is refused whatever file --backup names.
    if (parser.isSet(kBackup) && parser.isSet(kNoBackup))
        return Usage(ArgumentsText::tr("load: --backup and --no-backup exclude each other"));
    // The backup is on by default and only --no-backup turns it off; --backup FILE keeps it on and
    // names the file, and an empty FILE is refused rather than read as no file.
    call.backup = !parser.isSet(kNoBackup);
    if (parser.isSet(kBackup)) {
        call.backupFile = parser.value(kBackup);
        if (call.backupFile->isEmpty())
            return Usage(ArgumentsText::tr("load: --backup needs a file name"));
    }
    return std::nullopt;
}

// --set PATH=VALUE, each field once: the value is checked with the profile's block.
std::optional<Refusal> TakeSettings(const QCommandLineParser& parser, Invocation& call) {
    // Each --set in the order given: "main.account=1001" gives path "main.account" and value
    // "1001". Only the first '=' splits, so a value may itself hold '='.
    for (const QString& setting : parser.values(kSet)) {
        const qsizetype equals = setting.indexOf('=');
        // indexOf gives -1 with no '=' and 0 for a leading one ("=1001"); both leave no path and
        // are refused. An empty value after the '=' passes here.
        if (equals < 1)
            return Usage(
                ArgumentsText::tr("--set \"%1\": give PATH=VALUE, e.g. main.account=1001").arg(setting));
        const QString path = setting.left(equals);
        // Paths compare as exact text against every earlier setting, so the second --set of the
        // same path is refused; the scan is quadratic in the number of settings.
        for (const auto& [given, value] : call.settings)
            if (given == path)
                return Usage(ArgumentsText::tr("--set gives %1 twice").arg(path));
        call.settings.emplace_back(path, setting.mid(equals + 1));
    }
    return std::nullopt;
}

// --encoding: how a list is coded, when its bytes cannot tell.
std::optional<Refusal> TakeListEncoding(const QCommandLineParser& parser, Invocation& call,
                                        const QString& command = QStringLiteral("station")) {
    // Without --encoding the invocation keeps its listEncoding unchanged and nothing else is
    // checked.
    if (!parser.isSet(kEncoding))
        return std::nullopt;
    // An encoding only applies to a list, so a fleet or list must be named; for fleet create and
    // add, fleetFile already holds the FLEET operand when this runs.
    if (call.fleetFile.isEmpty())
        return Usage(ArgumentsText::tr("station: --encoding is the fleet list's: give it with --fleet"));
    // Only names ListEncodingNamed knows are taken; the refusal names the command that was given
    // the option.
    const std::optional<ListEncoding> encoding = ListEncodingNamed(parser.value(kEncoding));
    if (!encoding)
        return Usage(ArgumentsText::tr("%1: --encoding \"%2\": give gbk or utf-8")
                         .arg(command, parser.value(kEncoding)));
    call.listEncoding = *encoding;
    return std::nullopt;
}

// The load options the station gives its children.
void TakeStationLoadOptions(const QCommandLineParser& parser, Invocation& call) {
    // Read with no checks: the flags are false and the rows file empty unless given, and these
    // options are registered only for load.
    call.ifDiffers = parser.isSet(kIfDiffers);
    call.fleetRows = parser.value(kFleetRows);
    call.heldOnly = parser.isSet(kHeldOnly);
}

// Each action registers only its own options, so --row on fleet export is an unknown option and
// the parse fails with Qt's message.
void AddFleetOptions(QCommandLineParser& parser, FleetAction action) {
    switch (action) {
    case FleetAction::Create:
        parser.addOption({kList, {}, QStringLiteral("LIST")});
        parser.addOption({kProfile, {}, QStringLiteral("PROFILE")});
        parser.addOption({kName, {}, QStringLiteral("NAME")});
        parser.addOption({kEncoding, {}, QStringLiteral("gbk|utf-8")});
        parser.addOption({kSheet, {}, QStringLiteral("NAME")});
        parser.addOption({kFromLog, {}, QStringLiteral("LOG")});
        break;
    case FleetAction::Export:
        // -o and --output are one option, so Required finds the value under kOutput for either
        // spelling.
        parser.addOption({{QStringLiteral("o"), kOutput}, {}, QStringLiteral("FILE")});
        break;
    case FleetAction::History:
        parser.addOption({kAccount, {}, QStringLiteral("ACCOUNT")});
        break;
    case FleetAction::Release:
        parser.addOption({kRow, {}, QStringLiteral("N")});
        break;
    case FleetAction::Init:
        parser.addOption({kEncoding, {}, QStringLiteral("gbk|utf-8")});
        break;
    case FleetAction::Add:
        parser.addOption({kEncoding, {}, QStringLiteral("gbk|utf-8")});
        parser.addOption({kSheet, {}, QStringLiteral("NAME")});
        break;
    case FleetAction::Status:
        break;
    }
}

// An option the action cannot do without, given a value.
std::optional<Refusal> Required(const QCommandLineParser& parser, const QString& option,
                                const QString& action, QString& value) {
    // value() is the last of repeated options, or empty when absent; a value given empty counts as
    // absent, so "--output=" is refused as "fleet export: --output is required".
    value = parser.value(option);
    if (value.isEmpty())
        return Usage(ArgumentsText::tr("fleet %1: --%2 is required").arg(action, option));
    return std::nullopt;
}

// The fleet server, given or from the environment. Its password never goes in a command line,
// which every user of the machine sees, nor in the environment a station hands its children.
std::optional<Refusal> TakeServer(const QCommandLineParser& parser, Invocation& call) {
    // The environment's server is read only when no --server is given, so --server always wins
    // over the environment.
    const bool given = parser.isSet(kServer);
    call.server = given ? parser.value(kServer) : qEnvironmentVariable(kServerVariable);
    // An explicit empty --server is refused, while an empty or unset environment variable just
    // leaves call.server empty, meaning no server.
    if (given && call.server.isEmpty())
        return Usage(ArgumentsText::tr("--server needs a connection URI, postgresql://USER@HOST/DATABASE"));
    // The password check covers both sources; the message names whichever one supplied the URI.
    if (!call.server.isEmpty() && ledger::ServerUriHasPassword(call.server))
        return Usage(
            ArgumentsText::tr("%1 holds a password: a command line and the environment are seen by other "
                              "programs. Leave it out; put it in PGPASSWORD for this command, or in the "
                              "password file %2")
                .arg(given ? QStringLiteral("--server") : QString::fromLatin1(kServerVariable),
                     SystemHelpWords().serverPasswordFile));
    return std::nullopt;
}

// A fleet named with the environment's server while a file of that name is here: which of the
// two is meant cannot be told, and the wrong one would be claimed from or reported on.
std::optional<Refusal> RefuseAmbiguousFleet(const QCommandLineParser& parser, const Invocation& call) {
    // The choice is unclear only with the server from the environment: an explicit --server says a
    // server is meant, and with no server, no fleet name or no file of that name there is nothing
    // to choose between.
    if (parser.isSet(kServer) || call.server.isEmpty() || call.fleetFile.isEmpty() ||
        !QFileInfo::exists(call.fleetFile))
        return std::nullopt;
    return Usage(ArgumentsText::tr("%1 is a file here, and %2 names a fleet server: say which is meant, "
                                   "--server URI for the fleet of that name on the server, or an empty %2 "
                                   "for the file")
                     .arg(call.fleetFile, QString::fromLatin1(kServerVariable)));
}

std::optional<Refusal> TakeFleetArguments(const QCommandLineParser& parser, const QStringList& operands,
                                          Invocation& call) {
    const QString action = NameOf(kFleetActionNames, call.fleetAction);
    // Init works on the server alone: it needs one, from --server or the environment, and takes no
    // operand, so call.fleetFile stays empty and no ambiguity check can refuse it.
    if (call.fleetAction == FleetAction::Init) {
        if (call.server.isEmpty())
            return Usage(ArgumentsText::tr("fleet init: give the server, --server URI"));
        return ExpectOperands(operands, 0,
                              ArgumentsText::tr("fleet init takes no fleet: it prepares the server"));
    }
    const bool add = call.fleetAction == FleetAction::Add;
    // add takes the fleet and the list, every other action just the fleet; operands.front() is the
    // fleet in both cases, and for add operands.back() is the list.
    if (operands.size() != (add ? 2 : 1))
        return Usage(add ? ArgumentsText::tr("fleet add: give the fleet and the list to add")
                         : ArgumentsText::tr("fleet %1: give one fleet").arg(action));
    // The FLEET operand is stored before the action's own checks, so TakeListEncoding and
    // RefuseAmbiguousFleet find it set.
    call.fleetFile = operands.front();
    switch (call.fleetAction) {
    case FleetAction::Init:
        break;
    case FleetAction::Create:
        call.fleetName = parser.value(kName);
        // On a server the FLEET operand is already the fleet's name, so --name is refused there,
        // even when given empty, since isSet is true either way.
        if (!call.server.isEmpty() && parser.isSet(kName))
            return Usage(ArgumentsText::tr("fleet create: on a server the fleet's name is FLEET itself; "
                                           "--name is for a fleet file"));
        // Both options are required, --list checked first, so a command missing both is told about
        // --list.
        if (auto refusal = Required(parser, kList, action, call.listFile))
            return refusal;
        if (auto refusal = Required(parser, kProfile, action, call.file))
            return refusal;
        call.listSheet = parser.value(kSheet);
        call.fromLog = parser.value(kFromLog);
        // fromLog stays empty unless given; a --from-log given empty is refused, while an absent
        // one is fine.
        if (parser.isSet(kFromLog) && call.fromLog.isEmpty())
            return Usage(ArgumentsText::tr("fleet create: --from-log needs the station's log file"));
        return TakeListEncoding(parser, call, QStringLiteral("fleet create"));
    case FleetAction::Add:
        call.listFile = operands.back();
        call.listSheet = parser.value(kSheet);
        return TakeListEncoding(parser, call, QStringLiteral("fleet add"));
    case FleetAction::Export:
        return Required(parser, kOutput, action, call.outputFile);
    case FleetAction::History:
        return Required(parser, kAccount, action, call.account);
    case FleetAction::Release: {
        QString row;
        if (auto refusal = Required(parser, kRow, action, row))
            return refusal;
        // A row number from 1 up with no leading zero and at most nine digits; the largest,
        // 999999999, fits an int, so toInt cannot overflow. "7" passes; "07", "0" and "1e3" are
        // refused.
        static const QRegularExpression digits(
            QRegularExpression::anchoredPattern(QStringLiteral("[1-9][0-9]{0,8}")));
        if (!digits.match(row).hasMatch())
            return Usage(ArgumentsText::tr("fleet release: --row \"%1\": give a row number").arg(row));
        call.row = row.toInt();
        return std::nullopt;
    }
    case FleetAction::Status:
        return std::nullopt;
    }
    return std::nullopt;
}

// The command's own arguments: its operands and, for a write, the block's options.
std::optional<Refusal> ParseCommandArguments(const QString& program, const QStringList& rest,
                                             CommandLine& line) {
    // rest is what follows the command word. Read, write and fleet take their second word (block
    // or action) from rest[0] first, because the options the parser registers depend on it.
    Invocation& call = line.invocation;
    const bool write = call.command == Command::Write;
    if (call.command == Command::Read || write) {
        // value(0) is empty when rest is empty; the message then asks which block rather than
        // naming an unknown one.
        const QString name = rest.value(0);
        const auto block = BlockNamed(name);
        if (!block)
            return Usage(name.isEmpty()
                             ? ArgumentsText::tr("which block? main, apn, gps, url, boot or dealer")
                             : ArgumentsText::tr("unknown block \"%1\": main, apn, gps, url, boot or dealer")
                                   .arg(name));
        call.block = *block;
    }
    const bool fleet = call.command == Command::Fleet;
    if (fleet) {
        const QString name = rest.value(0);
        const auto action = Named(kFleetActionNames, name);
        if (!action)
            return Usage(
                name.isEmpty()
                    ? ArgumentsText::tr("fleet: init, create, add, status, export, history or release?")
                    : ArgumentsText::tr("unknown fleet action \"%1\": init, create, add, status, "
                                        "export, history or release")
                          .arg(name));
        call.fleetAction = *action;
    }
    // The second pass: global options again, plus only those this command and its block or action
    // use; any other option makes parse() fail with Qt's error text.
    QCommandLineParser parser;
    AddGlobalOptions(parser);
    if (write)
        AddBlockOptions(parser, call.block);
    if (call.command == Command::Load) {
        parser.addOption({kBackup, {}, QStringLiteral("FILE")});
        parser.addOption({kNoBackup, {}});
        parser.addOption({kIfDiffers, {}});
        parser.addOption({kFleetRows, {}, QStringLiteral("FILE")});
        parser.addOption({kHeldOnly, {}});
    }
    if (call.command == Command::Load || call.command == Command::Verify)
        parser.addOption({kSet, {}, QStringLiteral("PATH=VALUE")});
    if (call.command == Command::Station) {
        parser.addOption({kNoBackup, {}});
        parser.addOption({kLog, {}, QStringLiteral("FILE")});
        parser.addOption({kFleet, {}, QStringLiteral("LIST")});
        parser.addOption({kEncoding, {}, QStringLiteral("gbk|utf-8")});
    }
    if (fleet)
        AddFleetOptions(parser, call.fleetAction);
    if (fleet || call.command == Command::Station)
        parser.addOption({kServer, {}, QStringLiteral("URI")});
    // The block or action word was already taken from rest[0], so it is dropped, and the program
    // name goes back in front as parse() skips the first element. "write url T --json" parses
    // ["prog", "T", "--json"].
    const qsizetype skipped = (call.command == Command::Read || write || fleet) ? 1 : 0;
    if (!parser.parse(QStringList{program} + rest.mid(skipped)))
        return Usage(parser.errorText());
    // Global options given after the command merge into what the first pass found; a refused
    // interval stops parsing here.
    if (auto refusal = TakeGlobalOptions(parser, line))
        return refusal;
    // Only fleet and station register --server; for them the server is settled before the
    // operands, since several checks below depend on it.
    if (fleet || call.command == Command::Station)
        if (auto refusal = TakeServer(parser, call))
            return refusal;
    const QStringList operands = parser.positionalArguments();
    switch (call.command) {
    case Command::Ports:
    case Command::Version:
        return ExpectOperands(operands, 0, ArgumentsText::tr("this command takes no arguments"));
    case Command::Read:
        // Read's block word was already taken from rest, so any further operand is refused.
        return ExpectOperands(operands, 0, ArgumentsText::tr("read takes one block name"));
    case Command::Write:
        return TakeBlockValues(parser, operands, call);
    case Command::Load:
        if (auto refusal = TakeBackupOptions(parser, call))
            return refusal;
        // Load takes its backup and station options, then falls through to take --set as verify
        // does, and then to need one profile file as save does.
        TakeStationLoadOptions(parser, call);
        [[fallthrough]];
    case Command::Verify:
        if (auto refusal = TakeSettings(parser, call))
            return refusal;
        [[fallthrough]];
    case Command::Save:
        if (auto refusal = ExpectOperands(operands, 1, ArgumentsText::tr("give one profile file")))
            return refusal;
        call.file = operands.front();
        // Load and verify read "-" as standard input; save writes no profile to a terminal.
        if (call.command == Command::Save && call.file == kStandardInput)
            return Usage(ArgumentsText::tr("save writes the profile to a file: give its name (./- for a file "
                                           "named -)"));
        return std::nullopt;
    case Command::Station:
        // fleetFile is empty unless --fleet is given.
        call.fleetFile = parser.value(kFleet);
        // A fleet file holds its own profile; a list goes with the profile file.
        if (call.fleetFile.isEmpty() || !operands.isEmpty()) {
            // With no --fleet, or with an operand beside it, exactly one operand is required, the
            // profile; --fleet alone leaves call.file empty.
            if (auto refusal = ExpectOperands(operands, 1, ArgumentsText::tr("give one profile file")))
                return refusal;
            call.file = operands.front();
        }
        // The station's backup follows --no-backup alone; it has no --backup FILE option.
        call.backup = !parser.isSet(kNoBackup);
        call.logFile = parser.value(kLog);
        // An empty --log given is refused; without --log, logFile stays empty.
        if (parser.isSet(kLog) && call.logFile.isEmpty())
            return Usage(ArgumentsText::tr("station: --log needs a file name"));
        if (parser.isSet(kFleet) && call.fleetFile.isEmpty())
            return Usage(ArgumentsText::tr("station: --fleet needs a fleet or a list file"));
        // With a list, the log is the record of which rows went out: without it a restart would
        // hand them out again. A fleet file keeps that record itself.
        if (!parser.isSet(kServer) && !call.file.isEmpty())
            call.server.clear(); // a station on a list: the environment's server is not asked for
        // After the clearing above, a server remains only from --server or when no profile was
        // given. It is then refused beside a profile or without --fleet: the environment's server
        // with "station --fleet F" is kept, while with "station PROFILE" it is dropped.
        if (!call.server.isEmpty() && (!call.file.isEmpty() || call.fleetFile.isEmpty()))
            return Usage(
                ArgumentsText::tr("station: a server holds fleets: give --fleet NAME alone, no profile"));
        // A profile with --fleet means a list, which needs the log; a fleet alone, with no
        // profile, does not.
        if (!call.file.isEmpty() && !call.fleetFile.isEmpty() && call.logFile.isEmpty())
            return Usage(
                ArgumentsText::tr("station: --fleet needs --log FILE, the record of the rows taken"));
        // Checked once fleet, server and profile are settled; with a profile the environment's
        // server was already cleared, so this can only refuse station --fleet NAME.
        if (auto refusal = RefuseAmbiguousFleet(parser, call))
            return refusal;
        // --encoding last, as it needs the --fleet list already named.
        return TakeListEncoding(parser, call);
    case Command::Fleet:
        if (auto refusal = TakeFleetArguments(parser, operands, call))
            return refusal;
        // The ambiguity check follows TakeFleetArguments, since fleetFile only holds the FLEET
        // operand once that has run.
        return RefuseAmbiguousFleet(parser, call);
    }
    return std::nullopt;
}

// The file's first line; a final line end is the file's, not the password's. A file others may
// read is still used, as the dealer asked for it, but they are told.
std::variant<QString, Refusal> DealerFromFile(const QString& path, QStringList& warnings) {
    // ReadSecretFile's error text becomes the refusal's detail; a file it does read may still
    // report openMode, meaning others can read it.
    auto contents = ReadSecretFile(path);
    if (const auto* error = std::get_if<FileError>(&contents))
        return Usage(error->text);
    const SecretFile& file = std::get<SecretFile>(contents);
    // Only a warning, and the password is still used; the mode prints as four octal digits, as in
    // 0644.
    if (file.openMode)
        warnings << ArgumentsText::tr("warning: --dealer-file %1 is open to others (mode %2); "
                                      "`chmod 600` keeps the dealer password yours alone")
                        .arg(path)
                        .arg(*file.openMode, 4, 8, QChar('0'));
    QByteArray bytes = file.contents;
    // One line end is dropped, CRLF or LF, so "pw\r\n" and "pw\n" both give "pw"; "pw\n\n" keeps
    // its second line end and is refused below.
    if (bytes.endsWith('\n'))
        bytes.chop(bytes.endsWith("\r\n") ? 2 : 1);
    // A newline still present means more than one line, so the file is refused rather than taking
    // a password with a line break in it.
    if (bytes.contains('\n'))
        return Usage(
            ArgumentsText::tr("--dealer-file %1: give the dealer password alone, on one line").arg(path));
    return NameFromOs(bytes);
}

// Precedence: --dealer beside --dealer-file is refused; the file beats the environment; a given
// --dealer is already in the invocation and keeps it, ignoring the environment.
std::optional<Refusal> TakeDealer(CommandLine& line, const std::optional<QString>& environmentDealer) {
    if (line.dealerGiven && line.dealerFile)
        return Usage(ArgumentsText::tr("--dealer and --dealer-file exclude each other"));
    if (line.dealerFile) {
        auto dealer = DealerFromFile(*line.dealerFile, line.warnings);
        if (const auto* refusal = std::get_if<Refusal>(&dealer))
            return *refusal;
        line.invocation.dealer = std::get<QString>(dealer);
        // dealerSource records where the password came from; a password from --dealer gets none
        // here.
        line.invocation.dealerSource = QStringLiteral("--dealer-file %1").arg(*line.dealerFile);
    } else if (!line.dealerGiven && environmentDealer) {
        line.invocation.dealer = *environmentDealer;
        line.invocation.dealerSource = QString::fromLatin1(kDealerVariable);
    }
    return std::nullopt;
}

} // namespace

// Nothing only when the variable is unset; a set one is converted with NameFromOs, as the dealer
// file's bytes are.
std::optional<QString> EnvironmentDealer() {
    if (!qEnvironmentVariableIsSet(kDealerVariable))
        return std::nullopt;
    return NameFromOs(qgetenv(kDealerVariable));
}

// The environment's dealer password comes in as an argument rather than being read here, so the
// caller decides whether the environment counts.
CommandLine ParseCommandLine(const QStringList& arguments, const std::optional<QString>& environmentDealer) {
    CommandLine line;
    const QString program = arguments.value(0);
    QCommandLineParser parser;
    AddGlobalOptions(parser);
    // In this mode the first positional argument ends option parsing: the command word and all
    // after it stay positional for ParseCommandArguments's parser. "--json write url T --trace"
    // takes json here and leaves "write", "url", "T", "--trace".
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    if (!parser.parse(arguments)) {
        // The parse failed, so no option was read; --json is searched as plain text so the error
        // can still be reported as JSON when asked, and only that exact spelling counts.
        line.invocation.json = arguments.contains(QStringLiteral("--json"));
        line.error = Usage(parser.errorText());
        return line;
    }
    // The first pass's refusal is held back so help and version answer even when --interval was
    // bad.
    const std::optional<Refusal> refusal = TakeGlobalOptions(parser, line);
    if (line.help || line.version)
        return line;
    if (refusal) {
        line.error = refusal;
        return line;
    }
    const QStringList positional = parser.positionalArguments();
    // A command line that is empty or holds only global options names no command and is refused.
    if (positional.isEmpty()) {
        line.error = Usage(ArgumentsText::tr("no command given"));
        return line;
    }
    const auto command = CommandNamed(positional.front());
    if (!command) {
        line.error = Usage(ArgumentsText::tr("unknown command \"%1\"").arg(positional.front()));
        return line;
    }
    line.invocation.command = *command;
    // Everything after the command word goes to the second pass, which also merges its global
    // options into line.
    line.error = ParseCommandArguments(program, positional.mid(1), line);
    // Help or version from either pass outweighs any argument error; the dealer is settled only
    // after parsing succeeded and neither was asked for, so a bad dealer file never hides --help.
    if (line.help || line.version)
        line.error.reset();
    else if (!line.error)
        line.error = TakeDealer(line, environmentDealer);
    return line;
}

// Each part fills its own placeholders from HelpWords, %1 counting afresh within each part:
// program and port value, backup folder, station stop text, server URI example with password file
// and TLS text, port option, backup environment with private files, and stop statuses.
QString HelpText(const QString& program, const HelpWords& words) {
    // In parts, each translated whole, so that a translation keeps its own line breaks.
    return ArgumentsText::tr(
               R"(Usage: %1 [--port %2] [--dealer PASSWORD | --dealer-file FILE] [--interval MS] [--json]
       [--trace] COMMAND ...

Reads and writes a push-to-talk radio's settings over a serial port, with the same exchanges,
checks and messages as the windows.

Commands:
  ports                       list the serial ports, as the main window does, each with
                              what it is after a tab, e.g. QinHeng CH340 (1a86:7523)
  version                     ask the radio's firmware version (no login)
  read main|apn|gps|url|boot|dealer
                              read one block and print its values;
                              "read dealer" shows the stored dealer password
  write main --ip A.B.C.D [--account TEXT] --password TEXT [--phone on|off] [--new-dealer TEXT]
  write apn --name TEXT --password TEXT
  write gps --mode off|poc|server [--address TEXT --server-port DIGITS --phone DIGITS
            --terminal-id TEXT]
  write url TEXT
  write boot --line1 TEXT --line2 TEXT
  write dealer --new TEXT     set a new dealer password (log in with --dealer, the old one)
)")
               .arg(program, words.portValue) +
           ArgumentsText::tr(
               R"(  save FILE                   read every block into a profile file (JSON, UTF-8)
  load [--backup FILE | --no-backup] [--if-differs] FILE
                              write every block the profile holds, each confirmed by reading
                              it back; stops at the first block that fails and names it.
                              First, in the same login, reads every block it will overwrite
                              and saves them as a profile (the backup), and prints its path:
                              by default a new file in %1 named by the time
                              and the port; --backup FILE saves it there instead, --no-backup
                              skips it (new radios on a production line). A backup never
                              replaces another: a name already taken gets "-2", "-3", ...;
                              a --backup FILE that is the profile itself (by any name, links
                              too) is refused (exit 2). When the backup cannot be saved,
                              nothing is written to the radio (exit 1).
                              "load BACKUP" puts the old values back.
                              --if-differs: a radio that already holds the profile (found in
                              the same login, before any write) is written nothing, and
                              no backup is saved: "the radio already holds the profile".
                              --fleet-rows FILE and
                              --held-only are the station's own, for a fleet list.
                              FILE "-" is standard input (load - < profile.json; a file
                              named "-" is ./-); the same for verify.
  verify FILE                 read the blocks the profile holds and compare them with it,
                              field by field: exit 0 when the radio holds the profile, 7 when
                              it differs, listing each differing field with the profile's and
                              the radio's value ("differences" in --json)
  load|verify FILE --set PATH=VALUE ...
                              the profile with one radio's own values, each field by the path
                              verify prints (main.account=1001, gps.terminalId=T001), checked
                              as the profile's are; only for blocks the profile holds

)")
               .arg(words.backupFolder) +
           ArgumentsText::tr(R"(  station FILE [--no-backup] [--log FILE] [--fleet LIST.csv]
                              a programming station, until Ctrl+C: on each port, waits for
                              a radio to answer the version query (about once a second),
                              loads FILE into it (with the backup, unless --no-backup), then
                              verifies it, and prints one line: time, port, version answer,
                              result, duration; a failure names the step, the block and the
                              exit status's meaning, and rings the bell. Then waits for the
                              radio to go (no answer, or the port gone) before the next one,
                              so no radio is programmed twice. --port (repeatable) names the
                              ports; without it, every serial port that appears while it
                              runs (ports there at the start are left alone). --log appends
                              one JSON line per radio (time, port, version, profile path and
                              SHA-256, result, exit status, blocks written, backup). --json
                              prints JSON lines instead.
%1
                              profile is read and checked once, at the start. The children
                              get the dealer password in their environment, never in their
                              arguments. A radio counts as gone once it missed polls for 3 s
                              or its port went; a radio that already holds the profile is
                              written nothing.
  station FILE --fleet LIST.csv --log FILE [--encoding gbk|utf-8]
                              one row of the list per radio: its first row names profile
                              fields (main.account, main.password, gps.terminalId, ...), each
                              further row gives one radio's values (CSV from a spreadsheet:
                              UTF-8, UTF-16 with a byte-order mark, or GBK; separated by
                              commas, semicolons or tabs, as the header shows; or the first
                              sheet of an .xlsx workbook). A list without a byte-order mark
                              whose text reads both as UTF-8 and as GBK is refused unless
                              --encoding says which it is; so is Windows-1252 text. Blanks
                              around values are dropped; numbers a spreadsheet mangled
                              (1.38001E+10, 1001.0, IDs that lost their leading zeros,
                              number cells of a workbook that are not whole numbers of at
                              most 15 digits) are refused in columns of accounts, terminal
                              IDs and digits. A list file is at most 64 MiB (100,000 rows of
                              four fields take about 4 MB). Every value is checked before any
                              port is used.
                              A row is recorded in the log before the radio's first write; a
                              station started again on the same log goes on after the rows
                              taken; the log is locked while a station uses it. A radio that
                              holds a row's account is that row's radio: "already programmed
                              as row N", or completed with that row. Beside the log, NAME-
                              delivery.csv lists row, account, terminal ID, port, version
                              answer, time and result (no passwords).
  station --fleet FLEET [--no-backup] [--log FILE]
                              the station on a fleet file (see fleet create), with the
                              profile it holds: each radio's row is claimed in the fleet, in
                              one transaction committed before the radio's first write, so
                              any number of stations share one fleet and no row goes to two
                              radios; every result is recorded there (the log stays the
                              station's own record). Rows whose station stopped while loading
                              them are named at the start and held until released
)")
               .arg(words.stationStop) +
           ArgumentsText::tr(R"(  fleet create FLEET --list LIST.csv|LIST.xlsx --profile PROFILE [--name NAME]
              [--encoding gbk|utf-8] [--sheet NAME] [--from-log LOG]
                              makes FLEET, a new file (never one that is there, readable by
                              its owner only), holding the profile (its bytes and SHA-256),
                              every row of the list, checked as the station checks a list
                              (a refusal names the line and the column), and the fleet's name
                              (default: FLEET's name). The list is read here only: editing it
                              later changes nothing. A row is one radio: no account or
                              terminal ID twice. A workbook's first sheet is read, or the one
                              --sheet names. --profile - reads the profile from standard
                              input. --from-log carries over what a station on the list
                              (station PROFILE --fleet LIST --log LOG) did: its rows
                              programmed, failed, or of unknown outcome (taken, no result);
                              a log of another list is refused
  fleet add FLEET MORE.csv|MORE.xlsx [--encoding gbk|utf-8] [--sheet NAME]
                              adds MORE's rows after the last, checked alike and against the
                              whole fleet; all or none. --encoding and --sheet as for fleet
                              create
  fleet status FLEET          rows free, taken, programmed, failed and of unknown outcome (a
                              station stopped while loading them), by station and port, and
                              radios a minute; each row of unknown outcome is named, and stays
                              held until released
  fleet export FLEET -o|--output DELIVERY.csv|DELIVERY.xlsx
                              the delivery list: row, account, terminal ID, port, version
                              answer, time and result of every row handed out (UTF-8 with a
                              byte-order mark, or a workbook whose accounts and IDs are text
                              cells; no passwords), written whole or not at all. It
                              replaces only an earlier delivery list, never the fleet, a list
                              or any other file
  fleet history FLEET --account ACCOUNT
                              every step of that account's row: claimed (station, port,
                              version answer), written, programmed, failed, given back,
                              released
  fleet release FLEET --row N frees a failed row, or one of unknown outcome, once its radio
                              has been checked
  fleet init --server URI     prepares a database on a fleet server: makes the fleets' tables,
                              or brings them up to this version's; a database of a newer
                              version is refused, never changed. Once, by the server's operator
  ... --fleet NAME --server URI
                              every fleet command and station --fleet take a fleet on a
                              database server in place of a fleet file: NAME is the fleet's
                              name there (several fleets share one database), and URI
                              (%1, or
                              PTTPROG_SERVER) says where. Claims are committed on the server
                              before each radio's first write, naming the machine, station
                              and port, so stations on any number of PCs share one fleet.
                              The connection follows the server client's own settings: its
                              service file, PGSERVICE, PGSSLMODE, ... A URI holding a password
                              is refused: give it in PGPASSWORD or the password file
                              %2. The children of a
                              station never see it%3

)")
               .arg(words.serverUriExample, words.serverPasswordFile, words.serverTls) +
           ArgumentsText::tr(
               R"(save, load and verify log in once and run every block in that one login. A block that must be
retried starts the next attempt, at the next baud rate, at that block; blocks already done are
not written again.

The boot lines and the GPS server share the radio's memory from 0x0080, so a profile holds only
the one the radio uses: in GPS mode "server" the GPS server, and the boot lines are left out; in
any other mode the boot lines, and the GPS block holds the mode alone, unless the boot lines hold
nothing usable and the GPS server does (a server kept unused): then the GPS block keeps the
server beside its mode, and a load writes it. save also leaves out a
block the radio holds no usable value for (an erased radio, say), and says so. load refuses a
profile that holds both the boot lines and a GPS server, and reads only a regular file of at most
1 MiB. A key given twice in a profile, or an unknown key, is refused.

)") +
           ArgumentsText::tr(R"(Options:
%1
  --dealer PASSWORD           dealer password to log in with (default 470258). Every user
                              of the machine can read a process's arguments: prefer
                              --dealer-file or PTTPROG_DEALER
  --dealer-file FILE          read the dealer password from the first line of FILE
  --interval MS               receive interval: a reply is handed over once the line has been
                              quiet this long, 5 to 1000 ms (default 20). The exchange takes a
                              reply as soon as it has its full length, so a short interval only
                              saves waiting; a reply arriving in pieces is still joined.
                              --interval 100 gives the windows' timing, for a radio that needs it
  --json                      print one JSON object: "ok", "exitCode", "message", the values
  --trace                     every byte sent and received on stderr, as time-stamped hex;
                              passwords (the account's, the dealer's, the APN's) are
                              masked (each byte 2A, "*") in logins, writes and replies
  --version                   print this program's version
  -h, --help                  this text

)")
               .arg(words.portOption) +
           ArgumentsText::tr(R"(Environment:
  PTTPROG_DEALER              the dealer password, when neither --dealer nor --dealer-file
                              is given
  PTTPROG_SERVER              the fleet server, when no --server is given (with fleet and
                              station --fleet NAME); never with a password in it
%1
Texts are given in UTF-8 and written to the radio in GBK. Input that a window would refuse is
refused before the port is opened. What a radio sends is printed with control characters
escaped ("\x1b").
%2

)")
               .arg(words.backupEnvironment, words.privateFiles) +
           ArgumentsText::tr(R"(Exit status:
  0    success
  1    the profile file (save) or the backup (load) could not be written; a load then
       wrote nothing; station: its log could not be written; or standard output or
       error could not be written (a closed pipe, a full disk): the exchange was
       finished first
  2    bad arguments or refused input; nothing was sent
  3    the radio refused the dealer password
  4    no answer from the radio after all attempts
  5    the block could not be written or read (after the attempts), also when the last
       login went unheard after the radio had logged in on an earlier attempt
  6    the port could not be used (in use, missing, not a serial device, hung up during
       the exchange, not permitted, or this process's own terminal)
  7    verify: the radio does not hold the profile
  8    station: at least one radio failed (each one's own status is in its line)
       fleet: 1 also when the fleet could not be written, 2 for a refused row or file
%1
       read-back) before the exchange stops, so the radio holds whole blocks only; the
       port is closed first. station: a stop by one of them is the normal end, with 0,
       1 or 8
)")
               .arg(words.stopStatuses);
}

} // namespace pttprog::cli
