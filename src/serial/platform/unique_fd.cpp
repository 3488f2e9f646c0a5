/*
 * Sole owner of one file descriptor: release hands it out without closing it, reset closes any
 * non-negative descriptor it held and takes another, and move-assignment combines the two.
 */
#include "serial/platform/unique_fd.h"

#include <unistd.h>

namespace pttprog::platform {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other)
        reset(other.release());
    return *this;
}

int UniqueFd::release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

void UniqueFd::reset(int fd) {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

} // namespace pttprog::platform
