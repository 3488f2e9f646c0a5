/*
 * Hands blocks from the owner's thread to a writer thread. push adds to a mutex-guarded queue and
 * wakes the writer, which writes each block whole before taking the next. The writer posts a
 * queue-empty message whenever it finds the queue drained. Closing the queue wakes a waiting
 * writer with nothing; on exit the writer closes the queue itself, so later pushes fail, then
 * purges the port's transmit side.
 */
#include "serial/transmit_thread.h"

#include "serial/platform/Backend.h"

namespace pttprog {

using platform::IoStatus;

bool TransmitQueue::push(Block block) {
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return false;
        blocks_.push_back(std::move(block));
    }
    // The notify comes after the lock is released, so the woken thread can take the mutex at once.
    arrived_.notify_one();
    return true;
}

std::optional<TransmitQueue::Block> TransmitQueue::tryPop() {
    std::lock_guard lock(mutex_);
    if (closed_ || blocks_.empty())
        return std::nullopt;
    Block block = std::move(blocks_.front());
    blocks_.pop_front();
    return block;
}

std::optional<TransmitQueue::Block> TransmitQueue::waitPop() {
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [this] { return closed_ || !blocks_.empty(); });
    // Once the queue is closed, nothing is handed out.
    if (closed_)
        return std::nullopt;
    Block block = std::move(blocks_.front());
    blocks_.pop_front();
    return block;
}

void TransmitQueue::close() {
    // The blocks are moved out under the lock and freed after it, when dropped goes out of scope.
    std::deque<Block> dropped;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        dropped.swap(blocks_);
    }
    arrived_.notify_all();
}

void TransmitThread::run() {
    transmit();
    // Blocks queued behind a failed or stopped write are never written.
    queue_.close();
    port_.purge(platform::kPurgeTxAbort | platform::kPurgeTxClear);
}

void TransmitThread::transmit() {
    bool announce = true; // the first empty queue is announced too, right after opening
    for (;;) {
        std::optional<TransmitQueue::Block> block = queue_.tryPop();
        if (!block) {
            // A refused post has already asked for a hang-up, so the thread ends.
            if (announce && !postOrHangUp({QueueEmptyMessage, {}, 0}))
                return;
            announce = false;
            block = queue_.waitPop();
            if (!block)
                return;
        }
        if (port_.stopSignalled() || !writeBlock(*block))
            return;
        announce = true;
    }
}

bool TransmitThread::writeBlock(const TransmitQueue::Block& block) {
    std::size_t offset = 0;
    while (offset < block.size()) {
        // The driver may take only part of the block; the rest follows in the next call.
        const platform::WriteResult result = port_.write(block.data() + offset, block.size() - offset);
        switch (result.status) {
        case IoStatus::Done:
            // A partial write advances the offset: of a 100-byte block, 60 written leaves 40 for
            // the next call.
            offset += result.written;
            break;
        case IoStatus::Failed:
            postHangupRequest();
            return false;
        case IoStatus::Stopped:
        case IoStatus::Closed:
            // A stopped or closed port ends the thread without a hang-up request.
            return false;
        }
    }
    return true;
}

} // namespace pttprog
