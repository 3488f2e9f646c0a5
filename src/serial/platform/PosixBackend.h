#pragma once
// Serial devices through POSIX terminals (Linux ioctls where the POSIX interface has none).

#include "serial/platform/Backend.h"

#include <string>

namespace pttprog::platform {

class PosixBackend final : public Backend {
public:
    OpenResult open(const std::string& portName, std::size_t inQueue, std::size_t outQueue) override;
};

// Why open() or the exclusive lock failed, from errno.
OpenError openErrorFromErrno(int error);

} // namespace pttprog::platform
