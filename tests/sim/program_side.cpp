/*
 * Opens the pseudo-terminal's slave side non-blocking in raw mode and gathers every byte read from
 * it into one buffer; forget() empties that buffer between exchanges.
 */
#include "program_side.h"

#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

ProgramSide::ProgramSide(const std::string& path, speed_t speed)
    : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {
    if (!fd_.valid())
        throw std::runtime_error("cannot open " + path);
    setSpeed(speed);
}

void ProgramSide::setSpeed(speed_t speed) {
    termios settings{};
    ::tcgetattr(fd_.get(), &settings);
    ::cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    ::cfsetspeed(&settings, speed);
    ::tcsetattr(fd_.get(), TCSANOW, &settings);
}

void ProgramSide::send(const QByteArray& bytes) {
    if (::write(fd_.get(), bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size())
        throw std::runtime_error("short write to the radio");
}

QByteArray ProgramSide::received() {
    char buffer[256];
    // Drains until read returns 0 or -1, which a non-blocking descriptor gives once nothing is
    // pending; each read that brought bytes counts as a delivery.
    for (long n; (n = ::read(fd_.get(), buffer, sizeof buffer)) > 0; ++deliveries_)
        received_.append(buffer, n);
    return received_;
}

void ProgramSide::forget() {
    // Reads first, so bytes already waiting are dropped too.
    received();
    received_.clear();
    deliveries_ = 0;
}

bool ProgramSide::lineDropped() const {
    pollfd fd{fd_.get(), POLLIN, 0};
    return ::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR)) != 0;
}
