// The firmware update against the simulated bus: the whole run from a listed instrument through its
// bootloader to the new firmware, and the updates a held line or a failure reply interrupts.

#include "params/CFirmwareUpdateLogic.h"

#include "FirmwareUpdateFakes.h"
#include "comm/CInterface.h"
#include "comm/CInterfaceSettings.h"
#include "devices/CDeviceContainer.h"
#include "drivers/DriverWait.h"
#include "foundation/SLanguageManager.h"
#include "platform/Clock.h"
#include "platform/SerialLine.h"
#include "shell/CInstrumentOwners.h"
#include "sim/BusDescription.h"
#include "sim/SimBootloader.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/CaseNames.h"
#include "support/ForwardingSerialLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace params_CFirmwareUpdate_itest {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A wait of exactly this many milliseconds is the one the hook in SetUp does not sleep; every wait
// of another length is slept for real, so only the close's pause costs no time.
constexpr unsigned kClosePause = 2000;

// Fills the bytes with a fixed pattern where byte i is (7·i + 3) mod 256, so byte 0 is 3, byte 1
// is 10 and byte 37 is 262 & 0xFF = 6. The same size always gives the same bytes, so a test can
// compare what the loader took with a second call.
std::string imageBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return bytes;
}

// Builds the demo bus for each test, starts it and keeps the bootloader of the instrument at
// address 6. Tests configure that loader, write an image file, make the update logic and then read
// the view, the loader and the container to see what the run did.
class FirmwareUpdateOnTheBus : public ::testing::Test {
protected:
    // The order matters: the program folder is entered before anything reads settings, and the
    // driver wait is replaced before the bus is built and scanned. A fatal assertion here stops
    // the test before its body runs.
    void SetUp() override {
        program.enter(window.settings);
        // Driver-level waits become no-ops, so scanning and device talk do not sleep.
        drivers::SetDriverWaitForTesting([](unsigned) {});
        sim::BusDescription description = sim::BusDescription::demo();
        // With the plant's noise at zero, the simulated readings do not wander between runs.
        description.plant.noise = 0.0;
        instruments = description.build(bus, program.builtDatabase, clock);
        ASSERT_TRUE(bus.start()) << bus.lastError();
        // Scans every built instrument. If more than one sits at address 6, the last one found
        // supplies the loader.
        for (const auto& instrument : instruments)
            if (instrument->address() == 6)
                loader = instrument->bootloader();
        ASSERT_NE(loader, nullptr) << "the demo bus has its bootloaders";
        container = CDeviceContainer::getInstance();
        // The sequence's pauses are real against the simulator; only the close's is counted.
        waits.hook = [](unsigned ms) {
            if (ms != kClosePause)
                platform::sleepMs(ms);
        };
        // Stamps each logged line with the time it arrived. A line logged twice keeps its later
        // time. The held-line test measures the gap between two of these stamps.
        view.onLine = [this](const std::string& line) { lineTimes[line] = Clock::now(); };
    }

    // Undoes SetUp in reverse. The logic is released first because it was made last and works over
    // the container and the bus, which go next.
    void TearDown() override {
        logic.reset();
        CDeviceContainer::deleteInstance();
        drivers::SetDriverWaitForTesting(nullptr);
        bus.stop();
        program.leave();
    }

