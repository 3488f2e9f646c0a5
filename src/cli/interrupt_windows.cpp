// Ctrl+C, Ctrl+Break and a closed console window on Windows, handled as SIGINT and SIGTERM are
// on Linux: the console's handler thread only hands the event to the event loop.
#include "cli/interrupt.h"

#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <atomic>
#include <csignal>
#include <windows.h>

namespace pttprog::cli {

namespace {

std::atomic<InterruptWatch*> watching{nullptr};

int SignalFor(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SIGINT : SIGTERM;
}

BOOL WINAPI ForwardConsoleEvent(DWORD event) {
    InterruptWatch* watch = watching.load();
    if (!watch)
        return FALSE; // the default: the process ends
    const int signal = SignalFor(event);
    QMetaObject::invokeMethod(
        watch, [watch, signal] { watch->Deliver(signal); }, Qt::QueuedConnection);
    // Closing the console, logging off or shutting down ends the process when this returns:
    // waiting here gives the event loop the time Windows allows (5 s) to close the port and
    // finish the report. The handler is expected to end the process before then.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        ::Sleep(INFINITE);
    return TRUE;
}

} // namespace

// Windows has no SIGPIPE: a write to a closed pipe fails with an error already.
void IgnoreBrokenPipes() {}

InterruptWatch::InterruptWatch(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent)
    , onSignal_(std::move(onSignal)) {
    watching.store(this);
    ::SetConsoleCtrlHandler(ForwardConsoleEvent, TRUE);
}

InterruptWatch::~InterruptWatch() {
    ::SetConsoleCtrlHandler(ForwardConsoleEvent, FALSE);
    watching.store(nullptr);
}

void InterruptWatch::Drain() {}

void InterruptWatch::Deliver(int signal) {
    if (onSignal_)
        onSignal_(signal);
}

} // namespace pttprog::cli
