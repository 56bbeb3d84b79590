// The firmware update over a scripted line and a counting clock: the steps it reports, the bytes it
// sends in each phase, how each phase fails, what it refuses to send, and the dialog's close rule.

#include "params/CFirmwareUpdateLogic.h"

#include "FirmwareUpdateFakes.h"
#include "devices/CDeviceContainer.h"
#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "platform/Trace.h"
#include "shell/CInstrumentOwners.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace params_CFirmwareUpdateLogic_test {

namespace fs = std::filesystem;

namespace {

// The port name that the main window's port box reports; the test without a device expects exactly
// this path to be the only one opened.
constexpr char kPort[] = "/dev/ttyUSB7";

// The screen, with the state the cursor is left in.
class CursorScreen : public FakeScreenServices {
public:
    // Forwards the call first, then keeps the last state, so a test can check that the cursor is
    // restored after the sequence ends in an exception.
    void setHourglass(bool on) override {
        FakeScreenServices::setHourglass(on);
        hourglass = on;
    }
    bool hourglass = false;
};

// A driver whose soft reset is counted (also after the driver is gone), or raises as the second
// series' does.
class ResettableDevice : public ScriptedDevice {
public:
    using ScriptedDevice::ScriptedDevice;
    // The counter sits behind a shared_ptr so a test can still read it after the container has
    // deleted the driver. With raises set, the call throws the second series' exception to reach
    // the exceptions-window path.
    bool softReset() override {
        ++*softResets;
        if (raises)
            throw CExceptions("Not yet implemented!", "CDeviceTrelvan2", "CDeviceTrelvan2.cpp", 1, 0);
        return true;
    }
    std::shared_ptr<int> softResets = std::make_shared<int>(0);
    bool raises = false;
};

// Image bytes that include the flow-control characters 0x11 and 0x13.
std::string imageBytes(std::size_t size) {
    // Byte i is (7i + 3) mod 256. Because 7 and 256 share no factor, every 256 consecutive bytes
    // hold every byte value once, so the image always contains 0x11 and 0x13. For example, byte 0
    // is 3 and byte 1 is 10.
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return bytes;
}

// The failure line is text 103, then " <- ", then the text of the cause.
std::string errorLine(int cause) {
    return GetText(103) + " <- " + GetText(cause);
}

class FirmwareUpdate : public ::testing::Test {
protected:
    // Enters the built program folder with the window's settings so that device sections can be
    // written and checked. The maps are keyed by line text, so a status line shown twice keeps
    // only the counts of its latest showing.
    FirmwareUpdate() {
        program.enter(window.settings);
        window.comPort = kPort;
        // Each status line notes how far the line's record had come.
        view.onLine = [this](const std::string& line) {
            readsAt[line] = line_.readSizes().size();
            writesAt[line] = line_.writes().size();
            waitsAt[line] = clock.waits.size();
            if (onLine)
                onLine(line);
        };
    }
    // The device singleton is dropped first so no driver leaks into the next test. Tracing is
    // turned off before the program folder is left.
    ~FirmwareUpdate() override {
        CDeviceContainer::deleteInstance();
        platform::setTraceTarget("");
        program.leave();
    }

