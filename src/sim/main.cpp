// pttprog-sim: the simulated radio as a program of its own, for trying the tool by hand and
// for tests that run it as a separate process.

#include "sim/options.h"
#include "sim/radio.h"
#include "version.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    const std::string program = argc > 0 ? argv[0] : "pttprog-sim";
    const auto commandLine = pttprog::sim::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (commandLine.help) {
        std::cout << pttprog::sim::usageText(program);
        return 0;
    }
    if (commandLine.version) {
        std::cout << "pttprog-sim " PTTPROG_VERSION "\n";
        return 0;
    }
    if (!commandLine.error.empty()) {
        std::cerr << program << ": " << commandLine.error << "\n\n" << pttprog::sim::usageText(program);
        return 2;
    }

    // Blocked before the radio's thread starts, so that only sigwait below receives them.
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGINT, SIGTERM, SIGUSR1, SIGUSR2})
        sigaddset(&signals, signal);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    try {
        pttprog::sim::Radio radio(commandLine.options);
        std::cout << radio.path() << std::endl;
        for (int received = 0;
             sigwait(&signals, &received) == 0 && received != SIGINT && received != SIGTERM;) {
            if (received == SIGUSR1)
                radio.setPresent(!radio.present());
            else
                radio.plugInFreshRadio();
            std::cerr << program << ": " << (radio.present() ? "radio plugged in" : "radio unplugged")
                      << (received == SIGUSR2 ? " (a new one)" : "") << std::endl;
        }
    } catch (const std::exception& error) {
        std::cerr << program << ": " << error.what() << "\n";
        return 1;
    }
    return 0;
}
