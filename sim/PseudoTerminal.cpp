#include "sim/PseudoTerminal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace sim {
namespace {

speed_t speedOf(unsigned baud) {
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    default:
        return B9600;
    }
}

} // namespace

PseudoTerminal::~PseudoTerminal() {
    close();
}

bool PseudoTerminal::open(const platform::LineSettings& settings) {
    close();
    char name[256] = {};
    if (::openpty(&masterFd_, &slaveFd_, name, nullptr, nullptr) != 0) {
        lastError_ = std::string("openpty: ") + std::strerror(errno);
        masterFd_ = slaveFd_ = -1;
        return false;
    }
    path_ = name;
    ::fcntl(masterFd_, F_SETFD, FD_CLOEXEC);
    // A client that stops reading must never block the bus thread: what does not fit is lost, as
    // on a line nobody listens to.
    ::fcntl(masterFd_, F_SETFL, ::fcntl(masterFd_, F_GETFL) | O_NONBLOCK);
    ::fcntl(slaveFd_, F_SETFD, FD_CLOEXEC);

    // Without raw settings the line discipline would turn 0x0D into 0x0A and echo requests back.
    termios tio{};
    if (::tcgetattr(slaveFd_, &tio) != 0) {
        lastError_ = std::string("tcgetattr: ") + std::strerror(errno);
        close();
        return false;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~CSIZE;
    switch (settings.dataBits) {
    case 5:
        tio.c_cflag |= CS5;
        break;
    case 6:
        tio.c_cflag |= CS6;
        break;
    case 7:
        tio.c_cflag |= CS7;
        break;
    default:
        tio.c_cflag |= CS8;
        break;
    }
    if (settings.parity != platform::Parity::None)
        tio.c_cflag |= PARENB;
    if (settings.parity == platform::Parity::Odd)
        tio.c_cflag |= PARODD;
    if (settings.stopBits != platform::StopBits::One)
        tio.c_cflag |= CSTOPB;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speedOf(settings.baudRate));
    ::cfsetospeed(&tio, speedOf(settings.baudRate));
    if (::tcsetattr(slaveFd_, TCSANOW, &tio) != 0) {
        lastError_ = std::string("tcsetattr: ") + std::strerror(errno);
        close();
        return false;
    }
    return true;
}

void PseudoTerminal::close() {
    if (slaveFd_ >= 0)
        ::close(slaveFd_);
    if (masterFd_ >= 0)
        ::close(masterFd_);
    slaveFd_ = masterFd_ = -1;
    path_.clear();
}

} // namespace sim
