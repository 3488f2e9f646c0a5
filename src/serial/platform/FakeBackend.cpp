/*
 * Implements a scripted Port for tests. Every FakePort shares one State with the FakeBackend that
 * opened it, so script calls made from the test thread reach the port's receive and write calls.
 * Everything the port is asked to do is recorded there for the accessors to read. One mutex guards
 * all of State. The changed condition variable wakes receive and write when a script item arrives,
 * writes are released or a stop is signalled. Each port keeps its own stop flag, so stopping one
 * port leaves others opened from the same backend waiting.
 */
#include "serial/platform/FakeBackend.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>

namespace pttprog::platform {

namespace {

struct ScriptedReceive {
    ReceiveResult::Kind kind = ReceiveResult::Kind::Data;
    std::string bytes;
    uint32_t bits = 0;
    int systemError = 0;
};

struct ScriptedOpenFailure {
    OpenStep step;
    OpenError error;
    int systemError;
};

} // namespace

// All of it is used under mutex; the first group is the script, the second what the ports and the
// component did.
struct FakeBackend::State {
    mutable std::mutex mutex;
    std::condition_variable changed;

    std::optional<ScriptedOpenFailure> openFailure;
    std::deque<ScriptedReceive> receives;
    std::size_t writeChunk = 0;
    int writeError = 0;
    bool writesHeld = false;

    std::string lastPortName;
    std::string written;
    std::size_t writeCalls = 0;
    std::vector<LineSettings> settings;
    std::vector<Timeouts> timeouts;
    std::vector<unsigned> purges;
    int openPorts = 0;
    bool writeWaiting = false;
};

namespace {

class FakePort final : public Port {
public:
    // openPorts counts live FakePort objects so a test can see a port destroyed; the shared_ptr
    // keeps State alive even after the FakeBackend is gone.
    explicit FakePort(std::shared_ptr<FakeBackend::State> state)
        : state_(std::move(state)) {
        std::lock_guard lock(state_->mutex);
        ++state_->openPorts;
    }

    ~FakePort() override {
        std::lock_guard lock(state_->mutex);
        --state_->openPorts;
    }

    void applyTimeouts(const Timeouts& timeouts) override {
        std::lock_guard lock(state_->mutex);
        state_->timeouts.push_back(timeouts);
    }

    void applySettings(const LineSettings& settings) override {
        std::lock_guard lock(state_->mutex);
        state_->settings.push_back(settings);
    }

    void purge(unsigned flags) override {
        std::lock_guard lock(state_->mutex);
        state_->purges.push_back(flags);
    }

    void signalStop() override {
        {
            std::lock_guard lock(state_->mutex);
            stopped_ = true;
        }
        // notify_all wakes both a receive and a write waiting on the same condition variable;
        // notify_one could wake only one of them.
        state_->changed.notify_all();
    }

    bool stopSignalled() const override {
        std::lock_guard lock(state_->mutex);
        return stopped_;
    }

    ReceiveResult receive(char* buffer, std::size_t size) override {
        std::unique_lock lock(state_->mutex);
        // Stop wins: once stopped_ is set, queued script items stay queued and every call returns
        // Stopped.
        state_->changed.wait(lock, [&] { return stopped_ || !state_->receives.empty(); });
        if (stopped_)
            return end(IoStatus::Stopped, 0);
        ScriptedReceive next = std::move(state_->receives.front());
        state_->receives.pop_front();
        ReceiveResult result;
        result.kind = next.kind;
        result.bits = next.bits;
        if (next.kind == ReceiveResult::Kind::End)
            return end(IoStatus::Failed, next.systemError);
        if (next.kind == ReceiveResult::Kind::Data) {
            // A scripted Data item with no bytes comes back as count 0, the same as an expired
            // total time-out.
            result.count = std::min(size, next.bytes.size());
            std::memcpy(buffer, next.bytes.data(), result.count);
            // Example: a scripted 5000-byte chunk read with size 2048 returns 2048 bytes and puts
            // the other 2952 back at the front, so the next calls return 2048 and then 904.
            if (result.count < next.bytes.size()) {
                next.bytes.erase(0, result.count);
                state_->receives.push_front(std::move(next));
            }
        }
        return result;
    }

    // A scripted chunk is complete the moment it is taken.
    std::size_t chunkBytes() const override { return 0; }

