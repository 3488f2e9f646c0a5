// The serial component on a real COM port: under Wine the port is a pseudo-terminal on which the
// simulated radio (a Linux process) answers. The ports come from the environment that
// run_wine_tests.sh sets up: PTTPROG_TEST_PORT (a radio that answers), PTTPROG_TEST_HANGUP_PORT
// (one that drops the line after its first command) and PTTPROG_TEST_MISSING_PORT (no device).

#include "serial/serial_port.h"
#include "serial_test_support.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>

using namespace pttprog;
using pttprog::test::PortRecorder;

namespace {

const QByteArray kLogin = QByteArrayLiteral("ATE0\rDLHK_DMM470258");
constexpr char kAck = 0x06;

QString PortFromEnvironment(const char* variable) {
    return qEnvironmentVariable(variable);
}

// The radio's settings: 4800 baud, 8N1, no flow control, 100 ms receive interval.
void SetUpForTheRadio(SerialPort& port, const QString& name) {
    port.setPortName(name);
    port.setBaudRate(4800);
    port.setXonXoffOutputFlow(false);
    port.setXonXoffInputFlow(false);
    port.setReadIntervalTimeout(100);
}

bool WaitFor(const std::function<bool()>& condition, int milliseconds = 10'000) {
    const QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired())
        QTest::qWait(10);
    return condition();
}

} // namespace

class ComPort : public QObject {
    Q_OBJECT

private slots:
    void init() {
        if (PortFromEnvironment("PTTPROG_TEST_PORT").isEmpty())
            QSKIP("no COM port with a simulated radio (run through run_wine_tests.sh)");
    }

    // A read comes back whole, 100 ms after its last byte, as one chunk.
    void exchangesWithTheRadio() {
        SerialPort port;
        PortRecorder recorder(port);
        SetUpForTheRadio(port, PortFromEnvironment("PTTPROG_TEST_PORT"));
        port.open();
        QVERIFY(port.send(kLogin.constData(), quint16(kLogin.size())));
        QVERIFY(WaitFor([&] { return recorder.received() == QByteArray(1, kAck); }));
        const QByteArray read("R\x00\x00\x10", 4);
        QVERIFY(port.send(read.constData(), quint16(read.size())));
        QVERIFY(WaitFor([&] { return recorder.received().size() == 1 + 4 + 16; }));
        QCOMPARE(recorder.received().mid(1, 4), read);
        QCOMPARE(recorder.chunks.size(), 2);
        QVERIFY(recorder.chunksTerminated);
        QCOMPARE(recorder.hangups, 0);
        port.close();
        QVERIFY(!port.isOpen());
    }

    // Closing with a read pending cancels it: the close returns promptly, and the port opens
    // again at once.
    void closeCancelsThePendingRead() {
        SerialPort port;
        SetUpForTheRadio(port, PortFromEnvironment("PTTPROG_TEST_PORT"));
        for (int round = 0; round < 3; ++round) {
            port.open();
            QTest::qWait(50); // the receive thread is waiting in its read
            QElapsedTimer closing;
            closing.start();
            port.close();
            QVERIFY2(closing.elapsed() < 2000, qPrintable(QString::number(closing.elapsed())));
        }
    }

    void missingPort() {
        SerialPort port;
        SetUpForTheRadio(port, PortFromEnvironment("PTTPROG_TEST_MISSING_PORT"));
        try {
            port.open();
            QFAIL("a port that is not there opened");
        } catch (const SerialError& error) {
            QCOMPARE(error.reason(), OpenFailure::NotFound);
        }
        QVERIFY(!port.isOpen());
    }

    // The far end closing the line (109 under Wine, a pulled adapter on Windows) is a hang-up.
    void hangUp() {
        const QString name = PortFromEnvironment("PTTPROG_TEST_HANGUP_PORT");
        if (name.isEmpty())
            QSKIP("no hang-up port");
        SerialPort port;
        PortRecorder recorder(port);
        SetUpForTheRadio(port, name);
        port.open();
        const QByteArray echoOff("ATE0\r");
        QVERIFY(port.send(echoOff.constData(), quint16(echoOff.size())));
        QVERIFY(WaitFor([&] { return recorder.hangups > 0; }));
        port.close();
    }
};

QTEST_GUILESS_MAIN(ComPort)
#include "tst_com_port.moc"
