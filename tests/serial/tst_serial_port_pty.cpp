// SerialPort against real kernel pseudo-terminals: the test holds the master side and plays the
// radio; the component opens the slave side like any serial port.

#include "serial/platform/PosixBackend.h"
#include "serial/platform/pty.h"
#include "serial/serial_port.h"
#include "serial_test_support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>
#include <asm/termbits.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <numeric>
#include <sys/wait.h>
#include <unistd.h>

using namespace pttprog;
using pttprog::platform::PseudoTerminal;
using pttprog::test::PortRecorder;

using CommSetup = std::function<void(SerialPort&)>;
// Registers the setup lambdas and OpenFailure so they can be used in QTest data columns.
Q_DECLARE_METATYPE(CommSetup)
Q_DECLARE_METATYPE(pttprog::OpenFailure)

namespace {

// The main window's configuration: the three differences from the defaults.
void configureLikeTheLink(SerialPort& comm, const std::string& path) {
    comm.setPortName(QString::fromStdString(path));
    comm.setBaudRate(57600);
    comm.setXonXoffOutputFlow(false);
    comm.setXonXoffInputFlow(false);
}

// Reads the slave side's current termios and keeps only the control flags.
uint32_t slaveCflag(const PseudoTerminal& pty) {
    return pty.slaveTermios().value().cflag;
}

// A pseudo-terminal whose slave side the component is set to open, as the main window's port.
struct PtyComm {
    PtyComm()
        : events(comm) {
        configureLikeTheLink(comm, pty.slavePath());
    }
    // Declared first so the slave path exists when the constructor body configures comm. events,
    // built last, hooks comm's callbacks.
    PseudoTerminal pty;
    SerialPort comm;
    PortRecorder events;
};

// Keeps a port open in a child process until destroyed.
class PortHeldByOtherProcess {
public:
    // Builds two close-on-exec pipes. The child reports through the first whether it could open
    // the port, then reads the second until the parent closes its write end.
    explicit PortHeldByOtherProcess(const std::string& path) {
        int ends[2];
        // If a pipe cannot be made, the object stays empty: there is no child and held() is false.
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return;
        platform::UniqueFd readyIn(ends[0]);
        platform::UniqueFd readyOut(ends[1]);
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return;
        platform::UniqueFd releaseIn(ends[0]);
        release_.reset(ends[1]);
        child_ = ::fork();
        // In the child, holdUntilReleased never returns, while the parent carries on below.
        if (child_ == 0)
            holdUntilReleased(path, readyOut, releaseIn);
        // The parent drops its copies of the child's ends. With readyOut closed, a child that dies
        // before answering makes the read return 0 instead of blocking, and held_ stays false. The
        // same happens when fork failed.
        readyOut.reset();
        releaseIn.reset();
        char status = 'n';
        held_ = ::read(readyIn.get(), &status, 1) == 1 && status == 'y';
    }
    // Closing release_ ends the child's blocking read, so the child lets go of the port and exits,
    // and waitpid then reaps it. child_ is positive only when fork succeeded.
    ~PortHeldByOtherProcess() {
        release_.reset();
        if (child_ > 0)
            ::waitpid(child_, nullptr, 0);
    }
    bool held() const { return held_; }

private:
    // The inner braces close the opened port before _exit, which runs no destructors or exit
    // handlers.
    [[noreturn]] void holdUntilReleased(const std::string& path, platform::UniqueFd& readyOut,
                                        platform::UniqueFd& releaseIn) {
        // The child inherited the parent's write end of the release pipe. It must close that end,
        // or its own read would never see end-of-file.
        release_.reset();
        {
            // Opens the port through the backend directly, with 4096-byte buffers. opened.port is
            // set only when the open succeeds.
            auto opened = platform::PosixBackend().open(path, 4096, 4096);
            const char status = opened.port ? 'y' : 'n';
            [[maybe_unused]] auto written = ::write(readyOut.get(), &status, 1);
            char done;
            [[maybe_unused]] auto got = ::read(releaseIn.get(), &done, 1); // returns when the parent lets go
        }
        ::_exit(0);
    }

    // Holds the pid fork returned in the parent, and stays -1 if a pipe or the fork failed.
    pid_t child_ = -1;
    platform::UniqueFd release_;
    bool held_ = false;
};

} // namespace

