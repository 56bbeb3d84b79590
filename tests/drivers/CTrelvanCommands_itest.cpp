// The second-series command lines against the simulated instrument on its pty: what the real line
// timing does to the replies (a text byte's reply right behind its echo, the short cast-6 receptions),
// the bulk read with its dump, and the tick count under faults, checked on the instrument's line log;
// and the simulator program stopped and resumed under a poll, as a held-up line does it.

#include "drivers/CTrelvanCommands.h"

#include "comm/CProtocolTrelvan.h"
#include "comm/CSerialTrelvan.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "shell/SProjectManager.h"
#include "sim/SimClock.h"
#include "sim/SimDeviceDb.h"
#include "sim/TrelvanLine.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace drivers_CTrelvanCommands_itest {

namespace {

constexpr unsigned kBaud = 115200;

class CTrelvanCommandsOverPty : public ::testing::Test {
protected:
    void SetUp() override {
        // The drivers' pauses only slow the test (seconds after a mode switch); the reply time-outs
        // and the pacing of a written stream stay real.
        platform::setInstantSleepForTesting(true);
        sim::TrelvanConfig config;
        config.serial = 123456;
        config.values = {{98, "10"}, {99, "2"}, {100, "1"}};
        sim::SimDeviceDb db(platform::resourcesFolder() / "DeviceDB.sqlite");
        sim::PlantSettings plant;
        plant.noise = 0.0;
        line = std::make_unique<sim::TrelvanLine>(sim::TrelvanInstrument::create(config, db, clock, plant));
        platform::LineSettings lineSettings = sim::TrelvanLine::defaultSettings();
        lineSettings.baudRate = kBaud;
        ASSERT_TRUE(line->start(lineSettings)) << line->lastError();

        CInterfaceSettings settings(line->path());
        settings.protocol = 0;
        settings.baudRate = kBaud;
        port = std::make_unique<CSerialTrelvan>(nullptr, "", settings);
        commands = std::make_unique<CTrelvanCommands>(*port);
        commands->setProtocol(&protocol);

        previousFolder = std::filesystem::current_path();
        folder = std::filesystem::temp_directory_path() /
                 ("trelvan-commands-itest-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
    }

    void TearDown() override {
        std::filesystem::current_path(previousFolder);
        std::filesystem::remove_all(folder);
        commands.reset();
        port.reset();
        platform::setInstantSleepForTesting(false);
    }

    std::vector<std::string> loggedLines() const {
        std::vector<std::string> lines;
        for (const auto& entry : line->lineLog())
            lines.push_back(entry.line);
        return lines;
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    std::shared_ptr<sim::SteppedClock> clock = std::make_shared<sim::SteppedClock>();
    std::unique_ptr<sim::TrelvanLine> line;
    CProtocolTrelvan protocol;
    std::unique_ptr<CSerialTrelvan> port;
    std::unique_ptr<CTrelvanCommands> commands;
    std::filesystem::path previousFolder;
    std::filesystem::path folder;
};

} // namespace

TEST_F(CTrelvanCommandsOverPty, ValuesReadByteByByteOverTheLine) {
    auto& instrument = line->instrument();
    instrument.writeImage(0x1210, {0x41, 0x42, 0xA5, 0x43, 0, 0, 0, 0});
    instrument.writeImage(0x1218, {0x3F, 0xC0, 0x00, 0x00});
    EXPECT_EQ(commands->readEepromBytes(0x1210, 8, 8, true), "ABC");
    EXPECT_EQ(commands->readEepromBytes(0x1218, 4, 1, true), "1.5");
    EXPECT_EQ(commands->readEepromBytes(0x1000, 4, 4, true), "123456");
    EXPECT_EQ(commands->readEepromBytes(0x1028, 2, 6, true), "20") << "the zero cut";
    const std::vector<std::string> lines = loggedLines();
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines.front(), "RBEEPROM=1210");
    EXPECT_EQ(lines.back(), "RBEEPROM=1029");
}

TEST_F(CTrelvanCommandsOverPty, ShortWordReceptionsNeverAddUpToTheRepeatLimit) {
    // Each word byte's reception is short by design; the echo received between two of them starts
    // the port's count again, so 22 of them in a row stay below its limit of 20.
    for (int i = 0; i < 11; ++i)
        ASSERT_EQ(commands->readEepromBytes(0x1028, 2, 6, true), "20") << "read " << i + 1;
    EXPECT_LE(port->getShortReadCount(), 1);
}

TEST_F(CTrelvanCommandsOverPty, TheBulkReadBringsTheWholeImageAndItsDump) {
    std::vector<std::uint8_t> image(CTrelvanCommands::kImageSize, 0xEE);
    ASSERT_TRUE(commands->readEeprom(image.data(), "130E"));
    EXPECT_EQ(loggedLines(), std::vector<std::string>{"REEPROM=130E"});
    const std::vector<std::uint8_t> expected = line->instrument().readImage(0, 0x130F);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), image.begin()));
    EXPECT_EQ(image[0x130F], 0);
    EXPECT_EQ(image[0x1310], 0);

    std::ifstream dump(folder / "REEPROM.txt");
    std::vector<std::string> dumpLines;
    for (std::string text; std::getline(dump, text);)
        dumpLines.push_back(text);
    ASSERT_EQ(dumpLines.size(), 305u);
    EXPECT_EQ(dumpLines.back().substr(0, 6), "4865: ");
    std::string second = "17: ";
    for (int i = 16; i < 32; ++i)
        second += std::to_string(expected[static_cast<std::size_t>(i)]) + " ";
    EXPECT_EQ(dumpLines[1], second + "\r");
}

