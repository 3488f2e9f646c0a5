#include "sim/radio.h"

#include "serial/platform/pty.h"
#include "sim/commands.h"
#include "sim/memory.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <poll.h>
#include <stdexcept>
#include <string_view>
#include <sys/eventfd.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace pttprog::sim {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr uint8_t kAck = 0x06;
constexpr uint8_t kNak = 0x15;
constexpr uint8_t kStrayByte = 0x00;
constexpr std::string_view kLoginRefused = "ERROR";
constexpr std::string_view kLoginOk = "OK";

// A frame ends when the line stays quiet for about three characters plus a little slack; a
// real radio answers a few milliseconds after the frame.
constexpr auto kGapSlack = 4ms;
constexpr int kGapCharacters = 3;
// A frame cut short (fewer data bytes than its count) may still be finished by a late write.
constexpr auto kUnfinishedWait = 150ms;
// A logged-in session lapses after this long without a byte from the program.
constexpr auto kSessionTimeout = 2s;
constexpr auto kIdleTick = 20ms;
constexpr auto kMinPacingStep = 1ms;
// Pauses longer than the program's receive interval, so it really gets several deliveries, yet
// the whole reply stays within its wait.
constexpr std::size_t kSplitPieces = 3;
constexpr auto kSplitPause = 120ms;
constexpr auto kSplitBudget = 400ms;

Clock::duration characterTime(uint32_t baud) {
    // Start bit, 8 data bits, stop bit.
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(10'000'000'000LL / baud));
}

timespec timeUntil(Clock::time_point deadline) {
    const auto left = std::max(Clock::duration::zero(), deadline - Clock::now());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    return {static_cast<time_t>(seconds.count()),
            static_cast<long>(std::chrono::nanoseconds(left - seconds).count())};
}

std::vector<uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

const char* directionName(Direction direction) {
    switch (direction) {
    case Direction::Heard:
        return "heard";
    case Direction::Sent:
        return "sent";
    case Direction::Ignored:
        return "ignored";
    }
    return "?";
}

// Makes the link at start and removes it at the end, if it still names our terminal.
class Symlink {
public:
    Symlink(std::string link, const std::string& target)
        : link_(std::move(link)) {
        if (link_.empty())
            return;
        if (std::filesystem::is_symlink(link_))
            std::filesystem::remove(link_); // left behind by a run that was killed
        std::filesystem::create_symlink(target, link_);
        target_ = target;
    }
    ~Symlink() {
        std::error_code error;
        if (!target_.empty() && std::filesystem::read_symlink(link_, error) == target_)
            std::filesystem::remove(link_, error);
    }
    Symlink(const Symlink&) = delete;
    Symlink& operator=(const Symlink&) = delete;

private:
    std::string link_;
    std::string target_;
};

} // namespace

std::string describe(const Frame& frame) {
    char head[48];
    std::snprintf(head, sizeof head, "%9.3f %6u %-7s", static_cast<double>(frame.time.count()) / 1e6,
                  frame.baud, directionName(frame.direction));
    std::string line = head;
    for (const uint8_t byte : frame.bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", byte);
        line += hex;
    }
    return line;
}

class Radio::Engine {
public:
    explicit Engine(Options options)
        : options_(validated(std::move(options)))
        , memory_(options_.password, options_.memoryFile)
        , echo_(options_.echo)
        , present_(!options_.absent)
        , link_(options_.link, pty_.slavePath()) {
        wake_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (!wake_.valid())
            throw std::system_error(errno, std::generic_category(), "eventfd");
        thread_ = std::thread([this] { run(); });
    }

    ~Engine() {
        const uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(wake_.get(), &one, sizeof one);
        thread_.join();
    }

    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const std::string& path() const { return pty_.slavePath(); }

    std::vector<uint8_t> memory(uint16_t address, uint16_t count) const {
        std::lock_guard lock(mutex_);
        return memory_.read(address, count);
    }
    void setMemory(uint16_t address, const std::vector<uint8_t>& bytes) {
        std::lock_guard lock(mutex_);
        memory_.write(address, bytes);
    }
    std::vector<Frame> frames() const {
        std::lock_guard lock(mutex_);
        return frames_;
    }
    void clearFrames() {
        std::lock_guard lock(mutex_);
        frames_.clear();
    }
    void setPresent(bool present) {
        std::lock_guard lock(mutex_);
        present_ = present;
        loggedIn_ = false;
    }
    bool present() const { return present_; }
    void plugInFreshRadio() {
        std::lock_guard lock(mutex_);
        memory_.erase(options_.password);
        present_ = true;
        loggedIn_ = false;
    }
    int loginCount() const {
        std::lock_guard lock(mutex_);
        return logins_;
    }
    bool loggedIn() const {
        std::lock_guard lock(mutex_);
        return loggedIn_;
    }
    bool hungUp() const { return hungUp_; }
    uint64_t bytesReceived() const { return received_; }

private:
    // What one command makes the radio put on the line.
    struct Output {
        std::vector<uint8_t> echo;
        std::vector<uint8_t> reply;
    };

