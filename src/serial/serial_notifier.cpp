/*
 * Carries messages from worker threads to the owning thread. post appends each message to a
 * mutex-guarded deque and posts one custom Qt event for it. customEvent, running on the owning
 * thread, takes exactly one message per event, and fire calls the SerialPort handler that matches
 * its id. queuedDataBytes_ counts the payload bytes of queued data messages, without their closing
 * 0, for pendingReceiveBytes.
 */
#include "serial/serial_notifier.h"

#include "serial/serial_port.h"

#include <QCoreApplication>
#include <memory>
#include <new>
#include <optional>

namespace pttprog {

namespace {
// Registered once during static initialisation, giving an event type unique in the process so
// customEvent can recognise its own events.
const QEvent::Type kMessageWaiting = static_cast<QEvent::Type>(QEvent::registerEventType());

std::size_t dataBytes(const SerialMessage& message) {
    // The block ends with a closing 0, so the payload is one byte shorter: 5 received bytes make a
    // 6-byte block and count as 5. An empty block counts 0, so the subtraction cannot wrap.
    return message.id == DataMessage && !message.block.empty() ? message.block.size() - 1 : 0;
}
} // namespace

SerialNotifier::SerialNotifier(SerialPort& comm)
    : serialPort_(comm) {}

SerialNotifier::~SerialNotifier() = default;

bool SerialNotifier::post(SerialMessage message) noexcept {
    // make_unique and push_back can throw bad_alloc. If push_back throws, the unique_ptr still
    // frees the event and nothing is queued or counted.
    try {
        // One wake-up event per message, so a handler that runs a nested event loop still
        // receives the messages queued after its own. Made before the message is queued, so
        // that the queue's lock also hands the event itself over.
        auto wakeUp = std::make_unique<QEvent>(kMessageWaiting);
        {
            std::lock_guard lock(mutex_);
            const std::size_t bytes = dataBytes(message);
            pending_.push_back(std::move(message));
            queuedDataBytes_ += bytes;
        }
        QCoreApplication::postEvent(this, wakeUp.release()); // Qt owns it from here
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void SerialNotifier::customEvent(QEvent* event) {
    std::optional<SerialMessage> message;
    {
        std::lock_guard lock(mutex_);
        // An event of another type, or one that finds the queue empty, returns without firing
        // anything.
        if (event->type() != kMessageWaiting || pending_.empty())
            return;
        // The message is moved out under the lock and fired after the lock is released. A handler
        // can then call post or queuedDataBytes without deadlocking on the non-recursive mutex.
        message = std::move(pending_.front());
        pending_.pop_front();
        queuedDataBytes_ -= dataBytes(*message);
    }
    fire(*message);
}

std::size_t SerialNotifier::queuedDataBytes() {
    std::lock_guard lock(mutex_);
    return queuedDataBytes_;
}

void SerialNotifier::fire(const SerialMessage& message) {
    switch (message.id) {
    case DataMessage:
        if (serialPort_.onReceiveData)
            serialPort_.onReceiveData(&serialPort_, message.block.data(),
                                      static_cast<quint16>(message.block.size() - 1));
        break;
    case LineErrorMessage:
        if (serialPort_.onReceiveError)
            serialPort_.onReceiveError(&serialPort_, message.bits);
        break;
    case HangupMessage:
        if (serialPort_.onHangupRequest)
            serialPort_.onHangupRequest(&serialPort_);
        break;
    case ModemMessage:
        if (serialPort_.onModemStateChange)
            serialPort_.onModemStateChange(&serialPort_, message.bits);
        break;
    case QueueEmptyMessage:
        if (serialPort_.onSendQueueEmpty)
            serialPort_.onSendQueueEmpty(&serialPort_);
        break;
    }
}

} // namespace pttprog
