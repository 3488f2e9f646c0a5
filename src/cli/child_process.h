#pragma once
// The station's children as each system runs them.

class QProcess;

namespace pttprog::cli {

// Before the start: the child gets a process group of its own, so that Ctrl+C in the terminal
// reaches the station alone, which lets a load in progress finish instead of cutting it off;
// and it is stopped when the station dies, however it dies.
void SetUpChild(QProcess& child);

// Asks a child to end now (it closes its port on the way out).
void EndChild(QProcess& child);

} // namespace pttprog::cli
