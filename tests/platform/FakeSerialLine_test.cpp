// The scripted line the layers above test against: its script must behave like a line would.

#include "support/FakeSerialLine.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace platform_FakeSerialLine_test {

namespace {

// Reads up to count bytes into a buffer of that size and keeps only the n bytes actually read; a
// negative result becomes the marker text, so a failed read compares as a plain string.
std::string readText(FakeSerialLine& line, std::size_t count) {
    std::vector<std::uint8_t> buffer(count);
    const long n = line.read(buffer.data(), count);
    return n < 0 ? "<error>" : std::string(buffer.begin(), buffer.begin() + n);
}

class Fake : public ::testing::Test {
protected:
    // Each test starts with an open line, because a closed fake refuses writes with -1, as the
    // failed-open test shows.
    void SetUp() override { ASSERT_TRUE(line.open("/dev/ttyFAKE0")); }
    FakeSerialLine line;
};

TEST_F(Fake, RepliesRunTogetherUntilSilenceAndTheEndIsSilenceForever) {
    line.queueReply("ab");
    line.queueReply("cde");
    line.queueSilence();
    line.queueReply("xyz");
    // Replies before a silence join into one stream, so a read of 4 takes "abcd" across two
    // replies. The next read stops at the silence with just "e". After the last reply, every read
    // returns nothing.
    EXPECT_EQ(readText(line, 4), "abcd");
    EXPECT_EQ(readText(line, 4), "e"); // runs into the silence
    EXPECT_EQ(readText(line, 2), "xy");
    EXPECT_EQ(readText(line, 5), "z");
    EXPECT_EQ(readText(line, 5), "");
    // readSizes records the count each read asked for, not what it got back, which is why the last
    // two entries are 5 although they returned one byte and none.
    EXPECT_EQ(line.readSizes(), (std::vector<std::size_t>{4, 4, 2, 5, 5}));
}

TEST_F(Fake, ASilenceMetFirstTimesOutTheReadWithNothing) {
    line.queueSilence();
    line.queueReply("ok");
    // This empty read uses up the silence, so the next read gets the reply queued behind it.
    EXPECT_EQ(readText(line, 2), "");
    EXPECT_EQ(readText(line, 2), "ok");
}

TEST_F(Fake, AScriptedReadErrorFailsTheRead) {
    line.queueReply("a");
    line.queueReadError(EIO);
    // The error comes up in the same read as "a". The whole read fails instead of returning the
    // byte before it, and both chunks are used up.
    EXPECT_EQ(readText(line, 3), "<error>");
    EXPECT_EQ(line.lastError(), EIO);
    EXPECT_EQ(line.pendingChunks(), 0u);
}

TEST_F(Fake, AWriteHandlerAnswersTheRequestItSees) {
    // The handler runs inside write and queues the reply there, so the read right after sees it.
    line.onWrite([this](const FakeSerialLine::Bytes& request) {
        if (request == FakeSerialLine::bytes("ping"))
            line.queueReply("pong");
    });
    const auto request = FakeSerialLine::bytes("ping");
    EXPECT_EQ(line.write(request.data(), request.size()), 4);
    EXPECT_EQ(readText(line, 4), "pong");
    EXPECT_EQ(line.writes(), std::vector<FakeSerialLine::Bytes>{request});
}

TEST_F(Fake, AFailedWriteStopsAfterTheGivenBytesOnce) {
    int seen = 0;
    line.onWrite([&](const FakeSerialLine::Bytes&) { ++seen; });
    line.failWriteAfter(2);
    const auto data = FakeSerialLine::bytes("abcdef");
    // failWriteAfter(2) lets two of the six bytes through and sets EIO, and the handler is not
    // called. The next write goes through whole, so written holds "ab" followed by "abcdef".
    EXPECT_EQ(line.write(data.data(), data.size()), 2);
    EXPECT_EQ(line.lastError(), EIO);
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(line.write(data.data(), data.size()), 6);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(line.written(), FakeSerialLine::bytes("ababcdef"));
}

TEST_F(Fake, PurgingInputDropsStaleBytesButNotRepliesStillToCome) {
    line.queueStaleInput(FakeSerialLine::bytes("old"));
    line.queueReply("new");
    // An input purge drops only bytes already queued as stale; replies queued to come later
    // survive it, and the two counters tell input purges from output purges.
    ASSERT_TRUE(line.purge(true, false));
    EXPECT_EQ(readText(line, 3), "new");
    EXPECT_EQ(line.inputPurges(), 1);
    EXPECT_EQ(line.outputPurges(), 0);
}

TEST(FakeLine, AFailedOpenLeavesItClosedWithTheErrorUntilCleared) {
    FakeSerialLine line;
    line.failOpen(EBUSY);
    // failOpen keeps opens failing until it is cleared with 0, and openCount counts only the open
    // that succeeded.
    EXPECT_FALSE(line.open("/dev/ttyUSB0"));
    EXPECT_FALSE(line.isOpen());
    EXPECT_EQ(line.lastError(), EBUSY);
    std::uint8_t byte = 0;
    EXPECT_EQ(line.write(&byte, 1), -1);
    line.failOpen(0);
    EXPECT_TRUE(line.open("/dev/ttyUSB0"));
    EXPECT_EQ(line.openCount(), 1);
    EXPECT_EQ(line.path(), "/dev/ttyUSB0");
}

TEST_F(Fake, SettingsAreRefusedAndStoredLikeOnARealLine) {
    const platform::LineSettings update{57600, 8, platform::Parity::None, platform::StopBits::One,
                                        platform::FlowControl::XonXoff};
    EXPECT_TRUE(line.configure(update));
    // Asking for OnePointFive stop bits is refused with EINVAL, and the stored settings stay those
    // of the accepted call, flow control included.
    EXPECT_FALSE(line.configure({9600, 8, platform::Parity::None, platform::StopBits::OnePointFive}));
    EXPECT_EQ(line.lastError(), EINVAL);
    EXPECT_EQ(line.settings().baudRate, 57600u);
    EXPECT_EQ(line.settings().flow, platform::FlowControl::XonXoff);
}

} // namespace

} // namespace platform_FakeSerialLine_test