    WriteResult write(const char* data, std::size_t size) override {
        std::unique_lock lock(state_->mutex);
        ++state_->writeCalls;
        // writeWaiting is true only while this call sits held in the wait below, which lets a test
        // see that a write is blocked.
        state_->writeWaiting = state_->writesHeld;
        state_->changed.wait(lock, [&] { return stopped_ || !state_->writesHeld; });
        state_->writeWaiting = false;
        if (stopped_)
            return {IoStatus::Stopped, 0, 0};
        // A failed write takes no bytes, and the failure lasts until failWrites(0).
        if (state_->writeError != 0)
            return {IoStatus::Failed, 0, state_->writeError};
        // Example: with writeChunk 3, a 10-byte block is taken as 3, 3, 3 and 1 over four calls,
        // which writeCalls counts.
        const std::size_t taken = state_->writeChunk == 0 ? size : std::min(size, state_->writeChunk);
        state_->written.append(data, taken);
        return {IoStatus::Done, taken, 0};
    }

private:
    static ReceiveResult end(IoStatus status, int systemError) {
        ReceiveResult result;
        result.kind = ReceiveResult::Kind::End;
        result.status = status;
        result.systemError = systemError;
        return result;
    }

    std::shared_ptr<FakeBackend::State> state_;
    bool stopped_ = false; // guarded by the state's mutex
};

} // namespace

FakeBackend::FakeBackend()
    : state_(std::make_shared<State>()) {}

FakeBackend::~FakeBackend() = default;

OpenResult FakeBackend::open(const std::string& portName, std::size_t, std::size_t) {
    OpenResult result;
    {
        std::lock_guard lock(state_->mutex);
        state_->lastPortName = portName;
        // A scripted open failure applies to one open only and is cleared as it is reported; the
        // port name is recorded either way.
        if (state_->openFailure) {
            result.failedStep = state_->openFailure->step;
            result.error = state_->openFailure->error;
            result.systemError = state_->openFailure->systemError;
            state_->openFailure.reset();
            return result;
        }
    }
    // Made outside the lock, since the FakePort constructor takes the same non-recursive mutex to
    // count itself.
    result.port = std::make_unique<FakePort>(state_);
    return result;
}

void FakeBackend::failNextOpen(OpenStep step, OpenError error, int systemError) {
    std::lock_guard lock(state_->mutex);
    state_->openFailure = ScriptedOpenFailure{step, error, systemError};
}

namespace {
void pushScripted(FakeBackend::State& state, ScriptedReceive item) {
    {
        std::lock_guard lock(state.mutex);
        state.receives.push_back(std::move(item));
    }
    // Notified after unlocking, so a receive waiting for script wakes to find the item queued.
    state.changed.notify_all();
}
} // namespace

void FakeBackend::pushData(const std::string& bytes) {
    pushScripted(*state_, {ReceiveResult::Kind::Data, bytes, 0, 0});
}

void FakeBackend::pushLineError(uint32_t bits) {
    pushScripted(*state_, {ReceiveResult::Kind::LineError, {}, bits, 0});
}

void FakeBackend::pushModemChange(uint32_t bits) {
    pushScripted(*state_, {ReceiveResult::Kind::ModemChange, {}, bits, 0});
}

void FakeBackend::pushReceiveFailure(int systemError) {
    pushScripted(*state_, {ReceiveResult::Kind::End, {}, 0, systemError});
}

void FakeBackend::setWriteChunk(std::size_t maxBytes) {
    std::lock_guard lock(state_->mutex);
    state_->writeChunk = maxBytes;
}

void FakeBackend::failWrites(int systemError) {
    std::lock_guard lock(state_->mutex);
    state_->writeError = systemError;
}

void FakeBackend::holdWrites(bool hold) {
    {
        std::lock_guard lock(state_->mutex);
        state_->writesHeld = hold;
    }
    // Releasing the hold must wake a write waiting on it; setting the hold affects only writes
    // that start later.
    state_->changed.notify_all();
}

std::string FakeBackend::lastPortName() const {
    std::lock_guard lock(state_->mutex);
    return state_->lastPortName;
}

std::string FakeBackend::written() const {
    std::lock_guard lock(state_->mutex);
    return state_->written;
}

std::size_t FakeBackend::writeCalls() const {
    std::lock_guard lock(state_->mutex);
    return state_->writeCalls;
}

std::vector<LineSettings> FakeBackend::appliedSettings() const {
    std::lock_guard lock(state_->mutex);
    return state_->settings;
}

std::vector<Timeouts> FakeBackend::appliedTimeouts() const {
    std::lock_guard lock(state_->mutex);
    return state_->timeouts;
}

std::vector<unsigned> FakeBackend::purges() const {
    std::lock_guard lock(state_->mutex);
    return state_->purges;
}

std::size_t FakeBackend::pendingReceives() const {
    std::lock_guard lock(state_->mutex);
    return state_->receives.size();
}

int FakeBackend::openPorts() const {
    std::lock_guard lock(state_->mutex);
    return state_->openPorts;
}

bool FakeBackend::writeWaiting() const {
    std::lock_guard lock(state_->mutex);
    return state_->writeWaiting;
}

} // namespace pttprog::platform