class SerialPortOnPty : public QObject {
    Q_OBJECT

private slots:
    void openTwiceRefusesAndStaysUsable();
    void closeIsIdempotent();
    void sendRefused_data();
    void sendRefused();
    void baudRateAppliedAtOpenAndWhileOpen();
    void parityStoredOnlyWhileOpen();
    void lineSettingsReachTheTerminal_data();
    void lineSettingsReachTheTerminal();
    void portNamesMapToDevices_data();
    void portNamesMapToDevices();
    void longBurstArrivesInFullChunks();
    void burstArrivesAsOneChunk();
    void bytesAwaitingDeliveryAreCounted();
    void readTimeoutsDecideChunks_data();
    void readTimeoutsDecideChunks();
    void sendQueueEmptyAfterOpenAndAfterWrites();
    void blocksAreWrittenWholeInCallOrder();
    void closeWhileReplyArrives();
    void regularFileIsNotACommPort();
    void openRefused_data();
    void openRefused();
    void peerHangUpRequestsHangup();
    void openCloseCyclesLeaveNothingBehind();
    void destructorClosesOpenPort();
};

void SerialPortOnPty::openTwiceRefusesAndStaysUsable() {
    PtyComm fixture;
    auto& [pty, comm, events] = fixture;
    comm.open();
    try {
        comm.open();
        QFAIL("second open did not throw");
    } catch (const SerialError& error) {
        // The second open throws with this message, and the first session keeps working, shown by
        // a block reaching the master.
        QCOMPARE(QByteArray(error.what()), QByteArray("This serial port already opened"));
    }
    QVERIFY(comm.isOpen());
    QVERIFY(comm.send("ATE0\r", 5));
    QCOMPARE(test::readFromMaster(pty, 5), QByteArray("ATE0\r"));
}

// Closing a never-opened port and closing twice in a row are both no-ops. The final open shows the
// device was released.
void SerialPortOnPty::closeIsIdempotent() {
    PtyComm fixture;
    auto& [pty, comm, events] = fixture;
    comm.close();
    QVERIFY(!comm.isOpen());
    comm.open();
    comm.close();
    comm.close();
    QVERIFY(!comm.isOpen());
    comm.open(); // the port was released, so it opens again
    QVERIFY(comm.isOpen());
}

// Three refused cases: never opened, opened and then closed, and open but with a zero length.
void SerialPortOnPty::sendRefused_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("closedAgain");
    QTest::addColumn<int>("length");
    QTest::newRow("before open") << false << false << 4;
    QTest::newRow("after close") << true << true << 4;
    QTest::newRow("length 0 while open") << true << false << 0;
}

void SerialPortOnPty::sendRefused() {
    QFETCH(bool, open);
    QFETCH(bool, closedAgain);
    QFETCH(int, length);
    PtyComm fixture;
    auto& [pty, comm, events] = fixture;
    if (open)
        comm.open();
    if (closedAgain)
        comm.close();
    // Each case must be refused outright, before anything is queued.
    QVERIFY(!comm.send("ping", static_cast<quint16>(length)));
    // A later block proves nothing of the refused one went out before it.
    comm.close();
    comm.open();
    QVERIFY(comm.send("!", 1));
    // Reads exactly one byte. If any byte of "ping" had gone out, it would come first and the
    // comparison would fail.
    QCOMPARE(test::readFromMaster(pty, 1), QByteArray("!"));
}

void SerialPortOnPty::baudRateAppliedAtOpenAndWhileOpen() {
    PtyComm fixture;
    auto& [pty, comm, events] = fixture;
    comm.setBaudRate(4800);
    // Records the slave's baud rate before any open, to compare with it after close.
    const uint32_t found = pty.slaveBaudRate();
    QVERIFY(found != 4800); // stored only while closed
    comm.open();
    QCOMPARE(pty.slaveBaudRate(), 4800u);
    comm.setBaudRate(115200);
    QCOMPARE(pty.slaveBaudRate(), 115200u);
    comm.setBaudRate(250000); // no standard speed code: needs the arbitrary-rate interface
    QCOMPARE(pty.slaveBaudRate(), 250000u);
    comm.close(); // the line as it was found
    QCOMPARE(pty.slaveBaudRate(), found);
    comm.setBaudRate(57600);
    // A baud rate set while the port is closed changes only the stored value.
    QCOMPARE(pty.slaveBaudRate(), found);
    QCOMPARE(comm.baudRate(), 57600u);
}