    // Scan settings naming the simulated bus's path, with the protocol the container's scans here
    // use.
    CInterfaceSettings busSettings() const {
        CInterfaceSettings settings(bus.path());
        settings.protocol = 1;
        return settings;
    }
    // The logic waits through the counting hook and records owners in this fixture's owner table.
    // Each call replaces any earlier logic.
    void makeLogic() {
        CFirmwareUpdateLogic::Options options;
        options.wait = waits.wait();
        options.owners = &owners;
        logic = std::make_unique<CFirmwareUpdateLogic>(view, options);
    }
    // Writes the image under SWUpdate in the program folder. The file name carries 6.1.01, which
    // the first test expects as the chosen version. A second call overwrites the same file.
    fs::path writeImage(std::size_t size) {
        const fs::path folder = program.folder.folder() / "SWUpdate";
        fs::create_directories(folder);
        const fs::path path = folder / "image_6.1.01.rfw";
        std::ofstream(path, std::ios::binary) << imageBytes(size);
        return path;
    }
    // The instrument in its loader from the start, found through the port box.
    void updateThroughThePortBox(std::size_t size) {
        // The port box names the simulated bus. The loader gets its settings before the image is
        // written and the logic is made. The tests read the results right after the click returns,
        // so the click runs the whole update.
        window.comPort = bus.path();
        settings.startInLoader = true;
        settings.imageSize = size;
        loader->configure(settings);
        imagePath = writeImage(size);
        makeLogic();
        logic->FormShow(imagePath.parent_path());
        logic->btnExUpdateClick();
    }
    // An exact match against a whole logged line; a line that only contains the text does not
    // count.
    bool hasLine(const std::string& line) const {
        return std::find(view.lines.begin(), view.lines.end(), line) != view.lines.end();
    }
    // Counts whole received chunks equal to the bytes, so "RUN\n" inside a longer chunk is not
    // counted.
    std::size_t receivedCount(const std::string& bytes) const {
        const std::vector<std::string> received = loader->received();
        return static_cast<std::size_t>(std::count(received.begin(), received.end(), bytes));
    }

    // Members are destroyed in reverse order, so the logic goes first and the program folder last.
    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    CInstrumentOwners owners;
    // The stepped clock is shared with every instrument the description builds.
    std::shared_ptr<sim::SteppedClock> clock = std::make_shared<sim::SteppedClock>();
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    std::shared_ptr<sim::SimBootloader> loader;
    sim::BootloaderSettings settings;
    CDeviceContainer* container = nullptr;
    RecordingFirmwareView view;
    CountingWaits waits;
    // Holds the latest arrival time of each line, filled by the view's line hook set in SetUp.
    std::map<std::string, Clock::time_point> lineTimes;
    fs::path imagePath;
    std::unique_ptr<CFirmwareUpdateLogic> logic;
};

} // namespace

TEST_F(FirmwareUpdateOnTheBus, ASelectedInstrumentGetsTheImageThroughItsBootloaderAndIsFoundAgain) {
    // Only addresses 4 and 6 are scanned; the two devices found are saved to settings, so the
    // update's removal of them can be checked later.
    container->setScanAddressesForTesting({4, 6});
    ASSERT_TRUE(container->scanBus(busSettings(), 1, false));
    ASSERT_EQ(container->getDeviceCount(), 2);
    container->saveAllDevices();
    container->setSelectedDevice("600010");
    // The loader is told the image size, so it can end the image by its byte count.
    const std::string image = imageBytes(10000);
    settings.imageSize = image.size();
    loader->configure(settings);
    imagePath = writeImage(image.size());

    makeLogic();
    logic->FormShow(imagePath.parent_path());
    // The serial and version read from the selected instrument; the chosen version comes from the
    // file name written above.
    EXPECT_EQ(logic->SerialNumber(), "600010");
    EXPECT_EQ(logic->FirmwareVersion(), "6.0.10");
    EXPECT_EQ(logic->ChosenVersionText(), "6.1.01");
    logic->btnExUpdateClick();

    // The expected log: the image path, the numbered steps 1 to 8 with the loader's banner after
    // step 2, and the closing text 859. A missing or reordered step breaks the equality.
    const std::vector<std::string> golden{GetText(858) + ": " + imagePath.string(),
                                          "1. -> " + GetText(895),
                                          "-> Dravo: Softreset.",
                                          "2. -> " + GetText(896),
                                          "Bootloader  V1.2.3",
                                          "3. -> " + GetText(897),
                                          "4. -> " + GetText(871),
                                          "5. -> " + GetText(892) + " " + imagePath.string(),
                                          "6. -> " + GetText(899),
                                          "7. -> " + GetText(898),
                                          "8. -> " + GetText(865),
                                          GetText(859)};
    EXPECT_EQ(view.lines, golden);
    EXPECT_TRUE(loader->image() == std::vector<std::uint8_t>(image.begin(), image.end()))
        << "the loader holds the fixture byte for byte";
    // Nine chunks arrive at the loader: the opening command, four newlines, UPDATE, the image, a
    // newline and RUN. Chunk 6 is checked against the image and then replaced with a placeholder,
    // so a failing comparison prints readably.
    std::vector<std::string> received = loader->received();
    ASSERT_EQ(received.size(), 9u);
    EXPECT_TRUE(received[6] == image);
    received[6] = "<image>";
    EXPECT_EQ(received, (std::vector<std::string>{"QAX", "\n", "\n", "\n", "\n", "UPDATE\n", "<image>", "\n",
                                                  "RUN\n"}));

    // State 3 is what a completed run leaves here; the failing runs below leave 4.
    EXPECT_EQ(logic->UpdateState(), 3);
    // After the update the container is empty and no settings section starts with "Device". The
    // port is closed and no shared user of the bus path remains.
    EXPECT_EQ(container->getDeviceCount(), 0);
    for (const std::string& section : window.settings.sections())
        EXPECT_NE(section.rfind("Device", 0), 0u) << section;
    EXPECT_FALSE(logic->IsPortOpen());
    EXPECT_EQ(CInterface::sharedUseCount(bus.path()), 0);

    // A fresh scan of address 6 finds the instrument again under its serial, so it came back from
    // its loader running.
    container->setScanAddressesForTesting({6});
    ASSERT_TRUE(container->scanBus(busSettings(), 1, false));
    const std::vector<TDeviceListEntry> found = container->getDeviceList();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "600010");
    EXPECT_EQ(found[0].address, 6);
}

