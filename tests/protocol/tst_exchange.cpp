// The programming exchange against the simulated radio over a real pseudo-terminal.
#include "protocol/codecs.h"
#include "protocol/exchange.h"
#include "protocol/messages.h"
#include "protocol/radio.h"
#include "serial/platform/FakeBackend.h"
#include "sim/radio.h"

#include <QTest>
#include <QTimer>

using namespace pttprog;

namespace {

// Collects what one exchange reported: its outcome, every message passed to the message callback,
// and the attempt indices seen by the attempt-start hook and by the block.
struct Run {
    ExchangeOutcome outcome{};
    QStringList messages;
    QList<int> attemptsStarted;
    QList<int> stepAttempts; // attempts that logged in
};

// Builds a job with one block that runs the main read and throws its values and progress away. The
// hooks capture run by reference, so run must outlive any use of the job. The default password is
// the one the default simulated radio accepts in these tests; "999999" is refused.
ExchangeJob ReadMainJob(const QString& port, Run& run, const QByteArray& password = "470258") {
    ExchangeJob job;
    job.portText = port;
    job.password = password;
    job.atAttemptStart = [&run](int attempt) { run.attemptsStarted.append(attempt); };
    // The block records its attempt index first, so stepAttempts lists only the attempts that
    // reached the block.
    job.blocks = {[&run](Link& link, int attempt) {
        run.stepAttempts.append(attempt);
        return radio::ReadMainSteps(
            link, [](const radio::MainValues&) {}, [](int) {});
    }};
    return job;
}

// Runs the main read on the caller's link, so a test can inspect the link's port and receive
// strings afterwards.
Run RunReadMain(Link& link, const QString& port, const QByteArray& password = "470258") {
    Run run;
    run.outcome = RunExchange(link, ReadMainJob(port, run, password),
                              [&run](const QString& message) { run.messages.append(message); });
    return run;
}

QString Path(const sim::Radio& radio) {
    return QString::fromStdString(radio.path());
}

// Simulated radio options that answer only at the listed baud rates, so the test decides which
// attempt can log in.
sim::Options Answering(std::vector<uint32_t> bauds) {
    sim::Options options;
    options.baudRates = std::move(bauds);
    return options;
}

} // namespace

