#include "sim/RtuCodec.h"

#include <modbus/modbus.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {
namespace {

std::uint16_t word(const std::uint8_t* p) {
    return std::uint16_t((p[0] << 8) | p[1]);
}

} // namespace

RtuCodec::RtuCodec() {
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, sv) != 0) {
        error_ = std::string("socketpair: ") + std::strerror(errno);
        return;
    }
    libraryEnd_ = sv[0];
    ourEnd_ = sv[1];
    resetContext();
}

RtuCodec::~RtuCodec() {
    if (ctx_)
        modbus_free(ctx_); // not modbus_close: the descriptor is ours
    if (libraryEnd_ >= 0)
        ::close(libraryEnd_);
    if (ourEnd_ >= 0)
        ::close(ourEnd_);
}

bool RtuCodec::resetContext() {
    if (ctx_)
        modbus_free(ctx_);
    // The device name is never opened; the context only frames bytes on the socket pair.
    ctx_ = modbus_new_rtu("/dev/null", 9600, 'N', 8, 1);
    if (!ctx_) {
        error_ = std::string("modbus_new_rtu: ") + modbus_strerror(errno);
        return false;
    }
    modbus_set_socket(ctx_, libraryEnd_);
    // A frame is handed over whole, so the only wait left is on a frame that is cut short.
    modbus_set_byte_timeout(ctx_, 0, 2000);
    modbus_set_indication_timeout(ctx_, 0, 2000);
    return true;
}

void RtuCodec::drain(int fd) {
    std::uint8_t buf[512];
    while (::read(fd, buf, sizeof buf) > 0) {
    }
}

RtuCodec::Parsed RtuCodec::parse(const std::vector<std::uint8_t>& frame) {
    Parsed out;
    if (!ctx_ || frame.size() < 4 || frame.size() > MODBUS_RTU_MAX_ADU_LENGTH)
        return out;
    if (frame[0] > 247) {
        out.verdict = Verdict::NotOurs;
        return out;
    }
    drain(libraryEnd_);
    if (::write(ourEnd_, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size()))
        return out;

    // libmodbus's RTU server only takes frames for its own address and, after one for another
    // address, swallows the next frame as that slave's reply. Setting the address of each frame
    // before judging it keeps it from ever getting there.
    modbus_set_slave(ctx_, frame[0]);
    std::uint8_t req[MODBUS_RTU_MAX_ADU_LENGTH];
    const int rc = modbus_receive(ctx_, req);
    const int err = errno;
    drain(libraryEnd_);
    if (rc == 0) {
        resetContext();
        return out;
    }
    if (rc < 0) {
        out.verdict = err == EMBBADCRC ? Verdict::BadCrc : Verdict::Malformed;
        return out;
    }
    if (static_cast<std::size_t>(rc) != frame.size())
        return out; // trailing bytes: the CRC over the whole frame would not match either

    ModbusRequest& r = out.request;
    r.slave = req[0];
    r.function = req[1];
    r.pdu.assign(req + 1, req + rc - 2);
    switch (r.function) {
    case MODBUS_FC_READ_HOLDING_REGISTERS:
        r.start = word(req + 2);
        r.count = word(req + 4);
        break;
    case MODBUS_FC_WRITE_SINGLE_REGISTER:
        r.start = word(req + 2);
        r.count = 1;
        r.values.push_back(word(req + 4));
        break;
    case MODBUS_FC_WRITE_MULTIPLE_REGISTERS: {
        r.start = word(req + 2);
        r.count = word(req + 4);
        const int byteCount = req[6];
        for (int i = 0; i + 1 < byteCount; i += 2)
            r.values.push_back(word(req + 7 + i));
        break;
    }
    default:
        break;
    }
    out.verdict = Verdict::Request;
    return out;
}

std::vector<std::uint8_t> RtuCodec::frame(std::uint8_t slave, const std::vector<std::uint8_t>& pdu) {
    std::vector<std::uint8_t> out;
    if (!ctx_ || pdu.empty() || pdu.size() > MODBUS_MAX_PDU_LENGTH)
        return out;
    std::vector<std::uint8_t> raw;
    raw.reserve(pdu.size() + 1);
    raw.push_back(slave);
    raw.insert(raw.end(), pdu.begin(), pdu.end());
    drain(ourEnd_);
    if (modbus_send_raw_request(ctx_, raw.data(), static_cast<int>(raw.size())) < 0)
        return out;
    std::uint8_t buf[MODBUS_RTU_MAX_ADU_LENGTH + 8];
    ssize_t n;
    while ((n = ::read(ourEnd_, buf, sizeof buf)) > 0)
        out.insert(out.end(), buf, buf + n);
    return out;
}

} // namespace sim