    fs::path imageFolder() const { return folder.folder() / "SWUpdate"; }
    fs::path writeImage(const std::string& name, std::size_t size) {
        fs::create_directories(imageFolder());
        const fs::path path = imageFolder() / name;
        std::ofstream(path, std::ios::binary) << imageBytes(size);
        return path;
    }
    // Each time the logic opens a line, onOpen runs first, so a test can look at devices and
    // resets at that exact moment. The returned line forwards to the one shared line and records
    // the opened path. Pauses go to the counting clock instead of sleeping.
    CFirmwareUpdateLogic::Options options() {
        CFirmwareUpdateLogic::Options o;
        o.lineFactory = [this] {
            if (onOpen)
                onOpen();
            return std::make_unique<ForwardingLine>(line_, &openedPaths);
        };
        o.wait = clock.wait();
        o.owners = &owners;
        return o;
    }
    // Lists one image of that size and runs the update with it.
    bool updateWith(std::size_t size) {
        imagePath = writeImage("image_6.0.10.rfw", size);
        loader.reset();
        loader.imageSize = size;
        logic.FormShow(imageFolder());
        return logic.UpdateWithImage(0);
    }
    // The container owns the driver, so the returned pointer is valid only until the container is
    // deleted or cleared. Entries 16 and 18 hold the answers the logic reads for the address and
    // the version word. The Device<name> section is what tests later expect to stay or to be gone.
    ResettableDevice* listDevice(const std::string& name, int address, std::uint16_t versionWord = 0x060A) {
        auto device = std::make_unique<ResettableDevice>(name, address, 6);
        // Listed as a search lists an instrument that answers: switched on.
        device->setDeviceIsOn(true);
        ResettableDevice* raw = device.get();
        raw->values[16] = std::to_string(address);
        raw->values[18] = std::to_string(versionWord);
        EXPECT_TRUE(CDeviceContainer::getInstance()->appendDevice(name, address, 6, std::move(device)));
        window.settings.writeString("Device" + name, "DeviceType", "6");
        return raw;
    }
    std::vector<std::string> sections() const { return window.settings.sections(); }
    // The writes after the one that a status line found last.
    std::vector<std::string> writesSince(const std::string& statusLine) const {
        // at() throws if the status line was never shown in the run, so the helper needs a line
        // that the run really reached.
        std::vector<std::string> all = loader.writes();
        return {all.begin() + static_cast<std::ptrdiff_t>(writesAt.at(statusLine)), all.end()};
    }
    std::size_t readsBetween(const std::string& from, const std::string& to) const {
        // Both lines must have been shown, and the second one after the first, or the unsigned
        // difference wraps around.
        return readsAt.at(to) - readsAt.at(from);
    }
    unsigned countWaits(unsigned ms) const {
        return static_cast<unsigned>(std::count(clock.waits.begin(), clock.waits.end(), ms));
    }
    // The pauses taken since the status line was added.
    std::vector<unsigned> waitsSince(const std::string& statusLine) const {
        // Like the other slices, this needs a status line that the run has shown.
        return {clock.waits.begin() + static_cast<std::ptrdiff_t>(waitsAt.at(statusLine)), clock.waits.end()};
    }
    std::size_t count(const std::vector<std::string>& texts, const std::string& text) const {
        return static_cast<std::size_t>(std::count(texts.begin(), texts.end(), text));
    }
    // With a device, step 1 is followed by the reset line of the driver. Without one, step 1
    // carries a different text. The rest is the same in both cases: steps 2 to 8, the bootloader
    // banner right after step 2, and text 859 at the end.
    std::vector<std::string> expectedSuccess(bool withDevice) const {
        std::vector<std::string> lines{GetText(858) + ": " + imagePath.string()};
        if (withDevice) {
            lines.push_back("1. -> " + GetText(895));
            lines.push_back("-> Dravo: Softreset.");
        } else {
            lines.push_back("1. -> " + GetText(901));
        }
        for (const std::string& line :
             {"2. -> " + GetText(896), std::string("Bootloader  V1.2.3"), "3. -> " + GetText(897),
              "4. -> " + GetText(871), "5. -> " + GetText(892) + " " + imagePath.string(),
              "6. -> " + GetText(899), "7. -> " + GetText(898), "8. -> " + GetText(865), GetText(859)})
            lines.push_back(line);
        return lines;
    }

    BuiltProgramFolder program;
    TempProgramFolder& folder = program.folder;
    CursorScreen screen;
    FakeMainWindowServices window;
    CInstrumentOwners owners;
    FakeSerialLine line_;
    ScriptedLoader loader{line_};
    CountingWaits clock;
    RecordingFirmwareView view;
    std::vector<std::string> openedPaths;
    std::function<void()> onOpen;
    std::function<void(const std::string&)> onLine;
    std::map<std::string, std::size_t> readsAt;
    std::map<std::string, std::size_t> writesAt;
    std::map<std::string, std::size_t> waitsAt;
    fs::path imagePath;
    // Declared last so that the view, line, clock and owners it uses are built before it.
    // options() captures this, which stays valid for the whole life of the fixture.
    CFirmwareUpdateLogic logic{view, options()};
};

} // namespace

// ------------------------------------------------------------------------------------------------
// Showing

TEST_F(FirmwareUpdate, WithoutADeviceTheDialogShowsZerosTheEightHintsAndNoImage) {
    // No image was written, so the folder does not exist, the chosen text is 864 and both update
    // buttons stay off. The header fields read "0" because no instrument is selected.
    logic.FormShow(imageFolder());
    EXPECT_FALSE(logic.DevicePresent());
    EXPECT_EQ(logic.ModbusAddress(), "0");
    EXPECT_EQ(logic.SerialNumber(), "0");
    EXPECT_EQ(logic.FirmwareVersion(), "0");
    std::vector<std::string> hints;
    for (int text = 865; text <= 872; ++text)
        hints.push_back(GetText(text));
    EXPECT_EQ(logic.InfoLines(), hints);
    EXPECT_EQ(logic.ChosenVersionText(), GetText(864));
    EXPECT_FALSE(logic.UpdateButtonsEnabled());
}

