// The protocol and the first-series port against an independent Modbus implementation: a libmodbus
// RTU server (slave 1, its own register mapping) on a pty, joined to the port's pty by a byte bridge.

#include "comm/CModbus.h"
#include "comm/CSerial.h"

#include "foundation/CExceptions.h"
#include "sim/PseudoTerminal.h"
#include "support/FakeInterfaceOwner.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>
#include <modbus/modbus.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace comm_CModbusPeer_itest {

namespace {

using Texts = std::vector<std::string>;

// There are 300 holding registers, at addresses 0 to 299. The out-of-range test reads from 299, so
// its second register falls outside.
constexpr int kMappedRegisters = 300;

// Two pty pairs whose master sides are joined: what one slave side writes, the other reads.
class PtyBridge {
public:
    // Both ptys are opened raw. The copying thread starts only if both opened, and ok() reports
    // that.
    PtyBridge() {
        const platform::LineSettings raw;
        ok_ = a_.open(raw) && b_.open(raw);
        if (ok_)
            thread_ = std::thread([this] { run(); });
    }
    // Setting stop_ ends the loop within one 20 ms poll timeout, after which the thread is joined.
    ~PtyBridge() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    bool ok() const { return ok_; }
    const std::string& portPath() const { return a_.path(); }
    const std::string& serverPath() const { return b_.path(); }

private:
    void run() {
        // Bytes read from either master side are written to the other master. What the port writes
        // on a's slave side thus appears on b's slave side for the server, and the reverse.
        pollfd fds[2] = {{a_.masterFd(), POLLIN, 0}, {b_.masterFd(), POLLIN, 0}};
        std::uint8_t buffer[256];
        while (!stop_) {
            // A timeout or poll error just goes round again, so stop_ is rechecked at least every
            // 20 ms.
            if (::poll(fds, 2, 20) <= 0)
                continue;
            for (int i = 0; i < 2; ++i) {
                if ((fds[i].revents & POLLIN) == 0)
                    continue;
                const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                // A short or failed write means bytes went missing between the two sides, and it
                // fails the test.
                if (n > 0 && ::write(fds[1 - i].fd, buffer, static_cast<std::size_t>(n)) != n)
                    ADD_FAILURE() << "the bridge lost bytes";
            }
        }
    }

    sim::PseudoTerminal a_;
    sim::PseudoTerminal b_;
    bool ok_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A libmodbus RTU server, slave 1, answering from its own mapping on its own thread.
class LibmodbusServer {
public:
    explicit LibmodbusServer(const std::string& path) {
        // The server opens the bridge's far pty at 9600 baud, no parity, 8 data bits and 1 stop
        // bit.
        ctx_ = modbus_new_rtu(path.c_str(), 9600, 'N', 8, 1);
        // Only holding registers are mapped, kMappedRegisters of them, all zero at start.
        mapping_ = modbus_mapping_new(0, 0, kMappedRegisters, 0);
        // On any failure no thread is started, so running() is false and SetUp stops the test.
        if (!ctx_ || !mapping_ || modbus_set_slave(ctx_, 1) != 0 || modbus_connect(ctx_) != 0)
            return;
        // Wake up now and then to see whether the test is over.
        modbus_set_indication_timeout(ctx_, 0, 100000);
        thread_ = std::thread([this] { serve(); });
    }
    ~LibmodbusServer() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (ctx_) {
            modbus_close(ctx_);
            modbus_free(ctx_);
        }
        if (mapping_)
            modbus_mapping_free(mapping_);
    }
    // True only once the serving thread was started, which happens only after the context
    // connected.
    bool running() const { return thread_.joinable(); }

    // get and set take the same mutex as serve, so the test never touches the mapping while
    // modbus_reply is answering from it.
    std::uint16_t get(int address) {
        std::lock_guard lock(mutex_);
        return mapping_->tab_registers[address];
    }
    void set(int address, std::uint16_t value) {
        std::lock_guard lock(mutex_);
        mapping_->tab_registers[address] = value;
    }

private:
    void serve() {
        std::vector<std::uint8_t> query(MODBUS_RTU_MAX_ADU_LENGTH);
        while (!stop_) {
            // modbus_receive returns after at most the 100 ms indication timeout set above. A
            // length of 0 or less is a timeout or an error and is retried.
            const int length = modbus_receive(ctx_, query.data());
            if (length <= 0)
                continue;
            std::lock_guard lock(mutex_);
            // modbus_reply answers from the mapping, including an exception reply when the
            // addresses fall outside it.
            modbus_reply(ctx_, query.data(), length, mapping_);
        }
    }

