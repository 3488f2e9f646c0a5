// bench_read_main PORT [ROUNDS]: prints how long reading the main block takes on a port where
// the simulated radio answers, next to its floor. The same program runs on Linux (PORT a
// pseudo-terminal) and under Wine (PORT a COM port mapped to one): the ratios compare the two
// systems' serial layers on the same radio.
#include "protocol/exchange.h"
#include "protocol/radio.h"
#include "read_main_floor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace pttprog;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_read_main PORT [ROUNDS]\n");
        return 2;
    }
    const QString port = QCoreApplication::arguments().at(1);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    Link link;
    std::vector<double> ratios;
    for (int i = 0; i < rounds; ++i) {
        ExchangeJob job{port,
                        "470258",
                        {},
                        {[](Link& l, int) {
                            return radio::ReadMainSteps(
                                l, [](const radio::MainValues&) {}, [](int) {});
                        }},
                        {},
                        {},
                        {}};
        QElapsedTimer timer;
        timer.start();
        const ExchangeOutcome outcome = RunExchange(link, job, {});
        const double wallMs = double(timer.nsecsElapsed()) / 1e6;
        if (outcome != ExchangeOutcome::Succeeded) {
            std::fprintf(stderr, "bench_read_main: the read failed on %s\n", qPrintable(port));
            return 1;
        }
        ratios.push_back(wallMs / bench::kReadMainLineFloorMs);
        std::printf("read main, 4800 baud   wall %7.1f ms  pty floor %7.1f (ratio %.3f)\n", wallMs,
                    bench::kReadMainLineFloorMs, ratios.back());
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("median ratio %.3f\n", ratios[ratios.size() / 2]);
    return 0;
}
