// The first-series port on a scripted line: what it sets on the line, failed writes, refused
// counts, the settings section and the shared table under threads.

#include "comm/CSerial.h"

#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/FakeSerialLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <sstream>
#include <thread>

namespace comm_CSerial_test {

namespace {

// The path names both the settings section that makePort fills and the key under which ports share
// a line, so the table counts checked in the last test are counted per this string.
const std::string kPath = "/dev/ttyFAKE0";

class CSerialOnFakeLine : public ::testing::Test {
protected:
    // A non-empty section is loaded under the heading [kPath] before CInterfaceSettings is built,
    // so the port reads these values; an empty one loads nothing. The factory lambda returns the
    // fixture's one FakeSerialLine each time, so every port of the test, on any thread, is handed
    // the same line.
    std::unique_ptr<CSerial> makePort(const std::string& section = "") {
        if (!section.empty())
            window.settings.fromText("[" + kPath + "]\n" + section);
        CInterfaceSettings settings(kPath);
        return std::make_unique<CSerial>(nullptr, "", settings, [this] { return line; });
    }

    // Fills the send buffer with 1, 2, 3, ...
    static void fillSendBuffer(CSerial& port, int count) {
        // For count 10 this writes 01 02 … 0A, which lets a log or error show exactly how many
        // leading bytes got out; count must not exceed the send buffer.
        std::iota(port.sendBuffer(), port.sendBuffer() + count, std::uint8_t{1});
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    // Held by the fixture as well as by the port, so the test can still read what was set and
    // written after the port is destroyed.
    std::shared_ptr<FakeSerialLine> line = std::make_shared<FakeSerialLine>();
};

// Returns the caught chain by value; if nothing is thrown it records a non-fatal failure and
// returns a chain built with code -1, so the checks after it still run. Exceptions of other types
// pass through.
CExceptions catchChain(const std::function<void()>& call) {
    try {
        call();
    } catch (const CExceptions& e) {
        return e;
    }
    ADD_FAILURE() << "nothing raised";
    return CExceptions("", "", "", 0, -1);
}

} // namespace

// The settings give parity=2 and stopBits=0, and the test expects Even and One for them; only the
// read total multiplier is set, at 50, and all write timeouts stay zero.
TEST_F(CSerialOnFakeLine, OpeningSetsTheLineFromTheSettingsWithoutHandshakeAndFiftyMsPerByte) {
    auto port = makePort("baudRate=19200\nparity=2\nstopBits=0\nbyteSize=7\n");
    ASSERT_TRUE(port->isOpen());
    EXPECT_EQ(line->path(), kPath);
    const platform::LineSettings s = line->settings();
    EXPECT_EQ(s.baudRate, 19200u);
    EXPECT_EQ(s.dataBits, 7);
    EXPECT_EQ(s.parity, platform::Parity::Even);
    EXPECT_EQ(s.stopBits, platform::StopBits::One);
    EXPECT_EQ(s.flow, platform::FlowControl::None);
    EXPECT_FALSE(line->dtr());
    EXPECT_FALSE(line->rts());
    const platform::Timeouts t = line->timeouts();
    EXPECT_EQ(t.readInterval, 0u);
    EXPECT_EQ(t.readTotalMultiplier, 50u);
    EXPECT_EQ(t.readTotalConstant, 0u);
    EXPECT_EQ(t.writeTotalMultiplier, 0u);
    EXPECT_EQ(t.writeTotalConstant, 0u);
}

// sendBlock=0 makes the port write byte by byte, so the hook runs once per byte. Once the fourth
// write has been counted every later write fails, which gives "4 of 10"; the chain holds the
// code-3 cause first and text 528 above it.
TEST_F(CSerialOnFakeLine, AByteWiseSendFailingAtTheFifthByteRaisesCodeThreeWithTheBytesSent) {
    auto port = makePort("sendBlock=0\n");
    int writes = 0;
    line->onWrite([&](const FakeSerialLine::Bytes&) {
        if (++writes == 4)
            line->failWriteAfter(0);
    });
    fillSendBuffer(*port, 10);
    const CExceptions e = catchChain([&] { port->send(10, true, 1); });
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e.getFirst().getCode(), 3);
    EXPECT_EQ(e.getFirst().getMessage(), "Could not send all bytes (4 of 10 send)");
    EXPECT_EQ(e[1].getMessage(), GetText(528));
}

TEST_F(CSerialOnFakeLine, AShortBlockSendFailsAndLogsOnlyTheBytesWritten) {
    auto port = makePort();
    fillSendBuffer(*port, 10);

    // The fake accepts four bytes of the block and then fails. With throwOnError false, send
    // reports the failure only through its false result.
    line->failWriteAfter(4);
    EXPECT_FALSE(port->send(10, false, TComMonitor::kHexDump));
    const std::vector<std::string> lines = port->getComMonitor()->lines();
    ASSERT_FALSE(lines.empty());
    // Bytes 01 02 03 04: address 1, a function without fields of its own, then its data.
    EXPECT_TRUE(lines.back().ends_with("Adr:0103 04 ")) << lines.back();

    // Armed again for the same four bytes, so the throwing mode is checked against the same count
    // as the quiet one.
    line->failWriteAfter(4);
    const CExceptions e = catchChain([&] { port->send(10, true, 1); });
    EXPECT_EQ(e.getFirst().getCode(), 3);
    EXPECT_EQ(e.getFirst().getMessage(), "Could not send all bytes (4 of 10 send)");
}

// 8001 is more than the buffers hold; the refusal carries code 0, and the empty write and read
// records show it came before the line was touched.
TEST_F(CSerialOnFakeLine, ACountBeyondTheBuffersIsRefusedBeforeAnyTransfer) {
    auto port = makePort();
    const CExceptions sent = catchChain([&] { port->send(8001, true, 1); });
    EXPECT_EQ(sent.getFirst().getCode(), 0);
    EXPECT_EQ(sent.back().getMessage(), GetText(528));
    const CExceptions received = catchChain([&] { port->receive(8001, false, 1); });
    EXPECT_EQ(received.getFirst().getCode(), 0);
    EXPECT_EQ(received.back().getMessage(), GetText(529));
    EXPECT_TRUE(line->writes().empty());
    EXPECT_TRUE(line->readSizes().empty());
}

// Each short reply is 7 of the 9 bytes asked for, and queueSilence ends the read after it. Ten in
// a row pass even in throw mode, and the full reply in between lets another ten pass. Without
// throwOnError, twelve in a row raise nothing and leave 7 as the last count.
TEST_F(CSerialOnFakeLine, AFullReplyResetsTheShortReplyCountAndWithoutThrowOnErrorNothingIsThrown) {
    auto port = makePort();
    const FakeSerialLine::Bytes shortReply{0x01, 0x03, 0x04, 0x41, 0x20, 0x00, 0x00};
    const FakeSerialLine::Bytes fullReply{0x01, 0x03, 0x04, 0x41, 0x20, 0x00, 0x00, 0xEF, 0xC5};
    auto answer = [&](const FakeSerialLine::Bytes& reply) {
        line->queueReply(reply);
        line->queueSilence();
    };
    for (int i = 0; i < 10; ++i) {
        answer(shortReply);
        port->receive(9, true, 1);
    }
    answer(fullReply);
    port->receive(9, true, 1);
    for (int i = 0; i < 10; ++i) {
        answer(shortReply);
        ASSERT_NO_THROW(port->receive(9, true, 1)) << "short reply " << i + 1 << " after the full one";
    }
    for (int i = 0; i < 12; ++i) {
        answer(shortReply);
        ASSERT_NO_THROW(port->receive(9, false, 1));
        EXPECT_EQ(port->getLastByteCount(), 7);
    }
}

// The pid in the file name keeps concurrent test runs from writing the same file.
TEST_F(CSerialOnFakeLine, SavedSettingsKeepTheirKeyOrderAndBoolTextsAndReachTheFile) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("csserial_save_" + std::to_string(::getpid()) + ".INI");
    window.settings.setFileName(file);
    auto port = makePort();
    // Only receiveBlock is changed, so the saved texts show both bool forms: "0" for false and
    // "-1" for the untouched true sendBlock.
    port->getSettings()->receiveBlock = false;
    port->saveSettings();

