// The simulated radio, driven from the program's end of a real pseudo-terminal.

#include "program_side.h"
#include "sim/radio.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

using namespace pttprog::sim;

namespace {

// Milliseconds for each wait; exchange() spends it across both of its waits, and the QTRY checks
// use it as their limit.
constexpr int kTimeout = 5000;
// The login prefix followed by the default dealer password, which the login rows show is the right
// one.
const QByteArray kLogin = QByteArrayLiteral("DLHK_DMM470258");
const QByteArray kVersion = QByteArrayLiteral("Ver_R");
const QByteArray kAck = QByteArrayLiteral("\x06");

std::vector<std::string> argsFrom(const QStringList& args) {
    std::vector<std::string> list;
    for (const QString& arg : args)
        list.push_back(arg.toStdString());
    return list;
}

// A flag list that fails to parse stops the whole run with qFatal, so a mistyped fixture cannot
// pass as a radio that ignores the flag.
Options optionsFrom(const QStringList& args) {
    const CommandLine parsed = parseCommandLine(argsFrom(args));
    if (!parsed.error.empty())
        qFatal("bad test arguments: %s", parsed.error.c_str());
    return parsed.options;
}

QByteArray memory(const Radio& radio, uint16_t address, uint16_t count) {
    return bytes(radio.memory(address, count));
}

// Only the latest heard command counts, and only when it equals the whole command sent; a command
// the radio took in as two pieces never matches.
bool hasHeard(const Radio& radio, const QByteArray& command) {
    const auto heard = radio.heard();
    return !heard.empty() && bytes(heard.back()) == command;
}

bool hasIgnored(const Radio& radio) {
    for (const Frame& frame : radio.frames())
        if (frame.direction == Direction::Ignored)
            return true;
    return false;
}

// What the radio put on the line after the last command it heard (it logs its answer before
// sending it, so this is final once that command shows as heard).
QByteArray answerToLastCommand(const Radio& radio) {
    QByteArray answer;
    for (const Frame& frame : radio.frames()) {
        // Each heard command restarts the collection, so only Sent frames after the last heard one
        // are joined; with none, the answer is empty.
        if (frame.direction == Direction::Heard)
            answer.clear();
        else if (frame.direction == Direction::Sent)
            answer += bytes(frame.bytes);
    }
    return answer;
}

QByteArray versionText() {
    return QByteArray::fromStdString(Options{}.versionText);
}

} // namespace

