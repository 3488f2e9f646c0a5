// TComm over the scripted backend: what the line settings become, how setters reach an open
// port, and the events a pseudo-terminal cannot produce (line errors, modem changes, partial
// and failed writes, read failures).

#include "SerialTestSupport.h"
#include "serial/TComm.h"
#include "serial/platform/FakeBackend.h"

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
using pttprog::test::CommRecorder;

using CommSetup = std::function<void(TComm&)>;
using SettingsCheck = std::function<bool(const LineSettings&)>;
// These declarations let the std::function columns and the enum columns pass through QTest's data
// tables and QFETCH.
Q_DECLARE_METATYPE(CommSetup)
Q_DECLARE_METATYPE(SettingsCheck)
Q_DECLARE_METATYPE(pttprog::OpenFailure)
Q_DECLARE_METATYPE(pttprog::platform::OpenStep)
Q_DECLARE_METATYPE(pttprog::platform::OpenError)

namespace {

// Waits for a condition without running the event loop, so that posted events stay queued.
bool waitWithoutEvents(const std::function<bool()>& condition) {
    // The wait is capped at ten seconds, and a false return fails the caller's QVERIFY instead of
    // hanging the test.
    QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Polling with a 1 ms sleep keeps the event loop from running, so signals posted by the
        // port's threads are not delivered while the test waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Wires a TComm to a fresh FakeBackend and records its events. Members are initialized in
// declaration order, so backend must stay declared before comm, which is built from it, and events
// must come after comm, which it watches.
struct FakeComm {
    FakeComm()
        : comm(nullptr, backend)
        , events(comm) {
        // The backslashed device path is passed to the backend unchanged;
        // openConfiguresTimeoutsThenLine and settersWhileOpen check that it arrives as written.
        comm.SetCommName(QStringLiteral("\\\\.\\ttyFAKE0"));
        comm.SetBaudRate(57600);
        comm.SetOutx_XonXoffFlow(false);
        comm.SetInx_XonXoffFlow(false);
    }
    std::shared_ptr<FakeBackend> backend = std::make_shared<FakeBackend>();
    TComm comm;
    CommRecorder events;
};

} // namespace

class TCommOnFake : public QObject {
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
    void sendDataEmptyOncePerDrainedRun();
    void writeFailureRequestsHangup();
    void readFailureRequestsHangup();
    void closeDropsQueuedBlocks();
    void dataPostedBeforeCloseIsDeliveredAfterIt();
    void destructorClosesOpenPort();
};

// A TComm built on an untouched backend reports COM2 at 9600 with XON/XOFF on in both directions.
// It has no handlers set and no port open.
void TCommOnFake::defaultsAreThePublishedOnes() {
    TComm comm(nullptr, std::make_shared<FakeBackend>());
    QCOMPARE(comm.CommName(), QStringLiteral("COM2"));
    QCOMPARE(comm.BaudRate(), 9600u);
    QCOMPARE(comm.ParityCheck(), false);
    QCOMPARE(comm.Outx_CtsFlow(), false);
    QCOMPARE(comm.Outx_DsrFlow(), false);
    QCOMPARE(comm.DtrControl(), TDtrControl::DtrEnable);
    QCOMPARE(comm.DsrSensitivity(), false);
    QCOMPARE(comm.TxContinueOnXoff(), true);
    QCOMPARE(comm.Outx_XonXoffFlow(), true);
    QCOMPARE(comm.Inx_XonXoffFlow(), true);
    QCOMPARE(comm.ReplaceWhenParityError(), false);
    QCOMPARE(comm.IgnoreNullChar(), false);
    QCOMPARE(comm.RtsControl(), TRtsControl::RtsEnable);
    QCOMPARE(comm.XonLimit(), quint16(500));
    QCOMPARE(comm.XoffLimit(), quint16(500));
    QCOMPARE(comm.ByteSize(), TByteSize::_8);
    QCOMPARE(comm.Parity(), TParity::None);
    QCOMPARE(comm.StopBits(), TStopBits::_1);
    QCOMPARE(comm.XonChar(), char(0x11));
    QCOMPARE(comm.XoffChar(), char(0x13));
    QCOMPARE(comm.ReplacedChar(), char(0));
    QCOMPARE(comm.ReadIntervalTimeout(), 100u);
    QCOMPARE(comm.ReadTotalTimeoutMultiplier(), 0u);
    QCOMPARE(comm.ReadTotalTimeoutConstant(), 0u);
    QCOMPARE(comm.WriteTotalTimeoutMultiplier(), 0u);
    QCOMPARE(comm.WriteTotalTimeoutConstant(), 0u);
    QVERIFY(!comm.OnReceiveData && !comm.OnReceiveError && !comm.OnModemStateChange &&
            !comm.OnRequestHangup && !comm.OnSendDataEmpty);
    QVERIFY(!comm.IsOpen());
}

// OpenPort applies the timeouts once, then the line settings once, and its first purge aborts and
// clears both directions. The timeouts {100, 0, 0, 0, 0} are TComm's defaults: a 100 ms read
// interval and zeros elsewhere.
void TCommOnFake::openConfiguresTimeoutsThenLine() {
    FakeComm fake;
    fake.comm.OpenPort();
    QCOMPARE(fake.backend->lastPortName(), std::string("\\\\.\\ttyFAKE0"));
    QCOMPARE(fake.backend->appliedTimeouts().size(), 1u);
    QVERIFY((fake.backend->appliedTimeouts()[0] == platform::Timeouts{100, 0, 0, 0, 0}));
    QCOMPARE(fake.backend->appliedSettings().size(), 1u);
    // A default-built LineSettings must equal what TComm sends apart from the three fields changed
    // below, so its defaults must match TComm's.
    LineSettings expected; // the main window's line: 8N1 at 57600, no flow control
    expected.baudRate = 57600;
    expected.outXonXoff = false;
    expected.inXonXoff = false;
    QVERIFY(fake.backend->appliedSettings()[0] == expected);
    const unsigned all =
        platform::kPurgeTxAbort | platform::kPurgeRxAbort | platform::kPurgeTxClear | platform::kPurgeRxClear;
    QCOMPARE(fake.backend->purges().front(), all);
}

void TCommOnFake::enumerationsMapToLineSettings_data() {
    QTest::addColumn<CommSetup>("setup");
    QTest::addColumn<SettingsCheck>("check");
    using platform::DtrMode;
    using platform::ParityMode;
    using platform::RtsMode;
    using platform::StopBitsMode;
    // Adds one row: a setter to call on the closed port and a check of the LineSettings it leads
    // to once the port is open.
    const auto row = [](const char* name, CommSetup setup, SettingsCheck check) {
        QTest::newRow(name) << setup << check;
    };
    row(
        "5 data bits", [](TComm& c) { c.SetByteSize(TByteSize::_5); },
        [](const LineSettings& s) { return s.dataBits == 5; });
    row(
        "6 data bits", [](TComm& c) { c.SetByteSize(TByteSize::_6); },
        [](const LineSettings& s) { return s.dataBits == 6; });
    row(
        "7 data bits", [](TComm& c) { c.SetByteSize(TByteSize::_7); },
        [](const LineSettings& s) { return s.dataBits == 7; });
    row(
        "even parity", [](TComm& c) { c.SetParity(TParity::Even); },
        [](const LineSettings& s) { return s.parity == ParityMode::Even; });
    row(
        "space parity", [](TComm& c) { c.SetParity(TParity::Space); },
        [](const LineSettings& s) { return s.parity == ParityMode::Space; });
    row(
        "1.5 stop bits", [](TComm& c) { c.SetStopBits(TStopBits::_1_5); },
        [](const LineSettings& s) { return s.stopBits == StopBitsMode::OneAndHalf; });
    row(
        "DTR off", [](TComm& c) { c.SetDtrControl(TDtrControl::DtrDisable); },
        [](const LineSettings& s) { return s.dtrControl == DtrMode::Disable; });
    row(
        "DTR handshake", [](TComm& c) { c.SetDtrControl(TDtrControl::DtrHandshake); },
        [](const LineSettings& s) { return s.dtrControl == DtrMode::Handshake; });
    row(
        "RTS off", [](TComm& c) { c.SetRtsControl(TRtsControl::RtsDisable); },
        [](const LineSettings& s) { return s.rtsControl == RtsMode::Disable; });
    // RtsTransmissionAvailable maps to RtsMode::Toggle.
    row(
        "RTS toggle", [](TComm& c) { c.SetRtsControl(TRtsControl::RtsTransmissionAvailable); },
        [](const LineSettings& s) { return s.rtsControl == RtsMode::Toggle; });
    row(
        "characters and limits",
        [](TComm& c) {
            c.SetXonChar('q');
            c.SetXoffChar('s');
            c.SetReplacedChar('?');
            c.SetXonLimit(100);
            c.SetXoffLimit(200);
        },
        [](const LineSettings& s) {
            return s.xonChar == 'q' && s.xoffChar == 's' && s.replacementChar == '?' && s.xonLimit == 100 &&
                   s.xoffLimit == 200;
        });
    row(
        "switches",
        [](TComm& c) {
            c.SetParityCheck(true);
            c.SetOutx_DsrFlow(true);
            c.SetDsrSensitivity(true);
            c.SetTxContinueOnXoff(false);
            c.SetReplaceWhenParityError(true);
            c.SetIgnoreNullChar(true);
        },
        [](const LineSettings& s) {
            return s.parityCheck && s.outxDsrFlow && s.dsrSensitivity && !s.txContinueOnXoff &&
                   s.replaceOnParityError && s.discardNulls;
        });
}

// Setters on a closed port only store their values, and the next OpenPort applies them. The check
// reads back() because the last applied settings are what the port now uses.
void TCommOnFake::enumerationsMapToLineSettings() {
    QFETCH(CommSetup, setup);
    QFETCH(SettingsCheck, check);
    FakeComm fake;
    setup(fake.comm);
    QVERIFY(fake.backend->appliedSettings().empty()); // closed: stored only
    fake.comm.OpenPort();
    QVERIFY(check(fake.backend->appliedSettings().back()));
}

// Each row counts the extra line-settings and timeout applies that one setter causes on an open
// port. Setting a value it already holds (57600, 0x13, 100) causes none, and timeout setters touch
// only the timeouts.
void TCommOnFake::settersWhileOpen_data() {
    QTest::addColumn<CommSetup>("assign");
    QTest::addColumn<int>("lineApplies");
    QTest::addColumn<int>("timeoutApplies");
    QTest::newRow("BaudRate") << CommSetup([](TComm& c) { c.SetBaudRate(4800); }) << 1 << 0;
    QTest::newRow("BaudRate unchanged") << CommSetup([](TComm& c) { c.SetBaudRate(57600); }) << 0 << 0;
    QTest::newRow("ByteSize") << CommSetup([](TComm& c) { c.SetByteSize(TByteSize::_7); }) << 1 << 0;
    QTest::newRow("StopBits") << CommSetup([](TComm& c) { c.SetStopBits(TStopBits::_2); }) << 1 << 0;
    QTest::newRow("RtsControl") << CommSetup([](TComm& c) { c.SetRtsControl(TRtsControl::RtsDisable); }) << 1
                                << 0;
    QTest::newRow("XoffChar unchanged") << CommSetup([](TComm& c) { c.SetXoffChar(0x13); }) << 0 << 0;
    // The table expects no apply for Parity on an open port, and none for CommName.
    QTest::newRow("Parity") << CommSetup([](TComm& c) { c.SetParity(TParity::Odd); }) << 0 << 0;
    QTest::newRow("CommName") << CommSetup([](TComm& c) { c.SetCommName(QStringLiteral("COM9")); }) << 0 << 0;
    QTest::newRow("ReadIntervalTimeout")
        << CommSetup([](TComm& c) { c.SetReadIntervalTimeout(20); }) << 0 << 1;
    QTest::newRow("ReadIntervalTimeout unchanged")
        << CommSetup([](TComm& c) { c.SetReadIntervalTimeout(100); }) << 0 << 0;
    QTest::newRow("WriteTotalTimeoutConstant")
        << CommSetup([](TComm& c) { c.SetWriteTotalTimeoutConstant(500); }) << 0 << 1;
}

// The counts taken right after OpenPort make the comparison a difference, so the applies made by
// opening are not counted.
void TCommOnFake::settersWhileOpen() {
    QFETCH(CommSetup, assign);
    QFETCH(int, lineApplies);
    QFETCH(int, timeoutApplies);
    FakeComm fake;
    fake.comm.OpenPort();
    const auto lines = fake.backend->appliedSettings().size();
    const auto timeouts = fake.backend->appliedTimeouts().size();
    assign(fake.comm);
    QCOMPARE(int(fake.backend->appliedSettings().size() - lines), lineApplies);
    QCOMPARE(int(fake.backend->appliedTimeouts().size() - timeouts), timeoutApplies);
    // The port name the backend saw is still the first one, so even a CommName change does not
    // reopen the port.
    QCOMPARE(fake.backend->lastPortName(), std::string("\\\\.\\ttyFAKE0"));
}

// Each row makes the fake fail at one step of opening. It then expects the exception's text, its
// reason, and the errno passed in, carried through unchanged.
void TCommOnFake::openFailures_data() {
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
    // The expected message ends with a space, and the comparison is exact.
    QTest::newRow("not a terminal") << OpenStep::CharDevice << OpenError::NotCharDevice << ENOTTY
                                    << QByteArray("File handle is not a comm handle ")
                                    << OpenFailure::NotCharDevice;
    QTest::newRow("buffers") << OpenStep::SetupBuffers << OpenError::Other << EINVAL
                             << QByteArray("Cannot setup comm buffer") << OpenFailure::Other;
    QTest::newRow("close event") << OpenStep::StopSignal << OpenError::Other << EMFILE
                                 << QByteArray("Unable to create event") << OpenFailure::Other;
}

// failNextOpen arms a single failure. After the exception no backend port stays open, SendData
// refuses, and the following OpenPort succeeds.
void TCommOnFake::openFailures() {
    QFETCH(OpenStep, step);
    QFETCH(OpenError, error);
    QFETCH(int, systemError);
    QFETCH(QByteArray, message);
    QFETCH(OpenFailure, reason);
    FakeComm fake;
    fake.backend->failNextOpen(step, error, systemError);
    try {
        fake.comm.OpenPort();
        QFAIL("the port opened");
    } catch (const ECommsError& raised) {
        QCOMPARE(QByteArray(raised.what()), message);
        QCOMPARE(raised.reason(), reason);
        QCOMPARE(raised.systemError(), systemError);
    }
    QVERIFY(!fake.comm.IsOpen());
    QCOMPARE(fake.backend->openPorts(), 0);
    QVERIFY(!fake.comm.SendData("x", 1));
    fake.comm.OpenPort(); // the failure left nothing that stands in the way
    QCOMPARE(fake.backend->openPorts(), 1);
}

// A line error between two reads neither ends receiving nor causes a hangup. Both chunks arrive,
// and the frame and overrun flags reach the handler as 0x0008 | 0x0002 = 10.
void TCommOnFake::lineErrorIsReportedAndReceivingGoesOn() {
    FakeComm fake;
    fake.comm.OpenPort();
    fake.backend->pushData("ab");
    fake.backend->pushLineError(platform::kErrorFrame | platform::kErrorOverrun);
    // A zero error value is still passed on as an event of its own.
    fake.backend->pushLineError(0);
    fake.backend->pushData("cd");
    QTRY_COMPARE(fake.events.chunks, (QList<QByteArray>{"ab", "cd"}));
    QCOMPARE(fake.events.errors, (QList<quint32>{0x0008 | 0x0002, 0}));
    QCOMPARE(fake.events.hangups, 0);
}

// Carrier detect arrives as 8, and carrier detect plus ring as 12. The trailing data chunk marks
// the point where both modem events have been handled.
void TCommOnFake::modemChangeIsReported() {
    FakeComm fake;
    fake.comm.OpenPort();
    fake.backend->pushModemChange(platform::kModemCarrierDetect);
    fake.backend->pushModemChange(platform::kModemCarrierDetect | platform::kModemRing);
    fake.backend->pushData("x");
    QTRY_COMPARE(fake.events.chunks.size(), 1);
    QCOMPARE(fake.events.modemEvents, (QList<quint32>{8, 12}));
}

// A receive that completes with no bytes produces no chunk, so only "z" is seen.
void TCommOnFake::emptyCompletionIsNotDelivered() {
    FakeComm fake;
    fake.comm.OpenPort();
    fake.backend->pushData("");
    fake.backend->pushData("z");
    QTRY_COMPARE(fake.events.chunks, QList<QByteArray>{"z"});
}

// With at most 3 bytes per write call, the 53-byte frame takes ceil(53/3) = 18 calls and the
// 4-byte block takes 2, which gives 20. The written bytes follow in order, including the embedded
// zero byte.
void TCommOnFake::partialWritesAreContinued() {
    FakeComm fake;
    fake.backend->setWriteChunk(3);
    fake.comm.OpenPort();
    const QByteArray frame = test::patternBytes(53);
    QVERIFY(fake.comm.SendData(frame.constData(), static_cast<quint16>(frame.size())));
    QVERIFY(fake.comm.SendData("R\x00\x10\x40", 4));
    const QByteArray expected = frame + QByteArray("R\x00\x10\x40", 4);
    QTRY_COMPARE(QByteArray::fromStdString(fake.backend->written()), expected);
    QCOMPARE(fake.backend->writeCalls(), std::size_t{18 + 2});
    QCOMPARE(fake.events.hangups, 0);
}

// One OnSendDataEmpty is counted right after opening, while nothing is queued yet. After that
// there is one per run of blocks that drains fully, however many blocks the run held.
void TCommOnFake::sendDataEmptyOncePerDrainedRun() {
    FakeComm fake;
    fake.comm.OpenPort();
    QTRY_COMPARE(fake.events.sendDataEmpty, 1);
    // Held at the first block, so the run is all queued before anything drains.
    fake.backend->holdWrites(true);
    QVERIFY(fake.comm.SendData("one", 3));
    // Once the first write is held inside the backend, "two" and "three" join the same run.
    // Without that, they could drain separately and raise the count twice.
    QVERIFY(waitWithoutEvents([&] { return fake.backend->writeWaiting(); }));
    QVERIFY(fake.comm.SendData("two", 3));
    QVERIFY(fake.comm.SendData("three", 5));
    fake.backend->holdWrites(false);
    QTRY_COMPARE(fake.backend->written(), std::string("onetwothree"));
    QTRY_COMPARE(fake.events.sendDataEmpty, 2);
    QVERIFY(fake.comm.SendData("four", 4));
    QTRY_COMPARE(fake.events.sendDataEmpty, 3);
}

// A failed write raises one hangup request, and the transmit thread ends. The port still counts as
// open until ClosePort releases the backend port.
void TCommOnFake::writeFailureRequestsHangup() {
    FakeComm fake;
    fake.comm.OpenPort();
    fake.backend->failWrites(EIO);
    QVERIFY(fake.comm.SendData("lost", 4));
    QTRY_COMPARE(fake.events.hangups, 1);
    // The transmit thread has ended: nothing more is taken.
    QTRY_VERIFY(!fake.comm.SendData("more", 4));
    QVERIFY(fake.comm.IsOpen());
    fake.comm.ClosePort();
    QCOMPARE(fake.backend->openPorts(), 0);
}

// A read failure raises one hangup and ends receiving, so "never" is not delivered, not even after
// close. The transmit side keeps writing until the port is closed.
void TCommOnFake::readFailureRequestsHangup() {
    FakeComm fake;
    fake.comm.OpenPort();
    fake.backend->pushData("last");
    fake.backend->pushReceiveFailure(EIO);
    fake.backend->pushData("never");
    QTRY_COMPARE(fake.events.hangups, 1);
    QCOMPARE(fake.events.chunks, QList<QByteArray>{"last"});
    QVERIFY(fake.comm.SendData("still", 5)); // the transmit side goes on until closed
    QTRY_COMPARE(fake.backend->written(), std::string("still"));
    fake.comm.ClosePort();
    QCOMPARE(fake.events.chunks, QList<QByteArray>{"last"});
}

// With the first write held, ClosePort drops the two queued blocks. It never writes "first"
// either, and it purges transmit and receive, each with abort and clear.
void TCommOnFake::closeDropsQueuedBlocks() {
    FakeComm fake;
    fake.backend->holdWrites(true);
    fake.comm.OpenPort();
    QVERIFY(fake.comm.SendData("first", 5));
    QVERIFY(waitWithoutEvents([&] { return fake.backend->writeWaiting(); }));
    QVERIFY(fake.comm.SendData("second", 6));
    QVERIFY(fake.comm.SendData("third", 5));
    fake.comm.ClosePort();
    QCOMPARE(fake.backend->written(), std::string());
    QCOMPARE(fake.backend->writeCalls(), std::size_t{1});
    const auto purges = fake.backend->purges();
    QVERIFY(std::find(purges.begin(), purges.end(), platform::kPurgeTxAbort | platform::kPurgeTxClear) !=
            purges.end());
    QVERIFY(std::find(purges.begin(), purges.end(), platform::kPurgeRxAbort | platform::kPurgeRxClear) !=
            purges.end());
    QCOMPARE(fake.backend->openPorts(), 0);
}

// The test waits until the fake has handed over all three receives, without running the event
// loop, so their events are already posted before ClosePort. They stay undelivered until the loop
// runs, and closing does not discard them.
void TCommOnFake::dataPostedBeforeCloseIsDeliveredAfterIt() {
    FakeComm fake;
    fake.comm.OpenPort();
    fake.backend->pushData("06");
    fake.backend->pushModemChange(platform::kModemRing); // taken only after the data was posted
    fake.backend->pushData("late");
    QVERIFY(waitWithoutEvents([&] { return fake.backend->pendingReceives() == 0; }));
    fake.comm.ClosePort();
    QVERIFY(fake.events.chunks.isEmpty());
    // The ring change between the two chunks arrives as modem value 4.
    QTRY_COMPARE(fake.events.chunks, (QList<QByteArray>{"06", "late"}));
    QCOMPARE(fake.events.modemEvents, QList<quint32>{4});
}

// Leaving the scope destroys the open TComm, and with it the backend port is closed; the backend
// itself outlives the TComm here.
void TCommOnFake::destructorClosesOpenPort() {
    auto backend = std::make_shared<FakeBackend>();
    {
        TComm comm(nullptr, backend);
        comm.OpenPort();
        QCOMPARE(backend->openPorts(), 1);
    }
    QCOMPARE(backend->openPorts(), 0);
}

// Builds a main that runs these tests under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(TCommOnFake)
#include "tst_tcomm_fake.moc"
