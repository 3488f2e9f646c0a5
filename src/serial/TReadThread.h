#pragma once
// The receive thread: keeps a read armed on the port and hands every completed chunk, line
// error and modem line change to the notification window.

#include "serial/TCommWorker.h"
#include "serial/platform/Backend.h"

#include <array>

namespace pttprog {

class TReadThread final : public TCommWorker {
public:
    static constexpr std::size_t kReadBufferSize = 2048;

    using TCommWorker::TCommWorker;

protected:
    void Execute() override;

private:
    bool Handle(const platform::ReceiveResult& result);
    bool DeliverBytes(std::size_t count);

    std::array<char, kReadBufferSize> buffer_{};
};

} // namespace pttprog
