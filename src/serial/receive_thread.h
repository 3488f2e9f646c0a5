#pragma once
// The receive thread: keeps a read armed on the port and hands every completed chunk, line
// error and modem line change to the notification window.

#include "serial/platform/Backend.h"
#include "serial/serial_worker.h"

#include <array>

namespace pttprog {

class ReceiveThread final : public SerialWorker {
public:
    static constexpr std::size_t kReadBufferSize = 2048;

    using SerialWorker::SerialWorker;

protected:
    void run() override;

private:
    bool handle(const platform::ReceiveResult& result);
    bool deliverBytes(std::size_t count);

    std::array<char, kReadBufferSize> buffer_{};
};

} // namespace pttprog
