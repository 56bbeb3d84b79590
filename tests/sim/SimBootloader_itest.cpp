// The simulated instrument's bootloader over its pty: how it is entered after a soft reset, that it
// owns the line until "RUN\n", its hand-shake, command, image and run answers with their options,
// and its faults. The loader's side is a plain serial line at 57600 8N1 with XON/XOFF, as the
// firmware update opens it; Modbus goes through libmodbus.

#include "sim/BusDescription.h"
#include "sim/SimBootloader.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"

#include "comm/ModbusFrame.h"
#include "platform/Folders.h"
#include "platform/SerialLine.h"

#include <gtest/gtest.h>
#include <modbus/modbus.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sim_SimBootloader_itest {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The instrument's Modbus address, used for the libmodbus slave and for the hand-built request.
constexpr int kAddress = 6;
// The whole text the loader sends after an accepted "UPDATE\n", before it takes the image.
constexpr char kReady[] = "ERASING DONE\r\nSET XON/XOFF\r\nSEND FILE\r\n";

std::string imageBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return bytes;
}

// Each test gets a fresh bus with one instrument that has a loader, and the same pty is used both
// by libmodbus and by the loader's serial line. Only one of them is open at a time.
class SimBootloaderOverPty : public ::testing::Test {
protected:
    void SetUp() override {
        sim::BusDescription d;
        d.instruments.resize(1);
        d.instruments[0].address = kAddress;
        d.instruments[0].version = "6.0.10";
        d.instruments[0].serial = 600010;
        d.instruments[0].bootloader = true;
        d.plant.noise = 0.0;
        // The instruments share the stepped clock, and loader is the one the instrument itself
        // holds, so settings given to it here take effect on the bus.
        instruments = d.build(bus, platform::resourcesFolder() / "DeviceDB.sqlite", clock);
        loader = instruments[0]->bootloader();
        ASSERT_NE(loader, nullptr);
        // A short erase keeps the tests quick, and the window of 1000 ms is the time after a soft
        // reset within which the loader can be entered.
        settings.eraseTime = 20ms;
        settings.window = 1000ms;
        loader->configure(settings);
        sim::BusSettings bus115200;
        bus115200.line.baudRate = 115200;
        // Modbus runs at 115200 with 8N2 (see openModbus), while the loader's line is opened at
        // 57600.
        ASSERT_TRUE(bus.start(bus115200)) << bus.lastError();
    }

    void TearDown() override {
        closeModbus();
        if (line)
            line->close();
        bus.stop();
    }

    // ---- Modbus, while the loader's line is closed
    void openModbus() {
        ctx = modbus_new_rtu(bus.path().c_str(), 115200, 'N', 8, 2);
        ASSERT_NE(ctx, nullptr);
        ASSERT_EQ(modbus_connect(ctx), 0) << modbus_strerror(errno);
        // 300 ms for a reply, given as 0 s and 300000 µs.
        modbus_set_response_timeout(ctx, 0, 300000);
        modbus_set_slave(ctx, kAddress);
    }
    void closeModbus() {
        if (!ctx)
            return;
        modbus_close(ctx);
        modbus_free(ctx);
        ctx = nullptr;
    }
    // Maps an order id to the instrument's register address.
    std::uint16_t at(int orderId) const { return instruments[0]->registerOf(orderId)->address; }
    std::optional<std::uint16_t> readWord(int orderId) {
        std::uint16_t value = 0;
        if (modbus_read_registers(ctx, at(orderId), 1, &value) != 1)
            return std::nullopt;
        return value;
    }
    void softReset() {
        openModbus();
        // Writing 1 to the register of order id 94 is what the tests below use as the soft reset.
        // The context is closed again so that the loader's line can be opened next.
        ASSERT_EQ(modbus_write_register(ctx, at(94), 1), 1) << modbus_strerror(errno);
        closeModbus();
    }