    const std::vector<std::string> expected{"interfaceType", "baudRate", "parity",       "stopBits",
                                            "byteSize",      "protocol", "receiveBlock", "sendBlock"};
    EXPECT_EQ(window.settings.keys(kPath), expected);
    EXPECT_EQ(window.settings.readString(kPath, "receiveBlock", ""), "0");
    EXPECT_EQ(window.settings.readString(kPath, "sendBlock", ""), "-1");
    // Read back from disk to show that saveSettings reaches the file and not only the settings
    // held in memory.
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("sendBlock=-1"), std::string::npos);
    std::filesystem::remove(file);
}

// The new baud reaches the shared line and the monitor window title, while protocol 7 and
// sendBlock false are not taken: the port keeps 1 and true.
TEST_F(CSerialOnFakeLine, NewSettingsChangeTheSharedLineButNotProtocolOrBlockFlags) {
    auto port = makePort();
    CInterfaceSettings changed(kPath);
    changed.baudRate = 38400;
    changed.protocol = 7;
    changed.sendBlock = false;
    EXPECT_TRUE(port->setSettings(changed));
    EXPECT_EQ(line->settings().baudRate, 38400u);
    EXPECT_EQ(port->getSettings()->protocol, 1);
    EXPECT_TRUE(port->getSettings()->sendBlock);
    EXPECT_EQ(screen.monitorWindow(port->getComMonitor()->windowId()).title, kPath + ": 38400Baud");
}

// keeper keeps the table entry alive while four threads each open and close 25 ports on the path.
// Afterwards only keeper's use and instance may remain, and dropping it must empty the table and
// close the line.
TEST_F(CSerialOnFakeLine, PortsOpenedAndClosedOnManyThreadsLeaveTheTableConsistent) {
    auto keeper = makePort();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this] {
            for (int i = 0; i < 25; ++i) {
                CInterfaceSettings settings(kPath);
                CSerial port(nullptr, "", settings, [this] { return line; });
                EXPECT_TRUE(port.isOpen());
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(CInterface::sharedUseCount(kPath), 1);
    EXPECT_EQ(CInterface::instanceCount(), 1);
    keeper.reset();
    EXPECT_EQ(CInterface::sharedEntryCount(), 0u);
    EXPECT_FALSE(line->isOpen());
}

} // namespace comm_CSerial_test
