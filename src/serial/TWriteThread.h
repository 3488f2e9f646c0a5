#pragma once
// The transmit thread: writes the blocks queued by SendData completely and in order, and
// announces each time its queue has run empty.

#include "serial/TCommWorker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace pttprog {

// The blocks waiting for the transmit thread. Closing it frees what is still queued and
// refuses further blocks.
class TTransmitQueue {
public:
    using Block = std::vector<char>;

    bool Push(Block block);
    std::optional<Block> TryPop();
    std::optional<Block> WaitPop(); // empty once closed
    void Close();

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Block> blocks_;
    bool closed_ = false;
};

class TWriteThread final : public TCommWorker {
public:
    using TCommWorker::TCommWorker;

    // Owner's thread. False when the thread has ended or is being stopped.
    bool Enqueue(TTransmitQueue::Block block) { return queue_.Push(std::move(block)); }
    // Owner's thread, after the port's stop signal: wakes the thread if it waits for blocks.
    void CloseQueue() { queue_.Close(); }

protected:
    void Execute() override;

private:
    void Transmit();
    bool WriteBlock(const TTransmitQueue::Block& block);

    TTransmitQueue queue_;
};

} // namespace pttprog