class TestSim : public QObject {
    Q_OBJECT

private:
    // Sends one command and waits until the radio has taken it in and its whole answer, if
    // any, has arrived; then forgets it, so the next command starts clean.
    static QByteArray exchange(Radio& radio, ProgramSide& side, const QByteArray& command) {
        // Dropping earlier bytes and frames first keeps a previous answer, or a command logged
        // earlier, from satisfying the waits below.
        side.forget();
        radio.clearFrames();
        side.send(command);
        // One deadline covers both waits, so a whole exchange takes at most kTimeout; on expiry
        // whatever arrived is returned and the caller's comparison fails.
        QDeadlineTimer deadline(kTimeout);
        while (!hasHeard(radio, command) && !deadline.hasExpired())
            QTest::qWait(5);
        // Taken only after the command shows as heard; an empty answer ends the next wait at once,
        // which is how unanswered commands return an empty array.
        const QByteArray answer = answerToLastCommand(radio);
        // Only the byte count is compared, e.g. 12 bytes for an eight-byte read after its
        // four-byte header; the contents are left to the caller's check.
        while (side.received().size() < answer.size() && !deadline.hasExpired())
            QTest::qWait(5);
        return side.received();
    }

private slots:
    // Only the exact default password logs in: a prefix or a longer string is answered ERROR and
    // leaves the login count at zero.
    void login_data() {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("right") << QByteArray("470258") << kAck << true;
        QTest::newRow("wrong") << QByteArray("470259") << QByteArray("ERROR") << false;
        QTest::newRow("start of the right one") << QByteArray("4702") << QByteArray("ERROR") << false;
        QTest::newRow("right one and more") << QByteArray("4702581") << QByteArray("ERROR") << false;
    }
    void login() {
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, reply);
        QFETCH(bool, loggedIn);
        Radio radio;
        ProgramSide side(radio.path());
        QCOMPARE(exchange(radio, side, "DLHK_DMM" + password), reply);
        QCOMPARE(radio.loggedIn(), loggedIn);
        QCOMPARE(radio.loginCount(), loggedIn ? 1 : 0);
    }

    // The second read starts at 0x0200, which is 512, the image size memoryFileRoundTrip checks,
    // so both bytes lie past its end.
    void readRepliesHeaderThenMemory() {
        Radio radio;
        ProgramSide side(radio.path());
        QCOMPARE(exchange(radio, side, kLogin), kAck);
        // 0x0048 holds the dealer password as a counted field, so 8 bytes read there come back as
        // length 6, "470258" and one 0xFF, after the echoed four-byte header.
        const QByteArray frame = QByteArray::fromHex("52004808");
        QCOMPARE(exchange(radio, side, frame), frame + "\x06"
                                                       "470258\xFF");
        // Past the end of memory reads as erased.
        QCOMPARE(exchange(radio, side,
                          QByteArray::fromHex("520200"
                                              "02")),
                 QByteArray::fromHex("52020002FFFF"));
    }

    void writeStoresAndChangesTheDealerPassword() {
        Radio radio;
        ProgramSide side(radio.path());
        QCOMPARE(exchange(radio, side, kLogin), kAck);
        // This header writes three bytes at 0x0010; reading four back shows the write stops at its
        // count and leaves the next byte erased.
        QCOMPARE(exchange(radio, side, QByteArray::fromHex("57001003") + "abc"), kAck);
        QCOMPARE(memory(radio, 0x0010, 4), QByteArray("abc\xFF"));

        // Writing length 2 and "xy" over the password field leaves the old "0258" behind it, yet
        // the radio takes the password by its length byte: the old login now fails and "xy"
        // succeeds.
        QCOMPARE(exchange(radio, side, QByteArray::fromHex("5700480302") + "xy"), kAck);
        QCOMPARE(memory(radio, 0x0048, 8), QByteArray("\x02xy"
                                                      "0258\xFF"));
        QCOMPARE(exchange(radio, side, kLogin), QByteArray("ERROR"));
        QCOMPARE(exchange(radio, side, "DLHK_DMMxy"), kAck);
    }

    // Before any login a read gets no answer and a write gets none and stores nothing, while the
    // version query is still answered.
    void onlyTheVersionQueryNeedsNoLogin() {
        Radio radio;
        ProgramSide side(radio.path());
        QCOMPARE(exchange(radio, side, QByteArray::fromHex("52001003")), QByteArray());
        QCOMPARE(exchange(radio, side, QByteArray::fromHex("57001003") + "abc"), QByteArray());
        QCOMPARE(memory(radio, 0x0010, 3), QByteArray("\xFF\xFF\xFF"));
        QCOMPARE(exchange(radio, side, kVersion), versionText());
    }

    // The cable stays, radios come and go on it: an unplugged radio's session is over, and a
    // new one comes erased, with the initial dealer password, whatever the last one held.
    void radiosComeAndGoOnTheCable() {
        // --password sets the dealer password a fresh radio starts with, so the login here uses
        // 1234.
        Radio radio(optionsFrom({"--password", "1234"}));
        ProgramSide side(radio.path());
        QCOMPARE(exchange(radio, side, "DLHK_DMM1234"), kAck);
        QCOMPARE(exchange(radio, side, QByteArray::fromHex("57001003") + "abc"), kAck);
        QCOMPARE(exchange(radio, side, QByteArray::fromHex("5700480302") + "xy"), kAck);
        // Unplugging ends the session but keeps the radio's memory: once plugged back, a read
        // stays unanswered until a new login, which needs the password written before.
        radio.setPresent(false);
        QVERIFY(!radio.present() && !radio.loggedIn());
        radio.setPresent(true);
        QCOMPARE(exchange(radio, side, QByteArray::fromHex("52001003")), QByteArray()); // no session
        QCOMPARE(exchange(radio, side, "DLHK_DMMxy"), kAck); // the same radio, its own password

        radio.setPresent(false);
        // A fresh radio's memory is reset: the password field returns to length 4 and "1234", and
        // the bytes written at 0x0010 read as erased.
        radio.plugInFreshRadio();
        QVERIFY(radio.present() && !radio.loggedIn());
        QCOMPARE(memory(radio, 0x0048, 8), QByteArray("\x04"
                                                      "1234\xFF\xFF\xFF"));
        QCOMPARE(memory(radio, 0x0010, 3), QByteArray(3, '\xFF'));
        QCOMPARE(exchange(radio, side, "DLHK_DMM1234"), kAck);
        QVERIFY(optionsFrom({"--absent"}).absent && !Options{}.absent);
    }

    void sessionEndsWhenTheLineSpeedChanges() {
        // Giving --baud twice lets the radio use both speeds, so 2400 is still a speed it answers
        // at; the session ends only because the line changed.
        Radio radio(optionsFrom({"--baud", "4800", "--baud", "2400"}));
        ProgramSide side(radio.path());
        QCOMPARE(exchange(radio, side, kLogin), kAck);
        side.setSpeed(B2400);
        QTRY_VERIFY_WITH_TIMEOUT(!radio.loggedIn(), kTimeout);
        QCOMPARE(exchange(radio, side, QByteArray::fromHex("52001003")), QByteArray());
    }

    // At 4800, not in the radio's list, the bytes are logged as Ignored and nothing is heard or
    // answered; each listed speed then gets the version text without a login.
    void foreignSpeedGetsNoAnswer() {
        Radio radio(optionsFrom({"--baud=2400,57600"}));
        ProgramSide side(radio.path(), B4800);
        side.send(kVersion);
        QTRY_VERIFY_WITH_TIMEOUT(hasIgnored(radio), kTimeout);
        QVERIFY(answerToLastCommand(radio).isEmpty());
        QVERIFY(radio.heard().empty());
        side.setSpeed(B57600);
        QCOMPARE(exchange(radio, side, kVersion), versionText());
        side.setSpeed(B2400);
        QCOMPARE(exchange(radio, side, kVersion), versionText());
    }

    // --echo makes the radio send each command back; ATE0 turns that off, so the version query in
    // the same burst is answered without its echo.
    void echoesUntilEchoOff() {
        Radio radio(optionsFrom({"--echo"}));
        ProgramSide side(radio.path());
        QCOMPARE(exchange(radio, side, "AT\r"), QByteArray("AT\r"));
        // One burst with two commands: both taken, in order.
        QCOMPARE(exchange(radio, side, "ATE0\rVer_R"), "ATE0\r" + versionText());
        QCOMPARE(radio.heard(),
                 (std::vector<std::vector<uint8_t>>{{'A', 'T', 'E', '0', '\r'}, {'V', 'e', 'r', '_', 'R'}}));
        QCOMPARE(exchange(radio, side, kVersion), versionText());
    }

    // --memory creates a 512-byte image at once and the write is already in the file while the
    // radio still runs, before the block destroys it.
    void memoryFileRoundTrip() {
        QTemporaryDir dir;
        const QString file = dir.filePath("radio.bin");
        {
            Radio radio(optionsFrom({"--memory", file}));
            QCOMPARE(QFileInfo(file).size(), 512);
            ProgramSide side(radio.path());
            QCOMPARE(exchange(radio, side, kLogin), kAck);
            QCOMPARE(exchange(radio, side, QByteArray::fromHex("57001003") + "abc"), kAck);
            QFile saved(file);
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QCOMPARE(saved.readAll().mid(0x10, 3), QByteArray("abc"));
        }
        // The image wins over the password given.
        Radio radio(optionsFrom({"--memory", file, "--password", "111"}));
        QCOMPARE(memory(radio, 0x0010, 3), QByteArray("abc"));
        ProgramSide side(radio.path());
        // The image still holds the default dealer password at 0x0048, so the default login works
        // although --password asked for 111.
        QCOMPARE(exchange(radio, side, kLogin), kAck);
    }

    // Each row gives flags, whether to log in first, one command, its reply, what 0x0010 to 0x0012
    // hold afterwards, and how many reads at least must bring bytes.
    void faults_data() {
        QTest::addColumn<QStringList>("flags");
        QTest::addColumn<bool>("loginFirst");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("storedAt0x10");
        QTest::addColumn<int>("minDeliveries");
        const QByteArray write = QByteArray::fromHex("57001003") + "abc";
        const QByteArray read = QByteArray::fromHex("52001003");
        const QByteArray erased("\xFF\xFF\xFF");
        QTest::newRow("silent") << QStringList{"--silent"} << false << kVersion << QByteArray() << erased
                                << 0;
        QTest::newRow("ok-login") << QStringList{"--ok-login"} << false << kLogin << QByteArray("OK")
                                  << erased << 1;
        QTest::newRow("nak-writes") << QStringList{"--nak-writes"} << true << write << QByteArray("\x15")
                                    << erased << 1;
        // The range 0011-11 covers only 0x11, so the write is acknowledged but its middle byte
        // stays erased.
        QTest::newRow("ignore-writes") << QStringList{"--ignore-writes", "0011-11"} << true << write << kAck
                                       << QByteArray("a\xFF"
                                                     "c")
                                       << 1;
        // --extra-byte adds a zero byte after the echoed header and the three erased bytes.
        QTest::newRow("extra-byte") << QStringList{"--extra-byte"} << true << read << read + erased + '\0'
                                    << erased << 1;
        QTest::newRow("split") << QStringList{"--split"} << true << read << read + erased << erased << 2;
    }
    void faults() {
        QFETCH(QStringList, flags);
        QFETCH(bool, loginFirst);
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, storedAt0x10);
        QFETCH(int, minDeliveries);
        Radio radio(optionsFrom(flags));
        ProgramSide side(radio.path());
        if (loginFirst)
            QCOMPARE(exchange(radio, side, kLogin), kAck);
        QCOMPARE(exchange(radio, side, command), reply);
        QVERIFY2(side.deliveries() >= minDeliveries, qPrintable(QString::number(side.deliveries())));
        QCOMPARE(memory(radio, 0x0010, 3), storedAt0x10);
    }

    // Only the first write reaching the range goes unstored; a write elsewhere does not use it up.
    void ignoreWritesOnce() {
        // 0x0011 is both ends of the range: the first write covering it leaves "a", 0xFF, "c", and
        // the second stores "xyz" whole.
        Radio radio(optionsFrom({"--ignore-writes-once", "0011-0011"}));
        ProgramSide side(radio.path());
        QCOMPARE(exchange(radio, side, kLogin), kAck);
        QCOMPARE(exchange(radio, side, QByteArray::fromHex("57002001") + "z"), kAck);
        QCOMPARE(exchange(radio, side, QByteArray::fromHex("57001003") + "abc"), kAck);
        QCOMPARE(memory(radio, 0x0010, 3), QByteArray("a\xFF"
                                                      "c"));
        QCOMPARE(exchange(radio, side, QByteArray::fromHex("57001003") + "xyz"), kAck);
        QCOMPARE(memory(radio, 0x0010, 3), QByteArray("xyz"));
        QCOMPARE(memory(radio, 0x0020, 1), QByteArray("z"));
    }

    void hangupAfterDropsTheLine() {
        // The limit counts bytes received: "ATE0\r" takes 5, so only 3 of the version query's 5
        // get in; the radio hears "Ver", answers nothing and hangs up, seen here as POLLHUP or
        // POLLERR.
        Radio radio(optionsFrom({"--hangup-after", "8"}));
        ProgramSide side(radio.path());
        QCOMPARE(exchange(radio, side, "ATE0\r"), QByteArray());
        side.send(kVersion);
        QTRY_VERIFY_WITH_TIMEOUT(side.lineDropped(), kTimeout);
        QVERIFY(radio.hungUp());
        QCOMPARE(radio.bytesReceived(), 8u);
        QCOMPARE(bytes(radio.heard().back()), QByteArray("Ver"));
        QVERIFY(answerToLastCommand(radio).isEmpty());
    }

    // The "all" row mixes --flag value and --flag=value; ranges are hex with or without 0x and
    // leading zeros, and --version-text escapes are decoded.
    void commandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        QTest::newRow("defaults") << QStringList{} << QString();
        QTest::newRow("all") << QStringList{"--baud",
                                            "2400",
                                            "--baud=57600,4800",
                                            "--password",
                                            "1234567",
                                            "--version-text=V\\x312\\r\\n",
                                            "--memory",
                                            "m.bin",
                                            "--link=l",
                                            "--echo",
                                            "--log",
                                            "--silent",
                                            "--ok-login",
                                            "--nak-writes",
                                            "--ignore-writes",
                                            "0x48-004F",
                                            "--ignore-writes-once",
                                            "10-1F",
                                            "--split",
                                            "--extra-byte",
                                            "--hangup-after",
                                            "20"}
                             << QString();
        // Error rows check the exact message: seven password characters pass, eight do not, and a
        // reversed range or a hangup after zero bytes is refused.
        QTest::newRow("unknown") << QStringList{"--fast"} << "unknown argument: --fast";
        QTest::newRow("missing value") << QStringList{"--baud"} << "--baud needs a value";
        QTest::newRow("bad baud") << QStringList{"--baud", "48k"} << "invalid value for --baud: 48k";
        QTest::newRow("long password")
            << QStringList{"--password", "12345678"} << "invalid value for --password: 12345678";
        QTest::newRow("reversed range")
            << QStringList{"--ignore-writes", "50-48"} << "invalid value for --ignore-writes: 50-48";
        QTest::newRow("bad escape") << QStringList{"--version-text", "a\\q"}
                                    << "invalid value for --version-text: a\\q";
        QTest::newRow("no hangup") << QStringList{"--hangup-after", "0"}
                                   << "invalid value for --hangup-after: 0";
    }
    void commandLine() {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        const CommandLine parsed = parseCommandLine(argsFrom(args));
        QCOMPARE(QString::fromStdString(parsed.error), error);
        // Error rows and the defaults row stop here; only the "all" row has its parsed fields
        // checked.
        if (!error.isEmpty() || args.isEmpty())
            return;
        const Options& o = parsed.options;
        // Repeated --baud values accumulate in the order given, a comma list adding each of its
        // speeds.
        QCOMPARE(o.baudRates, (std::vector<uint32_t>{2400, 57600, 4800}));
        QCOMPARE(o.password, std::string("1234567"));
        QCOMPARE(o.versionText, std::string("V12\r\n"));
        QCOMPARE(o.memoryFile, std::string("m.bin"));
        QCOMPARE(o.link, std::string("l"));
        QVERIFY(o.echo && o.log && o.silent && o.okLogin && o.nakWrites && o.split && o.extraByte);
        QVERIFY(o.ignoreWrites && o.ignoreWrites->first == 0x48 && o.ignoreWrites->last == 0x4F);
        QVERIFY(o.ignoreWritesOnce && o.ignoreWritesOnce->first == 0x10 && o.ignoreWritesOnce->last == 0x1F);
        QCOMPARE(o.hangupAfter, std::optional<uint64_t>(20));
    }

    // The executable's first output line is the slave path it opened, and --link makes a symbolic
    // link to it; the version query is answered through that link.
    void executablePrintsPathAndLinks() {
        QTemporaryDir dir;
        const QString link = dir.filePath("radio");
        QProcess process;
        process.start(PTTPROG_SIM_EXECUTABLE, {"--link", link});
        QVERIFY(process.waitForStarted(kTimeout));
        QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine(), kTimeout);
        const QString path = QString::fromLocal8Bit(process.readLine()).trimmed();
        QCOMPARE(QFileInfo(link).symLinkTarget(), path);

        ProgramSide side(link.toStdString());
        side.send(kVersion);
        QTRY_COMPARE_WITH_TIMEOUT(side.received(), versionText(), kTimeout);

        // terminate() sends SIGTERM; the simulator must exit normally with code 0 and remove the
        // link it made.
        process.terminate();
        QVERIFY(process.waitForFinished(kTimeout));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(link) && !QFileInfo(link).isSymLink());
    }
};

// Runs with a QCoreApplication and no GUI; test_sim.moc is included because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSim)
#include "test_sim.moc"
