// Prints how long whole exchanges take against the simulated radio (run as its own process, so
// the CPU figure is the tool's alone), next to the floor the protocol itself sets.
#include "protocol/exchange.h"
#include "protocol/radio.h"
#include "read_main_floor.h"
#include "sim_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>
#include <sys/resource.h>

using namespace pttprog;

namespace {

using bench::kAttemptWaitsMs;
using bench::kIntervalMs;
using bench::kMsPerByteAt4800;

double CpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct Measure {
    double wallMs;
    double cpuMs;
};

template <typename F> Measure Time(F&& run) {
    QElapsedTimer timer;
    const double cpu0 = CpuMs();
    timer.start();
    run();
    return {double(timer.nsecsElapsed()) / 1e6, CpuMs() - cpu0};
}

// floorMs counts every byte's time on the wire both ways; a pseudo-terminal carries the tool's
// bytes at once and only the radio paces its own, so lineFloorMs counts the radio's bytes alone.
void Report(const char* what, const Measure& m, double floorMs, double lineFloorMs) {
    std::printf("%-32s wall %7.1f ms  floor %7.1f (ratio %.3f)  pty floor %7.1f (ratio %.3f)  cpu %5.1f ms "
                "(%.1f%%)\n",
                what, m.wallMs, floorMs, m.wallMs / floorMs, lineFloorMs, m.wallMs / lineFloorMs, m.cpuMs,
                100.0 * m.cpuMs / m.wallMs);
}

ExchangeOutcome Run(Link& link, const QString& port, std::function<StepResult(Link&, int)> steps) {
    ExchangeJob job{port, "470258", {}, {std::move(steps)}, {}, {}, {}};
    return RunExchange(link, job, {});
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = 5;
    {
        SimProcess sim({"--baud", "4800"});
        Link link;
        const double floor = bench::kReadMainFloorMs;
        const double lineFloor = bench::kReadMainLineFloorMs;
        for (int i = 0; i < rounds; ++i) {
            auto m = Time([&] {
                Run(link, sim.path(), [](Link& l, int) {
                    return radio::ReadMainSteps(
                        l, [](const radio::MainValues&) {}, [](int) {});
                });
            });
            Report("read main block, 4800 baud", m, floor, lineFloor);
        }
        // Echo-off 10, login 14, ack, block write 53, ack, read 4, reply 68; three replies.
        const double writeFloor =
            kAttemptWaitsMs + (10 + 14 + 1 + 53 + 1 + 4 + 68) * kMsPerByteAt4800 + 3 * kIntervalMs;
        const double writeLineFloor = kAttemptWaitsMs + (1 + 1 + 68) * kMsPerByteAt4800 + 3 * kIntervalMs;
        const radio::MainSettings settings{{"192", "168", "1", "10"}, "account", "secret", true};
        for (int i = 0; i < rounds; ++i) {
            auto m = Time([&] {
                Run(link, sim.path(), [&](Link& l, int) {
                    return radio::WriteMainSteps(l, settings, std::nullopt, [](int) {});
                });
            });
            Report("write main block + read-back", m, writeFloor, writeLineFloor);
        }
        // Settle 100, fixed 200 ms wait; the answer arrives within it.
        for (int i = 0; i < rounds; ++i) {
            auto m = Time([&] { QueryVersion(link, sim.path()); });
            Report("version query, answered at 4800", m, 300.0, 300.0);
        }
    }
    {
        SimProcess sim({"--silent"});
        Link link;
        // Six attempts of settle, echo-off and 51 slices of 10 ms.
        const double floor = 6 * (kAttemptWaitsMs + 510.0);
        auto m = Time([&] { Run(link, sim.path(), [](Link&, int) { return StepResult{}; }); });
        Report("six unanswered attempts", m, floor, floor);
    }
    return 0;
}