    // ---- the loader's line
    void openLoaderLine() {
        line = platform::makeSerialLine();
        ASSERT_TRUE(line->open(bus.path())) << line->lastErrorText();
        ASSERT_TRUE(line->configure(
            {57600, 8, platform::Parity::None, platform::StopBits::One, platform::FlowControl::XonXoff}));
        platform::Timeouts t;
        // A read returns after about 10 ms with whatever has come, so receive can check its clock.
        // A write may take 100 per byte: a held write of 10 bytes gives up after about 1000 ms.
        t.readTotalConstant = 10;
        t.writeTotalMultiplier = 100;
        line->setTimeouts(t);
    }
    long send(const std::string& bytes) {
        return line->write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    // What comes until the text holds `until` or the time is up.
    std::string receive(const std::string& until, std::chrono::milliseconds within = 1000ms) {
        std::string text;
        const auto end = Clock::now() + within;
        std::uint8_t buffer[64];
        // With an empty `until` the loop reads for the whole time, so any stray answer is caught.
        while (Clock::now() < end && (until.empty() || text.find(until) == std::string::npos)) {
            const long n = line->read(buffer, sizeof buffer);
            if (n > 0)
                text.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
        }
        return text;
    }
    std::string exchange(const std::string& bytes, const std::string& until,
                         std::chrono::milliseconds within = 1000ms) {
        EXPECT_EQ(send(bytes), static_cast<long>(bytes.size()));
        return receive(until, within);
    }
    // Counts the loader's outgoing log entries that equal the given bytes exactly.
    std::size_t sentCount(const std::string& bytes) const {
        const auto log = loader->log();
        return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [&](const auto& e) {
            return e.direction == sim::BootloaderLogEntry::Direction::Out && e.bytes == bytes;
        }));
    }
    // The loader starts in its loader: no soft reset needed.
    void startInLoader() {
        // The flag stays in settings, so later configure calls in the same test keep it.
        settings.startInLoader = true;
        loader->configure(settings);
        openLoaderLine();
    }

    std::shared_ptr<sim::SteppedClock> clock = std::make_shared<sim::SteppedClock>();
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    std::shared_ptr<sim::SimBootloader> loader;
    sim::BootloaderSettings settings;
    modbus_t* ctx = nullptr;
    std::unique_ptr<platform::SerialLine> line;
};

} // namespace

