#pragma once
// Serial devices through the Win32 communications functions, with overlapped I/O so that the
// stop signal can end a wait.

#include "serial/platform/Backend.h"

#include <cstdint>
#include <string>

namespace pttprog::platform {

class Win32Backend final : public Backend {
public:
    OpenResult open(const std::string& portName, std::size_t inQueue, std::size_t outQueue) override;
};

// Why CreateFile or the comm set-up failed, from GetLastError().
OpenError openErrorFromSystem(uint32_t error);

} // namespace pttprog::platform