// The container is rebuilt in each case so that only the one instrument with that version word is
// listed. Express must show the version it chose and send exactly that image.
TEST_F(FirmwareUpdate, ExpressShowsAndLoadsTheImageItChoseForTheInstrument) {
    writeImage("image_4.4.12.rfw", 100);
    writeImage("image_5.0.01.rfw", 100);
    const struct {
        std::uint16_t versionWord;
        const char* shown;
        const char* loaded;
    } cases[] = {{0x044C, "4.4.12", "image_4.4.12.rfw"}, {0x0319, "5.0.01", "image_5.0.01.rfw"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        CDeviceContainer::deleteInstance();
        listDevice("600010", 6, c.versionWord);
        CDeviceContainer::getInstance()->setSelectedDevice("600010");
        loader.imageSize = 100;
        logic.FormShow(imageFolder());
        EXPECT_EQ(logic.SerialNumber(), "600010");
        EXPECT_EQ(logic.ModbusAddress(), "6");
        EXPECT_EQ(logic.InfoLines(), std::vector<std::string>{GetText(902)});
        EXPECT_EQ(logic.ChosenVersionText(), c.shown);
        EXPECT_TRUE(logic.UpdateButtonsEnabled());
        logic.btnExUpdateClick();
        ASSERT_FALSE(view.lines.empty());
        EXPECT_EQ(view.lines.front(), GetText(858) + ": " + (imageFolder() / c.loaded).string());
    }
}

// Rows count from 1. Row 0 and row 3 (beyond the two images) neither write a line nor open a port.
// Row 1 sends the first listed image and ends with the success text.
TEST_F(FirmwareUpdate, ExpertLoadsTheImageOfTheSelectedRowAndWithoutARowDoesNothing) {
    writeImage("image_4.4.12.rfw", 100);
    writeImage("image_5.0.01.rfw", 100);
    loader.imageSize = 100;
    logic.FormShow(imageFolder());
    for (int row : {0, 3}) {
        logic.btnExpertUpdateClick(row);
        EXPECT_TRUE(view.lines.empty()) << "row " << row;
        EXPECT_TRUE(openedPaths.empty());
    }
    logic.btnExpertUpdateClick(1);
    ASSERT_FALSE(view.lines.empty());
    EXPECT_EQ(view.lines.front(), GetText(858) + ": " + (imageFolder() / "image_4.4.12.rfw").string());
    EXPECT_EQ(view.lines.back(), GetText(859));
}

// ------------------------------------------------------------------------------------------------
// The sequence

TEST_F(FirmwareUpdate, WithoutADeviceThePortBoxsPortIsUsedAndTheDevicesAndSettingsStay) {
    // The device is listed but not selected, so the port box's port is used and no device is reset
    // or removed.
    listDevice("600010", 6);
    ASSERT_TRUE(updateWith(10000));

    EXPECT_EQ(view.lines, expectedSuccess(false));
    EXPECT_EQ(openedPaths, std::vector<std::string>{kPort});
    const std::string image = imageBytes(10000);
    // The wake word is answered at once. Then come four line ends, the update command, the
    // 10000-byte image as 4096 + 4096 + 1808, a line end after the confirmation, and RUN.
    std::vector<std::string> expected{"QAX", "\n", "\n", "\n", "\n", "UPDATE\n"};
    expected.push_back(image.substr(0, 4096));
    expected.push_back(image.substr(4096, 4096));
    expected.push_back(image.substr(8192));
    expected.push_back("\n");
    expected.push_back("RUN\n");
    EXPECT_EQ(loader.writes(), expected);
    // The answer to the update command is longer than one read: one pause before its second half.
    EXPECT_EQ(clock.waits, (std::vector<unsigned>{30, 50, 200, 100}));
    // State 3 marks a completed update, and its port is closed.
    EXPECT_EQ(logic.UpdateState(), 3);
    EXPECT_FALSE(line_.isOpen());
    EXPECT_EQ(CDeviceContainer::getInstance()->getDeviceCount(), 1);
    EXPECT_EQ(sections(), std::vector<std::string>{"Device600010"});
    EXPECT_EQ(view.connectionTabShown, 0);
}

TEST_F(FirmwareUpdate, ASelectedDeviceIsResetAndEveryDeviceIsGoneBeforeThePortOpens) {
    // Two devices are listed and one is selected. The weak pointer shows whether any owner still
    // holds the selected driver when the port opens.
    const std::shared_ptr<int> softResets = listDevice("600010", 6)->softResets;
    listDevice("400412", 4);
    CDeviceContainer* container = CDeviceContainer::getInstance();
    container->setSelectedDevice("600010");
    std::weak_ptr<CDeviceNew> held = container->getDeviceByName("600010");
    int softResetsAtOpen = -1;
    bool releasedAtOpen = false;
    onOpen = [&] {
        softResetsAtOpen = *softResets;
        releasedAtOpen = held.expired() && container->getDeviceCount() == 0;
    };

    ASSERT_TRUE(updateWith(100));
    // By the time the port opens, the selected driver must have been reset exactly once and every
    // device must be released. Afterwards their settings sections are gone and the connection tab
    // has been shown once.
    EXPECT_EQ(softResetsAtOpen, 1);
    EXPECT_TRUE(releasedAtOpen) << "a driver still held would keep its port open";
    EXPECT_EQ(view.lines, expectedSuccess(true));
    EXPECT_EQ(view.connectionTabShown, 1);
    EXPECT_TRUE(sections().empty());
    EXPECT_EQ(logic.UpdateState(), 3);
}

// With no answer at all, the wake word goes out 502 times. The first pause is 30 ms and 501 pauses
// of 20 ms follow. The last four lines are step 3, failure 885, text 900 and the closing failure
// text 860, and the state is 4.
TEST_F(FirmwareUpdate, SilenceGetsTheWakeWord502TimesAndTheBootloaderFailureLines) {
    loader.wakeAnswers.clear();
    EXPECT_FALSE(updateWith(100));
    EXPECT_EQ(loader.writes(), std::vector<std::string>(502, "QAX")) << "nothing but the wake word";
    EXPECT_EQ(clock.waits.front(), 30u);
    EXPECT_EQ(countWaits(20), 501u);
    const std::vector<std::string> tail(view.lines.end() - 4, view.lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"3. -> " + GetText(897), errorLine(885), GetText(900),
                                              GetText(860)}));
    EXPECT_EQ(logic.UpdateState(), 4);
}