class TestExchange : public QObject {
    Q_OBJECT
private slots:
    void portNameRule_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("COM3") << "COM3"
                              << "COM3";
        QTest::newRow("COM10") << "COM10"
                               << "\\\\.\\COM10";
        QTest::newRow("path") << "/dev/ttyUSB0"
                              << "\\\\.\\/dev/ttyUSB0";
        QTest::newRow("empty") << ""
                               << "";
    }
    void portNameRule() {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QCOMPARE(PortNameFor(text), name);
    }

    // Each attempt index maps to a rate in the cycle 4800, 57600, 2400, and the cycle runs twice
    // across the six listed attempts.
    void baudOrder() {
        const QList<quint32> expected{4800, 57600, 2400, 4800, 57600, 2400};
        for (int i = 0; i < kAttempts; ++i)
            QCOMPARE(AttemptBaudRate(i), expected[i]);
    }

    // receiveData adds every byte of a delivery to RxHex but adds to RxText only the bytes before
    // that delivery's first zero. Trace: 'A',0A,00,'B' gives hex 410A0042 and text "A\n"; FF,'C'
    // then adds FF43 and "\xFF" "C".
    void receiveStrings() {
        Link link;
        const char chunk1[] = {'A', 0x0A, 0, 'B'};
        link.receiveData(&link.serialPort, chunk1, 4);
        link.receiveData(&link.serialPort,
                         "\xFF"
                         "C",
                         2);
        QCOMPARE(link.RxHex, QStringLiteral("410A0042FF43"));
        QCOMPARE(link.RxText, QByteArray("A\n\xFF"
                                         "C")); // each delivery cut at its first zero
        link.ClearReceived();
        QVERIFY(link.RxHex.isEmpty() && link.RxText.isEmpty());
    }

    // DelayMs keeps processing events while it waits, so the 5 ms single-shot timer fires inside
    // the 30 ms wait.
    void delayMsKeepsEventsFlowingAndHonoursWrap() {
        bool fired = false;
        QTimer::singleShot(5, this, [&] { fired = true; });
        DelayMs(30);
        QVERIFY(fired);
        // A counter that wraps (signed view goes backwards) ends the wait at once.
        quint32 calls = 0;
        // The unsigned distance between the two readings is only 0x15, or 21, well under 1000. The
        // wait still ends, so the end comes from the backwards signed step, and calls == 2 shows
        // the clock is read once at the start and once in the loop.
        DelayMs(1000, [&] { return calls++ == 0 ? quint32(0x7FFFFFF0) : quint32(0x80000005); });
        QCOMPARE(calls, 2u);
    }

    // The radio answers at one rate only, so login can succeed only on the attempt that uses that
    // rate: 0 for 4800, 1 for 57600, 2 for 2400.
    void loginAtEachBaudRate_data() {
        QTest::addColumn<quint32>("baud");
        QTest::addColumn<int>("attempt");
        QTest::newRow("4800 first") << 4800u << 0;
        QTest::newRow("57600 second") << 57600u << 1;
        QTest::newRow("2400 third") << 2400u << 2;
    }
    // Besides success, the test checks for exactly one login, and that the port is closed and the
    // link is free once RunExchange returns.
    void loginAtEachBaudRate() {
        QFETCH(quint32, baud);
        QFETCH(int, attempt);
        sim::Radio radio(Answering({baud}));
        Link link;
        const Run run = RunReadMain(link, Path(radio));
        QCOMPARE(run.outcome, ExchangeOutcome::Succeeded);
        QCOMPARE(run.messages, QStringList{msg::kReadOk});
        QCOMPARE(run.stepAttempts, QList<int>{attempt});
        QCOMPARE(radio.loginCount(), 1);
        QVERIFY(!link.serialPort.isOpen());
        QVERIFY(!link.InUse());
    }

    // A refused password ends the exchange during attempt 0, before the block runs, and no other
    // baud rate is tried.
    void refusedPasswordEndsAtOnce() {
        sim::Radio radio;
        Link link;
        const Run run = RunReadMain(link, Path(radio), "999999");
        QCOMPARE(run.outcome, ExchangeOutcome::LoginRefused);
        QCOMPARE(run.messages, QStringList{msg::kLoginRefused});
        QCOMPARE(run.attemptsStarted, QList<int>{0});
        QVERIFY(run.stepAttempts.isEmpty());
    }

    // The radio answers at every rate but never with a usable login reply, so all six attempts
    // run, 0 through 5, and none reaches the block.
    void unansweredLoginsEndAfterSixAttempts() {
        sim::Options options = Answering({4800, 57600, 2400});
        options.okLogin = true; // an answer that is neither 06 nor ERROR counts as silence
        sim::Radio radio(options);
        Link link;
        const Run run = RunReadMain(link, Path(radio));
        QCOMPARE(run.outcome, ExchangeOutcome::NoAnswer);
        QCOMPARE(run.messages, QStringList{msg::kNoAnswer});
        QCOMPARE(run.attemptsStarted, (QList<int>{0, 1, 2, 3, 4, 5}));
        QVERIFY(run.stepAttempts.isEmpty());
    }

    // The extra byte makes each of the six logins reach the block and fail there. RxHex then holds
    // 138 hex digits, which is 69 bytes where 68 are expected.
    void longerReplyFailsTheLengthTest() {
        sim::Options options = Answering({4800, 57600, 2400});
        options.extraByte = true;
        sim::Radio radio(options);
        Link link;
        const Run run = RunReadMain(link, Path(radio));
        QCOMPARE(run.outcome, ExchangeOutcome::Failed);
        QCOMPARE(run.messages, QStringList{msg::kReadFailed});
        QCOMPARE(run.stepAttempts, (QList<int>{0, 1, 2, 3, 4, 5}));
        QCOMPARE(link.RxHex.size(), 138); // returned whole, one byte too long
    }

    // The delivery handler is wrapped to count calls and then forwards to the original, so Link
    // still collects the pieces. The split reply must still succeed on the first attempt.
    void splitReplyIsJoined() {
        sim::Options options;
        options.split = true;
        sim::Radio radio(options);
        Link link;
        int deliveries = 0;
        auto forward = link.serialPort.onReceiveData;
        link.serialPort.onReceiveData = [&](SerialPort* sender, const char* buffer, quint16 length) {
            ++deliveries;
            forward(sender, buffer, length);
        };
        const Run run = RunReadMain(link, Path(radio));
        QCOMPARE(run.outcome, ExchangeOutcome::Succeeded);
        QCOMPARE(run.stepAttempts, QList<int>{0});
        QVERIFY(deliveries >= 4); // the 68-byte reply came in several pieces
    }

    // With echo on, the test expects the block to run only at attempt 1, the 57600 attempt.
    // Attempt 0 at 4800 never gets as far as the block.
    void echoSpoilsFirstLoginOnly() {
        sim::Options options = Answering({4800, 57600});
        options.echo = true;
        sim::Radio radio(options);
        Link link;
        const Run run = RunReadMain(link, Path(radio));
        QCOMPARE(run.outcome, ExchangeOutcome::Succeeded);
        QCOMPARE(run.stepAttempts, QList<int>{1});
    }

    // A port that cannot be found ends the exchange after attempt 0 with PortMissing, and no
    // further attempts are made.
    void portThatCannotBeOpened() {
        Link link;
        const Run run = RunReadMain(link, "/dev/pttprog-no-such-port");
        QCOMPARE(run.outcome, ExchangeOutcome::PortMissing);
        QCOMPARE(run.messages, QStringList{msg::kPortMissing});
        QCOMPARE(run.attemptsStarted, QList<int>{0});
    }

    // A port this user may not open is told apart from one in use or gone.
    void portThatMayNotBeOpened() {
        // The fake backend fails the next open with a permission error and errno EACCES. No real
        // device is opened, so the path here is never touched.
        auto backend = std::make_shared<platform::FakeBackend>();
        backend->failNextOpen(platform::OpenStep::Open, platform::OpenError::PermissionDenied, EACCES);
        Link link(nullptr, backend);
        const Run run = RunReadMain(link, "/dev/ttyUSB0");
        QCOMPARE(run.outcome, ExchangeOutcome::PortDenied);
        QCOMPARE(run.messages, QStringList{msg::kPortDenied});
        QCOMPARE(run.attemptsStarted, QList<int>{0});
    }

    // Whatever raises the component's error while the port is open, the attempt closes the
    // port before the message, and no further attempt is made.
    void errorOnTheOpenPortClosesIt() {
        sim::Radio radio;
        Link link;
        Run run;
        ExchangeJob job = ReadMainJob(Path(radio), run);
        // The return type must be written out because this lambda only throws and has no return
        // statement to deduce a type from.
        job.blocks = {[&run](Link& l, int attempt) -> StepResult {
            run.stepAttempts.append(attempt);
            Q_UNUSED(l);
            throw SerialError("This serial port already opened");
        }};
        // This starts true, so a false result proves the callback ran and saw the port already
        // closed.
        bool openAtMessage = true;
        run.outcome = RunExchange(link, job, [&](const QString& m) {
            openAtMessage = link.serialPort.isOpen();
            run.messages.append(m);
        });
        QCOMPARE(run.outcome, ExchangeOutcome::PortBusy);
        QCOMPARE(run.messages, QStringList{msg::kPortBusy});
        QCOMPARE(run.stepAttempts, QList<int>{0});
        QVERIFY(!openAtMessage);
        QVERIFY(!link.InUse());
    }

    // The second SerialPort keeps the pseudo-terminal open for the rest of the test, so the
    // exchange sees PortBusy and the radio records no login.
    void portHeldElsewhere() {
        sim::Radio radio;
        SerialPort other;
        other.setPortName(Path(radio));
        other.open();
        Link link;
        const Run run = RunReadMain(link, Path(radio));
        QCOMPARE(run.outcome, ExchangeOutcome::PortBusy);
        QCOMPARE(run.messages, QStringList{msg::kPortBusy});
        QCOMPARE(radio.loginCount(), 0);
    }

    // A second exchange or query started from inside a running one's waits must leave the
    // port, its settings and the receive strings alone.
    void secondExchangeLeavesTheRunningOneAlone() {
        // The outer block starts a real read, then calls RunExchange and QueryVersion on the same
        // link from inside its own wait. Both must fail without closing the port, changing its
        // name or baud rate, or clearing the received text.
        sim::Radio radio;
        Link link;
        Run inner;
        // The value starts engaged, so the later has_value() check proves QueryVersion returned an
        // empty optional and did not just leave the value untouched.
        std::optional<QByteArray> version = QByteArray("unset");
        QString commName, rxHexBefore, rxHexAfter;
        quint32 baud = 0;
        bool untouched = false;
        ExchangeJob job;
        job.portText = Path(radio);
        job.password = "470258";
        job.blocks = {[&](Link& l, int) {
            l.ClearReceived();
            // The block waits until at least 20 hex digits, ten bytes, of the reply have arrived,
            // so there is received data for the nested calls to disturb.
            l.Send(ReadFrame(0x0010, 0x40));
            while (l.RxHex.size() < 20)
                DelayMs(10);
            rxHexBefore = l.RxHex;
            commName = l.serialPort.portName();
            baud = l.serialPort.baudRate();
            inner.outcome = RunExchange(l, ReadMainJob(Path(radio), inner),
                                        [&](const QString& m) { inner.messages.append(m); });
            version = QueryVersion(l, Path(radio));
            // More reply bytes can arrive during the nested waits, so only the prefix captured
            // earlier is compared.
            rxHexAfter = l.RxHex.left(rxHexBefore.size());
            untouched = l.serialPort.isOpen() && l.serialPort.portName() == commName &&
                        l.serialPort.baudRate() == baud;
            // After the nested calls, the outer block still completes the main read, which shows
            // the running exchange kept its state.
            return radio::ReadMainSteps(
                l, [](const radio::MainValues&) {}, [](int) {});
        }};
        QStringList outer;
        const auto outcome = RunExchange(link, job, [&](const QString& m) { outer.append(m); });
        QCOMPARE(inner.outcome, ExchangeOutcome::PortBusy);
        QCOMPARE(inner.messages, QStringList{msg::kPortBusy});
        QVERIFY(inner.attemptsStarted.isEmpty());
        QVERIFY(!version.has_value());
        QCOMPARE(rxHexAfter, rxHexBefore);
        QVERIFY(untouched);
        QCOMPARE(outcome, ExchangeOutcome::Succeeded);
        QCOMPARE(outer, QStringList{msg::kReadOk});
    }

    // The radio answers only at 2400, the third rate in the attempt order, so the query has to
    // work through 4800 and 57600 first.
    void versionQuery() {
        sim::Options options = Answering({2400});
        options.versionText = "V2.2 build 7\r\n";
        sim::Radio radio(options);
        Link link;
        const auto answer = QueryVersion(link, Path(radio));
        QCOMPARE(answer.value_or(QByteArray()), QByteArray("V2.2 build 7\r\n"));
        int asked = 0;
        // The loop counts frames in the radio's log that are not marked Sent and are exactly
        // "Ver_R". Three means the query asked once at each rate, up to and including the rate
        // that answered.
        for (const auto& frame : radio.frames())
            asked += frame.direction != sim::Direction::Sent &&
                     QByteArray(reinterpret_cast<const char*>(frame.bytes.data()),
                                qsizetype(frame.bytes.size())) == "Ver_R";
        QCOMPARE(asked, 3);
        QVERIFY(!link.serialPort.isOpen());
        // A missing port and empty port text both give an empty optional instead of an answer.
        QVERIFY(!QueryVersion(link, "/dev/pttprog-no-such-port").has_value());
        QVERIFY(!QueryVersion(link, "").has_value());
    }
};

// The test runs without a GUI but with a core application, whose event loop the timers and DelayMs
// rely on.
QTEST_GUILESS_MAIN(TestExchange)
#include "tst_exchange.moc"
