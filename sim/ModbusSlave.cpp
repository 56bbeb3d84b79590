/*
 * Answers one request for a slave. A handler set from any thread gets the first say, and whatever
 * it leaves falls to the register bank. The bank serves reads (3), single writes (6) and block
 * writes (16), and turns bad counts, unmapped registers and other functions into exception
 * replies.
 */
#include "sim/ModbusSlave.h"

#include <utility>

namespace sim {
namespace {

constexpr std::uint8_t kIllegalFunction = 1;
constexpr std::uint8_t kIllegalDataAddress = 2;
constexpr std::uint8_t kIllegalDataValue = 3;

void putWord(std::vector<std::uint8_t>& out, std::uint16_t w) {
    out.push_back(std::uint8_t(w >> 8));
    out.push_back(std::uint8_t(w & 0xFF));
}

} // namespace

void ModbusSlave::setRequestHandler(RequestHandler handler) {
    std::lock_guard lock(handlerMutex_);
    handler_ = std::move(handler);
}

std::vector<std::uint8_t> ModbusSlave::exceptionPdu(std::uint8_t function, std::uint8_t code) {
    return {std::uint8_t(function | 0x80), code};
}

std::vector<std::uint8_t> ModbusSlave::answer(const ModbusRequest& request) {
    RequestHandler handler;
    {
        std::lock_guard lock(handlerMutex_);
        // Copied under the lock and called after it, so setRequestHandler never waits on a request
        // that is running.
        handler = handler_;
    }
    if (handler) {
        if (auto reply = handler(request, bank_))
            return *reply;
    }
    return answerFromBank(request);
}

std::vector<std::uint8_t> ModbusSlave::answerFromBank(const ModbusRequest& r) {
    switch (r.function) {
    case 3: {
        // 125 is the most a reply can carry: its byte count, 2 × 125 = 250, must fit in one byte.
        if (r.count < 1 || r.count > 125)
            return exceptionPdu(r.function, kIllegalDataValue);
        auto values = bank_.read(r.start, r.count);
        if (!values)
            return exceptionPdu(r.function, kIllegalDataAddress);
        std::vector<std::uint8_t> pdu{r.function, std::uint8_t(2 * r.count)};
        for (auto v : *values)
            putWord(pdu, v);
        return pdu;
    }
    case 6:
        if (r.values.size() != 1)
            return exceptionPdu(r.function, kIllegalDataValue);
        if (!bank_.write(r.start, r.values))
            return exceptionPdu(r.function, kIllegalDataAddress);
        return r.pdu; // the reply echoes the request
    case 16: {
        // The pdu must match its count: 2 registers need 6 + 4 = 10 bytes (function, start, count,
        // byte count, then the values).
        if (r.count < 1 || r.count > 123 || r.values.size() != r.count || r.pdu.size() != 6u + 2 * r.count)
            return exceptionPdu(r.function, kIllegalDataValue);
        if (!bank_.write(r.start, r.values))
            return exceptionPdu(r.function, kIllegalDataAddress);
        std::vector<std::uint8_t> pdu{r.function};
        putWord(pdu, r.start);
        putWord(pdu, r.count);
        return pdu;
    }
    default:
        return exceptionPdu(r.function, kIllegalFunction);
    }
}

} // namespace sim