    static Options validated(Options options) {
        if (options.password.empty() || options.password.size() >= kDealerPasswordWidth)
            throw std::invalid_argument("the dealer password has 1 to 7 bytes");
        if (options.baudRates.empty() ||
            std::count(options.baudRates.begin(), options.baudRates.end(), 0u) > 0)
            throw std::invalid_argument("the radio needs baud rates above zero");
        return options;
    }

    bool understands(uint32_t baud) const {
        return std::find(options_.baudRates.begin(), options_.baudRates.end(), baud) !=
               options_.baudRates.end();
    }

    // ---- the receiving side, on the radio's thread ----

    void run() {
        lineBaud_ = pty_.slaveBaudRate();
        lastHeard_ = Clock::now();
        while (waitForLine(nextDeadline())) {
            if (!hungUp_) {
                readLine();
                watchLineSpeed();
            }
            const auto now = Clock::now();
            if (!burst_.empty() && now >= nextDeadline())
                finishBurst(now - lastByte_ >= kUnfinishedWait);
            if (now - lastHeard_ > kSessionTimeout)
                logOut();
        }
    }

    Clock::time_point nextDeadline() const {
        if (burst_.empty())
            return Clock::now() + kIdleTick;
        if (burstParsed_)
            return lastByte_ + kUnfinishedWait;
        return lastByte_ + kGapCharacters * characterTime(burstBaud_) + kGapSlack;
    }

    // Waits for bytes, the deadline or the stop; false on the stop.
    bool waitForLine(Clock::time_point deadline) {
        pollfd fds[2] = {{wake_.get(), POLLIN, 0}, {pty_.masterFd(), POLLIN, 0}};
        const nfds_t count = hungUp_ ? 1 : 2;
        const timespec timeout = timeUntil(deadline);
        if (::ppoll(fds, count, &timeout, nullptr) < 0 && errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "ppoll");
        return (fds[0].revents & POLLIN) == 0;
    }

    void readLine() {
        uint8_t buffer[512];
        long n;
        while (!hungUp_ && (n = pty_.readMaster(buffer, sizeof buffer)) > 0) {
            std::size_t size = static_cast<std::size_t>(n);
            bool pullCable = false;
            if (options_.hangupAfter && received_ + size >= *options_.hangupAfter) {
                size = static_cast<std::size_t>(*options_.hangupAfter - received_);
                pullCable = true;
            }
            hear(std::span<const uint8_t>(buffer, size));
            if (pullCable) {
                hangUp();
                return;
            }
        }
    }

    void hear(std::span<const uint8_t> bytes) {
        const uint32_t baud = pty_.slaveBaudRate();
        if (!burst_.empty() && baud != burstBaud_)
            finishBurst(true);
        burstBaud_ = baud;
        burst_.insert(burst_.end(), bytes.begin(), bytes.end());
        burstParsed_ = false;
        received_ += bytes.size();
        lastByte_ = lastHeard_ = Clock::now();
    }

    void hangUp() {
        // What came before the cut is still taken in, but nothing goes out any more.
        hungUp_ = true;
        pty_.hangUp();
        finishBurst(true);
    }

    // A change of line speed means the program reopened the port: a new session.
    void watchLineSpeed() {
        const uint32_t baud = pty_.slaveBaudRate();
        if (baud != lineBaud_)
            logOut();
        lineBaud_ = baud;
    }

    void logOut() {
        std::lock_guard lock(mutex_);
        loggedIn_ = false;
    }

    void finishBurst(bool final) {
        const uint32_t baud = burstBaud_;
        if (!understands(baud)) {
            std::lock_guard lock(mutex_);
            record(Direction::Ignored, burst_, baud);
            burst_.clear();
            return;
        }
        std::vector<Command> commands;
        if (final) {
            commands = parseFinalBurst(burst_);
            burst_.clear();
        } else {
            ParsedBurst parsed = parseBurst(burst_, expectedPassword());
            commands = std::move(parsed.commands);
            burst_ = std::move(parsed.incomplete);
        }
        burstParsed_ = !burst_.empty();
        for (const Command& command : commands) {
            const Output output = respond(command, baud);
            transmit(output.echo, baud);
            transmitReply(output.reply, baud);
        }
    }