TEST_F(FirmwareUpdate, ABootloaderAnswerSplitOverTwoReadsCountsAfterOneRepetition) {
    // The first read holds only a fragment of the banner, which does not count, so the wake word
    // goes out once more. The joined banner is shown once.
    loader.wakeAnswers = {"BOOT", "LOADER V1.2.3"};
    ASSERT_TRUE(updateWith(100));
    EXPECT_EQ(count(loader.writes(), "QAX"), 2u);
    EXPECT_EQ(count(view.lines, "Bootloader  V1.2.3"), 1u);
}

TEST_F(FirmwareUpdate, TheRequestsLineEndInALaterReadIsNoWordOfTheLoaderDuringTheImage) {
    // The request's line comes in two reads; whatever of it follows "SEND" belongs to it, up to its "\n".
    const struct {
        const char* first;
        const char* rest;
    } cases[] = {{"SEND FILE\r", "\n"}, {"SEND FILE", "\r\n"}, {"SEND", " FILE\r\n"}};
    // Each case resets the writes and the loader. The three packets must add up to 10000, so the
    // late "\n" or "\r\n" is consumed as the end of the request and is not read as a loader word
    // while the image is sent.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        line_.clearWrites();
        loader.reset();
        loader.commandAnswers = {std::string("ERASING DONE\r\nSET XON/XOFF\r\n") + c.first};
        // The hook runs after every write but queues the rest of the request only after the update
        // command. This places it in a later read than its first part.
        loader.afterWrite = [this, &c](const std::string& written) {
            if (written == "UPDATE\n")
                line_.queueReply(std::string_view(c.rest));
        };
        EXPECT_TRUE(updateWith(10000));
        const std::vector<std::string> since = writesSince("5. -> " + GetText(892) + " " + imagePath.string());
        ASSERT_GE(since.size(), 3u);
        EXPECT_EQ(since.at(0).size() + since.at(1).size() + since.at(2).size(), 10000u) << "the whole image";
        EXPECT_EQ(logic.UpdateState(), 3);
    }
}

TEST_F(FirmwareUpdate, AnErrorAnswerRepeatsTheUpdateCommandUntilTheImageIsAskedFor) {
    // The first answer carries an error. The logic then sends a line end and the command again,
    // and only the second answer, which asks for the file, lets the image go.
    loader.commandAnswers = {"Error: flash busy\r\n", "ERASING DONE\r\nSET XON/XOFF\r\nSEND FILE\r\n"};
    ASSERT_TRUE(updateWith(100));
    const std::vector<std::string> since = writesSince("4. -> " + GetText(871));
    ASSERT_GE(since.size(), 8u);
    EXPECT_EQ(
        std::vector<std::string>(since.begin(), since.begin() + 8),
        (std::vector<std::string>{"\n", "\n", "\n", "\n", "UPDATE\n", "\n", "UPDATE\n", imageBytes(100)}));
}

