/*
 * Hands blocks from the owner's thread to the transmit thread through a mutex-guarded deque and a
 * condition variable. Each block is written fully before the next is taken. Transmit posts the
 * sent event whenever it finds the queue empty, then sleeps in WaitPop. Close wakes it and makes
 * every later push and pop fail, which Execute relies on so that Enqueue reports an ended thread.
 */
#include "serial/TWriteThread.h"

#include "serial/platform/Backend.h"

namespace pttprog {

using platform::IoStatus;

bool TTransmitQueue::Push(Block block) {
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return false;
        blocks_.push_back(std::move(block));
    }
    // Notified after the lock is released, so the woken thread does not block on the mutex at
    // once.
    arrived_.notify_one();
    return true;
}

std::optional<TTransmitQueue::Block> TTransmitQueue::TryPop() {
    std::lock_guard lock(mutex_);
    if (closed_ || blocks_.empty())
        return std::nullopt;
    Block block = std::move(blocks_.front());
    blocks_.pop_front();
    return block;
}

std::optional<TTransmitQueue::Block> TTransmitQueue::WaitPop() {
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [this] { return closed_ || !blocks_.empty(); });
    if (closed_)
        return std::nullopt;
    Block block = std::move(blocks_.front());
    blocks_.pop_front();
    return block;
}

void TTransmitQueue::Close() {
    std::deque<Block> dropped;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        // Swapping the blocks out lets their memory be freed outside the lock, when dropped goes
        // out of scope.
        dropped.swap(blocks_);
    }
    arrived_.notify_all();
}

void TWriteThread::Execute() {
    Transmit();
    // Blocks queued behind a failed or stopped write are never written.
    queue_.Close();
    port_.purge(platform::kPurgeTxAbort | platform::kPurgeTxClear);
}

void TWriteThread::Transmit() {
    bool announce = true; // the first empty queue is announced too, right after opening
    for (;;) {
        std::optional<TTransmitQueue::Block> block = queue_.TryPop();
        if (!block) {
            // The sent event is posted once per empty stretch: announce stays cleared until a
            // block has been written.
            if (announce && !PostOrHangUp({WM_COMM_SENT, {}, 0}))
                return;
            announce = false;
            block = queue_.WaitPop();
            if (!block)
                return;
        }
        if (port_.stopSignalled() || !WriteBlock(*block))
            return;
        announce = true;
    }
}

bool TWriteThread::WriteBlock(const TTransmitQueue::Block& block) {
    std::size_t offset = 0;
    while (offset < block.size()) {
        // The driver may take only part of the block; the rest follows in the next call.
        const platform::WriteResult result = port_.write(block.data() + offset, block.size() - offset);
        switch (result.status) {
        case IoStatus::Done:
            // Done with nothing written, as when the write time-out passes, loops and offers the
            // same rest again.
            offset += result.written;
            break;
        case IoStatus::Failed:
            PostHangupRequest();
            return false;
        case IoStatus::Stopped:
        case IoStatus::Closed:
            return false;
        }
    }
    return true;
}

} // namespace pttprog
