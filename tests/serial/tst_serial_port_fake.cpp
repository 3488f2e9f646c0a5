// SerialPort over the scripted backend: what the line settings become, how setters reach an open
// port, and the events a pseudo-terminal cannot produce (line errors, modem changes, partial
// and failed writes, read failures).

#include "serial/platform/FakeBackend.h"
#include "serial/serial_port.h"
#include "serial_test_support.h"

#include <QDeadlineTimer>
#include <QTest>
#include <cerrno>
#include <functional>
#include <memory>
#include <thread>

using namespace pttprog;
using platform::FakeBackend;
using platform::LineSettings;
using platform::OpenError;
using platform::OpenStep;
using pttprog::test::PortRecorder;

using CommSetup = std::function<void(SerialPort&)>;
using SettingsCheck = std::function<bool(const LineSettings&)>;
// The std::function aliases must be metatypes so that lambdas can be stored in QTest data columns
// and read back with QFETCH. The enum declarations do the same for their own columns.
Q_DECLARE_METATYPE(CommSetup)
Q_DECLARE_METATYPE(SettingsCheck)
Q_DECLARE_METATYPE(pttprog::OpenFailure)
Q_DECLARE_METATYPE(pttprog::platform::OpenStep)
Q_DECLARE_METATYPE(pttprog::platform::OpenError)