TEST_F(SimBootloaderOverPty, ASoftResetOpensTheLoaderWhichOwnsTheLineUntilRun) {
    settings.imageSize = 3000;
    settings.versionAfterRun = 0x0611;
    loader->configure(settings);

    openLoaderLine();
    // Before a soft reset, QAX gets nothing within 200 ms.
    EXPECT_EQ(exchange("QAX", "BOOTLOADER", 200ms), "") << "no soft reset, no loader";
    line->close();

    softReset();
    openModbus();
    EXPECT_TRUE(readWord(18)) << "Modbus is answered while the loader watches";
    closeModbus();

    openLoaderLine();
    // Taken on entry, to check at the ready text that the erase took at least eraseTime.
    const auto entered = Clock::now();
    EXPECT_EQ(exchange("QAX", "\r\n"), "BOOTLOADER V1.2.3\r\n");
    EXPECT_TRUE(loader->inLoader());
    // A function 3 read of one register at 0x21, with its CRC appended low byte first as RTU sends
    // it.
    std::string modbusRead{kAddress, 3, 0, 0x21, 0, 1};
    const std::uint16_t crc =
        ModbusCrc16(reinterpret_cast<const std::uint8_t*>(modbusRead.data()), modbusRead.size());
    modbusRead += static_cast<char>(crc & 0xFF);
    modbusRead += static_cast<char>(crc >> 8);
    EXPECT_EQ(exchange(modbusRead, "", 200ms), "") << "no Modbus in the loader";
    // This line end closes the noise line that the Modbus frame began, and it gets no answer.
    EXPECT_EQ(exchange("\n", "", 100ms), "");

    EXPECT_EQ(exchange("UPDATE\n", "SEND FILE\r\n"), kReady);
    EXPECT_GE(Clock::now() - entered, settings.eraseTime);
    const std::string image = imageBytes(3000);
    EXPECT_EQ(send(image), 3000);
    EXPECT_EQ(receive("\r\n"), "UPDATE OK\r\n");
    EXPECT_EQ(loader->image(), std::vector<std::uint8_t>(image.begin(), image.end())) << "0x11 and 0x13 too";
    // 3000 bytes cross the 1024- and 2048-byte marks, so the loader sends two XOFFs and two XONs.
    EXPECT_EQ(sentCount(std::string(1, '\x13')), 2u) << "XOFF after every 1024 bytes";
    EXPECT_EQ(sentCount(std::string(1, '\x11')), 2u) << "and XON after it";

    EXPECT_EQ(exchange("\n", "", 100ms), "");
    // RUN is echoed and the loader gives the line back, which inLoader shows once the line is
    // closed.
    EXPECT_EQ(exchange("RUN\n", "\r\n"), "RUN\r\n");
    line->close();
    EXPECT_FALSE(loader->inLoader());
    // The Modbus frame is noise to the loader until the line end that follows it.
    std::vector<std::string> received = loader->received();
    // QAX, the Modbus frame with its line end, UPDATE, the image, the blank line and RUN.
    ASSERT_EQ(received.size(), 6u);
    EXPECT_TRUE(received[3] == image) << "the image as one entry";
    // Swapped out so that a failing comparison prints readably.
    received[3] = "<image>";
    EXPECT_EQ(received,
              (std::vector<std::string>{"QAX", modbusRead + "\n", "UPDATE\n", "<image>", "\n", "RUN\n"}));

    openModbus();
    EXPECT_EQ(readWord(18), std::optional<std::uint16_t>(0x0611)) << "the new firmware at the same address";
}

TEST_F(SimBootloaderOverPty, QaxOutsideTheWindowOrWithoutALoaderIsNoiseOnTheBus) {
    const struct {
        const char* what;
        std::chrono::milliseconds window;
        bool noLoader;
    } cases[] = {{"window passed", 50ms, false}, {"no loader", 1000ms, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is reused across the cases, so each case reconfigures the loader before its
        // own soft reset.
        settings.window = c.window;
        settings.noLoader = c.noLoader;
        loader->configure(settings);
        softReset();
        // 100 ms is past the 50 ms window of the first case.
        std::this_thread::sleep_for(100ms);
        openLoaderLine();
        EXPECT_EQ(exchange("QAX", "BOOT", 200ms), "");
        line->close();
        EXPECT_FALSE(loader->inLoader());
        openModbus();
        // Modbus is still answered either way.
        EXPECT_TRUE(readWord(18));
        closeModbus();
    }
}

TEST_F(SimBootloaderOverPty, TheHandShakeCanComeLateOrSplit) {
    // The loader answers only the third QAX, so the first two get nothing within 100 ms.
    settings.answerFrom = 3;
    startInLoader();
    EXPECT_EQ(exchange("QAX", "", 100ms), "");
    EXPECT_EQ(exchange("QAX", "", 100ms), "");
    EXPECT_EQ(exchange("QAX", "\r\n"), "BOOTLOADER V1.2.3\r\n");

    settings.answerFrom = 1;
    settings.splitAnswer = true;
    // The version text follows "BOOTLOADER" directly, with its leading space. Reconfiguring keeps
    // the loader entered.
    settings.version = " V9.8.7";
    loader->configure(settings);
    // A split answer: the first QAX gets "BOOT" and the next one the rest.
    EXPECT_EQ(exchange("QAX", "", 100ms), "BOOT");
    EXPECT_EQ(exchange("QAX", "\r\n"), "LOADER V9.8.7\r\n");
}

TEST_F(SimBootloaderOverPty, RefusedUpdateCommandsGetAnErrorAndNoErase) {
    settings.refusedUpdates = 1;
    startInLoader();
    const std::string refusal = exchange("UPDATE\n", "\r\n");
    // rfind from position 0 tests for the prefix "Error:".
    EXPECT_EQ(refusal.rfind("Error:", 0), 0u) << refusal;
    EXPECT_EQ(refusal.find("ERASING"), std::string::npos);
    // One refusal is configured, so the second UPDATE erases and asks for the file.
    EXPECT_EQ(exchange("UPDATE\n", "SEND FILE\r\n"), kReady);
}

TEST_F(SimBootloaderOverPty, AnImageWithoutASetSizeEndsAfterAGapAndGetsTheConfiguredAnswer) {
    const struct {
        const char* confirmation;
        bool noConfirmation;
        const char* expected;
    } cases[] = {{"UPDATE OK", false, "UPDATE OK\r\n"},
                 {"Error: UPDATE failed", false, "Error: UPDATE failed\r\n"},
                 {"UPDATE OK", true, ""}};
    // With no imageSize, the image ends after 100 ms of silence.
    settings.imageGap = 100ms;
    startInLoader();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        settings.confirmation = c.confirmation;
        settings.noConfirmation = c.noConfirmation;
        loader->configure(settings);
        EXPECT_EQ(exchange("UPDATE\n", "SEND FILE\r\n"), kReady);
        EXPECT_EQ(send(imageBytes(500)), 500);
        // With noConfirmation, nothing comes within 500 ms.
        EXPECT_EQ(receive("\r\n", 500ms), c.expected);
        // The size is 500 in every round, so each UPDATE starts a new image rather than appending
        // to the last.
        EXPECT_EQ(loader->image().size(), 500u);
    }
}

