#pragma once
// The floor the protocol itself sets for reading the main block at 4800 baud: the prescribed
// waits, every byte's time on the wire, and the receive interval after each reply.

namespace pttprog::bench {

constexpr double kMsPerByteAt4800 = 10.0 * 1000.0 / 4800.0;
constexpr double kIntervalMs = 100.0;
// Prescribed waits of one logged-in attempt: settling and two echo-off commands.
constexpr double kAttemptWaitsMs = 100.0 + 2 * 50.0;

// Echo-off 2x5, login 14, ack 1, read 4, reply 68 bytes; two replies, one interval each.
constexpr double kReadMainFloorMs =
    kAttemptWaitsMs + (10 + 14 + 1 + 4 + 68) * kMsPerByteAt4800 + 2 * kIntervalMs;
// A pseudo-terminal carries the tool's bytes at once and only the radio paces its own.
constexpr double kReadMainLineFloorMs = kAttemptWaitsMs + (1 + 68) * kMsPerByteAt4800 + 2 * kIntervalMs;

} // namespace pttprog::bench