void SerialPortOnPty::parityStoredOnlyWhileOpen() {
    PtyComm fixture;
    auto& [pty, comm, events] = fixture;
    comm.open();
    // While the port is open, a parity change is only stored, and the control flags stay as they
    // were.
    const uint32_t before = slaveCflag(pty);
    comm.setParity(Parity::Mark);
    QCOMPARE(comm.parity(), Parity::Mark);
    QCOMPARE(slaveCflag(pty), before);
    // The next line change carries the stored parity along.
    comm.setStopBits(StopBits::Two);
    // Mark parity is PARODD plus CMSPAR. Seeing both along with CSTOPB shows that the stop-bit
    // change applied the parity stored earlier.
    QCOMPARE(slaveCflag(pty) & (PARODD | CMSPAR | CSTOPB), uint32_t{PARODD | CMSPAR | CSTOPB});
}

void SerialPortOnPty::lineSettingsReachTheTerminal_data() {
    QTest::addColumn<CommSetup>("setup");
    QTest::addColumn<uint32_t>("cflagMask");
    QTest::addColumn<uint32_t>("cflag");
    QTest::addColumn<uint32_t>("iflagMask");
    QTest::addColumn<uint32_t>("iflag");
    const uint32_t flow = IXON | IXOFF;
    // Each row gives a mask and the bits expected under it, first for the control flags and then
    // for the input flags. The unchanged setup expects one stop bit, no hardware flow, neither
    // parity bit and both XON/XOFF flags off.
    const uint32_t parity = PARODD | CMSPAR;
    // A pseudo-terminal always shows 8 data bits and no parity generation, so those two are
    // checked through the scripted backend instead.
    QTest::newRow("main window's settings")
        << CommSetup([](SerialPort&) {}) << uint32_t{CSTOPB | CRTSCTS | parity} << 0u << flow << 0u;
    // The output switch maps to IXON and the input switch to IXOFF, as the IXON-only result of the
    // next row shows.
    QTest::newRow("software flow both ways") << CommSetup([](SerialPort& c) {
        c.setXonXoffOutputFlow(true);
        c.setXonXoffInputFlow(true);
    }) << 0u << 0u << flow << flow;
    QTest::newRow("software flow out only") << CommSetup([](SerialPort& c) { c.setXonXoffOutputFlow(true); })
                                            << 0u << 0u << flow << uint32_t{IXON};
    // Parity maps onto two bits: odd sets PARODD, even sets neither, mark sets both, and space
    // sets CMSPAR alone.
    QTest::newRow("odd parity") << CommSetup([](SerialPort& c) { c.setParity(Parity::Odd); }) << parity
                                << uint32_t{PARODD} << 0u << 0u;
    QTest::newRow("even parity") << CommSetup([](SerialPort& c) { c.setParity(Parity::Even); }) << parity
                                 << 0u << 0u << 0u;
    QTest::newRow("mark parity") << CommSetup([](SerialPort& c) { c.setParity(Parity::Mark); }) << parity
                                 << parity << 0u << 0u;
    QTest::newRow("space parity") << CommSetup([](SerialPort& c) { c.setParity(Parity::Space); }) << parity
                                  << uint32_t{CMSPAR} << 0u << 0u;
    QTest::newRow("parity check") << CommSetup([](SerialPort& c) { c.setParityCheck(true); }) << 0u << 0u
                                  << uint32_t{INPCK} << uint32_t{INPCK};
    // termios has a single stop-bit flag, so 1.5 and 2 stop bits both set CSTOPB.
    QTest::newRow("1.5 stop bits") << CommSetup([](SerialPort& c) { c.setStopBits(StopBits::OneAndHalf); })
                                   << uint32_t{CSTOPB} << uint32_t{CSTOPB} << 0u << 0u;
    QTest::newRow("2 stop bits") << CommSetup([](SerialPort& c) { c.setStopBits(StopBits::Two); })
                                 << uint32_t{CSTOPB} << uint32_t{CSTOPB} << 0u << 0u;
    // CTS output flow and RTS handshake both map to the single CRTSCTS flag.
    QTest::newRow("CTS output flow") << CommSetup([](SerialPort& c) { c.setCtsOutputFlow(true); })
                                     << uint32_t{CRTSCTS} << uint32_t{CRTSCTS} << 0u << 0u;
    QTest::newRow("RTS handshake") << CommSetup([](SerialPort& c) { c.setRtsControl(RtsControl::Handshake); })
                                   << uint32_t{CRTSCTS} << uint32_t{CRTSCTS} << 0u << 0u;
}