// The loader holds the sender with XOFF while it programs a block: that hold, however long, is no gap of
// the sender's. The bytes written during it go out at the XON and the image goes on.
TEST_F(SimBootloaderOverPty, ItsOwnXoffHoldIsNoGapInTheImage) {
    settings.xoffEvery = 1024;
    // The 400 ms hold is longer than the 200 ms gap, so the image would end during the hold if the
    // hold counted as silence.
    settings.xoffPause = 400ms;
    settings.imageGap = 200ms;
    startInLoader();
    EXPECT_EQ(exchange("UPDATE\n", "SEND FILE\r\n"), kReady);
    // Exactly one block, so the loader sends XOFF after it.
    EXPECT_EQ(send(imageBytes(1024)), 1024);
    // The loader has its block and holds the line: the next write waits for the XON.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(send(imageBytes(1000)), 1000);
    EXPECT_EQ(receive("\r\n", 2000ms), "UPDATE OK\r\n");
    // 1024 + 1000 bytes.
    EXPECT_EQ(loader->image().size(), 2024u) << "the image went on after the hold";
}

TEST_F(SimBootloaderOverPty, AHeldXoffStopsTheSenderAndNothingIsConfirmed) {
    // XOFF is sent right after the ready text, so nothing of the image is let through.
    settings.holdXoffAfter = 0;
    settings.imageGap = 100ms;
    startInLoader();
    EXPECT_EQ(exchange("UPDATE\n", "SEND FILE\r\n"), kReady);
    const auto start = Clock::now();
    // With the line held, write returns 0 after its time of about 10 × 100 = 1000 ms.
    EXPECT_EQ(send(imageBytes(10)), 0) << "held from before the request";
    EXPECT_GE(Clock::now() - start, 900ms) << "the write ran out of its time";
    EXPECT_EQ(receive("\r\n", 300ms), "");
    // Nothing arrived, and there is no confirmation either.
    EXPECT_TRUE(loader->image().empty());
}

} // namespace sim_SimBootloader_itest
