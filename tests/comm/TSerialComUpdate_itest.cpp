// The firmware-update port on a pty: the test holds the master end as the instrument's bootloader.

#include "comm/TSerialComUpdate.h"

#include "foundation/SLanguageManager.h"
#include "support/FakeScreenServices.h"

#include "support/PtyPair.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace comm_TSerialComUpdate_itest {

namespace fs = std::filesystem;

namespace {

class UpdatePortOnPty : public ::testing::Test {
protected:
    // ASSERT_TRUE can only return from this void helper, so a failed send stops the helper and is
    // recorded as a fatal failure of the test.
    void peerSends(const std::string& text) { ASSERT_TRUE(pty_.peerSends(text)); }
    std::string peerReceives(std::size_t count) { return pty_.peerReceives(count); }

    // The loader's reads return after 1 ms with what has come; it polls until it has enough.
    static std::string readUntil(platform::SerialLine& line, std::size_t count) {
        std::string got;
        // The one-second deadline bounds the wait when fewer than count bytes ever arrive, as in
        // the purge test, which asks for 7 and gets 2.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (got.size() < count && std::chrono::steady_clock::now() < end) {
            std::uint8_t buffer[20];
            // Asks for at most 20 bytes and never more than are still missing, so nothing past
            // count is consumed: with count 7 and 2 bytes held it asks for 5.
            const long n = line.read(buffer, std::min(sizeof buffer, count - got.size()));
            // A negative result ends the loop with what was gathered; a read of zero bytes only
            // loops again until the deadline.
            if (n < 0)
                break;
            got.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
        }
        return got;
    }

    // Boxes the port raises during a test collect here and are read back through boxes().
    FakeScreenServices screen_;
    TSerialComUpdate port_;
    PtyPair pty_;
    // Members are built in declaration order, so pty_ exists before path_ is taken from it.
    const std::string path_ = pty_.path();
};

} // namespace

TEST_F(UpdatePortOnPty, OpensWithTheLoaderLine) {
    auto handle = port_.OpenCon(path_);
    ASSERT_TRUE(handle);
    // A successful open shows no box.
    EXPECT_TRUE(screen_.boxes().empty());

    termios tio{};
    ASSERT_EQ(::tcgetattr(pty_.slaveFd(), &tio), 0);
    // The slave end carries what the port set: 57600 baud each way, eight data bits, no parity,
    // one stop bit, no RTS/CTS, and XON/XOFF both ways with DC1 and DC3 as the start and stop
    // characters.
    EXPECT_EQ(::cfgetospeed(&tio), B57600);
    EXPECT_EQ(::cfgetispeed(&tio), B57600);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & PARENB, 0u);
    EXPECT_EQ(tio.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
    // Masking with both flags and comparing to both requires each flag, not either one.
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
    EXPECT_EQ(tio.c_cc[VSTART], 0x11);
    EXPECT_EQ(tio.c_cc[VSTOP], 0x13);
}

TEST_F(UpdatePortOnPty, WritesReachThePeer) {
    auto handle = port_.OpenCon(path_);
    ASSERT_TRUE(handle);
    // WriteCon reports the bytes written, all 5 of "RUN\n\n".
    EXPECT_EQ(port_.WriteCon(handle, "RUN\n\n", 5), 5);
    EXPECT_EQ(peerReceives(5), "RUN\n\n");
}

TEST_F(UpdatePortOnPty, APurgeDropsOnlyWhatCameBeforeIt) {
    auto handle = port_.OpenCon(path_);
    ASSERT_TRUE(handle);
    peerSends("stale");
    // The purge comes between the two sends, so only "stale" should be dropped.
    ASSERT_TRUE(port_.PurgeCon(handle));
    peerSends("OK");
    // Seven bytes is the length of "stale" plus "OK", so a purge that kept the old input would
    // yield "staleOK"; here the read runs to its deadline and returns only "OK".
    EXPECT_EQ(readUntil(*handle, 7), "OK");
}

TEST_F(UpdatePortOnPty, APortAlreadyOpenIsRefusedWithOneBox) {
    auto first = port_.OpenCon(path_);
    ASSERT_TRUE(first);
    auto second = port_.OpenCon(path_);
    EXPECT_FALSE(second);
    const auto boxes = screen_.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // A non-empty prefix keeps the starts-with check below from passing trivially.
    ASSERT_FALSE(GetText(596).empty());
    // rfind at position 0 tests for a prefix: the caption starts with the message text and a
    // space, and the next check requires the box text to follow it.
    EXPECT_EQ(boxes[0].caption.rfind(GetText(596) + " ", 0), 0u) << boxes[0].caption;
    EXPECT_EQ(boxes[0].caption, GetText(596) + " " + boxes[0].text);
    EXPECT_FALSE(boxes[0].text.empty());
    EXPECT_EQ(boxes[0].icon, MsgIcon::Error);
    EXPECT_EQ(port_.WriteCon(first, "x", 1), 1) << "the first holder keeps the port";
}

TEST_F(UpdatePortOnPty, ASecondCloseIsReportedAndTouchesNoDescriptor) {
    // Whether descriptor 0 is open is recorded before the port is used, so the last check compares
    // against the state the test found.
    const bool stdinWasOpen = ::fcntl(0, F_GETFD) != -1;
    auto handle = port_.OpenCon(path_);
    ASSERT_TRUE(handle);

    // The first close empties the handle and raises no box.
    port_.DelCon(handle);
    EXPECT_FALSE(handle);
    EXPECT_TRUE(screen_.boxes().empty());

    // The answer is queued before the call because the box appears during DelCon.
    screen_.answer(MsgResult::Yes);
    // Closing the now empty handle reports a console API error that names DelCon.
    port_.DelCon(handle);
    EXPECT_FALSE(handle);
    const auto boxes = screen_.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Console API Error");
    EXPECT_NE(boxes[0].text.find("DelCon(BINDUNG &SH)"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(::fcntl(0, F_GETFD) != -1, stdinWasOpen) << "standard input must stay as it was";

    auto again = port_.OpenCon(path_);
    EXPECT_TRUE(again) << "the close released the port";
}

TEST(UpdatePort, APathThatIsNoTerminalIsRefusedAndNothingIsCreated) {
    // The folder carries the process id, so concurrent runs do not share it.
    const fs::path folder = fs::temp_directory_path() / ("update-port-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path plain = folder / "plain.bin";
    // The temporary stream closes at the end of the statement, so the 8 bytes of "firmware" are on
    // disk before the loop.
    std::ofstream(plain) << "firmware";
    const fs::path missing = folder / "COM7";

    // Each path gets its own screen and port, so each refusal must raise exactly one box of its
    // own.
    for (const fs::path& path : {plain, missing}) {
        SCOPED_TRACE(path.string());
        FakeScreenServices screen;
        TSerialComUpdate port;
        EXPECT_FALSE(port.OpenCon(path.string()));
        EXPECT_EQ(screen.boxes().size(), 1u);
    }
    // Refusing the missing path must not create it, and refusing the plain file must not truncate
    // it: its size stays the 8 bytes written.
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(fs::file_size(plain), 8u);
    fs::remove_all(folder);
}

} // namespace comm_TSerialComUpdate_itest