TEST_F(FirmwareUpdateOnTheBus, AHeldLineEndsTheTransferAfterItsWriteTimeOutAndNothingMoreIsSent) {
    // The loader holds the line from its first image byte on, and its gap is short, so the sender
    // must give up by its own write timeout.
    settings.holdXoffAfter = 0;
    settings.imageGap = 100ms;
    updateThroughThePortBox(10);

    const std::string sending = "5. -> " + GetText(892) + " " + imagePath.string();
    const std::string failure = GetText(103) + " <- " + GetText(887);
    ASSERT_TRUE(lineTimes.count(sending) && lineTimes.count(failure)) << ::testing::PrintToString(view.lines);
    // The time from the "sending" line to the failure line. It must be at least 900 ms and under 5
    // s.
    const auto held = lineTimes[failure] - lineTimes[sending];
    EXPECT_GE(held, 900ms) << "ten bytes may take a second";
    EXPECT_LT(held, 5s);
    // No RUN reached the loader, the state is 4 and neither step 8 nor the closing text was
    // logged. The form may close, with result 4, and the port object is already gone.
    EXPECT_EQ(receivedCount("RUN\n"), 0u);
    EXPECT_EQ(logic->UpdateState(), 4);
    EXPECT_FALSE(hasLine("8. -> " + GetText(865)));
    EXPECT_FALSE(hasLine(GetText(859)));
    EXPECT_TRUE(logic->FormCloseQuery());
    EXPECT_EQ(logic->ModalResult(), 4);
    EXPECT_FALSE(logic->HasPortObject());
}

TEST_F(FirmwareUpdateOnTheBus, AFailureReplyEndsTheConfirmationAtOnce) {
    // The loader answers UPDATE with an error line instead of its confirmation.
    settings.confirmation = "Error: UPDATE failed";
    updateThroughThePortBox(100);

    const std::string confirming = "6. -> " + GetText(899);
    ASSERT_TRUE(hasLine(confirming)) << ::testing::PrintToString(view.lines);
    // The failure line is the second-to-last logged line.
    EXPECT_EQ(view.lines.at(view.lines.size() - 2), GetText(103) + " <- " + GetText(891));
    // Fewer than ten 50 ms waits were recorded while the confirmation was awaited.
    EXPECT_LT(std::count(waits.waits.begin(), waits.waits.end(), 50u), 10)
        << "the cycles were not waited out";
    EXPECT_EQ(receivedCount("RUN\n"), 0u);
    EXPECT_FALSE(hasLine("8. -> " + GetText(865)));
    EXPECT_FALSE(hasLine(GetText(859)));
    EXPECT_TRUE(logic->FormCloseQuery());
    EXPECT_EQ(logic->ModalResult(), 4);
}