namespace {

// Waits for a condition without running the event loop, so that posted events stay queued.
bool waitWithoutEvents(const std::function<bool()>& condition) {
    // Polls once per millisecond for up to ten seconds. It returns true as soon as the condition
    // holds, even on the first check, and returns false only when the deadline passes first.
    QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A closed port on a scripted backend, set up as the main window sets up its link, with a recorder
// already hooked to all five callbacks.
struct FakeComm {
    FakeComm()
        : comm(nullptr, backend)
        , events(comm) {
        comm.setPortName(QStringLiteral("\\\\.\\ttyFAKE0"));
        comm.setBaudRate(57600);
        comm.setXonXoffOutputFlow(false);
        comm.setXonXoffInputFlow(false);
    }
    // Declared before comm so it is built first, because comm's initializer takes it and members
    // initialize in declaration order. For the same reason events must follow comm, since its
    // constructor assigns comm's callbacks.
    std::shared_ptr<FakeBackend> backend = std::make_shared<FakeBackend>();
    SerialPort comm;
    PortRecorder events;
};

} // namespace

class SerialPortOnFake : public QObject {
    Q_OBJECT

private slots:
    void defaultsAreThePublishedOnes();
    void openConfiguresTimeoutsThenLine();
    void enumerationsMapToLineSettings_data();
    void enumerationsMapToLineSettings();
    void settersWhileOpen_data();
    void settersWhileOpen();
    void openFailures_data();
    void openFailures();
    void lineErrorIsReportedAndReceivingGoesOn();
    void modemChangeIsReported();
    void emptyCompletionIsNotDelivered();
    void partialWritesAreContinued();
    void sendQueueEmptyOncePerDrainedRun();
    void writeFailureRequestsHangup();
    void readFailureRequestsHangup();
    void closeDropsQueuedBlocks();
    void dataPostedBeforeCloseIsDeliveredAfterIt();
    void destructorClosesOpenPort();
};

// Uses a fresh backend instead of FakeComm, because FakeComm changes the port name, the baud rate
// and both XON/XOFF switches.
void SerialPortOnFake::defaultsAreThePublishedOnes() {
    SerialPort comm(nullptr, std::make_shared<FakeBackend>());
    QCOMPARE(comm.portName(), QStringLiteral("COM2"));
    QCOMPARE(comm.baudRate(), 9600u);
    QCOMPARE(comm.parityCheck(), false);
    QCOMPARE(comm.ctsOutputFlow(), false);
    QCOMPARE(comm.dsrOutputFlow(), false);
    QCOMPARE(comm.dtrControl(), DtrControl::Enable);
    QCOMPARE(comm.dsrSensitivity(), false);
    QCOMPARE(comm.txContinueOnXoff(), true);
    QCOMPARE(comm.xonXoffOutputFlow(), true);
    QCOMPARE(comm.xonXoffInputFlow(), true);
    QCOMPARE(comm.replaceOnParityError(), false);
    QCOMPARE(comm.ignoreNullChar(), false);
    QCOMPARE(comm.rtsControl(), RtsControl::Enable);
    QCOMPARE(comm.xonLimit(), quint16(500));
    QCOMPARE(comm.xoffLimit(), quint16(500));
    QCOMPARE(comm.dataBits(), DataBits::Eight);
    QCOMPARE(comm.parity(), Parity::None);
    QCOMPARE(comm.stopBits(), StopBits::One);
    QCOMPARE(comm.xonChar(), char(0x11));
    QCOMPARE(comm.xoffChar(), char(0x13));
    QCOMPARE(comm.replacementChar(), char(0));
    QCOMPARE(comm.readIntervalTimeout(), 100u);
    QCOMPARE(comm.readTotalTimeoutMultiplier(), 0u);
    QCOMPARE(comm.readTotalTimeoutConstant(), 0u);
    QCOMPARE(comm.writeTotalTimeoutMultiplier(), 0u);
    QCOMPARE(comm.writeTotalTimeoutConstant(), 0u);
    // A new port has none of the five callbacks set, and it starts closed.
    QVERIFY(!comm.onReceiveData && !comm.onReceiveError && !comm.onModemStateChange &&
            !comm.onHangupRequest && !comm.onSendQueueEmpty);
    QVERIFY(!comm.isOpen());
}

// Opening applies the timeouts once and the line settings once, and passes the port name to the
// backend as set, prefix included.
void SerialPortOnFake::openConfiguresTimeoutsThenLine() {
    FakeComm fake;
    fake.comm.open();
    QCOMPARE(fake.backend->lastPortName(), std::string("\\\\.\\ttyFAKE0"));
    QCOMPARE(fake.backend->appliedTimeouts().size(), 1u);
    // The five values repeat the defaults checked above: read interval 100, with both read totals
    // and both write totals at 0.
    QVERIFY((fake.backend->appliedTimeouts()[0] == platform::Timeouts{100, 0, 0, 0, 0}));
    QCOMPARE(fake.backend->appliedSettings().size(), 1u);
    LineSettings expected; // the main window's line: 8N1 at 57600, no flow control
    // The equality holds only if a default LineSettings agrees with the port's own defaults in
    // every field other than these three.
    expected.baudRate = 57600;
    expected.outXonXoff = false;
    expected.inXonXoff = false;
    QVERIFY(fake.backend->appliedSettings()[0] == expected);
    const unsigned all =
        platform::kPurgeTxAbort | platform::kPurgeRxAbort | platform::kPurgeTxClear | platform::kPurgeRxClear;
    // The first purge recorded at open carries all four flags together, so both directions are
    // aborted and cleared.
    QCOMPARE(fake.backend->purges().front(), all);
}

void SerialPortOnFake::enumerationsMapToLineSettings_data() {
    QTest::addColumn<CommSetup>("setup");
    QTest::addColumn<SettingsCheck>("check");
    using platform::DtrMode;
    using platform::ParityMode;
    using platform::RtsMode;
    using platform::StopBitsMode;
    // Adds one row from a name, a setter lambda and a predicate over the applied LineSettings.
    // Each row moves settings away from the defaults and checks only the fields it touched.
    const auto row = [](const char* name, CommSetup setup, SettingsCheck check) {
        QTest::newRow(name) << setup << check;
    };
    // The DataBits values become plain counts in LineSettings: Five becomes 5, and so on.
    row(
        "5 data bits", [](SerialPort& c) { c.setDataBits(DataBits::Five); },
        [](const LineSettings& s) { return s.dataBits == 5; });
    row(
        "6 data bits", [](SerialPort& c) { c.setDataBits(DataBits::Six); },
        [](const LineSettings& s) { return s.dataBits == 6; });
    row(
        "7 data bits", [](SerialPort& c) { c.setDataBits(DataBits::Seven); },
        [](const LineSettings& s) { return s.dataBits == 7; });
    row(
        "even parity", [](SerialPort& c) { c.setParity(Parity::Even); },
        [](const LineSettings& s) { return s.parity == ParityMode::Even; });
    row(
        "space parity", [](SerialPort& c) { c.setParity(Parity::Space); },
        [](const LineSettings& s) { return s.parity == ParityMode::Space; });
    row(
        "1.5 stop bits", [](SerialPort& c) { c.setStopBits(StopBits::OneAndHalf); },
        [](const LineSettings& s) { return s.stopBits == StopBitsMode::OneAndHalf; });
    row(
        "DTR off", [](SerialPort& c) { c.setDtrControl(DtrControl::Disable); },
        [](const LineSettings& s) { return s.dtrControl == DtrMode::Disable; });
    row(
        "DTR handshake", [](SerialPort& c) { c.setDtrControl(DtrControl::Handshake); },
        [](const LineSettings& s) { return s.dtrControl == DtrMode::Handshake; });
    row(
        "RTS off", [](SerialPort& c) { c.setRtsControl(RtsControl::Disable); },
        [](const LineSettings& s) { return s.rtsControl == RtsMode::Disable; });
    row(
        "RTS toggle", [](SerialPort& c) { c.setRtsControl(RtsControl::Toggle); },
        [](const LineSettings& s) { return s.rtsControl == RtsMode::Toggle; });
    row(
        "characters and limits",
        [](SerialPort& c) {
            c.setXonChar('q');
            c.setXoffChar('s');
            c.setReplacementChar('?');
            c.setXonLimit(100);
            c.setXoffLimit(200);
        },
        [](const LineSettings& s) {
            return s.xonChar == 'q' && s.xoffChar == 's' && s.replacementChar == '?' && s.xonLimit == 100 &&
                   s.xoffLimit == 200;
        });
    // Each switch is flipped away from its default. setIgnoreNullChar shows up as discardNulls.
    row(
        "switches",
        [](SerialPort& c) {
            c.setParityCheck(true);
            c.setDsrOutputFlow(true);
            c.setDsrSensitivity(true);
            c.setTxContinueOnXoff(false);
            c.setReplaceOnParityError(true);
            c.setIgnoreNullChar(true);
        },
        [](const LineSettings& s) {
            return s.parityCheck && s.outxDsrFlow && s.dsrSensitivity && !s.txContinueOnXoff &&
                   s.replaceOnParityError && s.discardNulls;
        });
}

// Setters on a closed port only store their values. The values reach the backend at the next open,
// and back() is the settings that open applied.
void SerialPortOnFake::enumerationsMapToLineSettings() {
    QFETCH(CommSetup, setup);
    QFETCH(SettingsCheck, check);
    FakeComm fake;
    setup(fake.comm);
    QVERIFY(fake.backend->appliedSettings().empty()); // closed: stored only
    fake.comm.open();
    QVERIFY(check(fake.backend->appliedSettings().back()));
}

// The two count columns give how many extra line and timeout applications a single setter causes
// on an open port.
void SerialPortOnFake::settersWhileOpen_data() {
    QTest::addColumn<CommSetup>("assign");
    QTest::addColumn<int>("lineApplies");
    QTest::addColumn<int>("timeoutApplies");
    QTest::newRow("baudRate") << CommSetup([](SerialPort& c) { c.setBaudRate(4800); }) << 1 << 0;
    // FakeComm already set 57600, so setting it again applies nothing. The same holds for the
    // default XOFF character and the default read interval below.
    QTest::newRow("baudRate unchanged") << CommSetup([](SerialPort& c) { c.setBaudRate(57600); }) << 0 << 0;
    QTest::newRow("dataBits") << CommSetup([](SerialPort& c) { c.setDataBits(DataBits::Seven); }) << 1 << 0;
    QTest::newRow("stopBits") << CommSetup([](SerialPort& c) { c.setStopBits(StopBits::Two); }) << 1 << 0;
    QTest::newRow("rtsControl") << CommSetup([](SerialPort& c) { c.setRtsControl(RtsControl::Disable); }) << 1
                                << 0;
    QTest::newRow("xoffChar unchanged") << CommSetup([](SerialPort& c) { c.setXoffChar(0x13); }) << 0 << 0;
    // On an open port, parity alone is stored without a line application.
    QTest::newRow("parity") << CommSetup([](SerialPort& c) { c.setParity(Parity::Odd); }) << 0 << 0;
    // A new port name on an open port neither reapplies anything nor reopens. The last opened
    // name, checked at the end of the test, is still the fake one.
    QTest::newRow("portName") << CommSetup([](SerialPort& c) { c.setPortName(QStringLiteral("COM9")); }) << 0
                              << 0;
    QTest::newRow("readIntervalTimeout")
        << CommSetup([](SerialPort& c) { c.setReadIntervalTimeout(20); }) << 0 << 1;
    QTest::newRow("readIntervalTimeout unchanged")
        << CommSetup([](SerialPort& c) { c.setReadIntervalTimeout(100); }) << 0 << 0;
    QTest::newRow("writeTotalTimeoutConstant")
        << CommSetup([](SerialPort& c) { c.setWriteTotalTimeoutConstant(500); }) << 0 << 1;
}

void SerialPortOnFake::settersWhileOpen() {
    QFETCH(CommSetup, assign);
    QFETCH(int, lineApplies);
    QFETCH(int, timeoutApplies);
    FakeComm fake;
    fake.comm.open();
    // The counts are taken after open, so only the setter's own applications are measured.
    const auto lines = fake.backend->appliedSettings().size();
    const auto timeouts = fake.backend->appliedTimeouts().size();
    assign(fake.comm);
    QCOMPARE(int(fake.backend->appliedSettings().size() - lines), lineApplies);
    QCOMPARE(int(fake.backend->appliedTimeouts().size() - timeouts), timeoutApplies);
    QCOMPARE(fake.backend->lastPortName(), std::string("\\\\.\\ttyFAKE0"));
}

// Each row makes one step of open fail with a backend reason and a system error. It then gives the
// message and the public OpenFailure that the raised SerialError must carry, along with that same
// system error.
void SerialPortOnFake::openFailures_data() {
    QTest::addColumn<OpenStep>("step");
    QTest::addColumn<OpenError>("error");
    QTest::addColumn<int>("systemError");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<OpenFailure>("reason");
    QTest::newRow("missing") << OpenStep::Open << OpenError::NotFound << ENOENT
                             << QByteArray("Error opening serial port") << OpenFailure::NotFound;
    QTest::newRow("in use") << OpenStep::Open << OpenError::Busy << EBUSY
                            << QByteArray("Error opening serial port") << OpenFailure::Busy;
    QTest::newRow("not allowed") << OpenStep::Open << OpenError::PermissionDenied << EACCES
                                 << QByteArray("Error opening serial port") << OpenFailure::PermissionDenied;
    // The comparison is exact, so this message's trailing space is part of what is expected.
    QTest::newRow("not a terminal") << OpenStep::CharDevice << OpenError::NotCharDevice << ENOTTY
                                    << QByteArray("File handle is not a comm handle ")
                                    << OpenFailure::NotCharDevice;
    QTest::newRow("buffers") << OpenStep::SetupBuffers << OpenError::Other << EINVAL
                             << QByteArray("Cannot setup comm buffer") << OpenFailure::Other;
    QTest::newRow("close event") << OpenStep::StopSignal << OpenError::Other << EMFILE
                                 << QByteArray("Unable to create event") << OpenFailure::Other;
}

void SerialPortOnFake::openFailures() {
    QFETCH(OpenStep, step);
    QFETCH(OpenError, error);
    QFETCH(int, systemError);
    QFETCH(QByteArray, message);
    QFETCH(OpenFailure, reason);
    FakeComm fake;
    // The scripted failure affects only the next open, as the second open below shows by
    // succeeding.
    fake.backend->failNextOpen(step, error, systemError);
    try {
        fake.comm.open();
        QFAIL("the port opened");
    } catch (const SerialError& raised) {
        QCOMPARE(QByteArray(raised.what()), message);
        QCOMPARE(raised.reason(), reason);
        QCOMPARE(raised.systemError(), systemError);
    }
    // After the failure nothing is left open on the backend, and sends are refused.
    QVERIFY(!fake.comm.isOpen());
    QCOMPARE(fake.backend->openPorts(), 0);
    QVERIFY(!fake.comm.send("x", 1));
    fake.comm.open(); // the failure left nothing that stands in the way
    QCOMPARE(fake.backend->openPorts(), 1);
}

void SerialPortOnFake::lineErrorIsReportedAndReceivingGoesOn() {
    FakeComm fake;
    fake.comm.open();
    // Data, two line errors and more data are queued in order. The zero error value is still
    // reported, and neither error stops reception or requests a hangup.
    fake.backend->pushData("ab");
    fake.backend->pushLineError(platform::kErrorFrame | platform::kErrorOverrun);
    fake.backend->pushLineError(0);
    fake.backend->pushData("cd");
    QTRY_COMPARE(fake.events.chunks, (QList<QByteArray>{"ab", "cd"}));
    // The callback receives the error bits exactly as the backend pushed them, so the expected
    // values are the constants' own bits.
    QCOMPARE(fake.events.errors, (QList<quint32>{0x0008 | 0x0002, 0}));
    QCOMPARE(fake.events.hangups, 0);
}

void SerialPortOnFake::modemChangeIsReported() {
    FakeComm fake;
    fake.comm.open();
    // Each event carries the bits as pushed, so the second event holds both bits together.
    fake.backend->pushModemChange(platform::kModemCarrierDetect);
    fake.backend->pushModemChange(platform::kModemCarrierDetect | platform::kModemRing);
    // The data is pushed after both modem changes. The test relies on both modem events having
    // been delivered once the data's chunk has arrived.
    fake.backend->pushData("x");
    QTRY_COMPARE(fake.events.chunks.size(), 1);
    QCOMPARE(fake.events.modemEvents, (QList<quint32>{8, 12}));
}

void SerialPortOnFake::emptyCompletionIsNotDelivered() {
    FakeComm fake;
    fake.comm.open();
    // A read that completes with zero bytes fires no data callback, and the read after it is
    // delivered normally.
    fake.backend->pushData("");
    fake.backend->pushData("z");
    QTRY_COMPARE(fake.events.chunks, QList<QByteArray>{"z"});
}

void SerialPortOnFake::partialWritesAreContinued() {
    FakeComm fake;
    // Set before open, so that every write call from the first on takes at most 3 bytes.
    fake.backend->setWriteChunk(3);
    fake.comm.open();
    // 53 bytes at 3 per call need 18 calls: 17 full calls cover 51 bytes and an 18th writes the
    // last 2. The 4-byte block then takes 3 plus 1, which gives the 20 calls checked below.
    const QByteArray frame = test::patternBytes(53);
    QVERIFY(fake.comm.send(frame.constData(), static_cast<quint16>(frame.size())));
    // The block holds a zero byte, so its length is given explicitly.
    QVERIFY(fake.comm.send("R\x00\x10\x40", 4));
    const QByteArray expected = frame + QByteArray("R\x00\x10\x40", 4);
    QTRY_COMPARE(QByteArray::fromStdString(fake.backend->written()), expected);
    QCOMPARE(fake.backend->writeCalls(), std::size_t{18 + 2});
    QCOMPARE(fake.events.hangups, 0);
}

void SerialPortOnFake::sendQueueEmptyOncePerDrainedRun() {
    FakeComm fake;
    fake.comm.open();
    // Opening alone fires one send-queue-empty event.
    QTRY_COMPARE(fake.events.sendQueueEmpty, 1);
    // Held at the first block, so the run is all queued before anything drains.
    fake.backend->holdWrites(true);
    QVERIFY(fake.comm.send("one", 3));
    // Waits, without running the event loop, until the writer is parked in the first write. The
    // next two sends then queue behind it instead of forming runs of their own.
    QVERIFY(waitWithoutEvents([&] { return fake.backend->writeWaiting(); }));
    QVERIFY(fake.comm.send("two", 3));
    QVERIFY(fake.comm.send("three", 5));
    fake.backend->holdWrites(false);
    QTRY_COMPARE(fake.backend->written(), std::string("onetwothree"));
    // The three blocks drain as one run and give exactly one more event, 2 in all. A single later
    // block gives the third.
    QTRY_COMPARE(fake.events.sendQueueEmpty, 2);
    QVERIFY(fake.comm.send("four", 4));
    QTRY_COMPARE(fake.events.sendQueueEmpty, 3);
}

void SerialPortOnFake::writeFailureRequestsHangup() {
    FakeComm fake;
    fake.comm.open();
    // From here every backend write fails with EIO. send still returns true, because it only
    // queues the block.
    fake.backend->failWrites(EIO);
    QVERIFY(fake.comm.send("lost", 4));
    QTRY_COMPARE(fake.events.hangups, 1);
    // The transmit thread has ended: nothing more is taken.
    QTRY_VERIFY(!fake.comm.send("more", 4));
    // The port stays open after the hangup request, and close still releases the backend port.
    QVERIFY(fake.comm.isOpen());
    fake.comm.close();
    QCOMPARE(fake.backend->openPorts(), 0);
}

void SerialPortOnFake::readFailureRequestsHangup() {
    FakeComm fake;
    fake.comm.open();
    // The failure sits between two data pushes. The first chunk is delivered and one hangup is
    // requested, but nothing pushed after the failure ever arrives.
    fake.backend->pushData("last");
    fake.backend->pushReceiveFailure(EIO);
    fake.backend->pushData("never");
    QTRY_COMPARE(fake.events.hangups, 1);
    QCOMPARE(fake.events.chunks, QList<QByteArray>{"last"});
    QVERIFY(fake.comm.send("still", 5)); // the transmit side goes on until closed
    QTRY_COMPARE(fake.backend->written(), std::string("still"));
    fake.comm.close();
    // Closing delivers nothing more either, so the data pushed after the failure is never seen.
    QCOMPARE(fake.events.chunks, QList<QByteArray>{"last"});
}

void SerialPortOnFake::closeDropsQueuedBlocks() {
    FakeComm fake;
    // Writes are held from the start. The writer therefore takes "first" and keeps it in flight
    // while the other two blocks wait in the queue.
    fake.backend->holdWrites(true);
    fake.comm.open();
    QVERIFY(fake.comm.send("first", 5));
    QVERIFY(waitWithoutEvents([&] { return fake.backend->writeWaiting(); }));
    QVERIFY(fake.comm.send("second", 6));
    QVERIFY(fake.comm.send("third", 5));
    // Close drops the two queued blocks and aborts the held one. No bytes reach the backend, and
    // only one write call was ever made.
    fake.comm.close();
    QCOMPARE(fake.backend->written(), std::string());
    QCOMPARE(fake.backend->writeCalls(), std::size_t{1});
    const auto purges = fake.backend->purges();
    // Close purges each direction with its abort and clear flags, and both combinations must
    // appear among the recorded purges.
    QVERIFY(std::find(purges.begin(), purges.end(), platform::kPurgeTxAbort | platform::kPurgeTxClear) !=
            purges.end());
    QVERIFY(std::find(purges.begin(), purges.end(), platform::kPurgeRxAbort | platform::kPurgeRxClear) !=
            purges.end());
    QCOMPARE(fake.backend->openPorts(), 0);
}

void SerialPortOnFake::dataPostedBeforeCloseIsDeliveredAfterIt() {
    FakeComm fake;
    fake.comm.open();
    fake.backend->pushData("06");
    fake.backend->pushModemChange(platform::kModemRing); // taken only after the data was posted
    fake.backend->pushData("late");
    // Waits until the fake has handed out every pushed item, so both chunks and the modem change
    // are taken before close.
    QVERIFY(waitWithoutEvents([&] { return fake.backend->pendingReceives() == 0; }));
    fake.comm.close();
    // Close does not deliver the data itself. The chunks posted earlier arrive only once the event
    // loop runs after close.
    QVERIFY(fake.events.chunks.isEmpty());
    QTRY_COMPARE(fake.events.chunks, (QList<QByteArray>{"06", "late"}));
    QCOMPARE(fake.events.modemEvents, QList<quint32>{4});
}

// The port is destroyed while still open, and its backend must show no port open afterwards.
void SerialPortOnFake::destructorClosesOpenPort() {
    auto backend = std::make_shared<FakeBackend>();
    {
        SerialPort comm(nullptr, backend);
        comm.open();
        QCOMPARE(backend->openPorts(), 1);
    }
    QCOMPARE(backend->openPorts(), 0);
}

QTEST_GUILESS_MAIN(SerialPortOnFake)
#include "tst_serial_port_fake.moc"
