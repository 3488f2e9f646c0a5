// Figures for the serial layer on a pseudo-terminal: how long after the far end's last byte a
// reply reaches onReceiveData, what an idle open port costs in CPU time, and what an
// open/close cycle costs.

#include "serial/platform/pty.h"
#include "serial/serial_port.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace pttprog;
using Clock = std::chrono::steady_clock;

namespace {

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// CPU time of the whole process across all its threads, so serial-layer threads are counted too.
double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Both flow-control directions are turned off. The interval argument becomes the port's read
// interval time-out, the value replyLatency varies.
void configure(SerialPort& comm, const platform::PseudoTerminal& pty, quint32 interval) {
    comm.setPortName(QString::fromStdString(pty.slavePath()));
    comm.setBaudRate(57600);
    comm.setXonXoffOutputFlow(false);
    comm.setXonXoffInputFlow(false);
    comm.setReadIntervalTimeout(interval);
}

// Runs the event loop until quit() or the time is up; true when it was quit.
bool runLoop(QEventLoop& loop, int timeoutMs) {
    // The PreciseTimer keeps the deadline from being coarsened, which matters for idleCpu's wall
    // window.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    loop.exec();
    // A single-shot timer is no longer active once it has fired. True thus means quit() came
    // first; false means the time ran out.
    return deadline.isActive();
}

void replyLatency(quint32 interval, int rounds) {
    platform::PseudoTerminal pty;
    SerialPort comm;
    configure(comm, pty, interval);
    QEventLoop loop;
    Clock::time_point arrived;
    // The callback stamps the arrival time and quits the loop, so runLoop returns as soon as data
    // reaches onReceiveData.
    comm.onReceiveData = [&](SerialPort*, const char*, quint16) {
        arrived = Clock::now();
        loop.quit();
    };
    comm.open();

    std::vector<double> latencies;
    // sizeof counts the string's terminating NUL, so one is subtracted and only the visible bytes
    // are written.
    const char reply[] = "\x06 reply of sixteen";
    for (int i = 0; i < rounds; ++i) {
        if (pty.writeMaster(reply, sizeof reply - 1) != long(sizeof reply - 1)) {
            std::printf("write failed\n");
            return;
        }
        // The stamp is taken after writeMaster returns, so latency runs from the last byte leaving
        // the master side to the callback.
        const auto lastByteWritten = Clock::now();
        if (!runLoop(loop, 5000)) {
            std::printf("no reply in round %d\n", i);
            return;
        }
        latencies.push_back(milliseconds(arrived - lastByteWritten));
    }
    // After sorting, the median is the element at index size / 2; for 20 rounds that is index 10.
    std::sort(latencies.begin(), latencies.end());
    std::printf(
        "reply latency, interval time-out %3u ms, %d rounds: min %.1f ms, median %.1f ms, max %.1f ms\n",
        interval, rounds, latencies.front(), latencies[latencies.size() / 2], latencies.back());
}

// The port stays open with nothing written to it. CPU time over the wait is then only what the
// serial layer spends idling.
void idleCpu(int seconds) {
    platform::PseudoTerminal pty;
    SerialPort comm;
    configure(comm, pty, 100);
    comm.open();
    const double cpuBefore = processCpuSeconds();
    const auto wallBefore = Clock::now();
    QEventLoop loop;
    runLoop(loop, seconds * 1000);
    const double cpu = processCpuSeconds() - cpuBefore;
    const double wall = milliseconds(Clock::now() - wallBefore) / 1000.0;
    std::printf("idle open port: %.3f ms CPU over %.2f s wall (%.4f %% of one core)\n", cpu * 1000.0, wall,
                100.0 * cpu / wall);
}

void openCloseCycles(int cycles) {
    platform::PseudoTerminal pty;
    SerialPort comm;
    configure(comm, pty, 100);
    const auto start = Clock::now();
    // The port is reconfigured only once, so each cycle measures just open plus close on the same
    // pseudo-terminal.
    for (int i = 0; i < cycles; ++i) {
        comm.open();
        comm.close();
    }
    std::printf("open + close: %.3f ms per cycle over %d cycles\n",
                milliseconds(Clock::now() - start) / cycles, cycles);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The same measurement is taken with a 100 ms and then a 20 ms interval time-out, 20 rounds
    // each.
    replyLatency(100, 20);
    replyLatency(20, 20);
    idleCpu(5);
    openCloseCycles(200);
    return 0;
}