    modbus_t* ctx_ = nullptr;
    modbus_mapping_t* mapping_ = nullptr;
    std::mutex mutex_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class CModbusAgainstLibmodbus : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bridge.ok());
        ASSERT_TRUE(server.running());
        // No line factory is given, so the port opens the bridge's pty itself.
        port = std::make_unique<CSerial>(&owner, "", CInterfaceSettings(bridge.portPath()));
        ASSERT_TRUE(port->isOpen());
    }

    // Builds the request into the port's send buffer, sends it and receives `replyLength` bytes.
    const std::uint8_t* exchange(int function, int start, int count, Texts values, int castType,
                                 int replyLength) {
        const int length =
            modbus.buildRequest(port->sendBuffer(), 1, function, start, count, std::move(values), castType);
        port->send(length, true, 0);
        return port->receive(replyLength, true, 0);
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    // The bridge is declared before the server, so its path exists when the server is built, and
    // the server is destroyed first.
    PtyBridge bridge;
    LibmodbusServer server{bridge.serverPath()};
    FakeInterfaceOwner owner;
    CModbus modbus{&owner};
    std::unique_ptr<CSerial> port;
};

} // namespace

// 0x4120 then 0x0000 is the float 10.0 with the high word first. The 9-byte reply is 3 header
// bytes, 4 data bytes and the CRC.
TEST_F(CModbusAgainstLibmodbus, AFloatReadFromTwoRegistersIsItsText) {
    server.set(20, 0x4120);
    server.set(21, 0x0000);
    const std::uint8_t* reply = exchange(3, 20, 2, {}, 0, 9);
    // On failure the message shows which frame check failed.
    EXPECT_TRUE(port->isLastReplyUsable()) << static_cast<int>(port->getLastFrameCheck());
    EXPECT_EQ(modbus.readValues(reply, 1), Texts{"10"});
}

TEST_F(CModbusAgainstLibmodbus, ASingleRegisterWriteIsEchoedAndStored) {
    // A function-6 reply echoes the request in 8 bytes. checkEcho compares the echo's second word,
    // here the value 1, with the count 1.
    const std::uint8_t* reply = exchange(6, 34, 1, {"1"}, 0, 8);
    EXPECT_TRUE(port->isLastReplyUsable());
    EXPECT_TRUE(modbus.checkEcho(reply, 34, 1));
    EXPECT_EQ(server.get(34), 1);
}

TEST_F(CModbusAgainstLibmodbus, AFloatWrittenWithFunction16LandsHighWordFirst) {
    // Cast type 1 writes 12.5 as the float 0x41480000, so register 200 gets 0x4148 and 201 gets
    // 0x0000.
    const std::uint8_t* reply = exchange(16, 200, 2, {"12.5"}, 1, 8);
    EXPECT_TRUE(port->isLastReplyUsable());
    EXPECT_TRUE(modbus.checkEcho(reply, 200, 2));
    EXPECT_EQ(server.get(200), 0x4148);
    EXPECT_EQ(server.get(201), 0x0000);
}

TEST_F(CModbusAgainstLibmodbus, ASignedListIsWrittenOneRegisterPerValueAndReadBack) {
    // With the signed-list cast each text takes one register, so -1 lands as 0xFFFF.
    exchange(16, 100, 3, {"1", "-1", "2"}, 99999999, 8);
    EXPECT_TRUE(port->isLastReplyUsable());
    EXPECT_EQ(server.get(100), 1);
    EXPECT_EQ(server.get(101), 0xFFFF);
    EXPECT_EQ(server.get(102), 2);

    // 64 registers come back as 3 + 128 + 2 = 133 bytes, and the signed list decodes all 64 items.
    // The fourth item was never written and is 0.
    const std::uint8_t* reply = exchange(3, 100, 64, {}, 0, 133);
    EXPECT_TRUE(port->isLastReplyUsable());
    const Texts items = modbus.readValues(reply, 99999999);
    ASSERT_EQ(items.size(), 64u);
    EXPECT_EQ(Texts(items.begin(), items.begin() + 4), (Texts{"1", "-1", "2", "0"}));
}

TEST_F(CModbusAgainstLibmodbus, AReadBeyondTheMappingRaisesIllegalDataAddress) {
    try {
        // Registers 299 and 300 are asked, and 300 lies outside the mapping, so libmodbus refuses
        // with Illegal Data Address. The refusal frame passes its check and is raised as a chain
        // with code 2.
        exchange(3, kMappedRegisters - 1, 2, {}, 0, 9);
        FAIL() << "no exception reply raised";
    } catch (const CExceptions& e) {
        EXPECT_EQ(e.getFirst().getCode(), 2);
        EXPECT_NE(e.getFirst().getMessage().find("Illegal Data Address"), std::string::npos);
    }
    EXPECT_EQ(port->getLastFrameCheck(), TFrameCheck::Ok);
    EXPECT_EQ(port->getLastReplyVerdict(), TReplyVerdict::ExceptionReply);

    // The server is still in step for the next request.
    exchange(3, 0, 1, {}, 0, 7);
    // One register comes back as 3 + 2 + 2 = 7 bytes, and the server answered it as usual after
    // the refusal.
    EXPECT_TRUE(port->isLastReplyUsable());
}

} // namespace comm_CModbusPeer_itest
