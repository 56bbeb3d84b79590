// The second series' lookup-table write against the simulated instrument on its pty: the bulk read
// up to the checksum, the tables as one raw byte stream about 3 ms a byte, point 255 left as the
// instrument holds it, the new checksum as a parameter write, the refusals that leave the instrument
// untouched, and what a cut image write leaves of the cache; checked on the instrument's line log,
// raw log and image.

#include "drivers/CDeviceTrelvan2.h"

#include "devices/TDocParamDump.h"
#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "shell/SProjectManager.h"
#include "sim/SimClock.h"
#include "sim/SimDeviceDb.h"
#include "sim/TrelvanLine.h"
#include "support/Eventually.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace drivers_TrelvanLookupTables_itest {

namespace {

constexpr unsigned kBaud = 115200;

class TrelvanLookupTables : public ::testing::Test {
protected:
    void SetUp() override {
        // The drivers' pauses only slow the test (seconds after a mode switch); the reply time-outs
        // and the pacing of a written stream stay real.
        platform::setInstantSleepForTesting(true);
        SProjectManager::DeleteInstance();
        SProjectManager::GetInstance()->GetGuiState();
        previousFolder = std::filesystem::current_path();
        folder = std::filesystem::temp_directory_path() /
                 ("trelvan-tables-itest-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);

        sim::TrelvanConfig config;
        config.serial = 123456;
        config.values = {{98, "10"}, {99, "2"}, {100, "1"}};
        sim::SimDeviceDb db(platform::resourcesFolder() / "DeviceDB.sqlite");
        sim::PlantSettings plant;
        plant.noise = 0.0;
        line = std::make_unique<sim::TrelvanLine>(
            sim::TrelvanInstrument::create(config, db, std::make_shared<sim::SteppedClock>(), plant));
        startLineAndDriver();
        line->clearLineLog();

        for (int k = 0; k < 8; ++k)
            for (int p = 0; p < 256; ++p)
                tables[static_cast<std::size_t>(k)].values[static_cast<std::size_t>(p)] =
                    static_cast<float>(1000 * k - 7 * p);
    }

    void TearDown() override {
        device.reset();
        line.reset();
        std::filesystem::current_path(previousFolder);
        std::filesystem::remove_all(folder);
        SProjectManager::DeleteInstance();
        platform::setInstantSleepForTesting(false);
    }

    // The line started (again) and a driver on it, which reads the whole image.
    void startLineAndDriver() {
        platform::LineSettings lineSettings = sim::TrelvanLine::defaultSettings();
        lineSettings.baudRate = kBaud;
        ASSERT_TRUE(line->start(lineSettings)) << line->lastError();
        CInterfaceSettings settings(line->path());
        settings.protocol = 0;
        settings.baudRate = kBaud;
        device = std::make_unique<CDeviceTrelvan2>(-1, settings, false);
    }

    std::array<const TLutRecord*, 8> pointers() const {
        std::array<const TLutRecord*, 8> p{};
        for (std::size_t k = 0; k < 8; ++k)
            p[k] = &tables[k];
        return p;
    }

    std::vector<std::string> loggedLines() const {
        std::vector<std::string> lines;
        for (const auto& entry : line->lineLog())
            lines.push_back(entry.line);
        return lines;
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    std::array<TLutRecord, 8> tables;
    std::unique_ptr<sim::TrelvanLine> line;
    std::unique_ptr<CDeviceTrelvan2> device;
    std::filesystem::path previousFolder;
    std::filesystem::path folder;
};

CExceptions caught(const std::function<void()>& call) {
    try {
        call();
    } catch (const CExceptions& e) {
        return e;
    }
    ADD_FAILURE() << "no CExceptions was thrown";
    return CExceptions("", "", "", 0, -1);
}

std::string hex(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

TEST_F(TrelvanLookupTables, TablesGoOutAsOnePacedStreamFollowedByTheNewChecksum) {
    auto& instrument = line->instrument();
    const std::vector<std::uint8_t> before = instrument.readImage(0, 0x1044);

    device->writeLookupTables(pointers());

    const std::vector<std::uint8_t> after = instrument.readImage(0, 0x1044);
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        for (int p = 0; p < 255; ++p) {
            const auto value = static_cast<std::uint16_t>(static_cast<std::int16_t>(1000 * k - 7 * p));
            const std::size_t at = static_cast<std::size_t>(k * 0x200 + 2 * p);
            ASSERT_EQ(after[at], value >> 8) << p;
            ASSERT_EQ(after[at + 1], value & 0xFF) << p;
        }
        const std::size_t last = static_cast<std::size_t>(k * 0x200 + 2 * 255);
        EXPECT_EQ(after[last], before[last]) << "point 255 is the instrument's own";
        EXPECT_EQ(after[last + 1], before[last + 1]);
    }
    EXPECT_EQ(std::vector<std::uint8_t>(after.begin() + 0x1000, after.end()),
              std::vector<std::uint8_t>(before.begin() + 0x1000, before.end()))
        << "the parameters are not part of the stream";

    const auto raw = line->rawLog();
    ASSERT_EQ(raw.size(), 4096u);
    for (std::size_t i = 0; i < raw.size(); ++i)
        ASSERT_EQ(raw[i].value, after[i]) << i;
    EXPECT_GE(raw.back().time - raw.front().time, std::chrono::milliseconds(4095 * 3));

    unsigned sum = 1;
    for (std::uint8_t b : after)
        sum += b;
    const unsigned checksum = sum & 0xFFFF;
    EXPECT_EQ(CDeviceTrelvan2::imageChecksum(after.data()), checksum);
    EXPECT_EQ(loggedLines(),
              (std::vector<std::string>{"REEPROM=1044", "WEEPROM=0FFF", "WBEEPROM=1044," + hex(checksum >> 8),
                                        "WBEEPROM=1045," + hex(checksum & 0xFF)}));
    EXPECT_EQ(instrument.readImage(0x1044, 2),
              (std::vector<std::uint8_t>{static_cast<std::uint8_t>(checksum >> 8),
                                         static_cast<std::uint8_t>(checksum & 0xFF)}));
}

TEST_F(TrelvanLookupTables, ABulkReadCutShortLeavesTheInstrumentUntouched) {
    const auto image = line->instrument().image();
    line->instrument().injectFault(sim::TrelvanFault::shortReply(100).on("REEPROM"));

    const CExceptions e = caught([&] { device->writeLookupTables(pointers()); });

    EXPECT_EQ(e.getFirst().getCode(), 2);
    EXPECT_TRUE(e.isLineFault());
    EXPECT_EQ(loggedLines(), std::vector<std::string>{"REEPROM=1044"}) << "no WEEPROM=, no WBEEPROM=";
    EXPECT_TRUE(line->rawLog().empty());
    EXPECT_EQ(line->instrument().image().bytes(), image.bytes());
}

TEST_F(TrelvanLookupTables, AValueThatDoesNotFitTwoBytesRefusesTheWholeWriteBeforeTheFirstLine) {
    tables[5].values[17] = 32768.0f;

    const CExceptions e = caught([&] { device->writeLookupTables(pointers()); });

    EXPECT_EQ(e.getFirst().getCode(), 0);
    EXPECT_EQ(e.getFirst().getMessage().rfind(GetText(498), 0), 0u);
    EXPECT_NE(e.getFirst().getMessage().find("17"), std::string::npos);
    EXPECT_TRUE(loggedLines().empty());
}

// An image write cut by a lost line may have left any of its bytes in the instrument, or none: the
// cache holds none of the values that lie in the bytes it was to write (the next showing asks the
// instrument), and keeps those beyond them. The line pulled out before the bulk write's line, and
// after the instrument took that line and the first bytes of the stream; the stream whole and the
// checksum's write unanswered.
TEST_F(TrelvanLookupTables, ACutImageWriteLeavesNoCachedValueOfItsBytes) {
    // Tables 229 to 236 lie in bytes 0 to 0FFF, HeatPowerRaw (242) beyond them.
    const auto cachedTables = [&] {
        std::vector<std::string> texts;
        for (int id = 229; id <= 236; ++id)
            texts.push_back(device->getParamDump()->getValue(id));
        return texts;
    };
    const std::vector<std::string> none(8);
    ASSERT_NE(cachedTables(), none) << "the image was read at the start";
    const std::string beyond = device->getParamDump()->getValue(242);
    ASSERT_NE(beyond, "");

    // Before the bulk write's line: nothing of it reaches the instrument.
    line->stop();
    std::vector<std::uint8_t> image(CTrelvanCommands::kImageSize, 0);
    EXPECT_THROW(device->writeEeprom(image.data(), "0FFF"), CExceptions);
    EXPECT_EQ(cachedTables(), none);
    EXPECT_EQ(device->getParamDump()->getValue(242), beyond);

    // After the instrument took the line and the stream's first bytes, on a fresh line and driver.
    std::atomic<bool> bulkWriteTaken{false};
    line->setLineObserver([&](const std::string& text) {
        if (text.rfind("WEEPROM=", 0) == 0)
            bulkWriteTaken = true;
    });
    startLineAndDriver();
    ASSERT_NE(cachedTables(), none);
    std::thread puller([&] {
        testsupport::eventually([&] { return bulkWriteTaken.load() && line->rawLog().size() >= 16; }, 20000);
        line->stop();
    });
    const CExceptions e = caught([&] { device->writeLookupTables(pointers()); });
    puller.join();
    EXPECT_FALSE(line->rawLog().empty());
    EXPECT_EQ(cachedTables(), none);
    EXPECT_EQ(device->getParamDump()->getValue(242), beyond);

    // The whole stream taken, the checksum's write carried out without a reply: the instrument holds
    // the new tables, whatever became of their checksum.
    startLineAndDriver();
    ASSERT_NE(cachedTables(), none);
    line->clearLineLog();
    line->instrument().injectFault(sim::TrelvanFault::noReply().on("WBEEPROM"));
    try {
        device->writeLookupTables(pointers());
    } catch (const CExceptions&) {
        // Told by the caller; what matters here is what the cache holds.
    }
    const std::vector<std::string> sent = loggedLines();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[1], "WEEPROM=0FFF");
    EXPECT_EQ(sent[2].rfind("WBEEPROM=1044,", 0), 0u) << sent[2];
    EXPECT_EQ(cachedTables(), none);
    EXPECT_EQ(device->getParamDump()->getValue(242), beyond);
}

TEST(TrelvanImageChecksum, IsOnePlusTheSumOfTheBytesBelowItsAddress) {
    struct Case {
        std::uint8_t fill;
        std::uint16_t checksum;
    };
    for (const Case c : {Case{0x00, 1}, Case{0xFF, 13245}}) {
        std::vector<std::uint8_t> image(8192, 0xAB);
        std::fill(image.begin(), image.begin() + 0x1044, c.fill);
        EXPECT_EQ(CDeviceTrelvan2::imageChecksum(image.data()), c.checksum) << int(c.fill);
    }
}

} // namespace

} // namespace drivers_TrelvanLookupTables_itest
