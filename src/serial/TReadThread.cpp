#include "serial/TReadThread.h"

#include <new>

namespace pttprog {

using platform::IoStatus;
using platform::ReceiveResult;

void TReadThread::Execute() {
    while (Handle(port_.receive(buffer_.data(), buffer_.size()))) {
    }
    port_.purge(platform::kPurgeRxAbort | platform::kPurgeRxClear);
}

bool TReadThread::Handle(const ReceiveResult& result) {
    switch (result.kind) {
    case ReceiveResult::Kind::Data:
        // A read that a total time-out ended empty has nothing to hand over.
        return result.count == 0 || DeliverBytes(result.count);
    case ReceiveResult::Kind::LineError:
        return PostOrHangUp({WM_COMM_ERROR, {}, result.bits});
    case ReceiveResult::Kind::ModemChange:
        return PostOrHangUp({WM_COMM_MODEM, {}, result.bits});
    case ReceiveResult::Kind::End:
        if (result.status == IoStatus::Failed)
            PostHangupRequest();
        return false;
    }
    return false;
}

bool TReadThread::DeliverBytes(std::size_t count) {
    TCommMessage message{WM_COMM_DATA, {}, 0};
    try {
        // The closing 0 lets a handler read the chunk as a string.
        message.block.assign(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(count));
        message.block.push_back('\0');
    } catch (const std::bad_alloc&) {
        PostHangupRequest();
        return false;
    }
    return PostOrHangUp(std::move(message));
}

} // namespace pttprog