namespace {

// A confirmation that arrives in two pieces, the second 20 ms after the first.
struct SplitConfirmation {
    // The text the loader sends first as its confirmation.
    const char* first;
    // The text it sends after the delay; it may be empty.
    const char* rest;
};

class FailedConfirmationOnTheBus : public FirmwareUpdateOnTheBus,
                                   public ::testing::WithParamInterface<SplitConfirmation> {};

// Two rows start with a bare "UPDATE", so they fail only if the text that arrives 20 ms later is
// judged together with it. The last row, in lower case with nothing after it, must also be taken
// as a failure.
TEST_P(FailedConfirmationOnTheBus, IsJudgedWholeAndSendsNoRun) {
    settings.confirmation = GetParam().first;
    settings.confirmationRest = GetParam().rest;
    settings.confirmationRestAfter = 20ms;
    updateThroughThePortBox(100);

    ASSERT_TRUE(hasLine("6. -> " + GetText(899))) << ::testing::PrintToString(view.lines);
    EXPECT_EQ(view.lines.at(view.lines.size() - 2), GetText(103) + " <- " + GetText(891));
    EXPECT_EQ(receivedCount("RUN\n"), 0u);
    EXPECT_FALSE(hasLine(GetText(859)));
    EXPECT_EQ(logic->UpdateState(), 4);
}

INSTANTIATE_TEST_SUITE_P(Replies, FailedConfirmationOnTheBus,
                         ::testing::Values(SplitConfirmation{"CRC ERROR - UPDATE", " NOT OK"},
                                           SplitConfirmation{"UPDATE", " NOT OK"},
                                           SplitConfirmation{"UPDATE", " error"},
                                           SplitConfirmation{"update not ok", ""}),
                         [](const ::testing::TestParamInfo<SplitConfirmation>& info) {
                             // The name is built from both pieces joined by "|"; gtest refuses two
                             // rows with the same name.
                             return testsupport::CaseName(std::string(info.param.first) + "|" + info.param.rest);
                         });

} // namespace

TEST_F(FirmwareUpdateOnTheBus, AFailureLineNamingAFileRepeatsTheCommandInsteadOfSendingTheImage) {
    // The loader refuses the first UPDATE with an error line that names a file system. The logic
    // must repeat the command before sending the image.
    settings.refusedUpdates = 1;
    settings.refusal = "Error: FILE system full";
    updateThroughThePortBox(100);

    // Exactly two UPDATE chunks, the whole 100 bytes taken once, and one RUN, ending in the
    // success state.
    EXPECT_EQ(receivedCount("UPDATE\n"), 2u) << ::testing::PrintToString(loader->received());
    EXPECT_EQ(loader->image().size(), 100u) << "the whole image after the second command";
    EXPECT_EQ(receivedCount("RUN\n"), 1u);
    EXPECT_TRUE(hasLine(GetText(859)));
    EXPECT_EQ(logic->UpdateState(), 3);
}

namespace {

// The system's line, except that after the image packet before the given one it holds the sender
// until the loader has spoken: the pause is as long as the loader's gap, and then its word is
// there. What it read meanwhile is handed to the sender's next reads.
class PausingLine : public testsupport::ForwardingSerialLine {
public:
    // Wraps the platform's serial line. An empty pauseBeforePacket never pauses.
    explicit PausingLine(std::optional<int> pauseBeforePacket)
        : ForwardingSerialLine(platform::makeSerialLine()), pauseBefore_(pauseBeforePacket) {}