// Traces name each packet's offset and what remains: 10000 gives offsets 0, 4096 and 8192 with
// 10000, 5904 and 1808 remaining. 4097 needs a second packet of one byte. A 4096-byte image is a
// single packet with no index trace and no repaint.
TEST_F(FirmwareUpdate, TheImageGoesInPacketsOf4096AndTheProgressIsRepaintedEverySecondPacket) {
    const fs::path traceFile = folder.folder() / "trace.log";
    const struct {
        std::size_t size;
        std::vector<std::size_t> packets;
        std::vector<std::string> indexTraces;
        std::vector<int> repaints;
    } cases[] = {
        {10000,
         {4096, 4096, 1808},
         {"Index: 0; Verbleibend: 10000", "Index: 4096; Verbleibend: 5904", "Index: 8192; Verbleibend: 1808"},
         {4096, 10000}},
        {4097, {4096, 1}, {"Index: 0; Verbleibend: 4097", "Index: 4096; Verbleibend: 1"}, {4096}},
        {4096, {4096}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // Each case starts a fresh trace file, and tracing is stopped before the file is read so
        // that it is complete.
        fs::remove(traceFile);
        platform::setTraceTarget(traceFile.string());
        line_.clearWrites();
        view.progressRepaints.clear();
        ASSERT_TRUE(updateWith(c.size));
        platform::setTraceTarget("");

        const std::vector<std::string> since =
            writesSince("5. -> " + GetText(892) + " " + imagePath.string());
        std::vector<std::size_t> packets;
        for (std::size_t i = 0; i < c.packets.size(); ++i)
            packets.push_back(since.at(i).size());
        EXPECT_EQ(packets, c.packets);
        // The write right after the last packet must be the line end, so no other bytes may be
        // sent between the packets.
        EXPECT_EQ(since.at(c.packets.size()), "\n") << "the packets and nothing between them";

        std::vector<std::string> indexTraces;
        std::ifstream trace(traceFile);
        // Only the text from "Index: " onward is compared, so whatever the trace puts before it
        // does not matter.
        for (std::string text; std::getline(trace, text);)
            if (const auto at = text.find("Index: "); at != std::string::npos)
                indexTraces.push_back(text.substr(at));
        EXPECT_EQ(indexTraces, c.indexTraces);
        EXPECT_EQ(view.progressMaximum, static_cast<int>(c.size));
        EXPECT_EQ(view.progressRepaints, c.repaints);
    }
}

// The confirmation counts when it holds OK or UPDATE without a failure mark; "NOT OK" or "error",
// in any letter case, fails it. A bare "OK" without its line end counts after one 50 ms pause. A
// failure sends nothing after the line end, shows failure 891 and sets state 4.
TEST_F(FirmwareUpdate, OkOrUpdateAloneConfirmsAndAFailureMarkFailsAtOnce) {
    // A confirmation word without its line end counts after one quiet cycle.
    const struct {
        const char* confirmation;
        bool confirms;
        std::size_t cycles;
    } cases[] = {{"OK\r\n", true, 0},
                 {"UPDATE\r\n", true, 0},
                 {"UPDATE OK\r\n", true, 0},
                 {"DATE OK\r\n", true, 0},
                 {"OK", true, 1},
                 {"Error: CRC, not OK\r\n", false, 0},
                 {"CRC ERROR - UPDATE NOT OK\r\n", false, 0},
                 {"update Not Ok\r\n", false, 0},
                 {"UPDATE error", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.confirmation);
        line_.clearWrites();
        clock.waits.clear();
        loader.confirmation = c.confirmation;
        EXPECT_EQ(updateWith(100), c.confirms);
        const std::string confirming = "6. -> " + GetText(899);
        const std::vector<std::string> since = writesSince(confirming);
        ASSERT_FALSE(since.empty());
        EXPECT_EQ(since.front(), "\n") << "the line end follows the confirmation either way";
        EXPECT_EQ(waitsSince(confirming), std::vector<unsigned>(c.cycles, 50u));
        if (!c.confirms) {
            EXPECT_EQ(since.size(), 1u) << "no RUN";
            EXPECT_EQ(view.lines.at(view.lines.size() - 2), errorLine(891));
            EXPECT_EQ(logic.UpdateState(), 4);
        }
    }
}

TEST_F(FirmwareUpdate, EachPhaseGivesUpAfterItsBoundOfUnansweredCycles) {
    const std::string commanding = "4. -> " + GetText(871);
    const std::string confirming = "6. -> " + GetText(899);
    const std::string running = "7. -> " + GetText(898);
    // The default script is saved so each case can restore it before silencing its own phase.
    const std::vector<std::string> commandAnswers = loader.commandAnswers;
    const std::string confirmation = loader.confirmation;
    const std::string runAnswer = loader.runAnswer;
    // Pauses of the phase: the update command's two line ends come first.
    std::vector<unsigned> commandPauses{50, 200};
    commandPauses.insert(commandPauses.end(), 2002, 100);
    const struct {
        const char* phase;
        std::function<void(ScriptedLoader&)> silence;
        std::string from;
        std::size_t reads;
        std::vector<unsigned> pauses;
        int cause;
    } cases[] = {
        {"update command", [](ScriptedLoader& l) { l.commandAnswers.clear(); }, commanding, 2002,
         commandPauses, 891},
        {"confirmation", [](ScriptedLoader& l) { l.confirmation.clear(); }, confirming, 102,
         std::vector<unsigned>(102, 50), 891},
        {"run", [](ScriptedLoader& l) { l.runAnswer.clear(); }, running, 102, {}, 889},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phase);
        loader.commandAnswers = commandAnswers;
        loader.confirmation = confirmation;
        loader.runAnswer = runAnswer;
        c.silence(loader);
        clock.waits.clear();
        EXPECT_FALSE(updateWith(100));
        // Counts the reads from the phase's status line to its failure line, so reads of earlier
        // phases are not included.
        EXPECT_EQ(readsBetween(c.from, errorLine(c.cause)), c.reads);
        EXPECT_EQ(waitsSince(c.from), c.pauses);
        EXPECT_EQ(logic.UpdateState(), 4);
    }
}

