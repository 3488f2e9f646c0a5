/*
 * Turns SIGINT, SIGTERM and SIGHUP into calls made in the Qt event loop through a pipe to itself.
 * The signal handler only writes the signal number as one byte to the pipe's write end. A
 * QSocketNotifier on the read end then runs Drain, which passes that number to onSignal_.
 * signalPipe is a global because a signal handler cannot reach the object. The constructor
 * installs the handlers, and the destructor puts the defaults back.
 */
#include "cli/interrupt.h"

#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace pttprog::cli {

namespace {

// A closed terminal or SSH session (SIGHUP) stops as politely as Ctrl+C and kill do.
constexpr std::array kSignals{SIGINT, SIGTERM, SIGHUP};

std::atomic<int> signalPipe{-1};

extern "C" void ForwardSignal(int signal) {
    // write may change errno, and the interrupted code may be about to read it, so it is put back.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    // The write end is non-blocking: when the pipe is full the byte is dropped rather than the
    // handler blocking. The result is deliberately ignored.
    [[maybe_unused]] const auto written = ::write(signalPipe.load(), &byte, 1);
    errno = saved;
}

void SetDisposition(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // A second Ctrl+C while the first is being handled ends the process the ordinary way.
    action.sa_flags = handler == SIG_DFL ? 0 : SA_RESETHAND;
    for (int signal : kSignals)
        sigaction(signal, &action, nullptr);
}

} // namespace

void IgnoreBrokenPipes() {
    ::signal(SIGPIPE, SIG_IGN);
}

InterruptWatch::InterruptWatch(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent)
    , onSignal_(std::move(onSignal)) {
    std::array<int, 2> ends{-1, -1};
    // Both ends are non-blocking, and failure throws before any handler is installed.
    if (::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("pipe2 failed");
    readEnd_.reset(ends[0]);
    writeEnd_.reset(ends[1]);
    // The descriptor is published before SetDisposition, so a signal arriving right after the
    // handlers go in finds a valid pipe.
    signalPipe.store(writeEnd_.get());
    notifier_ = std::make_unique<QSocketNotifier>(readEnd_.get(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &InterruptWatch::Drain);
    SetDisposition(ForwardSignal);
}

InterruptWatch::~InterruptWatch() {
    SetDisposition(SIG_DFL);
    // The default dispositions are restored first, so no handler can write to a descriptor that is
    // being closed.
    signalPipe.store(-1);
}

void InterruptWatch::Drain() {
    unsigned char signal = 0;
    // One byte is read per activation.
    if (::read(readEnd_.get(), &signal, 1) == 1 && onSignal_)
        onSignal_(signal);
}

} // namespace pttprog::cli
