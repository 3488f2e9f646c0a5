// pttprog-cli as a user runs it: the real executable against the simulated radio (the real
// pttprog-sim) on kernel pseudo-terminals. Frames are compared with what the protocol core
// builds, since the windows send exactly those.
#include "protocol/codecs.h"
#include "protocol/messages.h"
#include "protocol/radio.h"
#include "serial/platform/pty.h"
#include "serial/serialports.h"
#include "sim_process.h"
#include "version.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pttprog;

namespace {

// The executables under test, their paths given by the build as macros. Every test starts them as
// separate processes, so they are checked as a user runs them, through their exit codes, standard
// output and standard error.
const QString kCli = QStringLiteral(PTTPROG_CLI);
const QString kSim = QStringLiteral(PTTPROG_SIM);
// Each run gets two minutes. Past that, RunCli kills the process and reports exit code -1, which
// fails every comparison a test makes.
constexpr int kProcessTimeoutMs = 120'000;

using Frames = QList<QByteArray>;

// Meant only for texts the radio's encoding can hold: value() is taken without a check, so a text
// outside that encoding cannot yield expected bytes.
QByteArray Gbk(const QString& text) {
    return ToRadioText(text).value();
}

// Builds the same short-text write frame the protocol core builds for an address, so expected
// frames match what the CLI sends byte for byte.
QByteArray ShortText(quint16 address, const QString& text) {
    return ShortTextWriteFrame(address, Gbk(text));
}

// What every exchange sends before the block's own frames.
Frames LoggedIn(const QByteArray& password = "470258") {
    // Two echo-off commands, then the login. The default is the password the simulated radio
    // accepts in these tests; pass another to expect a login with a changed password.
    return {kEchoOff, kEchoOff, LoginFrame(password)};
}

using test::SimulatedRadio;

// Result of one CLI run. exitCode stays -1 after a timeout or a crash, and out and err then stay
// empty.
struct CliRun {
    // -1 never collides with a real exit status, which lies between 0 and 255.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    // Parses standard output as one JSON object. Output that is not JSON, such as a text-mode run,
    // gives an empty object, so every value read from it is undefined.
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
    // An empty string when stdout is no JSON object or has no "message", so a contains() check on
    // it fails instead of crashing.
    QString message() const { return json().value("message").toString(); }
};

// Rows build this by aggregate initialization, {directory, program, inChild, environment}, so the
// field order is part of every call site.
struct RunOptions {
    // Empty means the child keeps the test's working directory.
    QString workingDirectory;
    // Overridden with /bin/sh where a shell must build arguments or redirect standard input.
    QString program = kCli;
    std::function<void()> inChild; // runs in the child before the program starts
    // Without a value the child inherits the test process's environment, including the
    // XDG_DATA_HOME that initTestCase sets.
    std::optional<QProcessEnvironment> environment = std::nullopt;
};

// Runs a program to completion and collects its status and both output streams. Output is read
// only after the process ends, so a run that blocks on a full pipe hits the timeout instead of
// returning.
CliRun RunCli(const QStringList& arguments, const RunOptions& options = {}) {
    QProcess process;
    if (!options.workingDirectory.isEmpty())
        process.setWorkingDirectory(options.workingDirectory);
    // The modifier runs after the fork and before exec, so rlimits, umask, signal dispositions and
    // descriptor changes reach the CLI alone and not the test process.
    if (options.inChild)
        process.setChildProcessModifier(options.inChild);
    if (options.environment)
        process.setProcessEnvironment(*options.environment);
    process.start(options.program, arguments);
    CliRun run;
    // On timeout the process is killed and waited for, and the run comes back with exit code -1
    // and no output.
    if (!process.waitForFinished(kProcessTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash or a death by signal is reported as -1, never as the exit code Qt would return for
    // it. A killed process therefore never passes as success.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Whether the process has traced a sent byte, that is, holds its port open. stderr is kept.
bool HasSent(QProcess& process, QByteArray& err) {
    // readAllStandardError consumes what it returns, so the text is kept across polls. " > "
    // appears once --trace has logged a sent byte, as the version test's expected trace shows.
    err += process.readAllStandardError();
    return err.contains(" > ");
}

// Arguments that are not UTF-8 cannot pass through QString: the shell makes the bytes, from
// printf escapes in the arguments ("\\0377" is the byte 0xFF).
CliRun RunCliWithBytes(const QStringList& escapedArguments) {
    // The shell runs with $0 set to the CLI and $1… set to the escaped arguments; exec replaces
    // the shell, so the exit code is the CLI's own.
    QString script = QStringLiteral("exec \"$0\"");
    // For two arguments the script becomes: exec "$0" "$(printf '%b' "$1")" "$(printf '%b' "$2")".
    // Each argument reaches the CLI as the bytes printf makes from its escapes.
    for (qsizetype i = 1; i <= escapedArguments.size(); ++i)
        script += QStringLiteral(" \"$(printf '%b' \"$%1\")\"").arg(i);
    // The list is sh's own arguments: -c, the script, then $0 and the escaped arguments.
    return RunCli(QStringList{"-c", script, kCli} + escapedArguments, {{}, QStringLiteral("/bin/sh"), {}});
}

// A write of more than this many bytes fails in the child, as on a full disk.
void LimitFileSize() {
    // Soft and hard limits are both 64 bytes, so the child cannot raise the limit again. A profile
    // is longer than 64 bytes, so every save in these tests exceeds it.
    const rlimit limit{64, 64};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, SIG_IGN); // the write then fails with EFBIG instead of ending the process
}

// Standard output as a shell leaves it for `| head -1` once head has gone: a pipe without a
// reader, with SIGPIPE at its default.
void StdoutToClosedPipe() {
    // The read end is closed before stdout is redirected, so the pipe has no reader from the start
    // and every write to stdout meets a broken pipe.
    std::array<int, 2> ends{};
    // Exit code 99 marks a failed setup; no test expects it, so the run fails visibly instead of
    // testing the wrong thing.
    if (::pipe(ends.data()) != 0)
        ::_exit(99);
    ::close(ends[0]);
    ::dup2(ends[1], STDOUT_FILENO);
    ::close(ends[1]);
    ::signal(SIGPIPE, SIG_DFL);
}

// Standard output on a full disk.
void StdoutToFullDisk() {
    // Every write to /dev/full fails with ENOSPC, the "No space left" the brokenOutput rows
    // expect.
    const int full = ::open("/dev/full", O_WRONLY);
    ::dup2(full, STDOUT_FILENO);
    ::close(full);
}

// Standard input from a terminal of its own, as when typed in a shell.
void StdinFromATerminal() {
    // A new pseudo-terminal pair: the master is opened, granted and unlocked so its slave can be
    // opened. The master descriptor stays open in the child, which keeps the slave a live terminal
    // for the child's lifetime.
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0)
        ::_exit(99);
    // O_NOCTTY keeps the slave from becoming the child's controlling terminal. Only standard input
    // becomes a terminal, which is what the CLI checks for "-".
    const int typed = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY);
    if (typed < 0 || ::dup2(typed, STDIN_FILENO) < 0)
        ::_exit(99);
}

// With umask 022 a file created with default modes comes out 0644 and a folder 0755. Modes of 0600
// and 0700 under it can only come from the CLI choosing them.
void UsualUmask() {
    ::umask(022);
}

// Returns the permission bits with setuid, setgid and sticky (07777). A failed stat gives 0, so a
// missing file never matches an expected 0600 or 0700.
mode_t ModeOf(const QString& path) {
    struct stat status {};
    // The path is encoded with the local file name encoding, the same one QFile uses, so non-ASCII
    // names reach stat unchanged.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

// The process and the processes whose parent it is, from the kernel's process status.
QList<qint64> StationAndChildren(qint64 station) {
    // Lists only direct children, found by scanning every process's status for the given parent
    // id. Grandchildren are not included.
    QList<qint64> pids{station};
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile status("/proc/" + pid + "/stat");
        // Entries such as "self" are not process ids. A process that ends between the listing and
        // the open fails to open and is skipped.
        if (!pid.front().isDigit() || !status.open(QIODevice::ReadOnly))
            continue;
        // /proc/<pid>/stat is one line: pid, command name in parentheses, then space-separated
        // fields.
        const QByteArray line = status.readAll();
        // After the command name in parentheses: the state, then the parent.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // The last ')' is used because a command name may itself hold spaces or parentheses. For
        // "12 (a) b) S 7 …", the text after ") " is "S 7 …", and fields[1] is "7", the parent.
        if (fields.value(1).toLongLong() == station)
            pids << pid.toLongLong();
    }
    return pids;
}

// Starts from the whole system environment, so only the named variable differs from what a normal
// run sees.
QProcessEnvironment EnvironmentWith(const QString& name, const std::optional<QString>& value) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A present but empty value is inserted, not removed. The "empty variable" dealer row relies
    // on that difference.
    if (value)
        environment.insert(name, *value);
    else
        environment.remove(name);
    return environment;
}

// An empty array when the file cannot be opened, so a missing image compares unequal to any real
// 512-byte image.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every block's values as a read shows them.
QJsonObject ReadEveryBlock(const QString& port, const QString& dealer) {
    // Runs one separate read per block, each with its own login. A failed read has no "values",
    // and inserting that undefined value removes the key in Qt, so the block is simply absent from
    // the result.
    QJsonObject blocks;
    for (const char* block : {"main", "apn", "gps", "url", "boot", "dealer"})
        blocks.insert(
            block,
            RunCli({"--port", port, "--dealer", dealer, "--json", "read", block}).json().value("values"));
    return blocks;
}

// An empty object when the file is missing or is not a JSON object, so contains() checks on it
// then report every block absent.
QJsonObject ProfileBlocks(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value("blocks").toObject();
}

// Truncates and rewrites the file. A failing QVERIFY or QCOMPARE returns from this helper only,
// but the calling test is already marked failed.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The envelope every profile here uses: format name, the number 1 as version, and the blocks. The
// "version as text" row shows the CLI refuses "1" as a string.
QByteArray Profile(const QJsonObject& blocks) {
    return QJsonDocument(QJsonObject{{"format", "pttprog-profile"}, {"version", 1}, {"blocks", blocks}})
        .toJson();
}

// Every block, with every value as a save writes it.
QJsonObject FullProfile(const QString& url = QStringLiteral("http://ptt.example.com/first")) {
    // The dealer block keeps the password the radio already has, so after a load of this profile
    // every later default login still succeeds.
    return {
        {"main",
         QJsonObject{{"ip", "10.20.30.40"}, {"account", "acct"}, {"password", "pw"}, {"phone", "on"}}},
        {"apn", QJsonObject{{"name", "cmnet"}, {"password", QStringLiteral("密码")}}},
        {"url", QJsonObject{{"url", url}}},
        {"boot", QJsonObject{{"line1", QStringLiteral("欢迎")}, {"line2", "PTT"}}},
        {"gps", QJsonObject{{"mode", "poc"}}},
        {"dealer", QJsonObject{{"password", "470258"}}},
    };
}

// Counts only logins with the default password; a login with a changed password is not counted.
qsizetype LoginsIn(const Frames& frames) {
    return std::count(frames.begin(), frames.end(), LoginFrame("470258"));
}

// Frames whose first byte is 'W' count as writes. The backup and retry tests use this to tell
// writes from reads and logins.
bool IsWrite(const QByteArray& frame) {
    return frame.startsWith('W');
}

// Every frame the radio heard so far: a version query sent now closes the log.
Frames AllHeard(SimulatedRadio& radio) {
    // The version run starts only after the earlier run has finished, since RunCli waits. Its
    // query therefore follows everything that run sent in the radio's log.
    RunCli({"--port", radio.path(), "version"});
    Frames heard = radio.WaitHeardUntil(kVersionQuery);
    heard.removeLast();
    return heard;
}

// The English words left in a human text once what the user typed (paths, values), options
// with their values and quoted values are taken out: runs of letters holding a lowercase one,
// as names in capitals (GPS, URL, PATH) are no English to a reader.
QStringList EnglishWords(QString text, const QStringList& typed) {
    // Quoted texts are values the program echoes back, so their words are the user's, not the
    // program's.
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\""));
    // An option name with at most one following value of lowercase letters, digits, '|', '.' or
    // '-'. Both "--mode poc" and "--mode server|poc" go out whole.
    static const QRegularExpression option(QStringLiteral("--[a-z][a-z0-9-]*(?: [a-z0-9|.-]+\\b)?"));
    // The removals happen in this order: quoted values, options, the program's own name, then what
    // was typed. After that only words the program wrote itself remain.
    text.remove(quoted).remove(option).remove(QStringLiteral("pttprog-cli"));
    // Each argument counts whole and also split at '=', so "gps.phone=1" adds both "gps.phone" and
    // "1".
    QStringList given = typed;
    for (const QString& argument : typed)
        given += argument.split('=');
    // Longest first, so a long argument is removed whole before a shorter one inside it can cut it
    // apart. For example, "gps.phone=1" goes before "1".
    std::sort(given.begin(), given.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // Empty typed values, such as --password "", are skipped.
    for (const QString& argument : given)
        if (!argument.isEmpty())
            text.remove(argument);
    // A run of letters counts only if it holds a lowercase letter. "GPS" and "URL" are not
    // counted, while "the" and "Port" are.
    QStringList words;
    static const QRegularExpression word(QStringLiteral("[A-Za-z]*[a-z][A-Za-z]*"));
    for (auto it = word.globalMatch(text); it.hasNext();)
        words << it.next().captured();
    return words;
}

// Only message and detail may differ between languages; every other key and value must match,
// because scripts read them.
QJsonObject WithoutHumanTexts(QJsonObject json) {
    json.remove("message");
    json.remove("detail");
    return json;
}
} // namespace

// End-to-end tests of the command line. Each test starts the real CLI, usually against a fresh
// simulated radio, and checks exit codes, outputs, the frames the radio heard, and files left
// behind.
class TestCli : public QObject {
    Q_OBJECT

private:
    // One folder for the whole object. Files written by the _data functions live here and stay for
    // every row that names them.
    QTemporaryDir dir_;
    // Shared by every test that expects a refusal. Those tests end by checking that a version
    // query is the only frame it hears, so a refused command that still sent something shows up
    // there.
    std::unique_ptr<SimulatedRadio> idleRadio_; // hears every refused command