TEST_F(FirmwareUpdate, AWriteThatFailsEndsItsPhaseWithItsCodeAndNothingFurtherIsSent) {
    const struct {
        std::string before; // the status line after which the next write goes short
        std::size_t sent;
        std::vector<std::string> failure;
    } cases[] = {
        {"2. -> " + GetText(896), 0, {errorLine(885), GetText(900)}},
        {"4. -> " + GetText(871), 0, {errorLine(891)}},
        {"5. -> ", 1000, {errorLine(887)}},
        {"7. -> " + GetText(898), 2, {errorLine(889)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        line_.clearWrites();
        std::size_t writesBefore = 0;
        // rfind with position 0 checks that the status line starts with c.before, so "5. -> "
        // matches the image line whatever the path is.
        onLine = [&](const std::string& status) {
            if (status.rfind(c.before, 0) == 0) {
                line_.failWriteAfter(c.sent);
                writesBefore = line_.writes().size();
            }
        };
        EXPECT_FALSE(updateWith(10000));
        onLine = nullptr;
        EXPECT_EQ(line_.writes().size(), writesBefore + 1) << "the short write was the last";
        // The last line, the closing failure text, is left out so that only the phase's own
        // failure lines are compared.
        const std::vector<std::string> tail(
            view.lines.end() - static_cast<std::ptrdiff_t>(c.failure.size()) - 1, view.lines.end() - 1);
        EXPECT_EQ(tail, c.failure);
        EXPECT_EQ(logic.UpdateState(), 4);
    }
}

// A hang-up is no silence: the phase that meets it ends there, with its failure, and the dead line is
// closed instead of being held until the dialog goes.
TEST_F(FirmwareUpdate, ALineLostInAnyPhaseEndsThatPhaseAtOnceWithItsFailure) {
    const struct {
        const char* lostAfter; // the write after which the line is gone
        std::vector<std::string> failure;
    } cases[] = {
        {"QAX", {"3. -> " + GetText(897), errorLine(885), GetText(900)}},
        {"UPDATE\n", {"4. -> " + GetText(871), errorLine(891)}},
        {"<image>", {"6. -> " + GetText(899), errorLine(891)}},
        {"RUN\n", {"7. -> " + GetText(898), errorLine(889)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lostAfter);
        std::size_t waitsAtLoss = 0;
        bool lost = false;
        // The lost flag pulls the line only once, at the first matching write, and the pause count
        // at that moment shows how many cycles were waited out afterwards.
        loader.afterWrite = [&](const std::string& write) {
            if (!lost && write == c.lostAfter) {
                lost = true;
                waitsAtLoss = clock.waits.size();
                line_.pullOut();
            }
        };
        clock.waits.clear();
        EXPECT_FALSE(updateWith(100));
        ASSERT_TRUE(lost);
        EXPECT_LE(clock.waits.size() - waitsAtLoss, 1u) << "no cycles waited out on a dead line";
        const std::vector<std::string> tail(
            view.lines.end() - static_cast<std::ptrdiff_t>(c.failure.size()) - 1, view.lines.end());
        std::vector<std::string> expected = c.failure;
        expected.push_back(GetText(860));
        EXPECT_EQ(tail, expected);
        EXPECT_EQ(logic.UpdateState(), 4);
        EXPECT_TRUE(logic.LineLost());
        // The port is closed at once, the dialog may close, and the modal result is 4, the same as
        // after any failed update.
        EXPECT_FALSE(logic.IsPortOpen()) << "the dead line is closed at once";
        EXPECT_TRUE(logic.FormCloseQuery());
        EXPECT_EQ(logic.ModalResult(), 4);
    }
}

// After a completed update the instrument is off the list and runs its new firmware: the header names
// none, and no second update goes out to a loader that no longer listens, until the dialog is shown
// again for an instrument. Every image, sent in one write or in packets, ends with a full bar.
TEST_F(FirmwareUpdate, ACompletedUpdateFillsTheBarForgetsTheInstrumentAndOffersNoSecondRun) {
    // 100 bytes go out in one write and 10000 in packets; both must end with progress equal to the
    // size.
    for (const std::size_t size : {std::size_t{100}, std::size_t{10000}}) {
        SCOPED_TRACE(size);
        CDeviceContainer::deleteInstance();
        listDevice("600010", 6);
        CDeviceContainer::getInstance()->setSelectedDevice("600010");
        imagePath = writeImage("image_6.0.10.rfw", size);
        loader.reset();
        loader.imageSize = size;
        logic.FormShow(imageFolder());
        // Cleared after FormShow so that only the header shown after the update is captured, which
        // must name no instrument, "0/0/0".
        view.shownInstruments.clear();
        ASSERT_TRUE(logic.UpdateButtonsEnabled());

        logic.btnExUpdateClick();
        ASSERT_EQ(view.lines.back(), GetText(859));
        EXPECT_EQ(view.progressMaximum, static_cast<int>(size));
        ASSERT_FALSE(view.progress.empty());
        EXPECT_EQ(view.progress.back(), static_cast<int>(size)) << "100 %";
        EXPECT_EQ(view.shownInstruments, std::vector<std::string>{"0/0/0"});
        EXPECT_EQ(logic.SerialNumber(), "0");
        EXPECT_FALSE(logic.DevicePresent());
        EXPECT_FALSE(logic.UpdateButtonsEnabled());
        EXPECT_FALSE(view.expressEnabled);
        EXPECT_FALSE(view.expertEnabled);

        // Clicking either button again must add no write and no status line.
        const std::size_t writes = line_.writes().size();
        const std::vector<std::string> lines = view.lines;
        logic.btnExUpdateClick();
        logic.btnExpertUpdateClick(1);
        EXPECT_EQ(line_.writes().size(), writes) << "nothing goes out a second time";
        EXPECT_EQ(view.lines, lines);
    }
}

TEST_F(FirmwareUpdate, AnImageThatCannotBeSentWholeSendsNothingAndLeavesTheDevicesAlone) {
    const struct {
        const char* what;
        std::size_t listedSize;
        std::function<void(const fs::path&)> spoil;
        int cause;
    } cases[] = {
        {"cut after listing", 100, [](const fs::path& p) { fs::resize_file(p, 60); }, 890},
        {"empty", 0, [](const fs::path&) {}, 888},
        {"unreadable", 100, [](const fs::path& p) { makeUnreadable(p); }, 886},
    };
    ResettableDevice* device = listDevice("600010", 6);
    CDeviceContainer::getInstance()->setSelectedDevice("600010");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is emptied so each case lists exactly one image at index 0.
        fs::remove_all(imageFolder());
        imagePath = writeImage("image_6.0.10.rfw", c.listedSize);
        logic.FormShow(imageFolder());
        ASSERT_EQ(logic.Images().Count(), 1);
        c.spoil(imagePath);

        EXPECT_FALSE(logic.UpdateWithImage(0));
        EXPECT_EQ(view.lines,
                  (std::vector<std::string>{
                      GetText(858) + ": " + imagePath.string(),
                      GetText(103) + " <- " + GetText(c.cause) + " " + imagePath.string(), GetText(860)}));
        EXPECT_EQ(logic.UpdateState(), 4);
        // The failure must come before the port opens and before any reset, so the driver, its
        // listing and its settings section all stay.
        EXPECT_TRUE(openedPaths.empty()) << "no byte on the line";
        EXPECT_EQ(*device->softResets, 0);
        EXPECT_EQ(CDeviceContainer::getInstance()->getDeviceCount(), 1);
        EXPECT_EQ(sections(), std::vector<std::string>{"Device600010"});
    }
}

TEST_F(FirmwareUpdate, APortThatDoesNotOpenEndsTheUpdateBeforeAnyHandShake) {
    // Opening fails with EBUSY. The failure line names the port, no pause is taken, and the only
    // box is the one the port itself shows.
    line_.failOpen(EBUSY);
    EXPECT_FALSE(updateWith(100));
    EXPECT_EQ(view.lines.at(view.lines.size() - 2), GetText(103) + " <- " + kPort);
    EXPECT_TRUE(clock.waits.empty());
    EXPECT_EQ(screen.boxes().size(), 1u) << "the port's own box";
    EXPECT_EQ(logic.UpdateState(), 4);
}

// ------------------------------------------------------------------------------------------------
// The buttons and closing

TEST_F(FirmwareUpdate, ARecordingsClaimRefusesBothButtonsWithABox) {
    imagePath = writeImage("image_6.0.10.rfw", 100);
    logic.FormShow(imageFolder());
    // While the data logger holds the instrument, each button shows box 894 with caption 91.
    // Nothing is written, no port opens, and the state stays 1.
    owners.Claim(EInstrumentHolder::DataLogger);
    logic.btnExUpdateClick();
    logic.btnExpertUpdateClick(1);
    const auto boxes = screen.boxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.text, GetText(894));
        EXPECT_EQ(box.caption, GetText(91));
    }
    EXPECT_TRUE(view.lines.empty());
    EXPECT_TRUE(openedPaths.empty());
    EXPECT_EQ(logic.UpdateState(), 1);
}

