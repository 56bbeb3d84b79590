/*
 * Puts a terminal into raw mode and sets its data bits, parity, stop bits, software flow control,
 * speed and empty-read behaviour from the settings. On failure it returns which of tcgetattr or
 * tcsetattr failed, with its errno.
 */
#include "platform/RawTerminal.h"

#include <cerrno>
#include <termios.h>

namespace platform {
namespace {

speed_t speedFor(unsigned baud) {
    switch (baud) {
    case 300:
        return B300;
    case 600:
        return B600;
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

// Any count but 5, 6 or 7 gives eight data bits.
tcflag_t sizeFor(int dataBits) {
    switch (dataBits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

} // namespace

RawTerminalResult setRawTerminal(int fd, const LineSettings& settings, EmptyRead emptyRead) {
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return {RawTerminalResult::Step::Reading, errno};
    // A fresh tty is cooked: it would turn 0x0D into 0x0A, hold bytes back until a newline and echo
    // what comes in.
    ::cfmakeraw(&tio);
    // Every framing and hardware-flow bit is cleared first, so only what the settings ask for is
    // set below.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    tio.c_cflag |= CLOCAL | CREAD | sizeFor(settings.dataBits);
    switch (settings.parity) {
    case Parity::None:
        break;
    case Parity::Odd:
        tio.c_cflag |= PARENB | PARODD;
        break;
    case Parity::Even:
        tio.c_cflag |= PARENB;
        break;
    // Sticky parity: with CMSPAR the parity bit is PARODD itself.
    case Parity::Mark:
        tio.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case Parity::Space:
        tio.c_cflag |= PARENB | CMSPAR;
        break;
    }
    if (settings.stopBits != StopBits::One)
        tio.c_cflag |= CSTOPB;
    // IXANY stays off, so only the XON character restarts output.
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (settings.flow == FlowControl::XonXoff) {
        tio.c_iflag |= IXON | IXOFF;
        tio.c_cc[VSTART] = 0x11;
        tio.c_cc[VSTOP] = 0x13;
    }
    // With VTIME 0 there is no inter-byte timer, so a read returns as soon as VMIN bytes, one or
    // none, are there.
    tio.c_cc[VMIN] = emptyRead == EmptyRead::WaitsForByte ? 1 : 0;
    tio.c_cc[VTIME] = 0;
    const speed_t speed = speedFor(settings.baudRate);
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    // TCSANOW applies the settings at once, without waiting for queued output to drain.
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        return {RawTerminalResult::Step::Setting, errno};
    return {};
}

} // namespace platform