    std::vector<uint8_t> expectedPassword() const {
        std::lock_guard lock(mutex_);
        return memory_.dealerPassword().value_or(std::vector<uint8_t>{});
    }

    // ---- what the radio makes of a command ----

    Output respond(const Command& command, uint32_t baud) {
        std::lock_guard lock(mutex_);
        if (!present_)
            return {}; // the bytes end at the cable's open end
        record(Direction::Heard, command.bytes, baud);
        Output out;
        if (echo_ || options_.wireEcho)
            out.echo = command.bytes;
        out.reply = replyTo(command);
        // Only after what a logged-in session asks for: a stray byte after the login would keep
        // the program from ever getting that far.
        const bool sessionCommand = command.kind == CommandKind::Read || command.kind == CommandKind::Write;
        if (!out.reply.empty() && sessionCommand && options_.extraByte)
            out.reply.push_back(kStrayByte);
        if (options_.silent || hungUp_)
            return {};
        // Logged before it goes out, so that a test that sees the command heard also sees
        // whether the radio answered it.
        record(Direction::Sent, out.echo, baud);
        record(Direction::Sent, out.reply, baud);
        return out;
    }

    std::vector<uint8_t> replyTo(const Command& command) {
        switch (command.kind) {
        case CommandKind::EchoOff:
            echo_ = false;
            return {};
        case CommandKind::Version:
            return bytesOf(options_.versionText);
        case CommandKind::Login:
            return login(command.payload());
        case CommandKind::Read:
            if (!loggedIn_)
                return {};
            return readReply(command);
        case CommandKind::Write:
            if (!loggedIn_)
                return {};
            return write(command);
        case CommandKind::Unknown:
            return {};
        }
        return {};
    }

    std::vector<uint8_t> login(std::span<const uint8_t> password) {
        loggedIn_ = false;
        if (options_.okLogin)
            return bytesOf(kLoginOk);
        const auto expected = memory_.dealerPassword();
        if (!expected || !std::equal(password.begin(), password.end(), expected->begin(), expected->end()))
            return bytesOf(kLoginRefused);
        loggedIn_ = true;
        ++logins_;
        return {kAck};
    }

    std::vector<uint8_t> readReply(const Command& command) const {
        // The program skips the four leading bytes; the radio repeats the frame's header.
        std::vector<uint8_t> reply(command.bytes.begin(), command.bytes.begin() + 4);
        const auto data = memory_.read(command.address(), command.count());
        reply.insert(reply.end(), data.begin(), data.end());
        return reply;
    }