TEST_F(FirmwareUpdate, ClosingDuringAnUpdateIsRefusedWithABoxAndLeavesThePortAlone) {
    imagePath = writeImage("image_6.0.10.rfw", 10000);
    loader.imageSize = 10000;
    logic.FormShow(imageFolder());
    std::optional<bool> closed;
    bool openAfterwards = false;
    // Runs while the sequence processes events. The first time the line is open, the test asks to
    // close and notes whether the port stayed open.
    screen.onProcessEvents = [&] {
        if (!closed && line_.isOpen()) {
            closed = logic.FormCloseQuery();
            openAfterwards = line_.isOpen();
        }
    };
    logic.btnExUpdateClick();
    ASSERT_TRUE(closed.has_value()) << "events ran while the image went out";
    EXPECT_FALSE(*closed);
    EXPECT_TRUE(openAfterwards);
    // The refusal goes through the view's own box, not a screen box, and the update then runs to
    // state 3.
    ASSERT_EQ(view.updateRunningBoxes.size(), 1u);
    EXPECT_EQ(view.updateRunningBoxes[0].first, GetText(903));
    EXPECT_EQ(view.updateRunningBoxes[0].second, GetText(91));
    EXPECT_TRUE(screen.boxes().empty()) << "no box that holds the sequence";
    EXPECT_EQ(logic.UpdateState(), 3) << "the update went on";
    EXPECT_FALSE(logic.IsUpdateRunning());
}

