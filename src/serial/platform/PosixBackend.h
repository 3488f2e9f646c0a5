#pragma once
// Serial devices through POSIX terminals (Linux ioctls where the POSIX interface has none).

#include "serial/platform/Backend.h"

#include <string>

namespace pttprog::platform {

class PosixBackend final : public Backend {
public:
    OpenResult open(const std::string& portName, std::size_t inQueue, std::size_t outQueue) override;
};

// "\\.\NAME" and "NAME" both name /dev/NAME, or NAME itself when it is an absolute path.
std::string devicePathFor(const std::string& portName);

// Why open() or the exclusive lock failed, from errno.
OpenError openErrorFromErrno(int error);

// Why the device at path must not be used as a port, or "" when nothing speaks against it: it
// is this process's controlling terminal or its standard input, output or error. Bytes meant
// for a radio (the login with the dealer password) would land on the user's screen, and the
// line settings would leave the terminal raw. open() refuses such a device as busy.
std::string ownTerminalUse(const std::string& path);

} // namespace pttprog::platform
