// The second-series command lines over a scripted line: a small instrument in the test answers each
// line with its echo and the reply from its own image, so the decoding, the verdicts on replies and
// the line sequences show without a pty.

#include "drivers/CTrelvanCommands.h"

#include "comm/CProtocolTrelvan.h"
#include "comm/CSerialTrelvan.h"
#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "shell/SProjectManager.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/FakeSerialLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace drivers_CTrelvanCommands_test {

namespace {

using Bytes = FakeSerialLine::Bytes;

// Answers like the instrument: echo with CR LF, then the reply of the command. What it answers can
// be spoilt per command word.
struct ScriptedInstrument {
    // Bytes the instrument holds, by address. A read of an address that was never set creates it
    // as 0 through operator[]. The REEPROM bulk reply instead sends the low byte of the address,
    // so an unset 0x1044 arrives as 0x44.
    std::map<unsigned, std::uint8_t> image;
    std::vector<std::string> lines;
    std::map<std::string, std::string> replyFor; // command word -> reply instead of the real one
    // Gives the GETFV reply without its CR LF. Every request gets the same text until a test swaps
    // in a counter that changes the reply from one request to the next.
    std::function<std::string(const std::string&)> ticks = [](const std::string&) { return "   505"; };
    // When set, the first character of every echo becomes '?', while the reply after it stays as
    // it was.
    bool wrongEcho = false;
    // Collects written bytes across calls until they end in CR LF, because the port may hand over
    // one byte at a time.
    std::string pending;

    // The port may send a line byte by byte: a line is complete at its LF.
    void answer(FakeSerialLine& line, const Bytes& written) {
        pending.append(written.begin(), written.end());
        // A line is complete only when it ends in CR LF. One byte, or a chunk ending in anything
        // else, leaves the text waiting in pending for the next write.
        if (pending.size() < 2 || pending.substr(pending.size() - 2) != "\r\n")
            return;
        std::string text = pending.substr(0, pending.size() - 2);
        pending.clear();
        lines.push_back(text);
        std::string echo = text + "\r\n";
        if (wrongEcho)
            echo[0] = '?';
        // The command word is the text up to '='. A line without '=' makes find return npos, so
        // the whole line counts as the word.
        const std::string word = text.substr(0, text.find('='));
        std::string reply;
        if (word == "RBEEPROM") {
            static const char* digits = "0123456789ABCDEF";
            // Skips the 9 characters of "RBEEPROM=" and reads the rest as hex, so "RBEEPROM=1218"
            // reads image[0x1218].
            const std::uint8_t b = image[std::stoul(text.substr(9), nullptr, 16)];
            // Two upper-case hex digits, high nibble first: 0x3F becomes "3F" and 0x07 becomes
            // "07".
            reply = std::string{digits[b >> 4], digits[b & 15]} + "\r\n";
        } else if (word == "WBEEPROM") {
            // The address is the hex between "WBEEPROM=" and the comma, and the value is the hex
            // after it. "WBEEPROM=1219,C0" stores 0xC0 at 0x1219.
            const std::size_t comma = text.find(',');
            image[std::stoul(text.substr(9, comma - 9), nullptr, 16)] =
                static_cast<std::uint8_t>(std::stoul(text.substr(comma + 1), nullptr, 16));
            reply = "OK\r\n";
        } else if (word == "GETFV") {
            reply = ticks(text) + "\r\n";
        } else if (word == "REEPROM") {
            // Skips "REEPROM=". The address is the last one sent and is inclusive, so
            // "REEPROM=1044" answers with 0x1045 raw bytes, from address 0 up to 0x1044.
            const unsigned last = std::stoul(text.substr(8), nullptr, 16);
            for (unsigned a = 0; a <= last; ++a)
                reply.push_back(static_cast<char>(image.count(a) ? image[a] : a & 0xFF));
            reply += "\r\n";
        }
        // A spoilt reply replaces the whole reply, CR LF included, so "" leaves only the echo. A
        // WBEEPROM value has already been stored in the image by the time this runs.
        if (replyFor.count(word))
            reply = replyFor[word];
        // Echo and reply are queued together as one answer to the line just completed.
        line.queueReply(echo + reply);
    }

