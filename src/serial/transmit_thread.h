#pragma once
// The transmit thread: writes the blocks queued by SerialPort::send completely and in order, and
// announces each time its queue has run empty.

#include "serial/serial_worker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace pttprog {

// The blocks waiting for the transmit thread. Closing it frees what is still queued and
// refuses further blocks.
class TransmitQueue {
public:
    using Block = std::vector<char>;

    bool push(Block block);
    std::optional<Block> tryPop();
    std::optional<Block> waitPop(); // empty once closed
    void close();

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Block> blocks_;
    bool closed_ = false;
};

class TransmitThread final : public SerialWorker {
public:
    using SerialWorker::SerialWorker;

    // Owner's thread. False when the thread has ended or is being stopped.
    bool enqueue(TransmitQueue::Block block) { return queue_.push(std::move(block)); }
    // Owner's thread, after the port's stop signal: wakes the thread if it waits for blocks.
    void closeQueue() { queue_.close(); }

protected:
    void run() override;

private:
    void transmit();
    bool writeBlock(const TransmitQueue::Block& block);

    TransmitQueue queue_;
};

} // namespace pttprog
