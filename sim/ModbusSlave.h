#pragma once
// One simulated instrument on a bus: its holding registers and how it answers function codes 3, 6
// and 16. A request handler set by richer models sees every request first and may answer it itself.

#include "sim/ModbusRequest.h"
#include "sim/RegisterBank.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace sim {

// Returns the reply pdu (function code and data; empty = stay silent), or nothing to leave the
// request to the register bank. Runs on the bus thread.
using RequestHandler =
    std::function<std::optional<std::vector<std::uint8_t>>(const ModbusRequest&, RegisterBank&)>;

class ModbusSlave {
public:
    explicit ModbusSlave(std::uint8_t address) : address_(address) {}

    std::uint8_t address() const { return address_; }
    // Only the bus sets it, when it moves the slave to another address.
    void setAddress(std::uint8_t address) { address_ = address; }
    RegisterBank& bank() { return bank_; }
    void setRequestHandler(RequestHandler handler);

    // The reply pdu for a request; empty = no reply. Writes are carried out on the bank.
    std::vector<std::uint8_t> answer(const ModbusRequest& request);

    static std::vector<std::uint8_t> exceptionPdu(std::uint8_t function, std::uint8_t code);

private:
    std::vector<std::uint8_t> answerFromBank(const ModbusRequest& request);

    std::atomic<std::uint8_t> address_;
    RegisterBank bank_;
    std::mutex handlerMutex_;
    RequestHandler handler_;
};

} // namespace sim
