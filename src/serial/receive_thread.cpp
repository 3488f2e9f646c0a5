#include "serial/receive_thread.h"

#include <new>

namespace pttprog {

using platform::IoStatus;
using platform::ReceiveResult;

void ReceiveThread::run() {
    while (handle(port_.receive(buffer_.data(), buffer_.size()))) {
    }
    port_.purge(platform::kPurgeRxAbort | platform::kPurgeRxClear);
}

bool ReceiveThread::handle(const ReceiveResult& result) {
    switch (result.kind) {
    case ReceiveResult::Kind::Data:
        // A read that a total time-out ended empty has nothing to hand over.
        return result.count == 0 || deliverBytes(result.count);
    case ReceiveResult::Kind::LineError:
        return postOrHangUp({LineErrorMessage, {}, result.bits});
    case ReceiveResult::Kind::ModemChange:
        return postOrHangUp({ModemMessage, {}, result.bits});
    case ReceiveResult::Kind::End:
        if (result.status == IoStatus::Failed)
            postHangupRequest();
        return false;
    }
    return false;
}

bool ReceiveThread::deliverBytes(std::size_t count) {
    SerialMessage message{DataMessage, {}, 0};
    try {
        // The closing 0 lets a handler read the chunk as a string.
        message.block.assign(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(count));
        message.block.push_back('\0');
    } catch (const std::bad_alloc&) {
        postHangupRequest();
        return false;
    }
    return postOrHangUp(std::move(message));
}

} // namespace pttprog