    std::vector<uint8_t> write(const Command& command) {
        if (options_.nakWrites)
            return {kNak};
        try {
            memory_.write(command.address(), command.payload(), unstoredRange(command));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "pttprog-sim: %s\n", error.what());
        }
        if (UsedUpBy(onceUnacked_, command))
            return {};
        return {kAck};
    }

    // The range this write leaves unstored; a once-only fault is used up by the write it hits.
    std::optional<AddressRange> unstoredRange(const Command& command) {
        if (options_.ignoreWrites)
            return options_.ignoreWrites;
        const std::optional<AddressRange> range = onceUnstored_;
        return UsedUpBy(onceUnstored_, command) ? range : std::nullopt;
    }

    // True, and the fault cleared, when the write reaches the once-only fault's range.
    static bool UsedUpBy(std::optional<AddressRange>& fault, const Command& command) {
        const uint32_t first = command.address();
        const uint32_t last = first + static_cast<uint32_t>(command.payload().size()) - 1;
        if (!fault || command.payload().empty() || last < fault->first || first > fault->last)
            return false;
        fault.reset();
        return true;
    }

    // Called with the mutex held.
    void record(Direction direction, const std::vector<uint8_t>& bytes, uint32_t baud) {
        if (bytes.empty())
            return;
        Frame frame{direction, bytes, baud,
                    std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_)};
        if (options_.log) {
            const std::string line = describe(frame) + "\n";
            std::fwrite(line.data(), 1, line.size(), stderr);
        }
        frames_.push_back(std::move(frame));
    }

    // ---- the sending side, paced at the line speed ----

    void transmitReply(const std::vector<uint8_t>& reply, uint32_t baud) {
        if (!options_.split) {
            transmit(reply, baud);
            return;
        }
        const std::span<const uint8_t> all = reply;
        const auto lineTime = characterTime(baud) * static_cast<long>(all.size());
        const std::size_t wanted =
            lineTime + static_cast<long>(kSplitPieces - 1) * kSplitPause <= kSplitBudget ? kSplitPieces : 2;
        const std::size_t pieces = std::min(wanted, all.size());
        std::size_t sent = 0;
        for (std::size_t i = 0; i < pieces; ++i) {
            if (i > 0 && !sleepUntil(Clock::now() + kSplitPause))
                return;
            const std::size_t end = all.size() * (i + 1) / pieces;
            if (!transmit(all.subspan(sent, end - sent), baud))
                return;
            sent = end;
        }
    }

    // Puts the bytes on the line no faster than the line speed; each byte is handed over when
    // its last bit would have arrived. Gives up when the program changes speed (the rest would
    // be garbage to it) or the radio stops.
    bool transmit(std::span<const uint8_t> bytes, uint32_t baud) {
        const auto perByte = characterTime(baud);
        const auto start = Clock::now();
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const auto due = start + perByte * static_cast<long>(sent + 1);
            if (!sleepUntil(std::max(due, Clock::now() + kMinPacingStep)))
                return false;
            if (pty_.slaveBaudRate() != baud)
                return false;
            const auto elapsed = Clock::now() - start;
            const auto arrived = static_cast<std::size_t>(elapsed / perByte);
            const std::size_t piece =
                std::clamp<std::size_t>(arrived - std::min(arrived, sent), 1, bytes.size() - sent);
            if (pty_.writeMaster(bytes.data() + sent, piece) < 0)
                return errno == EAGAIN; // nobody reads: the bytes are lost, as on a real line
            sent += piece;
        }
        return true;
    }

    // False when the radio is stopping.
    bool sleepUntil(Clock::time_point deadline) {
        if (hungUp_)
            return false;
        pollfd fd{wake_.get(), POLLIN, 0};
        const timespec timeout = timeUntil(deadline);
        return ::ppoll(&fd, 1, &timeout, nullptr) == 0;
    }

    const Options options_;
    std::optional<AddressRange> onceUnstored_ = options_.ignoreWritesOnce;
    std::optional<AddressRange> onceUnacked_ = options_.unackedWriteOnce;
    const Clock::time_point start_ = Clock::now();
    platform::PseudoTerminal pty_;
    platform::UniqueFd wake_;

    mutable std::mutex mutex_; // guards what the accessors read: memory, frames, session
    Memory memory_;
    std::vector<Frame> frames_;
    int logins_ = 0;
    bool loggedIn_ = false;
    bool echo_;
    std::atomic<bool> present_;

    Symlink link_;
    std::atomic<bool> hungUp_ = false;
    std::atomic<uint64_t> received_ = 0;

    // Only the radio's thread touches these.
    std::vector<uint8_t> burst_;
    uint32_t burstBaud_ = 0;
    bool burstParsed_ = false;
    uint32_t lineBaud_ = 0;
    Clock::time_point lastByte_;
    Clock::time_point lastHeard_;

    std::thread thread_; // last: starts once everything above exists
};

Radio::Radio(Options options)
    : engine_(std::make_unique<Engine>(std::move(options))) {}
Radio::~Radio() = default;

const std::string& Radio::path() const {
    return engine_->path();
}
std::vector<uint8_t> Radio::memory(uint16_t address, uint16_t count) const {
    return engine_->memory(address, count);
}
void Radio::setMemory(uint16_t address, const std::vector<uint8_t>& bytes) {
    engine_->setMemory(address, bytes);
}
std::vector<Frame> Radio::frames() const {
    return engine_->frames();
}
void Radio::clearFrames() {
    engine_->clearFrames();
}
void Radio::setPresent(bool present) {
    engine_->setPresent(present);
}
bool Radio::present() const {
    return engine_->present();
}
void Radio::plugInFreshRadio() {
    engine_->plugInFreshRadio();
}
int Radio::loginCount() const {
    return engine_->loginCount();
}
bool Radio::loggedIn() const {
    return engine_->loggedIn();
}
bool Radio::hungUp() const {
    return engine_->hungUp();
}
uint64_t Radio::bytesReceived() const {
    return engine_->bytesReceived();
}

std::vector<std::vector<uint8_t>> Radio::heard() const {
    std::vector<std::vector<uint8_t>> out;
    for (Frame& frame : frames())
        if (frame.direction == Direction::Heard)
            out.push_back(std::move(frame.bytes));
    return out;
}

} // namespace pttprog::sim