void SerialPortOnPty::lineSettingsReachTheTerminal() {
    QFETCH(CommSetup, setup);
    QFETCH(uint32_t, cflagMask);
    QFETCH(uint32_t, cflag);
    QFETCH(uint32_t, iflagMask);
    QFETCH(uint32_t, iflag);
    PtyComm fixture;
    auto& [pty, comm, events] = fixture;
    // The XON and XOFF characters are moved away from their defaults, so vstart and vstop show
    // that they were really applied.
    comm.setXonChar(0x01);
    comm.setXoffChar(0x02);
    setup(comm);
    comm.open();
    // Only the bits under each mask are compared; the rest are left to the other rows.
    const auto seen = pty.slaveTermios().value();
    QCOMPARE(seen.cflag & cflagMask, cflag);
    QCOMPARE(seen.iflag & iflagMask, iflag);
    // Always a raw line: nothing echoed or edited, reads wake on the first byte.
    QCOMPARE(seen.lflag, 0u);
    QCOMPARE(seen.oflag, 0u);
    QCOMPARE(seen.cflag & (CREAD | CLOCAL), uint32_t{CREAD | CLOCAL});
    QCOMPARE(int(seen.vmin), 1);
    QCOMPARE(int(seen.vstart), 0x01);
    QCOMPARE(int(seen.vstop), 0x02);
}

void SerialPortOnPty::portNamesMapToDevices_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("relative");
    QTest::newRow("absolute path") << QString() << false;
    QTest::newRow("device prefix, absolute path") << QStringLiteral("\\\\.\\") << false;
    QTest::newRow("path relative to the working directory") << QString() << true;
    QTest::newRow("device prefix, relative path") << QStringLiteral("\\\\.\\") << true;
}

void SerialPortOnPty::portNamesMapToDevices() {
    QFETCH(QString, prefix);
    QFETCH(bool, relative);
    PseudoTerminal pty;
    QString name = QString::fromStdString(pty.slavePath());
    QVERIFY(name.startsWith(QStringLiteral("/dev/")));
    // A name with a slash is a path as given, so "pts/N" is found from /dev as working directory.
    const QString workingDirectory = QDir::currentPath();
    // Restores the working directory on every exit from the test, including a failed check's early
    // return.
    auto restore = qScopeGuard([&] { QDir::setCurrent(workingDirectory); });
    if (relative) {
        // mid(5) drops "/dev/" and leaves pts/N, which resolves only with /dev as the working
        // directory.
        name = name.mid(5);
        QVERIFY(QDir::setCurrent(QStringLiteral("/dev")));
    }
    SerialPort comm;
    // Gives the link settings first; the port name is then replaced by the form under test.
    configureLikeTheLink(comm, pty.slavePath());
    comm.setPortName(prefix + name);
    comm.open();
    QVERIFY(comm.send("x", 1));
    QCOMPARE(test::readFromMaster(pty, 1), QByteArray("x"));
}

void SerialPortOnPty::longBurstArrivesInFullChunks() {
    PtyComm fixture;
    auto& [pty, comm, events] = fixture;
    comm.open();
    const QByteArray burst = test::patternBytes(5000);
    QVERIFY(test::writeToMaster(pty, burst));
    // 5000 bytes in 2048-byte chunks make two full chunks, with 5000 − 4096 = 904 bytes left for a
    // third.
    QTRY_COMPARE_WITH_TIMEOUT(events.received().size(), burst.size(), 10000);
    QCOMPARE(events.chunks.size(), 3);
    QCOMPARE(events.chunks[0].size(), 2048);
    QCOMPARE(events.chunks[1].size(), 2048);
    QCOMPARE(events.chunks[2].size(), 904);
    QCOMPARE(events.received(), burst);
    // Every callback saw a zero byte right after the chunk's last byte.
    QVERIFY(events.chunksTerminated);
}

