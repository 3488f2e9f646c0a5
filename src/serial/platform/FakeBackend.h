#pragma once
// A scripted serial device for tests: it produces what a pseudo-terminal cannot (line errors,
// modem events, partial writes, I/O errors) and records what the component asked of it.

#include "serial/platform/Backend.h"

#include <memory>
#include <string>
#include <vector>

namespace pttprog::platform {

class FakeBackend final : public Backend {
public:
    FakeBackend();
    ~FakeBackend() override;

    OpenResult open(const std::string& portName, std::size_t inQueue, std::size_t outQueue) override;

    // Script; every call may come from any thread.
    void failNextOpen(OpenStep step, OpenError error, int systemError);
    void pushData(const std::string& bytes); // received in chunks of at most the reader's size
    void pushLineError(uint32_t bits);
    void pushModemChange(uint32_t bits);
    void pushReceiveFailure(int systemError); // the receive call fails, as on a pulled cable
    void setWriteChunk(std::size_t maxBytes); // each write takes at most this many; 0: all
    void failWrites(int systemError);         // 0 ends the failures
    void holdWrites(bool hold);               // while held, writes wait (until released or stopped)

    // What the component did.
    std::string lastPortName() const;
    std::string written() const;
    std::size_t writeCalls() const;
    std::vector<LineSettings> appliedSettings() const;
    std::vector<Timeouts> appliedTimeouts() const;
    std::vector<unsigned> purges() const;
    std::size_t pendingReceives() const; // scripted receive results not yet taken
    int openPorts() const;               // ports opened and not yet destroyed
    bool writeWaiting() const;           // a write is held right now

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace pttprog::platform