    // The data is forwarded first, then only writes of exactly one packet's size are counted. When
    // the count reaches the given number, the sender is held until the loader answers. With 2, the
    // pause follows the second full packet, so the third never goes out before the answer. A short
    // last packet is never counted.
    long write(const std::uint8_t* data, std::size_t count) override {
        const long written = target().write(data, count);
        if (count == CFirmwareUpdateLogic::kPacketSize && pauseBefore_ && ++packets_ == *pauseBefore_)
            awaitTheLoader();
        return written;
    }
    // Bytes gathered during the pause are served first, at most count at a time. Only when they
    // run out do reads go to the line again.
    long read(std::uint8_t* data, std::size_t count) override {
        if (readAhead_.empty())
            return target().read(data, count);
        const std::size_t n = std::min(count, readAhead_.size());
        std::copy_n(readAhead_.begin(), n, data);
        readAhead_.erase(0, n);
        return static_cast<long>(n);
    }

private:
    // Reads until a newline has been gathered or 30 s have passed. Reads that return nothing are
    // skipped and retried. Everything read is kept for the sender's next reads.
    void awaitTheLoader() {
        const auto deadline = Clock::now() + 30s;
        while (readAhead_.find('\n') == std::string::npos && Clock::now() < deadline) {
            std::uint8_t buffer[64];
            const long got = target().read(buffer, sizeof buffer);
            if (got > 0)
                readAhead_.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(got));
        }
    }

    std::optional<int> pauseBefore_;
    // Full-size packet writes seen so far.
    int packets_ = 0;
    std::string readAhead_;
};

struct LoaderCase {
    // Used as the test's name and printed by PrintTo.
    std::string name;
    std::optional<int> pauseBeforePacket; // none: the image goes without a pause
    bool loaderKnowsTheSize;              // else it ends the image only by its gap
};

// gtest finds this through argument-dependent lookup and prints a row by its name instead of its
// bytes.
void PrintTo(const LoaderCase& row, std::ostream* out) {
    *out << row.name;
}

class LoaderEndingTheImage : public FirmwareUpdateOnTheBus, public ::testing::WithParamInterface<LoaderCase> {};

// Six whole packets and a short seventh.
constexpr std::size_t kImageSize = 6 * CFirmwareUpdateLogic::kPacketSize + 100;

