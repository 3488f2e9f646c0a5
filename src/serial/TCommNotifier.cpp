#include "serial/TCommNotifier.h"

#include "serial/TComm.h"

#include <QCoreApplication>
#include <memory>
#include <new>
#include <optional>

namespace pttprog {

namespace {
const QEvent::Type kMessageWaiting = static_cast<QEvent::Type>(QEvent::registerEventType());

std::size_t DataBytes(const TCommMessage& message) {
    return message.id == WM_COMM_DATA && !message.block.empty() ? message.block.size() - 1 : 0;
}
} // namespace

TCommNotifier::TCommNotifier(TComm& comm)
    : comm_(comm) {}

TCommNotifier::~TCommNotifier() = default;

bool TCommNotifier::Post(TCommMessage message) noexcept {
    try {
        // One wake-up event per message, so a handler that runs a nested event loop still
        // receives the messages queued after its own. Made before the message is queued, so
        // that the queue's lock also hands the event itself over.
        auto wakeUp = std::make_unique<QEvent>(kMessageWaiting);
        {
            std::lock_guard lock(mutex_);
            const std::size_t bytes = DataBytes(message);
            pending_.push_back(std::move(message));
            queuedDataBytes_ += bytes;
        }
        QCoreApplication::postEvent(this, wakeUp.release()); // Qt owns it from here
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void TCommNotifier::customEvent(QEvent* event) {
    std::optional<TCommMessage> message;
    {
        std::lock_guard lock(mutex_);
        if (event->type() != kMessageWaiting || pending_.empty())
            return;
        message = std::move(pending_.front());
        pending_.pop_front();
        queuedDataBytes_ -= DataBytes(*message);
    }
    Fire(*message);
}

std::size_t TCommNotifier::QueuedDataBytes() {
    std::lock_guard lock(mutex_);
    return queuedDataBytes_;
}

void TCommNotifier::Fire(const TCommMessage& message) {
    switch (message.id) {
    case WM_COMM_DATA:
        if (comm_.OnReceiveData)
            comm_.OnReceiveData(&comm_, message.block.data(), static_cast<quint16>(message.block.size() - 1));
        break;
    case WM_COMM_ERROR:
        if (comm_.OnReceiveError)
            comm_.OnReceiveError(&comm_, message.bits);
        break;
    case WM_COMM_HANGUP:
        if (comm_.OnRequestHangup)
            comm_.OnRequestHangup(&comm_);
        break;
    case WM_COMM_MODEM:
        if (comm_.OnModemStateChange)
            comm_.OnModemStateChange(&comm_, message.bits);
        break;
    case WM_COMM_SENT:
        if (comm_.OnSendDataEmpty)
            comm_.OnSendDataEmpty(&comm_);
        break;
    }
}

} // namespace pttprog
