/*
 * Checks how a Modbus slave answers requests from a sparse register bank, where only registers
 * defined on the bank exist. Each request is built here as a decoded ModbusRequest together with
 * the PDU bytes it would arrive as. The expected replies are PDUs without the slave address or
 * CRC, and a refusal is the function code with 0x80 set followed by a standard Modbus exception
 * code. A request handler set on the slave is asked before the bank and can answer, stay silent or
 * pass the request on to the bank.
 */
#include "sim/ModbusSlave.h"

#include <gtest/gtest.h>

#include <vector>

namespace sim_ModbusSlave_test {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Fills both the decoded fields and the PDU. Function 6 carries its value where a read carries the
// count, so values must hold at least one entry. Function 16 appends the byte count and the
// values, high byte first.
sim::ModbusRequest request(std::uint8_t function, std::uint16_t start, std::uint16_t count,
                           std::vector<std::uint16_t> values = {}) {
    sim::ModbusRequest r;
    r.slave = 1;
    r.function = function;
    r.start = start;
    r.count = count;
    r.values = values;
    r.pdu = {function, std::uint8_t(start >> 8), std::uint8_t(start), std::uint8_t(count >> 8),
             std::uint8_t(count)};
    // Function 6 has no count field, so its PDU is rebuilt with the start address and values[0].
    if (function == 6)
        r.pdu = {6, std::uint8_t(start >> 8), std::uint8_t(start), std::uint8_t(values[0] >> 8),
                 std::uint8_t(values[0])};
    if (function == 16) {
        r.pdu.push_back(std::uint8_t(2 * values.size()));
        for (auto v : values) {
            r.pdu.push_back(std::uint8_t(v >> 8));
            r.pdu.push_back(std::uint8_t(v));
        }
    }
    return r;
}

struct Case {
    const char* name;
    sim::ModbusRequest request;
    Bytes reply;
};

// Refusals use exception code 1 for an unknown function, 2 when any register in the range is
// undefined and 3 for a count of 0 or above 125. For example, "read two" returns 0x03, a byte
// count of 4, then 0x0007 and 0x0008 from registers 10 and 11.
TEST(ModbusSlave, AnswersFromItsSparseBank) {
    // Registers 10, 11 and 13 exist; 12 is a gap.
    const Case cases[] = {
        {"read two", request(3, 10, 2), {0x03, 0x04, 0x00, 0x07, 0x00, 0x08}},
        {"read across a gap", request(3, 11, 3), {0x83, 0x02}},
        {"read none", request(3, 10, 0), {0x83, 0x03}},
        {"read too many", request(3, 10, 126), {0x83, 0x03}},
        {"write single", request(6, 13, 1, {0xBEEF}), {0x06, 0x00, 0x0D, 0xBE, 0xEF}},
        {"write single into a gap", request(6, 12, 1, {1}), {0x86, 0x02}},
        {"write multiple", request(16, 10, 2, {5, 6}), {0x10, 0x00, 0x0A, 0x00, 0x02}},
        {"write multiple across a gap", request(16, 11, 2, {5, 6}), {0x90, 0x02}},
        {"unknown function", request(4, 10, 1), {0x84, 0x01}},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh slave, so a write from an earlier case cannot change the values a
        // later case reads.
        sim::ModbusSlave slave(1);
        slave.bank().define(10, 7);
        slave.bank().define(11, 8);
        slave.bank().define(13, 9);
        EXPECT_EQ(slave.answer(c.request), c.reply) << c.name;
    }
}

TEST(ModbusSlave, ARefusedWriteChangesNothing) {
    sim::ModbusSlave slave(1);
    slave.bank().define(10, 7);
    slave.bank().define(11, 8);
    // This write covers registers 10 to 12 and 12 is undefined. The whole write is refused, so 10
    // and 11 keep their values even though they exist.
    slave.answer(request(16, 10, 3, {1, 2, 3}));
    EXPECT_EQ(slave.bank().get(10), 7);
    EXPECT_EQ(slave.bank().get(11), 8);
    slave.answer(request(16, 10, 2, {1, 2}));
    EXPECT_EQ(slave.bank().get(10), 1);
    EXPECT_EQ(slave.bank().get(11), 2);
}

TEST(ModbusSlave, AHandlerAnswersFirstAndMayLeaveRequestsToTheBank) {
    sim::ModbusSlave slave(1);
    slave.bank().define(10, 7);
    // Returning empty bytes means no reply at all, and nullopt passes the request on to the bank.
    slave.setRequestHandler([](const sim::ModbusRequest& r, sim::RegisterBank&) -> std::optional<Bytes> {
        if (r.start == 99)
            return Bytes{}; // silence
        if (r.function == 6)
            return Bytes{0x86, 0x80};
        return std::nullopt;
    });
    EXPECT_EQ(slave.answer(request(6, 10, 1, {1})), (Bytes{0x86, 0x80}));
    // The handler answered the write itself, so the bank was never written and register 10 still
    // holds 7.
    EXPECT_EQ(slave.bank().get(10), 7);
    EXPECT_TRUE(slave.answer(request(3, 99, 1)).empty());
    EXPECT_EQ(slave.answer(request(3, 10, 1)), (Bytes{0x03, 0x02, 0x00, 0x07}));
}

} // namespace

} // namespace sim_ModbusSlave_test