// The bulk write's two closing bytes come after the port gave up on them: the lines that follow wait
// for a quiet line, so those bytes are dropped instead of read as the start of an echo.
TEST_F(CTrelvanCommandsOverPty, ABulkWriteTrailerThatComesLateIsNeverTakenForTheNextEcho) {
    auto& instrument = line->instrument();
    const std::vector<std::uint8_t> image = instrument.readImage(0, 16);
    // Past the reception's time-out (150 ms for two bytes), inside the quiet line's first gap.
    instrument.injectFault(sim::TrelvanFault::lateTrailer(190));
    ASSERT_TRUE(commands->writeEeprom(image.data(), "000F"));
    EXPECT_LT(port->getLastByteCount(), 2) << "the trailer came in time: the case shows nothing";
    const auto end = platform::SteadyClock::now() + std::chrono::milliseconds(400);
    int reads = 0;
    while (platform::SteadyClock::now() < end) {
        std::optional<std::string> serial;
        EXPECT_NO_THROW(serial = commands->readEepromBytes(0x1000, 4, 4, true)) << "read " << reads + 1;
        ASSERT_EQ(serial, "123456") << "read " << reads + 1;
        ++reads;
    }
}

TEST_F(CTrelvanCommandsOverPty, TwentyUnusableTickRepliesAreAskedAgainAndTheNextOneCounts) {
    auto& instrument = line->instrument();
    instrument.setTicks(505);
    instrument.injectFault(sim::TrelvanFault::unusableFlow(20));
    EXPECT_EQ(commands->readFlowTicks(), "505");
    EXPECT_EQ(loggedLines().size(), 21u);

    line->clearLineLog();
    instrument.injectFault(sim::TrelvanFault::unusableFlow(21));
    int thrown = 0;
    try {
        commands->readFlowTicks();
    } catch (int code) {
        thrown = code;
    }
    EXPECT_EQ(thrown, 10002);
    EXPECT_EQ(loggedLines(), std::vector<std::string>(22, "GETFV"));
}

TEST_F(CTrelvanCommandsOverPty, ARefusedWriteIsReportedAndLeavesTheImage) {
    auto& instrument = line->instrument();
    EXPECT_TRUE(commands->writeEepromBytes(0x1218, "2.5", 4, 1, true));
    EXPECT_EQ(instrument.readImage(0x1218, 4), (std::vector<std::uint8_t>{0x40, 0x20, 0, 0}));
    instrument.injectFault(sim::TrelvanFault::error(0).on("WBEEPROM"));
    EXPECT_FALSE(commands->writeEepromBytes(0x1218, "1.5", 4, 1, true));
    EXPECT_EQ(instrument.readImage(0x1218, 4), (std::vector<std::uint8_t>{0x40, 0x20, 0, 0}));
}

namespace {

// The simulator program beside the test, its second-series instrument (serial 200505) on a link of
// its own: a process the test can stop and resume like a line that is held up.
class StoppedSimulator : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setInstantSleepForTesting(true);
        SProjectManager::DeleteInstance();
        char pattern[] = "/tmp/trelvan-resume-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        const std::filesystem::path program =
            std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tarvo-sim";
        std::string bus = (dir / "bus0").string();
        std::string trelvan = (dir / "bus1").string();
        std::string name = program.string(), linkFlag = "--link", trelvanFlag = "--trelvan-link";
        std::vector<char*> argv{name.data(),        linkFlag.data(), bus.data(),
                                trelvanFlag.data(), trelvan.data(),  nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        ASSERT_EQ(posix_spawn(&pid, name.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        for (int i = 0; i < 500 && !std::filesystem::is_symlink(dir / "bus1"); ++i)
            ::usleep(10000);
        ASSERT_TRUE(std::filesystem::is_symlink(dir / "bus1")) << "the simulator made no link";

        CInterfaceSettings settings(trelvan);
        settings.protocol = 0;
        settings.baudRate = 9600;
        port = std::make_unique<CSerialTrelvan>(nullptr, "", settings);
        commands = std::make_unique<CTrelvanCommands>(*port);
    }

    void TearDown() override {
        commands.reset();
        port.reset();
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        SProjectManager::DeleteInstance();
        platform::setInstantSleepForTesting(false);
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    std::filesystem::path dir;
    pid_t pid = -1;
    std::unique_ptr<CSerialTrelvan> port;
    std::unique_ptr<CTrelvanCommands> commands;
};

} // namespace

// Stopped, the instrument misses every poll; resumed, it answers all of them at once. One switch-on
// is all it takes before the next poll reads the instrument again, not those late answers.
TEST_F(StoppedSimulator, OneSwitchOnAfterTheInstrumentResumesAndTheNextPollReadsIt) {
    ASSERT_FALSE(commands->readFlowTicks().empty());
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    int thrown = 0;
    try {
        commands->readFlowTicks();
    } catch (int code) {
        thrown = code;
    }
    EXPECT_EQ(thrown, CSerialTrelvan::kShortReadLimitCode) << "the poll that switches the instrument off";
    ASSERT_EQ(::kill(pid, SIGCONT), 0);

    EXPECT_TRUE(commands->setMode(1)) << "its own echo, not a late one";
    const std::string ticks = commands->readFlowTicks();
    EXPECT_EQ(ticks.find_first_not_of("0123456789"), std::string::npos) << ticks;
    EXPECT_EQ(commands->readEepromBytes(0x1000, 4, 4, true), "200505") << "a read after it is its own too";
}

} // namespace drivers_CTrelvanCommands_itest