TEST_F(FirmwareUpdate, ClosingReturnsOneWithoutAnUpdateAndTheLastUpdatesStateAfterwards) {
    // With no update there is no port object, so closing gives result 1 without any pause.
    EXPECT_TRUE(logic.FormCloseQuery());
    EXPECT_EQ(logic.ModalResult(), 1);
    EXPECT_TRUE(clock.waits.empty()) << "no port object, nothing to wait for";

    loader.wakeAnswers.clear();
    EXPECT_FALSE(updateWith(100));
    // The failed attempt leaves its port open. The successful one closes the port but keeps the
    // object, so closing pauses 2000 ms once, drops the object, returns 3 and does not close the
    // port a second time.
    EXPECT_TRUE(line_.isOpen()) << "a failed update leaves its port open until the next try or the close";
    loader.wakeAnswers = {"BOOTLOADER V1.2.3\r\n"};
    ASSERT_TRUE(updateWith(100));
    EXPECT_FALSE(line_.isOpen());
    ASSERT_TRUE(logic.HasPortObject());

    clock.waits.clear();
    EXPECT_TRUE(logic.FormCloseQuery());
    EXPECT_EQ(logic.ModalResult(), 3);
    EXPECT_EQ(clock.waits, std::vector<unsigned>{2000});
    EXPECT_FALSE(logic.HasPortObject());
    for (const auto& box : screen.boxes())
        EXPECT_NE(box.caption, "Console API Error") << "the closed port is not closed again";
}

TEST_F(FirmwareUpdate, ClosingAfterAFailurePurgesAndClosesThePort) {
    loader.wakeAnswers.clear();
    EXPECT_FALSE(updateWith(100));
    // After a failure, closing purges the input once more, closes the port, drops the object and
    // returns 4.
    const int purges = line_.inputPurges();
    EXPECT_TRUE(logic.FormCloseQuery());
    EXPECT_EQ(logic.ModalResult(), 4);
    EXPECT_FALSE(line_.isOpen());
    EXPECT_EQ(line_.inputPurges(), purges + 1);
    EXPECT_FALSE(logic.HasPortObject());
}

TEST_F(FirmwareUpdate, ASecondSeriesDeviceEndsInTheExceptionsWindowAndTheDialogStaysClosable) {
    // The driver throws on soft reset. This must open the exceptions window once and show the
    // message as the failure. The hourglass must be off and both buttons enabled again. No port
    // may open, and the dialog must still close with result 4.
    ResettableDevice* device = listDevice("200505", 1);
    device->raises = true;
    CDeviceContainer::getInstance()->setSelectedDevice("200505");
    imagePath = writeImage("image_6.0.10.rfw", 100);
    logic.FormShow(imageFolder());

    logic.btnExUpdateClick();
    EXPECT_EQ(screen.exceptionsWindows().size(), 1u);
    EXPECT_EQ(view.lines.back(), GetText(103) + " <- Not yet implemented!");
    EXPECT_EQ(logic.UpdateState(), 4);
    EXPECT_FALSE(logic.IsUpdateRunning());
    EXPECT_FALSE(screen.hourglass);
    EXPECT_TRUE(view.expressEnabled);
    EXPECT_TRUE(view.expertEnabled);
    EXPECT_TRUE(openedPaths.empty());
    EXPECT_TRUE(logic.FormCloseQuery());
    EXPECT_EQ(logic.ModalResult(), 4);
}

} // namespace params_CFirmwareUpdateLogic_test