    // Stores the bytes at consecutive addresses. Earlier bytes beyond the end of the list are left
    // in place.
    void put(unsigned address, const Bytes& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            image[address + static_cast<unsigned>(i)] = bytes[i];
    }
};

// Records the program state each time events are let run.
class StateWatchingScreen : public FakeScreenServices {
public:
    // Calls the base first, then records the state that SProjectManager shows at that moment.
    // Tests can then check what the state was while events ran, not just at the end.
    void processEvents() override {
        FakeScreenServices::processEvents();
        states.push_back(SProjectManager::GetInstance()->GetGuiState()->getState());
    }
    std::vector<int> states;
};

class CTrelvanCommandsTest : public ::testing::Test {
protected:
    // Deletes the SProjectManager singleton so that no GUI state carries over from an earlier
    // test.
    void SetUp() override {
        SProjectManager::DeleteInstance();
        // Every chunk the port writes goes to the instrument, which answers on the same fake line.
        // The lambda refers to the member, so later tests can reassign instrument without breaking
        // this link.
        line->onWrite([this](const Bytes& written) { instrument.answer(*line, written); });
        CInterfaceSettings settings("/dev/ttyFAKE");
        settings.protocol = 0;
        // The factory hands the port the fake line that the fixture shares, instead of opening the
        // device path.
        port = std::make_unique<CSerialTrelvan>(nullptr, "", settings, [this] { return line; });
        commands = std::make_unique<CTrelvanCommands>(*port);
        // The protocol object is a fixture member, so the pointer stays valid for the life of
        // commands.
        commands->setProtocol(&protocol);
        previousFolder = std::filesystem::current_path();
        // The folder is named from the random seed and the test name, so each test gets its own
        // folder. The test works with this folder as its current directory, which is where
        // REEPROM.txt is written.
        folder = std::filesystem::temp_directory_path() /
                 ("trelvan-commands-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
    }

    void TearDown() override {
        // Moves out of the folder before removing it, so the process is not left inside a deleted
        // directory.
        std::filesystem::current_path(previousFolder);
        std::filesystem::remove_all(folder);
        // commands was built on *port, so it is released before port.
        commands.reset();
        port.reset();
        SProjectManager::DeleteInstance();
    }

    StateWatchingScreen screen;
    FakeMainWindowServices window;
    std::shared_ptr<FakeSerialLine> line = std::make_shared<FakeSerialLine>();
    ScriptedInstrument instrument;
    CProtocolTrelvan protocol;
    std::unique_ptr<CSerialTrelvan> port;
    std::unique_ptr<CTrelvanCommands> commands;
    std::filesystem::path previousFolder;
    std::filesystem::path folder;
};

// Returns the CExceptions that call throws. If nothing is thrown, it records a failure and returns
// a placeholder so that the caller's checks still run.
CExceptions caught(const std::function<void()>& call) {
    try {
        call();
    } catch (const CExceptions& e) {
        return e;
    }
    ADD_FAILURE() << "nothing was thrown";
    return CExceptions("", "", "", 0, -1);
}

} // namespace

// Each case puts bytes at 0x1218 and reads them back with a cast type. Cast 1 is a big-endian
// float, so 3F C0 00 00 reads as 1.5. Cast 2 keeps only the first byte. Cast 3 is a big-endian
// word, so 12 34 reads as 4660. Cast 4 is a signed 32-bit value, so 00 01 E2 40 reads as 123456.
// Cast 6 is unsigned, so FF EC reads as 65516. Cast 8 drops bytes from A0 upward. Cast 5 always
// gives "0".
TEST_F(CTrelvanCommandsTest, EepromBytesDecodeByCastType) {
    const struct {
        const char* what;
        Bytes bytes;
        int count;
        int castType;
        const char* expected;
    } cases[] = {
        {"float", {0x3F, 0xC0, 0x00, 0x00}, 4, 1, "1.5"},
        {"float NaN", {0x7F, 0xC0, 0x00, 0x00}, 4, 1, "NaN"},
        {"float minus infinity", {0xFF, 0x80, 0x00, 0x00}, 4, 1, "-INF"},
        {"one byte, the second ignored", {0xC8, 0x07}, 2, 2, "200"},
        {"a zero byte reads as 0", {0x00, 0x07}, 2, 2, "0"},
        {"word, most significant first", {0x12, 0x34}, 2, 3, "4660"},
        {"32 bits signed", {0xFF, 0xFF, 0xFF, 0xFE}, 4, 4, "-2"},
        {"serial number", {0x00, 0x01, 0xE2, 0x40}, 4, 4, "123456"},
        {"word of a short reception", {0xFF, 0xEC}, 2, 6, "65516"},
        {"table byte", {0x7F, 0x01}, 2, 7, "127"},
        {"text without bytes from A0 on", {0x41, 0x42, 0xA5, 0x43, 0, 0, 0, 0}, 8, 8, "ABC"},
        {"no conversion for cast 5", {0x3F, 0xC0, 0x00, 0x00}, 4, 5, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case writes at the same address, so it overwrites the bytes of the case before.
        // Only the first count bytes are read.
        instrument.put(0x1218, c.bytes);
        instrument.lines.clear();
        // value_or turns an empty optional into a text that a failed check can print.
        EXPECT_EQ(commands->readEepromBytes(0x1218, c.count, c.castType, true).value_or("(none)"),
                  c.expected);
        std::vector<std::string> expectedLines;
        // One RBEEPROM line goes out for every byte of count, even for cast 2, which keeps just
        // the first byte.
        for (int i = 0; i < c.count; ++i)
            expectedLines.push_back("RBEEPROM=" + CTrelvanCommands::hex(0x1218u + static_cast<unsigned>(i)));
        EXPECT_EQ(instrument.lines, expectedLines);
    }
}

// A reply of a single character with no CR LF is a line fault with code 2 when faults are thrown.
// When they are not thrown, the read returns nullopt and stops at the first byte.
TEST_F(CTrelvanCommandsTest, AByteReplyCutToOneCharacterIsALineFaultOrNothing) {
    instrument.put(0x1000, {0x00, 0x01, 0xE2, 0x40});
    instrument.replyFor["RBEEPROM"] = "0";
    const CExceptions e = caught([&] { commands->readEepromBytes(0x1000, 4, 4, true); });
    EXPECT_EQ(e.getFirst().getCode(), 2);
    EXPECT_TRUE(e.getFirst().isLineFault());

    instrument.lines.clear();
    EXPECT_EQ(commands->readEepromBytes(0x1000, 4, 4, false), std::nullopt);
    EXPECT_EQ(instrument.lines, std::vector<std::string>{"RBEEPROM=1000"}) << "no byte is asked after it";
}

TEST_F(CTrelvanCommandsTest, AFloatGoesOutOneByteALineAndAnErrOrAWrongEchoMakesTheWriteFail) {
    // 1.5f is 3F C0 00 00. The bytes go out high first, one line each, and a zero byte is written
    // as "0", not "00".
    EXPECT_TRUE(commands->writeEepromBytes(0x1218, "1.5", 4, 1, true));
    const std::vector<std::string> expected{"WBEEPROM=1218,3F", "WBEEPROM=1219,C0", "WBEEPROM=121A,0",
                                            "WBEEPROM=121B,0"};
    EXPECT_EQ(instrument.lines, expected);
    EXPECT_EQ(instrument.image[0x1219], 0xC0);

    const struct {
        const char* what;
        std::function<void()> spoil;
    } faults[] = {
        {"refused", [&] { instrument.replyFor["WBEEPROM"] = "ERR\r\n"; }},
        {"no reply", [&] { instrument.replyFor["WBEEPROM"] = ""; }},
        {"wrong echo", [&] { instrument.wrongEcho = true; }},
    };
    // Each fault starts from a fresh instrument and spoils one thing. The write must report
    // failure without throwing, but all four lines still go out, because the faulty reply does not
    // stop the sequence.
    for (const auto& f : faults) {
        SCOPED_TRACE(f.what);
        instrument = ScriptedInstrument{};
        f.spoil();
        EXPECT_FALSE(commands->writeEepromBytes(0x1218, "1.5", 4, 1, false));
        EXPECT_EQ(instrument.lines, expected) << "the lines go out all the same";
    }
}

TEST_F(CTrelvanCommandsTest, AWordGoesOutAsTwoBytesEachAfterAPurge) {
    // Counts purges relative to this point. Two WBEEPROM lines account for three input purges.
    const int purges = line->inputPurges();
    EXPECT_TRUE(commands->writeEepromBytes(0x1044, "4660", 2, 3, true));
    EXPECT_EQ(instrument.lines, (std::vector<std::string>{"WBEEPROM=1044,12", "WBEEPROM=1045,34"}));
    EXPECT_EQ(line->inputPurges() - purges, 3);
    instrument.lines.clear();
    // With cast 2 and count 1, 200 goes out as the single byte C8.
    EXPECT_TRUE(commands->writeEepromBytes(0x102B, "200", 1, 2, true));
    EXPECT_EQ(instrument.lines, std::vector<std::string>{"WBEEPROM=102B,C8"}) << "cast 2 is one byte";
}

TEST_F(CTrelvanCommandsTest, UnusableTickRepliesAreAskedAgainUntilTheTwentySecondRequest) {
    int request = 0;
    int unusable = 20;
    // The first unusable requests get "  ----", and every later request gets "  -500". The leading
    // spaces are removed before the value is returned.
    instrument.ticks = [&](const std::string&) {
        return ++request <= unusable ? std::string("  ----") : "  -500";
    };
    // 20 dashes and then a number: the read accepts the 21st reply, and the fail count is 0 again.
    EXPECT_EQ(commands->readFlowTicks(), "-500");
    EXPECT_EQ(instrument.lines.size(), 21u);
    EXPECT_EQ(commands->ticksFailCount(), 0);

    request = 0;
    // With 21 unusable replies, the driver throws the integer 10002 after 22 requests, even though
    // the 22nd reply is a number.
    unusable = 21;
    instrument.lines.clear();
    int thrown = 0;
    try {
        commands->readFlowTicks();
    } catch (int code) {
        thrown = code;
    }
    EXPECT_EQ(thrown, 10002);
    EXPECT_EQ(instrument.lines.size(), 22u) << "the 22nd reply was a number and still ended the read";
}

TEST_F(CTrelvanCommandsTest, ModeOneHoldsTheBusyStateWhileEventsRunAndOtherModesShowTheBox) {
    // During mode 1, every state recorded while events ran is 2. The state is 0 once setMode
    // returns, and no message box is shown.
    EXPECT_TRUE(commands->setMode(1));
    ASSERT_FALSE(screen.states.empty());
    for (int state : screen.states)
        EXPECT_EQ(state, 2);
    EXPECT_EQ(SProjectManager::GetInstance()->GetGuiState()->getState(), 0);
    EXPECT_TRUE(screen.boxes().empty());

    // A wrong echo makes setMode(2) return false and show one box, with text 90 as its message and
    // text 91 as its caption.
    instrument.wrongEcho = true;
    EXPECT_FALSE(commands->setMode(2));
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(90));
    EXPECT_EQ(screen.boxes()[0].caption, GetText(91));
    EXPECT_EQ(instrument.lines, (std::vector<std::string>{"SETMODE=1", "SETMODE=2"}));
}

TEST_F(CTrelvanCommandsTest, TheBulkReadFillsTheImageAndReplacesTheDump) {
    // The older dump is there so the test can show that a successful read overwrites it.
    std::ofstream(folder / "REEPROM.txt") << "an older dump\r\n";
    std::vector<std::uint8_t> image(CTrelvanCommands::kImageSize, 0xEE);
    // The image starts as 0xEE everywhere. After the read of last address 1044, bytes up to 0x1044
    // hold the reply, the two bytes after it are 0, and 0x1047 is untouched.
    EXPECT_TRUE(commands->readEeprom(image.data(), "1044"));
    EXPECT_EQ(instrument.lines, std::vector<std::string>{"REEPROM=1044"});
    EXPECT_EQ(image[0x1044], 0x44);
    EXPECT_EQ(image[0x1045], 0) << "the zero byte after the reception";
    EXPECT_EQ(image[0x1046], 0);
    EXPECT_EQ(image[0x1047], 0xEE);

    std::ifstream dump(folder / "REEPROM.txt", std::ios::binary);
    std::stringstream content;
    content << dump.rdbuf();
    const std::string text = content.str();
    // Dump lines hold 16 bytes each and carry decimal labels rising by 16 from 1: 1, 17, ...,
    // 4145, which makes 260 lines. A line labelled 4161 would run past the received bytes, so it
    // is left out.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 260);
    const std::string secondLine = "17: 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 \r\n";
    EXPECT_NE(text.find("\r\n" + secondLine), std::string::npos);
    EXPECT_NE(text.find("\r\n4145: "), std::string::npos);
    EXPECT_EQ(text.find("4161: "), std::string::npos) << "no incomplete line";
}

TEST_F(CTrelvanCommandsTest, AShortBulkReceptionLeavesImageAndDumpAlone) {
    std::ofstream(folder / "REEPROM.txt") << "an older dump\r\n";
    // Three bytes instead of 0x1045 plus CR LF count as a line fault. Neither the image nor the
    // older dump is changed.
    instrument.replyFor["REEPROM"] = "\x01\x02\x03";
    std::vector<std::uint8_t> image(CTrelvanCommands::kImageSize, 0xEE);
    const CExceptions e = caught([&] { commands->readEeprom(image.data(), "1044"); });
    EXPECT_EQ(e.getFirst().getCode(), 2);
    EXPECT_TRUE(e.getFirst().isLineFault());
    EXPECT_EQ(image[0], 0xEE);
    std::ifstream dump(folder / "REEPROM.txt");
    std::string first;
    std::getline(dump, first);
    EXPECT_EQ(first, "an older dump\r");
}

TEST_F(CTrelvanCommandsTest, ALastAddressBeyondTheImageIsRefusedBeforeAnyLine) {
    std::vector<std::uint8_t> image(CTrelvanCommands::kImageSize, 0);
    // The last address lies beyond kImageSize, so the read fails with code 0 before any line goes
    // out.
    const CExceptions e = caught([&] { commands->readEeprom(image.data(), "1FFE"); });
    EXPECT_EQ(e.getFirst().getCode(), 0);
    EXPECT_TRUE(instrument.lines.empty());
}

} // namespace drivers_CTrelvanCommands_test