TEST_P(LoaderEndingTheImage, FirmwareUpdateTellsWhatTheLoaderTook) {
    const LoaderCase& row = GetParam();
    const std::string image = imageBytes(kImageSize);
    window.comPort = bus.path();
    settings.startInLoader = true;
    // A size of 0 leaves the loader to end the image by its gap alone.
    settings.imageSize = row.loaderKnowsTheSize ? kImageSize : 0;
    // Long enough that a busy machine never ends an image early by itself; the confirmation still
    // comes well within the wait for it.
    settings.imageGap = 1500ms;
    loader->configure(settings);
    imagePath = writeImage(kImageSize);
    CFirmwareUpdateLogic::Options options;
    options.wait = waits.wait();
    options.owners = &owners;
    // The logic's serial line becomes a PausingLine. The lambda holds the row by reference; the
    // row is GetParam()'s value, which outlives the run.
    options.lineFactory = [&row] { return std::make_unique<PausingLine>(row.pauseBeforePacket); };
    logic = std::make_unique<CFirmwareUpdateLogic>(view, options);
    logic->FormShow(imagePath.parent_path());
    logic->btnExUpdateClick();

    const std::vector<std::uint8_t> taken = loader->image();
    const std::string took(taken.begin(), taken.end());
    // Without a pause, the whole image is taken, the run completes, the closing text is logged and
    // RUN is sent once.
    if (!row.pauseBeforePacket) {
        EXPECT_TRUE(took == image) << took.size() << " bytes taken";
        EXPECT_EQ(logic->UpdateState(), 3);
        EXPECT_TRUE(hasLine(GetText(859))) << ::testing::PrintToString(view.lines);
        EXPECT_EQ(receivedCount("RUN\n"), 1u);
        return;
    }
    // The bytes sent before the pause, for example 2 × kPacketSize for the row that pauses before
    // packet 2. The loader must have taken exactly that prefix.
    const std::size_t sent = std::size_t(*row.pauseBeforePacket) * CFirmwareUpdateLogic::kPacketSize;
    EXPECT_TRUE(took == image.substr(0, sent)) << took.size() << " bytes taken, " << sent << " sent before the pause";
    // The image the loader took is the last thing it received: nothing went to it after its word.
    const std::vector<std::string> received = loader->received();
    ASSERT_FALSE(received.empty());
    EXPECT_TRUE(received.back() == took) << "after the loader's word: " << received.back().size() << " bytes";
    ASSERT_FALSE(view.progress.empty());
    // The last progress value shows only the bytes written before the pause.
    EXPECT_EQ(view.progress.back(), int(sent)) << "the bytes written";
    // The run ends with the same write failure as the held line. There is no confirmation step, no
    // closing text and no RUN.
    EXPECT_EQ(logic->UpdateState(), 4);
    EXPECT_EQ(view.lines.at(view.lines.size() - 2), GetText(103) + " <- " + GetText(887))
        << ::testing::PrintToString(view.lines);
    EXPECT_FALSE(hasLine(GetText(859)));
    EXPECT_FALSE(hasLine("6. -> " + GetText(899)));
    EXPECT_EQ(receivedCount("RUN\n"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, LoaderEndingTheImage,
                         ::testing::Values(LoaderCase{"PauseBeforePacket1", 1, true},
                                           LoaderCase{"PauseBeforePacket2", 2, true},
                                           LoaderCase{"PauseBeforePacket5", 5, true},
                                           LoaderCase{"PauseBeforeTheLastPacket", 6, true},
                                           LoaderCase{"AnsweringAfterTheLastByte", std::nullopt, true},
                                           LoaderCase{"AnsweringAfterItsGapPastTheLastByte", std::nullopt, false}),
                         [](const ::testing::TestParamInfo<LoaderCase>& info) { return info.param.name; });

// The window's events may take longer in one pass than the loader's gap (a drag, a busy machine): the
// packets still go out one right after the other, and the loader takes the whole image.
TEST_F(FirmwareUpdateOnTheBus, APassOfEventsLongerThanTheLoadersGapDoesNotEndTheImage) {
    // The loader does not know the size and ends the image only after 1.5 s without bytes.
    const std::string image = imageBytes(kImageSize);
    window.comPort = bus.path();
    settings.startInLoader = true;
    settings.imageSize = 0; // it ends the image only by its gap
    settings.imageGap = 1500ms;
    loader->configure(settings);
    imagePath = writeImage(kImageSize);
    bool held = false;
    // std::exchange returns the old flag, so only the first events pass sleeps 3000 ms, twice the
    // loader's gap. Every later pass returns at once.
    screen.onProcessEvents = [&] {
        if (!std::exchange(held, true))
            platform::sleepMs(2 * 1500);
    };
    makeLogic();
    logic->FormShow(imagePath.parent_path());
    logic->btnExUpdateClick();
    // Cleared because the hook holds the local flag by reference.
    screen.onProcessEvents = nullptr;

    ASSERT_TRUE(held) << "events ran while the image went out";
    const std::vector<std::uint8_t> taken = loader->image();
    EXPECT_TRUE(std::string(taken.begin(), taken.end()) == image) << taken.size() << " bytes taken";
    EXPECT_EQ(logic->UpdateState(), 3);
    EXPECT_TRUE(hasLine(GetText(859))) << ::testing::PrintToString(view.lines);
    EXPECT_EQ(receivedCount("RUN\n"), 1u);
    ASSERT_FALSE(view.progress.empty());
    // The last progress value is the full image size.
    EXPECT_EQ(view.progress.back(), int(kImageSize));
}

} // namespace

} // namespace params_CFirmwareUpdate_itest