    // Absolute path inside the object's temporary folder.
    QString File(const QString& name) const { return dir_.filePath(name); }

private slots:
    // Runs once, before any test function and before any _data function.
    void initTestCase() {
        // Every later file path comes from dir_, so nothing can proceed without it.
        QVERIFY(dir_.isValid());
        // Backups made by loads stay in the test's own folder (the processes inherit it).
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.filePath("data")));
        // Started once and reused across rows, since starting a simulator for each refused command
        // is not needed when nothing reaches it.
        idleRadio_ = std::make_unique<SimulatedRadio>();
        QVERIFY(!idleRadio_->path().isEmpty());
    }
    // Ends the shared simulator at the close of the run.
    void cleanupTestCase() { idleRadio_.reset(); }

    // An answer the radio sends in pieces is taken whole.
    void version_data() {
        // The CLI tries 4800 baud first and 2400 on its third attempt (57600 is the second, as the
        // retry test's trace shows). So the 2400 rows answer only at attempt three.
        QTest::addColumn<QString>("baud");
        QTest::addColumn<QStringList>("faults");
        QTest::newRow("4800, first query") << "4800" << QStringList{};
        QTest::newRow("2400, third query") << "2400" << QStringList{};
        QTest::newRow("4800, in pieces") << "4800" << QStringList{"--split"};
        QTest::newRow("2400, in pieces") << "2400" << QStringList{"--split"};
    }
    // The version text is multi-byte in the radio's encoding, so a split can cut a character in
    // two. The CLI must join the pieces before decoding.
    void version() {
        QFETCH(QString, baud);
        QFETCH(QStringList, faults);
        QByteArray escaped;
        // Each encoded byte becomes a \xNN escape, so the simulator gets the radio-encoded text
        // through a plain ASCII argument. A carriage return becomes "\x0d", since toHex writes two
        // lowercase digits.
        for (char byte : Gbk(QStringLiteral("固件 V2\r\n")))
            escaped += "\\x" + QByteArray(1, byte).toHex();
        // The faults are appended to the simulator's own arguments; "--split" makes it answer in
        // pieces.
        SimulatedRadio radio(QStringList{"--baud", baud, "--version-text", QString::fromLatin1(escaped)} +
                             faults);
        // --trace makes the CLI log sent and received bytes on stderr.
        const CliRun run = RunCli({"--port", radio.path(), "--trace", "version"});
        QCOMPARE(run.exitCode, 0);
        // Standard output is the radio's text converted to UTF-8, with its CR LF kept and no
        // newline added.
        QCOMPARE(QString::fromUtf8(run.out), QStringLiteral("固件 V2\r\n"));
        QVERIFY2(run.err.contains("> 56 65 72 5F 52\n"), run.err.constData()); // "Ver_R", traced
        // WaitHeard(1) not being empty shows the radio did hear at least one frame from this run.
        QVERIFY(!radio.WaitHeard(1).isEmpty());
    }

    // Listing opens no port, so it may run against the machine's own devices.
    void portsAsTheWindowsListThem() {
        // Listing needs no --port; the run must still succeed on a machine with no serial ports at
        // all.
        const CliRun run = RunCli({"--json", "ports"});
        QCOMPARE(run.exitCode, 0);
        // ListSerialPorts is the list the GUI shows, so the CLI's order must match it exactly.
        const QStringList ports = ListSerialPorts();
        QCOMPARE(run.json().value("ports").toVariant().toStringList(), ports);
        const QJsonObject descriptions = run.json().value("descriptions").toObject();
        // QJsonObject keeps its keys sorted, so the description keys are compared against a sorted
        // copy of the port list.
        QStringList sortedPorts = ports;
        sortedPorts.sort();
        // Every port gets a description key, even when the description is empty.
        QCOMPARE(descriptions.keys(), sortedPorts); // one description, maybe empty, per port
        // SystemSerialPorts gives the same description text the GUI shows for each port.
        const SystemSerialPorts system;
        QStringList lines;
        for (const QString& port : ports) {
            const QString description = system.Description(port);
            QCOMPARE(descriptions.value(port).toString(), description);
            // Text output is one line per port, with a tab before the description; a port with an
            // empty description is printed alone, with no trailing tab.
            lines.append(description.isEmpty() ? port : port + '\t' + description);
        }
        const CliRun text = RunCli({"ports"});
        // No ports print nothing at all; otherwise each line ends with '\n'.
        QCOMPARE(QString::fromUtf8(text.out), lines.isEmpty() ? QString() : lines.join('\n') + '\n');
    }

    // Each program tells its version without a radio, a port, or (for the windows) a display.
    void programsTellTheirVersion_data() {
        // The windows binary is run as well, so one row proves that --version answers before the
        // GUI needs a display.
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("name");
        QTest::newRow("command line") << kCli << "pttprog-cli";
        QTest::newRow("simulated radio") << kSim << "pttprog-sim";
        // The windows program's own name is "pttprog", not its path.
        QTest::newRow("windows") << QStringLiteral(PTTPROG_WINDOWS) << "pttprog";
    }
    // The display variables are removed, so a program that opened a display before answering
    // --version would fail or hang here.
    void programsTellTheirVersion() {
        QFETCH(QString, program);
        QFETCH(QString, name);
        QProcess process;
        // QT_QPA_PLATFORM is removed as well, so no platform plugin is chosen from the
        // environment.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.remove("QT_QPA_PLATFORM");
        process.setProcessEnvironment(environment);
        process.start(program, {"--version"});
        QVERIFY(process.waitForFinished(kProcessTimeoutMs));
        QCOMPARE(process.exitCode(), 0);
        // The name and the build's version macro are joined by string literal concatenation, with
        // one newline after them.
        QCOMPARE(process.readAllStandardOutput(), (name + " " PTTPROG_VERSION "\n").toUtf8());
    }

    // Each row writes one block through the CLI, compares every frame heard after the login, then
    // reads the block back with the dealer password that is valid after the write.
    void writeThenRead_data() {
        QTest::addColumn<QStringList>("write");
        QTest::addColumn<QString>("written");    // the message of the write
        QTest::addColumn<Frames>("frames");      // heard during the write, after the login
        QTest::addColumn<QString>("dealer");     // to read with
        QTest::addColumn<QJsonObject>("values"); // read back

        radio::MainSettings main{{"192", "168", "001", "10"}, QStringLiteral("用户"), "pw", true};
        // The frames are the block's write, then a read of its range, which the CLI uses to check
        // that the write was stored.
        QTest::newRow("main") << QStringList{"write", "main",       "--ip", "192.168.001.10", "--account",
                                             "用户",  "--password", "pw",   "--phone",        "on"}
                              << QString(msg::kWriteOk)
                              << Frames{radio::MainBlockWriteFrame(main), ReadFrame(0x0010, 0x40)} << "470258"
                              << QJsonObject{{"ip", "192.168.001.10"},
                                             {"account", QStringLiteral("用户")},
                                             {"password", "pw"},
                                             {"phone", "on"}};
        // With --new-dealer the password text follows the main block write and comes before its
        // read-back. From then on the radio takes "1234", which is why that row reads with "1234".
        radio::MainSettings plain{{"10", "0", "0", "1"}, "", "secret", false};
        // Without --account or --phone the block is written with an empty account and the phone
        // flag off, and is read back that way.
        QTest::newRow("main with new dealer password")
            << QStringList{"write",      "main",   "--ip",         "10.0.0.1",
                           "--password", "secret", "--new-dealer", "1234"}
            << QString(msg::kWriteOk)
            << Frames{radio::MainBlockWriteFrame(plain), ShortText(0x0048, "1234"), ReadFrame(0x0010, 0x40)}
            << "1234"
            << QJsonObject{{"ip", "10.0.0.1"}, {"account", ""}, {"password", "secret"}, {"phone", "off"}};
        // An empty password is still written, as an empty short text, not skipped.
        QTest::newRow("apn") << QStringList{"write",      "apn", "--name", QStringLiteral("专网"),
                                            "--password", ""}
                             << QString(msg::kWriteOk)
                             << Frames{ShortText(0x0050, QStringLiteral("专网")), ShortText(0x0070, ""),
                                       ReadFrame(0x0050, 0x40)}
                             << "470258" << QJsonObject{{"name", QStringLiteral("专网")}, {"password", ""}};
        // Server mode writes the mode byte 2 and reads it back alone, then sends address and port
        // joined by a comma. The 11-digit phone goes out as "013800138000" with a leading zero and
        // reads back without it.
        QTest::newRow("gps server") << QStringList{"write",         "gps",           "--mode",
                                                   "server",        "--address",     "gps.example.com",
                                                   "--server-port", "5001",          "--phone",
                                                   "13800138000",   "--terminal-id", "T-7"}
                                    << QString(msg::kWriteOk)
                                    << Frames{WriteFrame(0x0042, QByteArray(1, 2)),
                                              ReadFrame(0x0042, 1),
                                              ShortText(0x0080, "gps.example.com,5001"),
                                              ShortText(0x00A0, "013800138000"),
                                              ShortText(0x00B0, "T-7"),
                                              ReadFrame(0x0080, 0x40)}
                                    << "470258"
                                    << QJsonObject{{"mode", "server"},
                                                   {"address", "gps.example.com"},
                                                   {"serverPort", "5001"},
                                                   {"phone", "13800138000"},
                                                   {"terminalId", "T-7"}};
        // POC mode writes only the mode byte 1. A fresh radio then reads back empty server fields.
        QTest::newRow("gps poc") << QStringList{"write", "gps", "--mode", "poc"} << QString(msg::kWriteOk)
                                 << Frames{WriteFrame(0x0042, QByteArray(1, 1)), ReadFrame(0x0042, 1)}
                                 << "470258"
                                 << QJsonObject{{"mode", "poc"},
                                                {"address", ""},
                                                {"serverPort", ""},
                                                {"phone", ""},
                                                {"terminalId", ""}};
        // The URL is sent as one short text, with its query string unchanged.
        QTest::newRow("url") << QStringList{"write", "url", "http://ptt.example.com/a?b=1"}
                             << QString(msg::kWriteOk)
                             << Frames{ShortText(0x0110, "http://ptt.example.com/a?b=1"),
                                       ReadFrame(0x0110, 0x40)}
                             << "470258" << QJsonObject{{"url", "http://ptt.example.com/a?b=1"}};
        // The two lines start 0x13 (19) bytes apart, and the read-back of 0x26 (38) bytes covers
        // both. Line one starts at 0x0080, where the GPS server row writes its address: that is
        // the memory the two blocks share.
        QTest::newRow("boot") << QStringList{"write",   "boot", "--line1", QStringLiteral("欢迎使用"),
                                             "--line2", "PTT"}
                              << QString(msg::kWriteOk)
                              << Frames{ShortText(0x0080, QStringLiteral("欢迎使用")),
                                        ShortText(0x0093, "PTT"), ReadFrame(0x0080, 0x26)}
                              << "470258"
                              << QJsonObject{{"line1", QStringLiteral("欢迎使用")}, {"line2", "PTT"}};
        // Changing the dealer password reports kChangeOk, not kWriteOk. The read-back must log in
        // with the new password.
        QTest::newRow("dealer") << QStringList{"write", "dealer", "--new", "7654321"}
                                << QString(msg::kChangeOk)
                                << Frames{ShortText(0x0048, "7654321"), ReadFrame(0x0048, 8)} << "7654321"
                                << QJsonObject{{"password", "7654321"}};
    }
    // A fresh radio each row, so frames and values from earlier rows cannot mix in.
    void writeThenRead() {
        QFETCH(QStringList, write);
        QFETCH(QString, written);
        QFETCH(Frames, frames);
        QFETCH(QString, dealer);
        QFETCH(QJsonObject, values);
        SimulatedRadio radio;

        // --port comes before the write command; global options precede the command in every call
        // here.
        const CliRun writeRun = RunCli(QStringList{"--port", radio.path()} + write);
        QCOMPARE(writeRun.exitCode, 0);
        // A successful write prints exactly its message and one newline.
        QCOMPARE(QString::fromUtf8(writeRun.out), written + '\n');
        // The CLI must open with the same three frames as every other exchange.
        const Frames expected = LoggedIn() + frames;
        // An exact comparison of the first frames heard, so an extra or reordered frame fails the
        // row.
        QCOMPARE(radio.WaitHeard(expected.size()), expected);

        // write[1] is the block name, so the read targets the block that was just written.
        const CliRun readRun =
            RunCli({"--port", radio.path(), "--dealer", dealer, "--json", "read", write[1]});
        QCOMPARE(readRun.exitCode, 0);
        const QJsonObject result = readRun.json();
        QCOMPARE(result.value("ok").toBool(), true);
        QCOMPARE(result.value("message").toString(), msg::kReadOk);
        QCOMPARE(result.value("values").toObject(), values);
    }

    // The radio memory is built by hand: everything 0xFF except the dealer password at 0x0048 and
    // the URL at 0x0110. Each is stored as a length byte followed by its text.
    void readPrintsOneValuePerLine() {
        QByteArray memory(0x200, '\xFF');
        // Length 6, then the six digits, so the default login succeeds.
        memory.replace(0x0048, 7,
                       QByteArray("\x06"
                                  "470258"));
        // Length 3, then "a.b", so the URL read gives exactly "a.b".
        memory.replace(0x0110, 4,
                       QByteArray("\x03"
                                  "a.b"));
        const QString image = File("image.bin");
        WriteFile(image, memory);
        // The simulator starts from this image.
        SimulatedRadio radio({"--memory", image});
        const CliRun run = RunCli({"--port", radio.path(), "read", "url"});
        QCOMPARE(run.exitCode, 0);
        // Text mode prints the read's message, then one "name: value" line per field.
        QCOMPARE(QString::fromUtf8(run.out), msg::kReadOk + "\nurl: a.b\n");
    }

    // A profile saved from one radio and loaded into another leaves the same values there, and
    // loaded back into the first leaves its memory as it was, byte for byte. The boot lines and
    // the GPS server share memory: the profile holds the one the radio uses.
    void profileMovesValuesBetweenRadios_data() {
        // Commands run on the first radio after a base profile is loaded; they decide which block
        // owns the shared memory.
        QTest::addColumn<QList<QStringList>>("setup"); // writes to the first radio
        QTest::addColumn<QStringList>("leftOut");
        QTest::addColumn<QStringList>("notCarried"); // blocks whose reads may differ on the second

        // A server setup whose texts are short enough that boot lines could hold the same bytes.
        const QStringList server{"write",     "gps",         "--mode",        "server",
                                 "--address", "10.1.2.3",    "--server-port", "6000",
                                 "--phone",   "13912345678", "--terminal-id", "ID9"};
        // The address is too long for a boot line; the empty terminal id is written as such.
        const QStringList longServer{
            "write",         "gps",  "--mode",  "server", "--address",     "gps.example.com",
            "--server-port", "9000", "--phone", "1",      "--terminal-id", ""};
        // Both boot lines hold Chinese text, so the shared memory carries multi-byte values.
        const QStringList boot{
            "write", "boot", "--line1", QStringLiteral("开机"), "--line2", QStringLiteral("二行")};
        // Switches the radio to POC mode without touching the stored server text.
        const QStringList poc{"write", "gps", "--mode", "poc"};
        // After a server write, save reports boot as left out. Every saved block then reads the
        // same on both radios.
        QTest::newRow("gps server owns the shared memory")
            << QList<QStringList>{server} << QStringList{"boot"} << QStringList{};
        // Server, then POC, then boot lines: the boot lines now own the memory. GPS reads are left
        // out of the comparison.
        QTest::newRow("boot lines own it in poc mode")
            << QList<QStringList>{server, poc, boot} << QStringList{} << QStringList{"gps"};
        // The server text is too long for a boot line: the boot lines hold nothing usable, and a
        // load must not erase the server text with an empty line.
        QTest::newRow("poc mode keeps a stored server text")
            << QList<QStringList>{longServer, poc} << QStringList{"boot"} << QStringList{"gps"};
    }
    // Checks three things: the save reports exactly leftOut, a reload leaves the first radio's
    // image unchanged, and a load into a second radio gives equal reads except for notCarried.
    void profileMovesValuesBetweenRadios() {
        QFETCH(QList<QStringList>, setup);
        QFETCH(QStringList, leftOut);
        QFETCH(QStringList, notCarried);
        // A folder per row, so each row's image file is new.
        QTemporaryDir dir;
        const QString image = dir.filePath("first.bin");
        // Backed by an image file, so the byte-for-byte reload check has something to compare.
        SimulatedRadio first({"--memory", image});
        SimulatedRadio second;
        // Main, APN and URL get usable values first, so the save has those blocks to carry.
        const QJsonObject base{
            {"main",
             QJsonObject{{"ip", "172.16.0.9"}, {"account", "acct"}, {"password", "pass"}, {"phone", "on"}}},
            {"apn", QJsonObject{{"name", "cmnet"}, {"password", QStringLiteral("密码")}}},
            {"url", QJsonObject{{"url", "http://x.example/p"}}},
        };
        WriteFile(dir.filePath("base.json"), Profile(base));
        // This load runs without --no-backup, so its backup goes to the data folder set in
        // initTestCase.
        QCOMPARE(RunCli({"--port", first.path(), "load", dir.filePath("base.json")}).exitCode, 0);
        for (const QStringList& command : setup)
            QCOMPARE(RunCli(QStringList{"--port", first.path()} + command).exitCode, 0);

        const QString saved = dir.filePath("first.json");
        const CliRun save = RunCli({"--port", first.path(), "--json", "save", saved});
        QCOMPARE(save.exitCode, 0);
        QStringList reportedLeftOut;
        // Each "leftOut" entry is an object; only its "block" name is compared, in the order
        // given.
        for (const QJsonValue& entry : save.json().value("leftOut").toArray())
            reportedLeftOut << entry.toObject().value("block").toString();
        QCOMPARE(reportedLeftOut, leftOut);
        // A left-out block must not appear in the saved file at all.
        for (const QString& block : leftOut)
            QVERIFY(!ProfileBlocks(saved).contains(block));

        // The image taken after the save and before the reload; the reload must write back the
        // same bytes.
        const QByteArray before = ReadAll(image);
        const CliRun reload = RunCli({"--port", first.path(), "load", saved});
        QCOMPARE(reload.exitCode, 0);
        // Comparing hex with spaces makes a failure print which bytes differ.
        QCOMPARE(ReadAll(image).toHex(' '), before.toHex(' '));

        // The second radio starts erased, so every value it reads must come from the load.
        QCOMPARE(RunCli({"--port", second.path(), "load", saved}).exitCode, 0);
        // Both radios are read with the default password, which the profile's dealer block leaves
        // in place.
        QJsonObject onFirst = ReadEveryBlock(first.path(), "470258");
        QJsonObject onSecond = ReadEveryBlock(second.path(), "470258");
        // Removed from both sides, so only the blocks the profile carries are compared.
        for (const QString& block : notCarried) {
            onFirst.remove(block);
            onSecond.remove(block);
        }
        QCOMPARE(onSecond, onFirst);
    }

    // An erased radio holds no usable main, GPS, URL or boot values: save leaves them out and
    // says so, and the profile still loads.
    void erasedRadioProfileLoads() {
        // A radio the simulator starts with no memory file: its blocks hold no usable values for
        // main, GPS, URL or boot.
        SimulatedRadio fresh;
        SimulatedRadio other;
        const QString saved = File("erased.json");
        // Without --json, a left-out block is reported on stderr while the save still succeeds.
        const CliRun save = RunCli({"--port", fresh.path(), "save", saved});
        QCOMPARE(save.exitCode, 0);
        QVERIFY2(save.err.contains("left out block main"), save.err.constData());
        // keys() is sorted, so APN and dealer come back in that order.
        QCOMPARE(ProfileBlocks(saved).keys(), (QStringList{"apn", "dealer"}));
        // --no-backup, since reading the erased target gives nothing worth backing up.
        const CliRun load = RunCli({"--port", other.path(), "load", "--no-backup", saved});
        QCOMPARE(load.exitCode, 0);
        // The load prints one line per block written, "block: message", in the profile's block
        // order.
        QCOMPARE(QString::fromUtf8(load.out), "apn: " + msg::kWriteOk + "\ndealer: " + msg::kChangeOk + '\n');
    }

    // A save that cannot write its file (a full disk; here the file size limit, which fails
    // the same writes) leaves the old profile as it was and says so in its status.
    void failedSaveKeepsTheOldFile() {
        // The existing 16-byte file is below the 64-byte limit, but a new profile is above it, so
        // only the new write fails.
        SimulatedRadio radio;
        const QString path = File("kept.json");
        const QByteArray old = "the old profile\n";
        WriteFile(path, old);
        // LimitFileSize runs only in the CLI's child process; the test's own WriteFile calls are
        // unaffected.
        const CliRun run = RunCli({"--port", radio.path(), "save", path}, {{}, kCli, LimitFileSize});
        // Exit code 1 covers a failed local file or output write, distinct from 2 for refused
        // input.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("cannot write the profile file"), run.err.constData());
        QCOMPARE(ReadAll(path), old);
        // No file whose name starts with kept.json may remain besides the original, so nothing is
        // left from the failed write.
        QCOMPARE(QDir(dir_.path()).entryList({"kept.json*"}, QDir::Files), QStringList{"kept.json"});
    }

    // A save that could not write its file is refused before the port opens, with the reason
    // and the status --help gives for it.
    void unwritableSaveSaysWhy_data() {
        // The reason is compared as a prefix of "detail"; the ENOENT row uses the system's own
        // localized text.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing folder")
            << File("no-such-folder/p.json") << QString::fromLocal8Bit(std::strerror(ENOENT));
        // The test's own temporary folder exists and is a directory.
        QTest::newRow("a directory") << dir_.path() << "it is a directory, not a regular file";
    }
    void unwritableSaveSaysWhy() {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        // The check comes before the port opens, so the idle radio must hear nothing from this
        // run.
        const CliRun run = RunCli({"--port", idleRadio_->path(), "--json", "save", file});
        QCOMPARE(run.exitCode, 1);
        // The message names the file exactly as given.
        QCOMPARE(run.message(), "cannot write the profile file " + file);
        QVERIFY2(run.json().value("detail").toString().startsWith(reason), run.out.constData());
        // A later version run on the same port still succeeds.
        QCOMPARE(RunCli({"--port", idleRadio_->path(), "version"}).exitCode, 0);
        QCOMPARE(idleRadio_->WaitHeard(1), Frames{kVersionQuery});
    }

    // A name that is not UTF-8 reaches the file of exactly that name, in both directions.
    void fileNamesKeepTheirBytes() {
        // The CLI must handle the name as raw bytes in both directions: as the save target and as
        // the load source.
        SimulatedRadio radio;
        // The folder path in the local file name encoding, so it joins cleanly with the 0xFF byte
        // below.
        const QByteArray dir = QFile::encodeName(dir_.path());
        // The escape is written with its backslash intact; the shell's printf turns it into the
        // byte.
        const QString escaped = QString::fromUtf8(dir) + QStringLiteral("/profile-\\0377.json");
        const CliRun save = RunCliWithBytes({"--port", radio.path(), "save", escaped});
        QCOMPARE(save.exitCode, 0);
        // The exact bytes the file must be named with.
        const QByteArray name = dir + "/profile-\xFF.json";
        // access() gets the raw byte name, so the check does not depend on how Qt would decode it.
        QCOMPARE(::access(name.constData(), F_OK), 0);
        // The save prints the file name with its original byte, not a replacement character.
        QVERIFY(save.out.endsWith("profile-\xFF.json\n"));
        // Loading from the same name must find the file the save made.
        const CliRun load = RunCliWithBytes({"--port", radio.path(), "load", escaped});
        QCOMPARE(load.exitCode, 0);
        // A text holding such bytes is refused, not sent with a replacement character.
        const CliRun text =
            RunCliWithBytes({"--port", radio.path(), "--json", "write", "url", "http://a\\0377"});
        // Exit code 2 with kUnencodable: the invalid byte is refused before sending.
        QCOMPARE(text.exitCode, 2);
        QCOMPARE(text.message(), msg::kUnencodable);
        ::unlink(name.constData()); // the temporary folder's own clean-up cannot name it
    }

    // A name with a slash is a path from the working directory, never a name under /dev.
    void relativePortIsAPath() {
        // The simulator puts a link named "radio" to its port in this folder.
        QTemporaryDir dir;
        SimulatedRadio radio({"--link", dir.filePath("radio")});
        // Run from the folder holding the link, so "./radio" resolves only relative to the working
        // directory.
        const CliRun run = RunCli({"--port", "./radio", "version"}, {dir.path(), kCli, {}});
        QCOMPARE(run.exitCode, 0);
        // The simulator's default version answer, unchanged by the link.
        QCOMPARE(run.out, QByteArray("PTT-SIM V1.0\r\n"));
    }

    // The radio ignores writes in a range that holds both APN addresses from writeThenRead (0x0050
    // and 0x0070). Main is stored, APN fails, and URL is never attempted.
    void loadStopsAtTheFailingBlock() {
        const QJsonObject blocks{
            {"main", QJsonObject{{"ip", "1.2.3.4"}, {"password", "p"}}},
            {"apn", QJsonObject{{"name", "n"}, {"password", "p"}}},
            {"url", QJsonObject{{"url", "http://never.example"}}},
        };
        WriteFile(File("partial.json"), Profile(blocks));
        // Ignored writes are still heard, so the CLI finds the failure only when it reads the
        // block back.
        SimulatedRadio radio({"--ignore-writes", "0050-007F"});
        const CliRun run = RunCli({"--port", radio.path(), "--json", "load", File("partial.json")});
        // Exit code 5 is a write the radio did not store.
        QCOMPARE(run.exitCode, 5);
        const QJsonObject result = run.json();
        // The JSON names the block where the load stopped.
        QCOMPARE(result.value("block").toString(), "apn");
        QCOMPARE(result.value("message").toString(), msg::kWriteFailed);
        // Two entries only: main, which succeeded, and APN, which failed. Nothing is reported for
        // URL, because it was never tried.
        QCOMPARE(result.value("blocks").toArray().size(), 2);
        QVERIFY(result.value("blocks").toArray().at(0).toObject().value("ok").toBool());
        // Waits for eleven frames so that everything the load sent is in the log before it is
        // searched.
        const Frames heard = radio.WaitHeard(2 * LoggedIn().size() + 5);
        for (const QByteArray& frame : heard)
            QVERIFY(!frame.startsWith(QByteArray("W\x01\x10", 3))); // the URL was never sent
    }

    // The radio stores a new dealer password but its acknowledgement is lost: the next attempt's
    // login with the old password is refused, and the new one is tried before that counts.
    void newDealerPasswordTakenButUnacknowledged_data() {
        // Each row changes the dealer password to "1234" in a different way.
        QTest::addColumn<QStringList>("command");
        // A profile with only a dealer block, so the load's only write is the password.
        WriteFile(File("dealer-only.json"), Profile({{"dealer", QJsonObject{{"password", "1234"}}}}));
        QTest::newRow("load") << QStringList{"load", "--no-backup", File("dealer-only.json")};
        QTest::newRow("write dealer") << QStringList{"write", "dealer", "--new", "1234"};
        // The main block with --new-dealer changes the password as a side effect of the block
        // write.
        QTest::newRow("write main with a new dealer password")
            << QStringList{"write", "main", "--ip", "1.2.3.4", "--password", "p", "--new-dealer", "1234"};
    }
    // Exit code 0 means the CLI recovered: after the lost acknowledgement, its retry logged in
    // with the new password once the old one was refused.
    void newDealerPasswordTakenButUnacknowledged() {
        QFETCH(QStringList, command);
        // The first write in the dealer password range is stored but not answered.
        SimulatedRadio radio({"--unacked-write-once", "0048-004F"});
        const CliRun run = RunCli(QStringList{"--port", radio.path(), "--json"} + command);
        QCOMPARE(run.exitCode, 0);
        // WaitHeardUntil returns the log up to the login with "1234"; contains() checks that the
        // login really came, instead of the wait ending without it.
        QVERIFY(radio.WaitHeardUntil(LoginFrame("1234")).contains(LoginFrame("1234")));
        // The radio really holds "1234", since a read that logs in with it succeeds.
        const CliRun read = RunCli({"--port", radio.path(), "--dealer", "1234", "read", "dealer"});
        QCOMPARE(read.exitCode, 0);
    }

    // Every row is refused with exit code 2 before anything is sent. The files they name are made
    // here, once, for all rows.
    void refusedBeforeSending_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message"); // contained in the reported message

        // A JSON object whose format is not the profile format.
        WriteFile(File("not-a-profile.json"), R"({"format": "something else"})");
        // An octet of 300 sits in the main block, after a valid URL block, so checking must cover
        // every block before any write.
        WriteFile(File("bad-octet.json"),
                  Profile({{"url", QJsonObject{{"url", "u"}}},
                           {"main", QJsonObject{{"ip", "1.2.3.300"}, {"account", ""}, {"password", "p"}}}}));

        WriteFile(File("lone-surrogate.json"), R"({"format": "pttprog-profile", "version": 1,
            "blocks": {"url": {"url": "a\ud800b"}}})");
        WriteFile(File("version-text.json"), R"({"format": "pttprog-profile", "version": "1",
            "blocks": {"url": {"url": "u"}}})");
        // Boot lines and a GPS server in one profile both claim the shared memory.
        WriteFile(File("both-owners.json"), Profile({{"boot", QJsonObject{{"line1", "a"}, {"line2", "b"}}},
                                                     {"gps", QJsonObject{{"mode", "server"},
                                                                         {"address", "h"},
                                                                         {"serverPort", "1"},
                                                                         {"phone", "1"},
                                                                         {"terminalId", ""}}}}));
        // The port "99999" is accepted in the file; the row that uses it replaces the port through
        // --set.
        WriteFile(File("gps-server.json"), Profile({{"gps", QJsonObject{{"mode", "server"},
                                                                        {"address", "h"},
                                                                        {"serverPort", "99999"},
                                                                        {"phone", "1"},
                                                                        {"terminalId", ""}}}}));
        // One byte over 1 MiB of spaces, so the size check rejects it before any JSON is parsed.
        WriteFile(File("huge.json"), QByteArray(1024 * 1024 + 1, ' '));
        // A dealer password that is not printable ASCII, inside a profile.
        WriteFile(File("chinese-dealer.json"),
                  Profile({{"dealer", QJsonObject{{"password", QStringLiteral("密码1")}}}}));
        // mkfifo fails on an existing name, so any earlier entry is removed first.
        QFile::remove(File("fifo"));
        // A named pipe; opening it to read would block with no writer, so the check must not wait
        // on it.
        QCOMPARE(::mkfifo(QFile::encodeName(File("fifo")).constData(), 0600), 0);

        // Adds a row whose message must be contained in the reported message.
        auto row = [](const char* name, const QStringList& arguments, const QString& message) {
            QTest::newRow(name) << arguments << message;
        };
        // Argument errors: each row needs no radio and no profile.
        row("unknown command", {"frobnicate"}, "unknown command");
        row("unknown block", {"read", "nosuch"}, "unknown block");
        row("unknown option", {"read", "main", "--frobnicate"}, "Unknown option");
        row("malformed ip", {"write", "main", "--ip", "1.2.3", "--password", "p"}, "malformed IP address");
        // A letter where a number belongs is a malformed address, not an out-of-range octet.
        row("letter in ip", {"write", "main", "--ip", "1.2.3.x", "--password", "p"}, "malformed IP address");
        // 256 is well-formed but out of range, so the message is kOctetRange.
        row("octet above 255", {"write", "main", "--ip", "1.2.3.256", "--password", "p"}, msg::kOctetRange);
        // A missing --password is an argument error, while an empty one fails the write's
        // precheck.
        row("no password", {"write", "main", "--ip", "1.2.3.4"}, "--password is required");
        row("empty password", {"write", "main", "--ip", "1.2.3.4", "--password", ""}, msg::kWritePrecheck);
        row("phone flag", {"write", "main", "--ip", "1.2.3.4", "--password", "p", "--phone", "maybe"},
            "telephone flag");
        // A 16-character account is too long.
        row("account too long",
            {"write", "main", "--ip", "1.2.3.4", "--password", "p", "--account", "0123456789abcdef"},
            msg::kAccountTooLong);
        // Eight characters is too long for a dealer password; the seven-character "7654321" in
        // writeThenRead is accepted.
        row("new dealer too long",
            {"write", "main", "--ip", "1.2.3.4", "--password", "p", "--new-dealer", "12345678"},
            msg::kDealerTooLong);
        row("unknown gps mode", {"write", "gps", "--mode", "fast"}, "unknown GPS mode");
        row("letter in server port", {"write", "gps", "--mode", "server", "--server-port", "12a"},
            "must be digits");
        // Eight digits is too long for the server port.
        row("server port longer than its box",
            {"write", "gps", "--mode", "server", "--address", "h", "--server-port", "99999999"},
            msg::kGpsPortTooLong);
        // --set applies to a value loaded from a profile, and the result is checked as strictly as
        // the option.
        row("server port longer than its box, set on a profile",
            {"load", "--no-backup", File("gps-server.json"), "--set", "gps.serverPort=99999999"},
            msg::kGpsPortTooLong);
        // Server-only options are refused when the mode is not server.
        row("server option without server mode", {"write", "gps", "--mode", "off", "--address", "a"},
            "need --mode server");
        // A 13-digit GPS phone is too long; the 11-digit "13800138000" is accepted.
        row("gps phone too long", {"write", "gps", "--mode", "server", "--phone", "1234567890123"},
            msg::kGpsPhoneTooLong);
        // Server mode needs both an address and a port; either one missing fails the precheck.
        row("gps server without an address", {"write", "gps", "--mode", "server", "--server-port", "80"},
            msg::kWritePrecheck);
        row("gps server without a port", {"write", "gps", "--mode", "server", "--address", "gps.example.com"},
            msg::kWritePrecheck);
        // An emoji is outside the radio's encoding.
        row("unencodable apn name", {"write", "apn", "--name", QStringLiteral("😀"), "--password", ""},
            msg::kUnencodable);
        row("empty url", {"write", "url", ""}, msg::kWritePrecheck);
        // Ten Chinese characters are too long for a boot line; the four of "欢迎使用" fit.
        row("boot line too long",
            {"write", "boot", "--line1", QStringLiteral("一二三四五六七八九十"), "--line2", ""},
            msg::kBootLineTooLong);
        // The same eight-character limit as --new-dealer applies to the dealer command.
        row("dealer too long", {"write", "dealer", "--new", "12345678"}, msg::kDealerTooLong);
        // A dealer could not type it into any login box.
        row("new dealer beyond printable ASCII", {"write", "dealer", "--new", QStringLiteral("密码1")},
            msg::kDealerPasswordCharacters);
        row("new dealer with the main block beyond printable ASCII",
            {"write", "main", "--ip", "1.2.3.4", "--password", "p", "--new-dealer", QStringLiteral("口令")},
            msg::kDealerPasswordCharacters);
        row("profile dealer beyond printable ASCII", {"load", File("chinese-dealer.json")},
            msg::kDealerPasswordCharacters);
        // An empty new password is refused with its own message, not the length message.
        row("empty new dealer", {"write", "dealer", "--new", ""}, msg::kDealerPasswordEmpty);
        // An empty login password fails the precheck of the command it would log in for.
        row("empty login for read", {"--dealer", "", "read", "main"}, msg::kReadPrecheck);
        row("empty login for boot", {"--dealer", "", "write", "boot", "--line1", "a", "--line2", "b"},
            msg::kBootWritePrecheck);
        // Profile file problems, each found before the port opens.
        row("missing profile", {"load", File("missing.json")}, "cannot read the profile file");
        row("not a profile", {"load", File("not-a-profile.json")}, "not a usable profile");
        row("bad value in a profile", {"load", File("bad-octet.json")}, msg::kOctetRange);
        // A trailing newline makes the value malformed; it is not trimmed away.
        row("newline after the ip", {"write", "main", "--ip", "1.2.3.4\n", "--password", "p"},
            "malformed IP address");
        row("newline after the gps phone", {"write", "gps", "--mode", "server", "--phone", "123\n"},
            "must be digits");
        row("newline after the server port", {"write", "gps", "--mode", "server", "--server-port", "80\n"},
            "must be digits");
        // Control characters, including DEL (0x7F), are refused in any text sent to the radio.
        row("control character in a name", {"write", "apn", "--name", "a\x01b", "--password", ""},
            msg::kControlCharacter);
        row("delete character in a url", {"write", "url", "http://a\x7F"}, msg::kControlCharacter);
        row("newline in a boot line", {"write", "boot", "--line1", "a\n", "--line2", ""},
            msg::kControlCharacter);
        // The login password has the same eight-character limit.
        row("login longer than the field", {"--dealer", "12345678", "read", "main"}, msg::kDealerTooLong);
        // 65542 characters; taken modulo 65536 that is 6, a valid length, so the limit must hold
        // on the full length.
        row("login past 16 bits of length", {"--dealer", "470258" + QString(65536, 'x'), "read", "main"},
            msg::kDealerTooLong);
        // The lone surrogate is refused when the profile is loaded, as text the radio cannot hold.
        row("lone surrogate in a profile", {"load", File("lone-surrogate.json")}, msg::kUnencodable);
        // The version must be a JSON number, so the string "1" is refused.
        row("version as text", {"load", File("version-text.json")}, "\"version\" must be the number 1");
        row("boot lines and gps server together", {"load", File("both-owners.json")},
            "share the radio's memory");
        // A device, a pipe and a directory are each refused before any read.
        row("profile that is a device", {"load", "/dev/zero"}, "not a regular file");
        row("profile that is a pipe", {"load", File("fifo")}, "not a regular file");
        row("profile that is a directory", {"load", dir_.path()}, "not a regular file");
        row("profile over 1 MiB", {"load", File("huge.json")}, "more than any profile");
        // The two backup options cannot both be given.
        row("backup and no backup", {"load", "--backup", File("b.json"), "--no-backup", File("huge.json")},
            "exclude each other");
        // save takes no backup options at all.
        row("backup option on save", {"save", "--no-backup", File("b.json")}, "Unknown option");
        row("verify without a file", {"verify"}, "give one profile file");
        // The interval must be a whole number of milliseconds from 5 to 1000; "20ms" and "20\n"
        // are refused.
        row("interval below 5 ms", {"--interval", "4", "read", "main"}, "--interval");
        row("interval above 1000 ms", {"--interval", "1001", "read", "main"}, "--interval");
        row("interval not a number", {"--interval", "20ms", "read", "main"}, "--interval");
        row("interval with a newline", {"read", "main", "--interval", "20\n"}, "--interval");

        // A profile means one thing: a key given twice is refused, not read as its last value.
        const QByteArray head = R"({"format": "pttprog-profile", "version": 1, )";
        // Each file repeats one key at a different depth. The refusal names the full path of the
        // repeated key.
        WriteFile(
            File("two-blocks-keys.json"),
            head + R"("blocks": {"url": {"url": "a"}}, "blocks": {"apn": {"name": "n", "password": ""}}})");
        WriteFile(File("block-twice.json"),
                  head + R"("blocks": {"url": {"url": "a"}, "url": {"url": "b"}}})");
        WriteFile(File("field-twice.json"), head + R"("blocks": {"url": {"url": "a", "url": "b"}}})");
        WriteFile(File("escaped-twice.json"), head + R"("blocks": {"url": {"url": "a", "u\u0072l": "b"}}})");
        WriteFile(File("version-twice.json"), head + R"("version": 1, "blocks": {"url": {"url": "a"}}})");
        // A top-level key outside the profile format is refused by name.
        WriteFile(File("unknown-key.json"), head + R"("comment": "x", "blocks": {"url": {"url": "a"}}})");
        // verify reads profiles the same way as load, as the next row shows.
        row("blocks given twice", {"load", File("two-blocks-keys.json")}, "\"blocks\" is given twice");
        row("blocks given twice, verify", {"verify", File("two-blocks-keys.json")},
            "\"blocks\" is given twice");
        row("block given twice", {"load", File("block-twice.json")}, "\"blocks.url\" is given twice");
        row("field given twice", {"load", File("field-twice.json")}, "\"blocks.url.url\" is given twice");
        row("field given twice, once escaped", {"load", File("escaped-twice.json")},
            "\"blocks.url.url\" is given twice");
        row("version given twice", {"load", File("version-twice.json")}, "\"version\" is given twice");
        row("unknown top-level key", {"load", File("unknown-key.json")}, "unknown key \"comment\"");

        // The backup would overwrite the profile being loaded, by any of its names.
        WriteFile(File("self.json"), Profile({{"url", QJsonObject{{"url", "u"}}}}));
        // Links left from an earlier run would make link creation fail, so they are removed first.
        QFile::remove(File("self-symlink.json"));
        QFile::remove(File("self-hardlink.json"));
        // A symbolic link named self-symlink.json pointing to self.json.
        QVERIFY(QFile::link(File("self.json"), File("self-symlink.json")));
        // A hard link: a second name for the same file, which only device and inode numbers can
        // identify.
        QCOMPARE(::link(QFile::encodeName(File("self.json")).constData(),
                        QFile::encodeName(File("self-hardlink.json")).constData()),
                 0);
        // Every way of naming the same file must be caught, not only an identical string.
        const QString selfMessage = "is the profile being loaded";
        row("backup onto the profile", {"load", "--backup", File("self.json"), File("self.json")},
            selfMessage);
        // dir_.filePath("./self.json") gives "<dir>/./self.json", a different string for the same
        // file.
        row("backup onto the profile, by a relative name",
            {"load", "--backup", File("./self.json"), File("self.json")}, selfMessage);
        row("backup onto a symbolic link to the profile",
            {"load", "--backup", File("self-symlink.json"), File("self.json")}, selfMessage);
        row("backup onto a hard link to the profile",
            {"load", "--backup", File("self-hardlink.json"), File("self.json")}, selfMessage);

        // The dealer password from a file.
        WriteFile(File("two-lines.dealer"), "470258\nsecond\n");
        // The file's contents do not matter here; the two options exclude each other before it is
        // read.
        row("dealer and dealer file",
            {"--dealer", "470258", "--dealer-file", File("self.json"), "read", "main"}, "exclude each other");
        row("missing dealer file", {"--dealer-file", File("missing.dealer"), "read", "main"},
            "cannot read the password file");
        // Only one line may follow the password; "470258\nsecond\n" is refused.
        row("dealer file of two lines", {"--dealer-file", File("two-lines.dealer"), "read", "main"},
            "one line");
        row("dealer file that is a directory", {"--dealer-file", dir_.path(), "read", "main"},
            "not a regular file");
    }
    // The process and the JSON report both carry exit code 2.
    void refusedBeforeSending() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        // --json goes before the row's arguments, so every row's message can be read from standard
        // output.
        const CliRun run = RunCli(QStringList{"--port", idleRadio_->path(), "--json"} + arguments);
        // Exit code 2 covers every refusal of input before sending.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.message().contains(message), qPrintable(run.message()));
        QCOMPARE(run.json().value("exitCode").toInt(), 2);

        // A version query afterwards is the first thing the radio hears.
        QCOMPARE(RunCli({"--port", idleRadio_->path(), "version"}).exitCode, 0);
        // The idle radio is shared, so this check also shows that no earlier row left frames
        // behind.
        QCOMPARE(idleRadio_->WaitHeard(1), Frames{kVersionQuery});
    }

    // Radio-side failures, each with its exit code and first stderr line: 3 login refused, 4 no
    // answer, 5 write not stored.
    void failures_data() {
        QTest::addColumn<QStringList>("radio");
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detail"); // in what follows the message
        // The simulator's dealer password becomes 111111, so the default login is refused.
        QTest::newRow("dealer password refused")
            << QStringList{"--password", "111111"} << QStringList{"read", "main"} << 3
            << QString(msg::kLoginRefused) << "";
        // A silent radio answers nothing at any baud rate.
        QTest::newRow("no answer") << QStringList{"--silent"} << QStringList{"read", "url"} << 4
                                   << QString(msg::kNoAnswer) << "";
        // The APN range is ignored, so the read-back finds the write missing.
        QTest::newRow("write not stored") << QStringList{"--ignore-writes", "0050-007F"}
                                          << QStringList{"write", "apn", "--name", "a", "--password", "b"}
                                          << 5 << QString(msg::kWriteFailed) << "";
        // Acknowledged but not stored: the read-back in the same login finds the old password.
        const QStringList keepsItsDealerPassword{"--baud", "4800,57600,2400", "--ignore-writes", "0048-004F"};
        // The simulator's baud rates follow the CLI's attempt order. The password write is
        // acknowledged but dropped, and the read-back under the same login shows the old password.
        QTest::newRow("new dealer password not stored")
            << keepsItsDealerPassword << QStringList{"write", "dealer", "--new", "1234"} << 5
            << QString(msg::kChangeFailed) << "";
        // When the password change comes with the main block, the failure is reported with the
        // block's message, kWriteFailed.
        QTest::newRow("new dealer password with the main block not stored")
            << keepsItsDealerPassword
            << QStringList{"write", "main", "--ip", "1.2.3.4", "--password", "p", "--new-dealer", "1234"} << 5
            << QString(msg::kWriteFailed) << "";
        // At 4800 baud only: attempts at 57600 and 2400, the last one among them, go unheard
        // after the radio took the login and refused to store the URL.
        QTest::newRow("last login unheard after earlier logins")
            << QStringList{"--ignore-writes", "0110-014F"} << QStringList{"write", "url", "http://u"} << 5
            << QString(msg::kNoAnswer) << "logged in on an earlier attempt";
    }
    // Without --json, a failure prints its message as the first stderr line and nothing at all on
    // stdout.
    void failures() {
        QFETCH(QStringList, radio);
        QFETCH(QStringList, command);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(QString, detail);
        // The row's options start the simulator with its fault.
        SimulatedRadio sim(radio);
        const CliRun run = RunCli(QStringList{"--port", sim.path()} + command);
        QCOMPARE(run.exitCode, exitCode);
        // Only the first line is compared exactly; the detail may follow on later lines.
        QCOMPARE(QString::fromUtf8(run.err).section('\n', 0, 0), message);
        QVERIFY2(run.err.contains(detail.toUtf8()), run.err.constData());
        // A failed run leaves stdout empty, so a script reading it gets nothing partial.
        QVERIFY(run.out.isEmpty());
    }

    // Each row names a path that exists or not, but is no serial device. The problem text tells
    // the cases apart.
    void portThatIsNotThere_data() {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("problem");
        // A plain file at the port path.
        WriteFile(File("regular-file"), "not a port");
        QTest::newRow("missing path") << File("no-such-tty") << "does not exist";
        QTest::newRow("regular file") << File("regular-file") << "is a regular file, not a serial device";
        QTest::newRow("directory") << dir_.path() << "is a directory, not a serial device";
        // /dev/null is a character device but not a terminal.
        QTest::newRow("device that is no terminal") << "/dev/null"
                                                    << "is not a serial device";
    }
    // Both a block read and a plain version query check the port the same way.
    void portThatIsNotThere() {
        QFETCH(QString, port);
        QFETCH(QString, problem);
        for (const QStringList& command : {QStringList{"read", "main"}, QStringList{"version"}}) {
            const CliRun run = RunCli(QStringList{"--port", port, "--json"} + command);
            // Exit code 6 means the port is missing or unusable.
            QCOMPARE(run.exitCode, 6);
            QCOMPARE(run.message(), msg::kPortMissing);
            QVERIFY2(run.json().value("detail").toString().contains(problem), run.out.constData());
            // "portProblem" repeats the detail, so a script can check for it by key.
            QCOMPARE(run.json().value("portProblem"), run.json().value("detail"));
        }
    }

    // A line that hangs up ends the exchange at once: no further attempt, the port closed.
    void hangUpEndsTheExchange() {
        // The simulator hangs up the line partway through the exchange.
        SimulatedRadio radio({"--hangup-after", "12"});
        const CliRun run = RunCli({"--port", radio.path(), "--trace", "read", "main"});
        // A hang-up is reported as a missing port, exit 6, not as a missing answer.
        QCOMPARE(run.exitCode, 6);
        QVERIFY2(run.err.contains(QString(msg::kPortMissing).toUtf8()), run.err.constData());
        // No "attempt 2" in the trace: the CLI stops after the hang-up instead of trying another
        // baud rate.
        QVERIFY2(!run.err.contains("attempt 2"), run.err.constData());
    }

    // The exclusive open keeps a second process off a port in use: one of the two ends with 6.
    void twoProcessesOnOnePort() {
        // Silent, so the first process keeps the port open until it gives up.
        SimulatedRadio radio({"--silent"});
        QProcess first;
        // --trace lets HasSent see when the first process has really opened the port.
        first.start(kCli, {"--port", radio.path(), "--trace", "--json", "read", "main"});
        QByteArray err;
        // The second run starts only once the first has sent a byte.
        QTRY_VERIFY_WITH_TIMEOUT(HasSent(first, err), 10'000);
        const CliRun second = RunCli({"--port", radio.path(), "--json", "read", "main"});
        QVERIFY(first.waitForFinished(kProcessTimeoutMs));
        // stderr is not needed here, so only the exit code and JSON output are kept.
        const CliRun firstRun{first.exitCode(), first.readAllStandardOutput(), {}};
        // Sorted, so the check holds whichever process got the port: one ends with 4, no answer,
        // and the other with 6.
        QList<int> codes{firstRun.exitCode, second.exitCode};
        std::sort(codes.begin(), codes.end());
        QCOMPARE(codes, (QList<int>{4, 6}));
        // Whichever ended with 6 must report the port as busy.
        const CliRun& refused = second.exitCode == 6 ? second : firstRun;
        QCOMPARE(refused.message(), msg::kPortBusy);
    }

    // A full load (with its backup), a save and a verify each log in once.
    void batchCommandsLogInOnce_data() {
        // Each command's whole exchange must log in exactly once.
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<int>("exitCode");
        // The full profile written once, shared by the three rows.
        WriteFile(File("full.json"), Profile(FullProfile()));
        QTest::newRow("load") << QStringList{"load", File("full.json")} << 0;
        QTest::newRow("save") << QStringList{"save", File("saved-full.json")} << 0;
        // An erased radio differs from the full profile, so verify ends with 7.
        QTest::newRow("verify, erased radio") << QStringList{"verify", File("full.json")} << 7;
    }
    void batchCommandsLogInOnce() {
        QFETCH(QStringList, command);
        QFETCH(int, exitCode);
        // A fresh radio per row, so the heard log holds only this run.
        SimulatedRadio radio;
        const CliRun run = RunCli(QStringList{"--port", radio.path()} + command);
        QCOMPARE(run.exitCode, exitCode);
        // The log up to a closing version query, so every frame the command sent is counted.
        const Frames heard = AllHeard(radio);
        // The log must start with the usual echo-off and login frames.
        QCOMPARE(heard.mid(0, LoggedIn().size()), LoggedIn());
        // Exactly one login with the default password across the whole exchange.
        QCOMPARE(LoginsIn(heard), 1);
    }

    // The URL, third block, is stored only at its second write: its read-back fails, the next
    // attempt (57600 baud) starts at the URL, nothing before it is read or written again, and
    // the radio ends up holding the whole profile.
    void retryResumesAtTheFailingBlock() {
        // The full profile, written in block order main, APN, URL, boot, GPS and dealer.
        const QJsonObject blocks = FullProfile();
        WriteFile(File("resume.json"), Profile(blocks));
        // Two baud rates are offered, and the first write to the URL range is dropped once.
        SimulatedRadio radio({"--baud", "4800,57600", "--ignore-writes-once", "0110-014F"});
        const CliRun run = RunCli({"--port", radio.path(), "--trace", "load", File("resume.json")});
        // The load succeeds after the retry.
        QCOMPARE(run.exitCode, 0);
        // The retry ran at 57600 baud.
        QVERIFY2(run.err.contains("attempt 2 at 57600 baud"), run.err.constData());
        // No third attempt was needed.
        QVERIFY2(!run.err.contains("attempt 3"), run.err.constData());
        // One backup for the whole load, not one per attempt.
        QCOMPARE(run.out.count("backup "), 1);
        const Frames heard = AllHeard(radio);
        // Two logins, one for each attempt.
        QCOMPARE(LoginsIn(heard), 2);
        // The exact frame the CLI builds for the profile's URL.
        const QByteArray urlWrite = ShortText(0x0110, blocks["url"].toObject()["url"].toString());
        // The frame right after the second attempt's login is the URL write, so the retry started
        // at the failed block.
        QCOMPARE(heard.value(heard.lastIndexOf(LoginFrame("470258")) + 1), urlWrite);
        // The URL is written twice: the dropped write and the stored one.
        QCOMPARE(heard.count(urlWrite), 2);
        // Every other write was sent once, so no block before the URL was written again.
        for (const QByteArray& frame : heard)
            if (IsWrite(frame) && frame != urlWrite)
                QCOMPARE(heard.count(frame), 1);
        // The radio now holds the whole profile.
        QCOMPARE(RunCli({"--port", radio.path(), "verify", File("resume.json")}).exitCode, 0);
    }

    // The backup holds what the load overwrote, the boot lines included when the new profile's
    // GPS server takes their memory, and loading it puts those values back.
    void backupRestoresTheOldValues() {
        // One radio across the whole test; each load builds on the last.
        SimulatedRadio radio;
        const QJsonObject old = FullProfile();
        WriteFile(File("old.json"), Profile(old));
        // The old values are loaded with --no-backup, so no backup is made for an erased radio.
        QCOMPARE(RunCli({"--port", radio.path(), "load", "--no-backup", File("old.json")}).exitCode, 0);
        // A different URL, no boot lines, a shorter main block, and a GPS server that takes the
        // boot lines' memory.
        QJsonObject fresh = FullProfile("http://ptt.example.com/new");
        fresh.remove("boot");
        // Account and phone are left out of the new main block.
        fresh["main"] = QJsonObject{{"ip", "192.168.0.1"}, {"password", "other"}};
        fresh["gps"] = QJsonObject{{"mode", "server"},
                                   {"address", "gps.example.com"},
                                   {"serverPort", "5001"},
                                   {"phone", "13800138000"},
                                   {"terminalId", "T-7"}};
        WriteFile(File("new.json"), Profile(fresh));

        const QString backup = File("backup.json");
        // --backup names the backup file instead of the default folder.
        const CliRun load =
            RunCli({"--port", radio.path(), "--json", "load", "--backup", backup, File("new.json")});
        QCOMPARE(load.exitCode, 0);
        // The JSON reports where the backup went.
        QCOMPARE(load.json().value("backup").toString(), backup);
        // The backup equals the old profile in full, boot lines included, even though the new
        // profile has no boot block.
        QCOMPARE(ProfileBlocks(backup), old);
        QCOMPARE(RunCli({"--port", radio.path(), "verify", File("new.json")}).exitCode, 0);

        // By default the backup is a new file in the data folder, named by time and port.
        const CliRun again = RunCli({"--port", radio.path(), "load", File("new.json")});
        QCOMPARE(again.exitCode, 0);
        const QString path = QString::fromUtf8(again.out.split('\n').value(0)).section(' ', 1);
        // The default folder is the data folder from initTestCase plus pttprog/backups.
        QCOMPARE(QFileInfo(path).path(), dir_.filePath("data/pttprog/backups"));
        // The port path without its first five characters, with slashes turned into underscores.
        // For "/dev/pts/3" that is "pts_3".
        const QString tag = radio.path().mid(5).replace('/', '_');
        // The name is eight date digits, a dash, six time digits, a dash, the tag, then ".json".
        QVERIFY2(
            QRegularExpression(QRegularExpression::anchoredPattern("[0-9]{8}-[0-9]{6}-" + tag + "\\.json"))
                .match(QFileInfo(path).fileName())
                .hasMatch(),
            qPrintable(path));
        // This backup holds the new URL, since the radio already held the new profile.
        QCOMPARE(ProfileBlocks(path).value("url").toObject().value("url"), "http://ptt.example.com/new");

        // Loading the explicit backup with --no-backup puts the old values back.
        QCOMPARE(RunCli({"--port", radio.path(), "load", "--no-backup", backup}).exitCode, 0);
        // Every old value is restored, including the boot lines the GPS server had replaced.
        QCOMPARE(RunCli({"--port", radio.path(), "verify", File("old.json")}).exitCode, 0);
    }

    // A backup that cannot be saved, found before the port opens or only when saving it (a full
    // disk, here the file size limit), ends the load before anything is written.
    void unwritableBackupWritesNothing_data() {
        // The backup fails before the port opens for a missing folder, and only at write time for
        // the file size limit.
        QTest::addColumn<QString>("backup");
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("missing folder") << File("no-such-folder/backup.json") << false;
        QTest::newRow("full disk") << File("full-disk-backup.json") << true;
    }
    void unwritableBackupWritesNothing() {
        QFETCH(QString, backup);
        QFETCH(bool, fullDisk);
        // The same full profile for both rows.
        WriteFile(File("untouched.json"), Profile(FullProfile()));
        QTemporaryDir dir;
        const QString image = dir.filePath("memory.bin");
        // A fresh simulator with an image file lets the test show that the radio's memory did not
        // change.
        SimulatedRadio radio({"--memory", image});
        const QByteArray before = ReadAll(image);
        // The simulator writes a 512-byte image at start.
        QCOMPARE(before.size(), 0x200);
        // The limit is set only for the full-disk row; the other row needs no child setup.
        const CliRun run =
            RunCli({"--port", radio.path(), "--json", "load", "--backup", backup, File("untouched.json")},
                   {{}, kCli, fullDisk ? std::function<void()>(LimitFileSize) : std::function<void()>()});
        // Exit code 1, the code for a failed local file write.
        QCOMPARE(run.exitCode, 1);
        // The message names the backup as the cause.
        QVERIFY2(run.message().contains("backup"), run.out.constData());
        const Frames heard = AllHeard(radio);
        // Not a single write frame reached the radio.
        QVERIFY(std::none_of(heard.begin(), heard.end(), IsWrite));
        // The radio's memory is unchanged, byte for byte.
        QCOMPARE(ReadAll(image), before);
        // No partial backup file was left behind.
        QVERIFY(!QFile::exists(backup));
    }

    // Load, verify and change one field, then check that verify reports that one field and nothing
    // else.
    void verifyFindsOneChangedField() {
        SimulatedRadio radio;
        WriteFile(File("verify.json"), Profile(FullProfile()));
        QCOMPARE(RunCli({"--port", radio.path(), "load", "--no-backup", File("verify.json")}).exitCode, 0);
        // Right after the load, verify finds no difference and exits 0.
        QCOMPARE(RunCli({"--port", radio.path(), "verify", File("verify.json")}).exitCode, 0);
        // Only the APN name changes; the password is written with its old value.
        QCOMPARE(RunCli({"--port", radio.path(), "write", "apn", "--name", "cmwap", "--password",
                         QStringLiteral("密码")})
                     .exitCode,
                 0);
        // Text mode prints one line per difference: "block.field: profile "…", radio "…"".
        const CliRun text = RunCli({"--port", radio.path(), "verify", File("verify.json")});
        // Exit code 7 means differences were found.
        QCOMPARE(text.exitCode, 7);
        QCOMPARE(QString::fromUtf8(text.out), "apn.name: profile \"cmnet\", radio \"cmwap\"\n");
        const CliRun json = RunCli({"--port", radio.path(), "--json", "verify", File("verify.json")});
        QCOMPARE(json.exitCode, 7);
        // In JSON, each difference is an object with block, field, the profile's value and the
        // radio's value.
        QCOMPARE(json.json().value("differences").toArray(),
                 (QJsonArray{QJsonObject{
                     {"block", "apn"}, {"field", "name"}, {"profile", "cmnet"}, {"radio", "cmwap"}}}));
    }

    // "-" is standard input for load and verify (what the station hands its children); typed
    // on a terminal it is refused, and save takes no "-" for a file.
    void profileFromStandardInput() {
        // Standard input given as "-" for load and verify, in three ways: redirected, from a
        // terminal, and refused for save.
        SimulatedRadio radio;
        const QString profile = File("piped.json");
        WriteFile(profile, Profile(FullProfile()));
        // The shell redirects the profile into standard input; %1 is the command, $1 the port and
        // $2 the file.
        const auto piped = [&](const QString& command) {
            return RunCli({"-c",
                           QStringLiteral("exec \"$0\" --port \"$1\" --json %1 - < \"$2\"").arg(command),
                           kCli, radio.path(), profile},
                          {{}, QStringLiteral("/bin/sh"), {}});
        };
        // The profile loads from a pipe and not from a named file.
        QCOMPARE(piped("load --no-backup").exitCode, 0);
        const CliRun verified = piped("verify");
        QCOMPARE(verified.exitCode, 0);
        // The same profile on standard input verifies as held.
        QCOMPARE(verified.message(), QStringLiteral("the radio holds the profile"));

        // Standard input is a fresh pseudo-terminal, so the CLI would wait for typing; it is
        // refused with exit 2 instead.
        const CliRun typed =
            RunCli({"--port", radio.path(), "--json", "load", "-"}, {{}, kCli, StdinFromATerminal});
        QCOMPARE(typed.exitCode, 2);
        QVERIFY2(typed.message().contains("from standard input: it is a terminal"), typed.out.constData());

        QTemporaryDir folder;
        // Run in an empty folder, so a file named "-" created by mistake would be visible there.
        const CliRun save =
            RunCli({"--port", radio.path(), "--json", "save", "-"}, {folder.path(), kCli, {}});
        QCOMPARE(save.exitCode, 2);
        // The message calls the argument "./-", the file name it would mean, not standard input.
        QVERIFY2(save.message().contains("./-"), save.out.constData());
        // No file named "-" was created.
        QVERIFY(!QFile::exists(folder.filePath("-")));
    }

    // The short receive interval changes when replies are handed over, never what is sent.
    void shortIntervalSendsTheSameBytes_data() {
        // Every kind of exchange is run at two intervals.
        QTest::addColumn<QStringList>("command");
        WriteFile(File("same-bytes.json"), Profile(FullProfile()));
        QTest::newRow("version") << QStringList{"version"};
        QTest::newRow("read") << QStringList{"read", "gps"};
        QTest::newRow("write") << QStringList{"write", "main", "--ip", "1.2.3.4", "--password", "p"};
        QTest::newRow("save") << QStringList{"save", File("same-bytes-saved.json")};
        QTest::newRow("load") << QStringList{"load", "--no-backup", File("same-bytes.json")};
        QTest::newRow("verify") << QStringList{"verify", File("same-bytes.json")};
    }
    void shortIntervalSendsTheSameBytes() {
        QFETCH(QStringList, command);
        // The frames heard for each interval, in order.
        QList<Frames> heard;
        // A fresh radio per interval, so each log holds one run only.
        for (const char* interval : {"100", "20"}) {
            SimulatedRadio radio;
            RunCli(QStringList{"--port", radio.path(), "--interval", interval} + command);
            heard.append(AllHeard(radio));
        }
        // An empty first log would make the comparison pass trivially.
        QVERIFY(!heard[0].isEmpty());
        // Every frame and its order are the same at 20 ms as at 100 ms.
        QCOMPARE(heard[1], heard[0]);
    }

    // The radio's reply in pieces 120 ms apart (three at 4800 baud, two at 2400, where three
    // would take too long): the transaction joins them by their length, at the first attempt
    // the radio hears.
    void splitReplyIsJoined_data() {
        // 2400 baud is the third attempt, so the trace's last attempt is "attempt 3".
        QTest::addColumn<QString>("baud");
        QTest::addColumn<QString>("attempt");
        QTest::addColumn<int>("pieces");
        QTest::newRow("4800") << "4800"
                              << "attempt 1 " << 3;
        // Only two pieces at 2400, as the comment above explains.
        QTest::newRow("2400") << "2400"
                              << "attempt 3 " << 2;
    }
    void splitReplyIsJoined() {
        QFETCH(QString, baud);
        QFETCH(QString, attempt);
        QFETCH(int, pieces);
        // The simulator splits its replies.
        SimulatedRadio radio({"--baud", baud, "--split"});
        const CliRun run = RunCli({"--port", radio.path(), "--trace", "read", "url"});
        QCOMPARE(run.exitCode, 0);
        // The read succeeded: the first stdout line is the read message.
        QCOMPARE(QString::fromUtf8(run.out).section('\n', 0, 0), msg::kReadOk);
        // From the last "attempt " on: only the attempt the radio answered.
        const QByteArray lastAttempt = run.err.mid(run.err.lastIndexOf("attempt "));
        QVERIFY2(lastAttempt.startsWith(attempt.toUtf8()), run.err.constData());
        // The login's answer, then the read's reply in its pieces.
        QCOMPARE(lastAttempt.count(" < "), 1 + pieces);
    }

    // A radio with its echo on echoes the echo-off command; the echo now arrives within the
    // wait after it, before the receive strings are emptied for the login.
    void echoingRadioLogsInAtOnce() {
        // A radio that echoes the echo-off command.
        SimulatedRadio radio({"--echo"});
        const CliRun run = RunCli({"--port", radio.path(), "--trace", "read", "main"});
        QCOMPARE(run.exitCode, 0);
        // No second attempt, so the first login was answered.
        QVERIFY2(!run.err.contains("attempt 2"), run.err.constData());
        // One login in the whole log.
        QCOMPARE(LoginsIn(AllHeard(radio)), 1);
    }

    // On a line that echoes every byte our own login comes back on the received side.
    void echoedLoginMaskedInTheTrace() {
        // The line echoes every byte, so the login frame comes back as received bytes.
        SimulatedRadio radio({"--wire-echo"});
        const CliRun run = RunCli({"--port", radio.path(), "--trace", "read", "main"});
        // The received echo is traced in a fixed masked form.
        QVERIFY2(run.err.contains("< 44 4C 48 4B 5F 44 4D 4D 2A 2A 2A 2A 2A 2A"), run.err.constData());
        QVERIFY2(!run.err.contains("34 37 30 32 35 38"), run.err.constData()); // "470258"
    }

    // Interrupted while waiting on a silent radio, the load must report the block it was on.
    void interruptedLoadNamesItsBlock() {
        WriteFile(File("interrupted.json"), Profile({{"url", QJsonObject{{"url", "http://u"}}}}));
        // Silent, so the CLI is still inside the URL block when the signal arrives.
        SimulatedRadio radio({"--silent"});
        QProcess cli;
        cli.start(kCli, {"--port", radio.path(), "--trace", "--json", "load", "--no-backup",
                         File("interrupted.json")});
        QByteArray err;
        // The signal waits until the load has sent its first byte.
        QTRY_VERIFY_WITH_TIMEOUT(HasSent(cli, err), 10'000);
        ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
        QVERIFY(cli.waitForFinished(10'000));
        // 130 is 128 + SIGINT (2): the CLI exits normally with that code.
        QCOMPARE(cli.exitCode(), 130);
        const QJsonObject result = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
        // The JSON names the block that was interrupted.
        QCOMPARE(result.value("block").toString(), "url");
        QCOMPARE(result.value("detail").toString(), "load interrupted at block url");
    }

    // --dealer-file and PTTPROG_DEALER keep the password out of the arguments; --dealer wins
    // over both, the file over the variable. The radio's password is 470258. A password that is
    // refused is named by where it came from; a file others may read is used, with a warning.
    void dealerPasswordKeptPrivate_data() {
        // Dealer password sources and their precedence: option, then file, then variable.
        QTest::addColumn<QStringList>("options");
        // No value means PTTPROG_DEALER is unset, and "" means set but empty.
        QTest::addColumn<std::optional<QString>>("variable");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said"); // on standard error; empty: no warning
        // Each file is written, then set to mode 0600 so no warning is printed for it.
        const auto privateFile = [this](const QString& name, const QByteArray& contents) {
            WriteFile(File(name), contents);
            QFile::setPermissions(File(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            return File(name);
        };
        const QString right = privateFile("right.dealer", "470258\n");
        // Written as private first, then opened to group and others (0644) to get the warning.
        const QString open = privateFile("open.dealer", "470258\n");
        QVERIFY(QFile::setPermissions(open, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));
        const QString longer = privateFile("long.dealer", "12345678\n");
        // One empty line, which is an empty password.
        const QString empty = privateFile("empty.dealer", "\n");
        const std::optional<QString> none;
        // A private file with the right password, with no warning expected.
        QTest::newRow("file") << QStringList{"--dealer-file", right} << none << 0 << QString();
        // A CR LF line end is accepted, as is a file with no line end at all.
        QTest::newRow("file with CR LF")
            << QStringList{"--dealer-file", privateFile("crlf.dealer", "470258\r\n")} << none << 0
            << QString();
        QTest::newRow("file without a line end")
            << QStringList{"--dealer-file", privateFile("bare.dealer", "470258")} << none << 0 << QString();
        // A wrong password gets the radio's refusal, exit 3, not an argument error.
        QTest::newRow("wrong file") << QStringList{"--dealer-file", privateFile("wrong.dealer", "111111\n")}
                                    << none << 3 << QString();
        QTest::newRow("variable") << QStringList{} << std::optional<QString>("470258") << 0 << QString();
        QTest::newRow("wrong variable")
            << QStringList{} << std::optional<QString>("111111") << 3 << QString();
        // The file wins, so the wrong variable is never used.
        QTest::newRow("file over variable")
            << QStringList{"--dealer-file", right} << std::optional<QString>("111111") << 0 << QString();
        QTest::newRow("option over variable")
            << QStringList{"--dealer", "470258"} << std::optional<QString>("111111") << 0 << QString();
        // An empty variable is refused with exit 2, not ignored in favour of the default.
        QTest::newRow("empty variable") << QStringList{} << std::optional<QString>("") << 2
                                        << "the dealer password is empty (PTTPROG_DEALER)";
        // The file is still used, and the warning names it and its mode.
        QTest::newRow("file open to others")
            << QStringList{"--dealer-file", open} << none << 0
            << QStringLiteral("warning: --dealer-file %1 is open to others (mode 0644)").arg(open);
        // The message names where a refused password came from: the file, the variable or the
        // option.
        QTest::newRow("too long in a file")
            << QStringList{"--dealer-file", longer} << none << 2
            << QStringLiteral("in the dealer password (--dealer-file %1)").arg(longer);
        QTest::newRow("empty in a file")
            << QStringList{"--dealer-file", empty} << none << 2
            << QStringLiteral("the dealer password is empty (--dealer-file %1)").arg(empty);
        QTest::newRow("too long in the variable") << QStringList{} << std::optional<QString>("12345678") << 2
                                                  << "in the dealer password (PTTPROG_DEALER)";
        QTest::newRow("too long in the option")
            << QStringList{"--dealer", "12345678"} << none << 2 << "in the dealer password (--dealer)";
    }
    void dealerPasswordKeptPrivate() {
        QFETCH(QStringList, options);
        QFETCH(std::optional<QString>, variable);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        SimulatedRadio radio;
        // The options come before "read", like every global option.
        const CliRun run =
            RunCli(QStringList{"--port", radio.path()} + options + QStringList{"read", "dealer"},
                   {{}, kCli, {}, EnvironmentWith("PTTPROG_DEALER", variable)});
        QCOMPARE(run.exitCode, exitCode);
        const QString err = QString::fromUtf8(run.err);
        // Rows with nothing to say expect no warning of any kind.
        if (said.isEmpty())
            QVERIFY2(!err.contains("warning"), run.err.constData());
        else
            QVERIFY2(err.contains(said), run.err.constData());
    }

    // --if-differs: a radio that already holds the profile is written nothing and gets no backup
    // of what it keeps; one that differs gets both.
    void loadIfDiffers() {
        // --if-differs compares the radio against the profile first, and writes and backs up only
        // on a difference.
        SimulatedRadio radio;
        const QString profile = File("if-differs.json");
        WriteFile(profile, Profile(FullProfile()));
        // A private data folder, so the backup count starts at zero.
        QTemporaryDir data;
        const RunOptions options{{}, kCli, {}, EnvironmentWith("XDG_DATA_HOME", data.path())};
        const QString backups = data.filePath("pttprog/backups");
        // Counts files in the backup folder; a missing folder counts as none.
        const auto backupCount = [&backups] { return QDir(backups).entryList(QDir::Files).size(); };

        // On the erased radio the profile differs, so it is written and backed up.
        const CliRun first =
            RunCli({"--port", radio.path(), "--json", "load", "--if-differs", profile}, options);
        QCOMPARE(first.exitCode, 0);
        QVERIFY(first.json().contains("backup"));
        QCOMPARE(backupCount(), 1);

        // The same profile again: now the radio holds it.
        const CliRun again =
            RunCli({"--port", radio.path(), "--json", "load", "--if-differs", profile}, options);
        QCOMPARE(again.exitCode, 0);
        QCOMPARE(again.message(), QStringLiteral("the radio already holds the profile"));
        // "written" is present and false, not missing.
        QCOMPARE(again.json().value("written"), QJsonValue(false));
        // No backup is reported, and none is created.
        QVERIFY2(!again.json().contains("backup"), again.out.constData());
        QCOMPARE(backupCount(), 1);
    }

    // Files that hold passwords are their owner's alone, whatever the umask.
    void filesArePrivate() {
        // Modes are checked under umask 022, which would otherwise leave them readable by others.
        SimulatedRadio radio;
        const QString saved = File("private-save.json");
        // A file from an earlier run would keep its old mode, so it is removed first.
        QFile::remove(saved);
        QCOMPARE(RunCli({"--port", radio.path(), "save", saved}, {{}, kCli, UsualUmask}).exitCode, 0);
        // The saved profile is 0600.
        QCOMPARE(ModeOf(saved), mode_t(0600));
        QTemporaryDir data;
        // A data folder that does not exist yet, so the CLI creates each level itself.
        QProcessEnvironment environment = EnvironmentWith("XDG_DATA_HOME", data.filePath("fresh"));
        const CliRun load =
            RunCli({"--port", radio.path(), "--json", "load", saved}, {{}, kCli, UsualUmask, environment});
        QCOMPARE(load.exitCode, 0);
        const QString backup = load.json().value("backup").toString();
        QCOMPARE(ModeOf(backup), mode_t(0600));
        // Every folder the CLI created is 0700, up to and including the data folder.
        QCOMPARE(ModeOf(data.filePath("fresh/pttprog/backups")), mode_t(0700));
        QCOMPARE(ModeOf(data.filePath("fresh/pttprog")), mode_t(0700));
        QCOMPARE(ModeOf(data.filePath("fresh")), mode_t(0700));

        // A backup folder an older version left open to others is closed when next used; the
        // folders above it are the user's to set.
        QVERIFY(QDir().mkpath(data.filePath("old/pttprog/backups")));
        for (const char* folder : {"old", "old/pttprog", "old/pttprog/backups"})
            QVERIFY(QFile::setPermissions(data.filePath(folder), QFileDevice::Permissions(0x7755)));
        // The backups go under the prepared folders.
        environment = EnvironmentWith("XDG_DATA_HOME", data.filePath("old"));
        QCOMPARE(
            RunCli({"--port", radio.path(), "load", saved}, {{}, kCli, UsualUmask, environment}).exitCode, 0);
        // Only the backups folder is tightened to 0700.
        QCOMPARE(ModeOf(data.filePath("old/pttprog/backups")), mode_t(0700));
        // The data folder keeps the 0755 it was given.
        QCOMPARE(ModeOf(data.filePath("old")), mode_t(0755));
    }

    // A backup never replaces another: a name taken meanwhile (two loads in one second, two
    // ports of one tag) gets a suffix. The names are taken while the load reads the radio.
    void takenBackupNameGetsASuffix() {
        // The backup name depends on the second it is taken, so the test takes every name the CLI
        // could pick.
        SimulatedRadio radio;
        WriteFile(File("suffix.json"), Profile({{"url", QJsonObject{{"url", "http://suffix"}}}}));
        const QString folder = dir_.filePath("data/pttprog/backups");
        QVERIFY(QDir().mkpath(folder));
        // The same tag as in the default backup name.
        const QString tag = radio.path().mid(5).replace('/', '_');
        const QDateTime started = QDateTime::currentDateTime();
        QProcess load;
        // Started without waiting, so names can be taken while it runs.
        load.start(kCli, {"--port", radio.path(), "--json", "load", File("suffix.json")});
        // Once the login is heard the load is under way, and its backup name is chosen only later.
        QVERIFY(radio.WaitHeardUntil(LoginFrame("470258")).contains(LoginFrame("470258")));
        QStringList taken;
        // One name for each second from two seconds before the start to 59 seconds after, each
        // holding a placeholder text.
        for (int second = -2; second < 60; ++second) {
            taken << folder + '/' + started.addSecs(second).toString("yyyyMMdd-HHmmss") + '-' + tag + ".json";
            WriteFile(taken.back(), "an earlier backup");
        }
        QVERIFY(load.waitForFinished(kProcessTimeoutMs));
        QCOMPARE(load.exitCode(), 0);
        // The backup path from the JSON output.
        const QString backup =
            QJsonDocument::fromJson(load.readAllStandardOutput()).object().value("backup").toString();
        // Removing the 7 characters of "-2.json" and adding ".json" must give a taken name. For
        // "X-2.json" that is "X.json".
        QVERIFY2(taken.contains(backup.chopped(7) + ".json") && backup.endsWith("-2.json"),
                 qPrintable(backup));
        // The suffixed file holds a real profile.
        QVERIFY(ReadAll(backup).contains("pttprog-profile"));
        // Every placeholder is unchanged, then removed.
        for (const QString& path : taken) {
            QCOMPARE(ReadAll(path), "an earlier backup");
            QFile::remove(path);
        }
        QFile::remove(backup);
    }

    // Broken output never stops an exchange half-way: it finishes, then the status says the
    // output was lost.
    void brokenOutput_data() {
        // Each row breaks standard output in one way and names what must exist after the run.
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<std::function<void()>>("output");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("written"); // a profile the radio holds, or a file made, after
        // Its URL is not the radio's default, so a passing verify proves the load ran to the end.
        WriteFile(File("piped.json"), Profile(FullProfile("http://piped")));
        // Removed, so its existence after the run proves the save made it.
        QFile::remove(File("full-disk-save.json"));
        const std::function<void()> closedPipe = StdoutToClosedPipe;
        const std::function<void()> fullDisk = StdoutToFullDisk;
        // Standard output is a pipe with no reader.
        QTest::newRow("load | head -1")
            << QStringList{"load", File("piped.json")} << closedPipe << "Broken pipe" << File("piped.json");
        // Standard output is /dev/full.
        QTest::newRow("read > /dev/full") << QStringList{"read", "main"} << fullDisk << "No space left"
                                          << "";
        QTest::newRow("--json save > /dev/full")
            << QStringList{"--json", "save", File("full-disk-save.json")} << fullDisk << "No space left"
            << File("full-disk-save.json");
        // Even --help, which needs no radio, reports the lost output with exit 1.
        QTest::newRow("--help > /dev/full") << QStringList{"--help"} << fullDisk << "No space left"
                                            << "";
    }
    void brokenOutput() {
        QFETCH(QStringList, command);
        QFETCH(std::function<void()>, output);
        QFETCH(QString, reason);
        QFETCH(QString, written);
        SimulatedRadio radio;
        // The child setup replaces standard output before the CLI starts.
        const CliRun run = RunCli(QStringList{"--port", radio.path()} + command, {{}, kCli, output});
        // The exchange completes, then the run ends with exit 1 for the lost output.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("cannot write to standard output: " + reason.toUtf8()),
                 run.err.constData());
        // A radio holding the piped profile shows the load finished despite the broken pipe.
        if (written.endsWith("piped.json"))
            QCOMPARE(RunCli({"--port", radio.path(), "verify", written}).exitCode, 0);
        else if (!written.isEmpty())
            QVERIFY(!ProfileBlocks(written).isEmpty());
    }

    // A hang-up or a polite kill while a block is being written lets that block finish: the
    // radio holds whole blocks only, and the status says what stopped where. The radio leaves
    // the GPS mode's write unanswered once, so the signal comes within the GPS block.
    void signalStopsAtTheBlockBoundary_data() {
        // Each signal is sent in turn.
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void signalStopsAtTheBlockBoundary() {
        QFETCH(int, signal);
        // Server fields whose values are distinct from a fresh radio's empty ones.
        const QJsonObject gps{{"mode", "server"},
                              {"address", "gps.example.com"},
                              {"serverPort", "5001"},
                              {"phone", "13800138000"},
                              {"terminalId", "T-7"}};
        // GPS first, then the dealer block, which must never be written.
        WriteFile(File("signalled.json"),
                  Profile({{"gps", gps}, {"dealer", QJsonObject{{"password", "7654321"}}}}));
        // The first write at address 0x42, the GPS mode byte, goes unanswered once.
        SimulatedRadio radio({"--unacked-write-once", "42-42"});
        QProcess cli;
        cli.start(kCli, {"--port", radio.path(), "--json", "load", "--no-backup", File("signalled.json")});
        // The mode write, as the CLI builds it.
        const QByteArray modeWrite = WriteFrame(0x0042, QByteArray(1, '\x02'));
        // The signal comes right after the radio heard the unanswered mode write.
        QVERIFY(radio.WaitHeardUntil(modeWrite).contains(modeWrite));
        ::kill(static_cast<pid_t>(cli.processId()), signal);
        // 30 s leaves time for the GPS block to finish its retry before the exit.
        QVERIFY(cli.waitForFinished(30'000));
        // A normal exit, not a death by the signal.
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        // The exit code is 128 plus the signal number: 129, 143 or 130.
        QCOMPARE(cli.exitCode(), 128 + signal);
        const QJsonObject result = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
        // The dealer block is where the load stopped: GPS finished, dealer never started.
        QCOMPARE(result.value("detail").toString(), "load interrupted at block dealer");
        const CliRun held = RunCli({"--port", radio.path(), "--json", "read", "gps"});
        // The address and terminal id hold the profile's values, so the whole GPS block was
        // written.
        QCOMPARE(held.json().value("values").toObject().value("address"), gps.value("address"));
        QCOMPARE(held.json().value("values").toObject().value("terminalId"), gps.value("terminalId"));
        // The default password still works, so the dealer change never happened.
        QCOMPARE(RunCli({"--port", radio.path(), "read", "dealer"}).exitCode, 0); // not written
    }

    // The process's own terminal is no serial line: the login would reach the screen and the
    // terminal would be left raw.
    void ownTerminalRefused_data() {
        // Whether the port is named /dev/tty, and whether the terminal is controlling or only
        // standard input.
        QTest::addColumn<bool>("byDevTty");
        QTest::addColumn<bool>("controlling");
        QTest::addColumn<QString>("reason");
        QTest::newRow("/dev/tty") << true << true << "controlling terminal";
        QTest::newRow("controlling terminal by name") << false << true << "controlling terminal";
        // A terminal that is only standard input is refused for that reason.
        QTest::newRow("standard input") << false << false << "standard input";
    }
    // The CLI must refuse its own terminal as a port, both for a version query and for a read.
    void ownTerminalRefused() {
        QFETCH(bool, byDevTty);
        QFETCH(bool, controlling);
        QFETCH(QString, reason);
        // A fresh pseudo-terminal, whose slave the child uses.
        platform::PseudoTerminal terminal;
        const std::string slave = terminal.slavePath();
        // The slave's line settings are taken before any run.
        const auto before = terminal.slaveTermios();
        // setsid starts a session with no controlling terminal, so the slave can become one.
        const auto inChild = [slave, controlling] {
            ::setsid();
            // O_NOCTTY is added only when the slave must not become controlling.
            const int fd = ::open(slave.c_str(), O_RDWR | (controlling ? 0 : O_NOCTTY));
            // TIOCSCTTY makes the slave the session's controlling terminal.
            if (controlling)
                ::ioctl(fd, TIOCSCTTY, 0);
            else
                ::dup2(fd, STDIN_FILENO);
        };
        // /dev/tty names the controlling terminal itself, whatever its real path.
        const QString port = byDevTty ? QStringLiteral("/dev/tty") : QString::fromStdString(slave);
        for (const QStringList& command : {QStringList{"version"}, QStringList{"read", "main"}}) {
            const CliRun run = RunCli(QStringList{"--port", port, "--json"} + command, {{}, kCli, inChild});
            // Refused as an unusable port, exit 6.
            QCOMPARE(run.exitCode, 6);
            QVERIFY2(run.json().value("detail").toString().contains(reason), run.out.constData());
        }
        char byte = 0;
        // A read from the master finds no byte, so the CLI wrote nothing to the terminal.
        QCOMPARE(terminal.readMaster(&byte, 1), -1L); // nothing reached the terminal
        // The control and local modes are unchanged, so the terminal was not left raw.
        QCOMPARE(terminal.slaveTermios()->cflag, before->cflag);
        QCOMPARE(terminal.slaveTermios()->lflag, before->lflag);
    }

    // A port's line settings are put back as they were found when it closes.
    void lineSettingsRestoredOnClose() {
        // A pseudo-terminal with nobody answering on its master.
        platform::PseudoTerminal terminal;
        const auto before = terminal.slaveTermios();
        QVERIFY(before);
        const CliRun run = RunCli({"--port", QString::fromStdString(terminal.slavePath()), "version"});
        // Exit code 4: the CLI opened the port and tried, but got no answer.
        QCOMPARE(run.exitCode, 4); // nobody answers
        // The settings are taken again after the CLI closed the port.
        const auto after = terminal.slaveTermios();
        // Input, output, control and local modes and the output speed are all as they were found.
        QCOMPARE(after->iflag, before->iflag);
        QCOMPARE(after->oflag, before->oflag);
        QCOMPARE(after->cflag, before->cflag);
        QCOMPARE(after->lflag, before->lflag);
        QCOMPARE(after->ospeed, before->ospeed);
    }

    // Port names the kernel refuses while resolving the path.
    void portNameTheSystemCannotFollow_data() {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("reason");
        QFile::remove(File("loop-a"));
        QFile::remove(File("loop-b"));
        // Two links pointing at each other, so resolving either one loops.
        QVERIFY(QFile::link(File("loop-b"), File("loop-a")));
        QVERIFY(QFile::link(File("loop-a"), File("loop-b")));
        // The localized ELOOP text.
        QTest::newRow("symbolic link loop") << File("loop-a") << QString::fromLocal8Bit(std::strerror(ELOOP));
        // A 5000-character name component under /dev, far over the kernel's name length limit.
        QTest::newRow("over-long name")
            << "/dev/" + QString(5000, 'x') << QString::fromLocal8Bit(std::strerror(ENAMETOOLONG));
    }
    void portNameTheSystemCannotFollow() {
        QFETCH(QString, port);
        QFETCH(QString, reason);
        // A read of the main block, which needs the port.
        const CliRun run = RunCli({"--port", port, "--json", "read", "main"});
        QCOMPARE(run.exitCode, 6);
        QCOMPARE(run.message(), msg::kPortMissing);
        // The detail ends with the system's own error text.
        QVERIFY2(run.json().value("detail").toString().endsWith(reason), run.out.constData());
    }

    // Backups go under the home folder even when HOME is unset; a relative XDG_DATA_HOME is
    // not a place.
    void backupFolderFromTheHome_data() {
        // Each variable may be unset, empty or set.
        QTest::addColumn<std::optional<QString>>("home");
        QTest::addColumn<std::optional<QString>>("dataHome");
        QTest::addColumn<QString>("folder"); // empty: the password database's home
        const std::optional<QString> unset;
        // An unset or empty HOME falls back to the home directory from the password database.
        QTest::newRow("HOME unset") << unset << unset << QString();
        QTest::newRow("HOME empty") << std::optional<QString>("") << unset << QString();
        // A relative XDG_DATA_HOME is ignored in favour of HOME/.local/share.
        QTest::newRow("relative XDG_DATA_HOME")
            << std::optional<QString>(File("home")) << std::optional<QString>("relative/data")
            << File("home/.local/share/pttprog/backups");
    }
    void backupFolderFromTheHome() {
        QFETCH(std::optional<QString>, home);
        QFETCH(std::optional<QString>, dataHome);
        QFETCH(QString, folder);
        // An empty folder means the home directory from the password database, found the same way
        // for the current user.
        if (folder.isEmpty())
            folder = QFile::decodeName(::getpwuid(::getuid())->pw_dir) + "/.local/share/pttprog/backups";
        QProcessEnvironment environment = EnvironmentWith("HOME", home);
        // XDG_DATA_HOME is set or removed for each row.
        if (dataHome)
            environment.insert("XDG_DATA_HOME", *dataHome);
        else
            environment.remove("XDG_DATA_HOME");
        SimulatedRadio radio;
        WriteFile(File("home.json"), Profile({{"url", QJsonObject{{"url", "http://home"}}}}));
        // Run in dir_, so using the relative XDG_DATA_HOME would create "relative" there.
        const CliRun load = RunCli({"--port", radio.path(), "--json", "load", File("home.json")},
                                   {dir_.path(), kCli, {}, environment});
        QCOMPARE(load.exitCode, 0);
        const QString backup = load.json().value("backup").toString();
        // The backup is removed, since it may sit in the real home folder.
        QFile::remove(backup);
        // The backup's folder is the expected one.
        QCOMPARE(QFileInfo(backup).path(), folder);
        // No folder was made from the relative path.
        QVERIFY(!QFileInfo::exists(dir_.filePath("relative")));
    }

    // What a radio sends cannot drive the terminal: control characters come out escaped.
    void radioTextCannotDriveTheTerminal() {
        // The simulator answers with escape sequences, including a title change and a screen
        // clear.
        SimulatedRadio radio({"--version-text", "\\x1b]0;owned\\x07\\x1b[2JV1\\r\\n"});
        const CliRun text = RunCli({"--port", radio.path(), "version"});
        QCOMPARE(text.exitCode, 0);
        // ESC and BEL come out as backslash escapes, while CR LF is kept as raw bytes.
        QCOMPARE(text.out, QByteArray("\\x1b]0;owned\\x07\\x1b[2JV1\r\n"));
        const CliRun json = RunCli({"--port", radio.path(), "--json", "version"});
        // JSON carries the raw characters, and JSON string escaping keeps them from reaching a
        // terminal as codes.
        QCOMPARE(json.json().value("version").toString(), "\x1b]0;owned\x07\x1b[2JV1\r\n");

        // A value read from the radio's memory: the account holds ESC [2J.
        QTemporaryDir dir;
        QByteArray memory(0x200, '\xff');
        // The account at 0x20: a length byte of 4, then ESC [2J.
        memory.replace(0x20, 5, QByteArray("\x04\x1b[2J", 5));
        memory.replace(0x48, 7, QByteArray(1, 6) + "470258"); // the dealer password
        WriteFile(dir.filePath("memory.bin"), memory);
        SimulatedRadio escaping({"--memory", dir.filePath("memory.bin")});
        // Reading the main block prints the account.
        const CliRun read = RunCli({"--port", escaping.path(), "read", "main"});
        QCOMPARE(read.exitCode, 0);
        // The account line shows the escape sequence as text.
        QVERIFY2(read.out.contains("account: \\x1b[2J\n"), read.out.constData());
        // No ESC byte anywhere in the output.
        QVERIFY(!read.out.contains('\x1b'));
    }

    // A radio in GPS mode POC that keeps a GPS server in the shared memory (its boot lines read
    // as nothing) is cloned with the server; a load back leaves it unchanged byte for byte.
    void cloneKeepsADormantGpsServer() {
        // Radio a keeps a server text in the shared memory while its mode is POC.
        QTemporaryDir dir;
        const QString image = dir.filePath("a.bin");
        SimulatedRadio a({"--memory", image});
        // Every block except boot, so nothing else claims the shared memory.
        QJsonObject everyBlock = FullProfile();
        everyBlock.remove("boot");
        WriteFile(File("before-dormant.json"), Profile(everyBlock));
        QCOMPARE(RunCli({"--port", a.path(), "load", "--no-backup", File("before-dormant.json")}).exitCode,
                 0);
        // The server fields are written first.
        QCOMPARE(
            RunCli({"--port", a.path(), "write", "gps", "--mode", "server", "--address", "gps.example.com",
                    "--server-port", "5001", "--phone", "13800138000", "--terminal-id", "T-7"})
                .exitCode,
            0);
        // Then the mode switches to POC, leaving the server text stored.
        QCOMPARE(RunCli({"--port", a.path(), "write", "gps", "--mode", "poc"}).exitCode, 0);
        // The read reports the stored address even in POC mode.
        const QJsonObject held = ReadEveryBlock(a.path(), "470258").value("gps").toObject();
        QCOMPARE(held.value("address"), "gps.example.com");
        QCOMPARE(held.value("mode"), "poc");

        const QString profile = File("dormant.json");
        // The save carries the GPS block as read and leaves boot out.
        QCOMPARE(RunCli({"--port", a.path(), "save", profile}).exitCode, 0);
        QCOMPARE(ProfileBlocks(profile).value("gps").toObject(), held);
        QVERIFY(!ProfileBlocks(profile).contains("boot"));

        SimulatedRadio b;
        // Radio b gets the same GPS block, and verify passes there too.
        QCOMPARE(RunCli({"--port", b.path(), "load", "--no-backup", profile}).exitCode, 0);
        QCOMPARE(ReadEveryBlock(b.path(), "470258").value("gps").toObject(), held);
        QCOMPARE(RunCli({"--port", b.path(), "verify", profile}).exitCode, 0);

        // Loading back into a must leave its image unchanged, byte for byte.
        const QByteArray before = ReadAll(image);
        QCOMPARE(RunCli({"--port", a.path(), "load", "--no-backup", profile}).exitCode, 0);
        QCOMPARE(ReadAll(image), before);
    }

    // While a station programs a radio, no process shows the dealer password in its
    // arguments; its log is its owner's alone; a version answer cannot drive the terminal.
    void stationKeepsSecretsAndTheTerminal() {
        // The version answer starts with a screen clear.
        SimulatedRadio radio({"--version-text", "\\x1b[2JV1\\r\\n"});
        WriteFile(File("station.json"), Profile({{"url", QJsonObject{{"url", "http://station"}}}}));
        // The password goes in through a file, never an argument.
        WriteFile(File("station.dealer"), "470258\n");
        const QString log = File("station-log.jsonl");
        // Removed, so the mode checked at the end is one the station set.
        QFile::remove(log);
        QProcess station;
        // Under umask 022 the log's 0600 comes from the station itself.
        station.setChildProcessModifier(UsualUmask);
        station.start(kCli, {"--port", radio.path(), "--dealer-file", File("station.dealer"), "station",
                             File("station.json"), "--log", log});
        QStringList shown;
        bool sawChild = false;
        QByteArray out;
        const QDeadlineTimer deadline(60'000);
        // Polls until "programmed" appears on stdout, or for at most 60 s.
        while (!out.contains("programmed") && !deadline.hasExpired()) {
            // The station and its children; other programs on the machine are not ours to judge.
            for (const qint64 pid : StationAndChildren(station.processId())) {
                // A process's arguments, separated by NUL bytes.
                QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray arguments = file.readAll();
                // Any argument list holding the password is recorded, with NULs turned into
                // spaces.
                if (arguments.contains("470258"))
                    shown << QString::fromUtf8(arguments).replace('\0', ' ');
                // A child whose arguments name the port shows the station ran one, so the check
                // above covered a real child.
                sawChild =
                    sawChild || (pid != station.processId() && arguments.contains(radio.path().toUtf8()));
            }
            // Waiting at most 20 ms per turn paces the polling and gathers stdout.
            station.waitForReadyRead(20);
            out += station.readAllStandardOutput();
        }
        QVERIFY2(station.processId() > 0, out.constData());
        ::kill(static_cast<pid_t>(station.processId()), SIGINT);
        QVERIFY(station.waitForFinished(30'000));
        out += station.readAllStandardOutput();
        QCOMPARE(station.exitCode(), 0);
        // The escaped version answer, two spaces, then "programmed".
        QVERIFY2(out.contains("\\x1b[2JV1  programmed"), out.constData());
        QVERIFY(!out.contains('\x1b'));
        QVERIFY(sawChild);
        // No process showed the password at any poll.
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join('\n')));
        // The log is the owner's alone.
        QCOMPARE(ModeOf(log), mode_t(0600));
        // The log holds a JSON record with result "programmed".
        QVERIFY(ReadAll(log).contains("\"result\":\"programmed\""));
    }

    // A dealer who reads Chinese gets every human text in Chinese: no English word outside what
    // was typed and what the radio holds. Scripts read the same JSON in either language.
    void chineseRunsSpeakChinese_data() {
        // Empty means the simulated radio's own port.
        QTest::addColumn<QString>("port"); // empty: a simulated radio's
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        WriteFile(File("zh-poc.json"),
                  Profile({{"url", QJsonObject{{"url", "u"}}}, {"gps", QJsonObject{{"mode", "poc"}}}}));
        WriteFile(File("zh-no-profile.json"), R"({"format": "something else"})");
        // Successful runs and every kind of refusal.
        QTest::newRow("read") << QString() << QStringList{"read", "main"} << 0;
        QTest::newRow("write") << QString() << QStringList{"write", "url", "http://ptt.example.com/zh"} << 0;
        QTest::newRow("number out of range")
            << QString() << QStringList{"write", "main", "--ip", "1.2.3.999", "--password", "pw"} << 2;
        QTest::newRow("option that needs another")
            << QString() << QStringList{"write", "gps", "--mode", "poc", "--phone", "1"} << 2;
        QTest::newRow("unknown command") << QString() << QStringList{"frob"} << 2;
        QTest::newRow("field its GPS mode does not write")
            << QString() << QStringList{"load", "--no-backup", "--set", "gps.phone=1", File("zh-poc.json")}
            << 2;
        QTest::newRow("no profile") << QString() << QStringList{"verify", File("zh-no-profile.json")} << 2;
        QTest::newRow("dealer password too long")
            << QString() << QStringList{"--dealer", "12345678", "read", "main"} << 2;
        QTest::newRow("dealer file not there")
            << QString() << QStringList{"--dealer-file", File("no-such.dealer"), "read", "main"} << 2;
        // A port that does not exist is refused with exit 6.
        QTest::newRow("port not there") << File("no-such-tty") << QStringList{"read", "main"} << 6;
        QTest::newRow("text the radio cannot hold")
            << QString() << QStringList{"write", "url", "http://example.com/\U0001F600"} << 2;
    }
    // Each row is run four times: in Chinese and in English, each with and without --json.
    void chineseRunsSpeakChinese() {
        QFETCH(QString, port);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        SimulatedRadio radio;
        // The row's port, or the simulator's when the row gives none.
        const QStringList command = QStringList{"--port", port.isEmpty() ? radio.path() : port} + arguments;
        // PTTPROG_LANG chooses the language; json adds --json before the command.
        const auto run = [&command](const char* language, bool json) {
            return RunCli(json ? QStringList{"--json"} + command : command,
                          {{}, kCli, {}, EnvironmentWith("PTTPROG_LANG", QString::fromLatin1(language))});
        };

        const CliRun chinese = run("zh", false);
        QCOMPARE(chinese.exitCode, exitCode);
        // The stderr text holds no English words beyond what was typed.
        QVERIFY2(EnglishWords(QString::fromUtf8(chinese.err), command).isEmpty(), chinese.err.constData());
        const CliRun chineseJson = run("zh", true);
        QCOMPARE(chineseJson.exitCode, exitCode);
        // In JSON the human texts are the message and the detail.
        const QString human = chineseJson.message() + '\n' + chineseJson.json().value("detail").toString();
        // An empty message would make the word check pass trivially.
        QVERIFY2(!chineseJson.message().isEmpty(), chineseJson.out.constData());
        QVERIFY2(EnglishWords(human, command).isEmpty(), qPrintable(human));

        const CliRun englishJson = run("en", true);
        // Apart from message and detail, the JSON is the same in both languages.
        QCOMPARE(WithoutHumanTexts(chineseJson.json()), WithoutHumanTexts(englishJson.json()));
        // And the other way: in English no Chinese but what was typed (a reader of English gets
        // no half-Chinese message from the radio's exchange).
        static const QRegularExpression chineseText(
            QStringLiteral("[\\x{3400}-\\x{9fff}\\x{ff01}-\\x{ff5e}]"));
        // The English run in text mode.
        const CliRun english = run("en", false);
        QCOMPARE(english.exitCode, exitCode);
        // chineseText matches CJK Unified Ideographs, Extension A included, and fullwidth ASCII
        // forms; none may appear in English output.
        for (const QString& said : {QString::fromUtf8(english.err), englishJson.message(),
                                    englishJson.json().value("detail").toString()})
            QVERIFY2(!said.contains(chineseText), qPrintable(said));
        // Both languages use the same keys.
        QCOMPARE(chineseJson.json().keys(), englishJson.json().keys());
    }

    // A read interrupted while waiting on a silent radio must close and exit normally.
    void interruptClosesAndExits() {
        SimulatedRadio radio({"--silent"});
        QProcess cli;
        cli.start(kCli, {"--port", radio.path(), "--trace", "read", "main"});
        QByteArray err;
        // The signal comes once the port is open and a byte has been sent.
        QTRY_VERIFY_WITH_TIMEOUT(HasSent(cli, err), 10'000);
        ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
        QVERIFY(cli.waitForFinished(10'000));
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        // 130 is 128 + SIGINT, returned as a normal exit.
        QCOMPARE(cli.exitCode(), 130);
    }
};

// A core application without a GUI: the tests need an event loop for QProcess but no display.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