void SerialPortOnPty::burstArrivesAsOneChunk() {
    PtyComm fixture;
    auto& [pty, comm, events] = fixture;
    comm.open();
    // A 0 byte inside the data is delivered like any other.
    const QByteArray reply = QByteArray("\x06\x00 reply", 8) + test::patternBytes(40);
    QVERIFY(test::writeToMaster(pty, reply));
    QTRY_VERIFY_WITH_TIMEOUT(!events.chunks.isEmpty(), 10000);
    QCOMPARE(events.chunks, QList<QByteArray>{reply});
    QVERIFY(events.chunksTerminated);
}

// Received bytes count as pending from the moment the port takes them until the data event
// fires, with no gap between the chunk being completed and its hand-over to this thread.
void SerialPortOnPty::bytesAwaitingDeliveryAreCounted() {
    PtyComm fixture;
    auto& [pty, comm, events] = fixture;
    comm.setReadIntervalTimeout(0); // no time-outs: only a full buffer completes a chunk
    const auto pending = [&comm = comm] { return int(comm.pendingReceiveBytes()); };
    comm.open();
    QCOMPARE(pending(), 0);
    QVERIFY(test::writeToMaster(pty, test::patternBytes(100)));
    // 100 bytes are fewer than a 2048-byte chunk, so they stay pending and nothing is delivered.
    QTRY_COMPARE_WITH_TIMEOUT(pending(), 100, 10000);
    QVERIFY(events.chunks.isEmpty());

    // Without the event loop the full chunk stays queued while the next one starts.
    QVERIFY(test::writeToMaster(pty, test::patternBytes(1953)));
    // 100 + 1953 = 2053 bytes are pending. 2048 of them fill one chunk, which is posted but not
    // delivered because this loop only yields and never runs events, and 5 start the next chunk.
    QDeadlineTimer deadline(10000);
    while (pending() != 2053 && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    QCOMPARE(pending(), 2053);
    QVERIFY(events.chunks.isEmpty());

    // Once the event loop runs, the full chunk is delivered and only the 5 bytes of the unfinished
    // chunk stay counted.
    QTRY_COMPARE_WITH_TIMEOUT(events.chunks.size(), 1, 10000);
    QCOMPARE(pending(), 5);
    comm.close(); // an incomplete chunk is dropped
    QCOMPARE(pending(), 0);
}

void SerialPortOnPty::readTimeoutsDecideChunks_data() {
    QTest::addColumn<quint32>("interval");
    QTest::addColumn<quint32>("multiplier");
    QTest::addColumn<quint32>("constant");
    QTest::addColumn<QList<int>>("writes");
    QTest::addColumn<QList<int>>("chunks");
    const quint32 atOnce = 0xFFFFFFFF;
    QTest::newRow("interval") << 100u << 0u << 0u << QList<int>{300} << QList<int>{300};
    // 100 + 1948 = 2048 bytes fill the buffer exactly and complete one chunk. The last 10 bytes
    // have no time-out to end them, so the total waited for is 2048.
    QTest::newRow("no time-outs: only a full buffer completes")
        << 0u << 0u << 0u << QList<int>{100, 1948, 10} << QList<int>{2048};
    // With no interval, the 200 constant alone ends the read, and all 100 bytes arrive as one
    // chunk.
    QTest::newRow("total") << 0u << 0u << 200u << QList<int>{100} << QList<int>{100};
    QTest::newRow("at once") << atOnce << 0u << 0u << QList<int>{5} << QList<int>{5};
    QTest::newRow("at once after the first byte")
        << atOnce << atOnce << 1000u << QList<int>{7} << QList<int>{7};
}

void SerialPortOnPty::readTimeoutsDecideChunks() {
    QFETCH(quint32, interval);
    QFETCH(quint32, multiplier);
    QFETCH(quint32, constant);
    QFETCH(QList<int>, writes);
    QFETCH(QList<int>, chunks);
    PtyComm fixture;
    auto& [pty, comm, events] = fixture;
    comm.setReadIntervalTimeout(interval);
    comm.setReadTotalTimeoutMultiplier(multiplier);
    comm.setReadTotalTimeoutConstant(constant);
    comm.open();
    QByteArray sent;
    for (int size : writes) {
        const QByteArray bytes = test::patternBytes(size);
        QVERIFY(test::writeToMaster(pty, bytes));
        sent += bytes;
    }
    // Waits only for the bytes the expected chunks hold. startsWith allows further bytes to stay
    // pending beyond them.
    const int expectedTotal = std::accumulate(chunks.begin(), chunks.end(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(events.received().size(), expectedTotal, 10000);
    QList<int> sizes;
    for (const QByteArray& chunk : events.chunks)
        sizes.append(int(chunk.size()));
    QCOMPARE(sizes, chunks);
    QVERIFY(sent.startsWith(events.received()));
}

void SerialPortOnPty::sendQueueEmptyAfterOpenAndAfterWrites() {
    PtyComm fixture;
    auto& [pty, comm, events] = fixture;
    comm.open();
    QTRY_COMPARE(events.sendQueueEmpty, 1);
    QVERIFY(comm.send("R\x00\x10\x10", 4));
    QCOMPARE(test::readFromMaster(pty, 4), QByteArray("R\x00\x10\x10", 4));
    // The count rises after open, after a written block drains, and again at reopen, because the
    // recorder keeps counting across the close.
    QTRY_COMPARE(events.sendQueueEmpty, 2);
    comm.close();
    comm.open();
    QTRY_COMPARE(events.sendQueueEmpty, 3);
}

void SerialPortOnPty::blocksAreWrittenWholeInCallOrder() {
    PtyComm fixture;
    auto& [pty, comm, events] = fixture;
    comm.open();
    // Far more than the terminal buffers, so the driver takes the blocks in parts.
    QByteArray expected;
    // Twelve blocks of 9000 to 9011 pattern bytes, each prefixed with its index and a colon, come
    // to 108092 bytes. The prefix makes a reordered or merged block show up in the comparison, and
    // each block stays within the quint16 range of the cast.
    for (int i = 0; i < 12; ++i) {
        const QByteArray block = QByteArray::number(i) + ':' + test::patternBytes(9000 + i);
        QVERIFY(comm.send(block.constData(), static_cast<quint16>(block.size())));
        expected += block;
    }
    QCOMPARE(test::readFromMaster(pty, expected.size(), 20000), expected);
}

void SerialPortOnPty::closeWhileReplyArrives() {
    PtyComm fixture;
    auto& [pty, comm, events] = fixture;
    comm.open();
    const QByteArray reply = test::patternBytes(3000);
    // 2500 of the 3000 bytes are written, more than one 2048-byte chunk, and the port is closed
    // while they arrive.
    QVERIFY(test::writeToMaster(pty, reply.left(2500)));
    comm.close();
    QVERIFY(!comm.isOpen());
    // Chunks completed before the close are still delivered; the rest is dropped.
    QCoreApplication::sendPostedEvents();
    // Whatever arrived is a prefix of the reply made of whole 2048-byte chunks, possibly none at
    // all.
    QVERIFY(reply.startsWith(events.received()));
    for (const QByteArray& chunk : events.chunks)
        QCOMPARE(chunk.size(), 2048);

    comm.open();
    events.chunks.clear();
    const QByteArray next("fresh reply");
    QVERIFY(test::writeToMaster(pty, next));
    // The comparison is exact, so no byte from the earlier reply may show up in the new session.
    QTRY_COMPARE_WITH_TIMEOUT(events.received(), next, 10000);
}

void SerialPortOnPty::regularFileIsNotACommPort() {
    QTemporaryFile file;
    QVERIFY(file.open());
    // Descriptors are counted after the temporary file is open, so the check below sees only what
    // the failed open leaves behind.
    const qsizetype descriptors = test::openDescriptorCount();
    SerialPort comm;
    comm.setPortName(file.fileName());
    try {
        comm.open();
        QFAIL("a regular file was opened as a port");
    } catch (const SerialError& error) {
        QCOMPARE(QByteArray(error.what()), QByteArray("File handle is not a comm handle "));
        QCOMPARE(error.reason(), OpenFailure::NotCharDevice);
    }
    QVERIFY(!comm.isOpen());
    QCOMPARE(test::openDescriptorCount(), descriptors);
}

// Who holds the port when the test opens it: nobody, another SerialPort in this process, or a
// child process.
enum class Holder { Nobody, SecondComponent, OtherProcess };
Q_DECLARE_METATYPE(Holder)

void SerialPortOnPty::openRefused_data() {
    QTest::addColumn<bool>("missing");
    QTest::addColumn<Holder>("holder");
    QTest::addColumn<OpenFailure>("reason");
    QTest::newRow("no such device") << true << Holder::Nobody << OpenFailure::NotFound;
    QTest::newRow("held by another component") << false << Holder::SecondComponent << OpenFailure::Busy;
    QTest::newRow("held by another process") << false << Holder::OtherProcess << OpenFailure::Busy;
}

void SerialPortOnPty::openRefused() {
    QFETCH(bool, missing);
    QFETCH(Holder, holder);
    QFETCH(OpenFailure, reason);
    PseudoTerminal pty;
    // The missing case appends a suffix, so the path names no existing device.
    const std::string path = missing ? pty.slavePath() + "-missing" : pty.slavePath();

    SerialPort first;
    configureLikeTheLink(first, path);
    std::unique_ptr<PortHeldByOtherProcess> other;
    if (holder == Holder::SecondComponent)
        first.open();
    if (holder == Holder::OtherProcess) {
        other = std::make_unique<PortHeldByOtherProcess>(path);
        // The row fails if the child could not open the port, because the refusal below would then
        // prove nothing.
        QVERIFY(other->held());
    }

    // Counted after any holder is in place, so only the refused attempt is measured.
    const qsizetype descriptors = test::openDescriptorCount();
    SerialPort comm;
    configureLikeTheLink(comm, path);
    try {
        comm.open();
        QFAIL("the port opened");
    } catch (const SerialError& error) {
        QCOMPARE(QByteArray(error.what()), QByteArray("Error opening serial port"));
        QCOMPARE(error.reason(), reason);
        // The refusal carries the system's own error code, which is nonzero in every row.
        QVERIFY(error.systemError() != 0);
    }
    QVERIFY(!comm.isOpen());
    QCOMPARE(test::openDescriptorCount(), descriptors);

    if (holder == Holder::SecondComponent) {
        // The holder is untouched by the refused attempt.
        QVERIFY(first.send("ok", 2));
        QCOMPARE(test::readFromMaster(pty, 2), QByteArray("ok"));
    }
    // first.close() is a no-op when first never opened, and other.reset() ends the child. Either
    // kind of holder is therefore gone before the final open.
    if (holder != Holder::Nobody) {
        first.close();
        other.reset();
        comm.open(); // free again once the holder lets go
        QVERIFY(comm.isOpen());
    }
}

void SerialPortOnPty::peerHangUpRequestsHangup() {
    PtyComm fixture;
    auto& [pty, comm, events] = fixture;
    comm.open();
    // Waits for the first send-queue-empty event after open before hanging up the master.
    QTRY_COMPARE(events.sendQueueEmpty, 1);
    // Hanging up the master side must produce exactly one hangup request.
    pty.hangUp();
    QTRY_COMPARE_WITH_TIMEOUT(events.hangups, 1, 10000);
    QVERIFY(comm.isOpen()); // the component reports, the owner decides
    comm.close();
    QVERIFY(!comm.isOpen());
}

void SerialPortOnPty::openCloseCyclesLeaveNothingBehind() {
    PtyComm fixture;
    auto& [pty, comm, events] = fixture;
    const qsizetype descriptors = test::openDescriptorCount();
    const qsizetype threads = test::threadCount();
    // Runs forty rounds of open, write, read and close. Any descriptor or thread kept per round
    // would raise the counts checked afterwards.
    for (int cycle = 0; cycle < 40; ++cycle) {
        comm.open();
        QVERIFY(comm.send("ATE0\r", 5));
        QCOMPARE(test::readFromMaster(pty, 5), QByteArray("ATE0\r"));
        comm.close();
    }
    QCOMPARE(test::openDescriptorCount(), descriptors);
    // A finished thread may take a moment to leave the task list.
    QTRY_VERIFY(test::threadCount() <= threads);
}

void SerialPortOnPty::destructorClosesOpenPort() {
    PseudoTerminal pty;
    // The counts are taken after the pseudo-terminal exists, so only what the port opens is
    // measured.
    const qsizetype descriptors = test::openDescriptorCount();
    const qsizetype threads = test::threadCount();
    {
        SerialPort comm;
        configureLikeTheLink(comm, pty.slavePath());
        comm.open();
    }
    QCOMPARE(test::openDescriptorCount(), descriptors);
    QTRY_VERIFY(test::threadCount() <= threads);
    // A second port opens the same device, which shows that the destructor released it.
    SerialPort again;
    configureLikeTheLink(again, pty.slavePath());
    again.open();
    QVERIFY(again.isOpen());
}

QTEST_GUILESS_MAIN(SerialPortOnPty)
#include "tst_serial_port_pty.moc"
