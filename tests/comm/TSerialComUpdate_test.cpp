// The firmware-update port over a scripted line: what the caller sees when the line cannot be set.

#include "comm/TSerialComUpdate.h"

#include "foundation/ApiErrors.h"
#include "foundation/SLanguageManager.h"
#include "support/FakeScreenServices.h"
#include "support/FakeSerialLine.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace comm_TSerialComUpdate_test {

namespace {

// Picks which of the three set-up calls the line fails.
enum class Refuses { Line, ModemLines, Timeouts };

// A line that opens but refuses one part of the set-up with the given errno.
class RefusingLine : public FakeSerialLine {
public:
    RefusingLine(Refuses what, int error) : what_(what), error_(error) {}
    // Each override fails only for the step held in what_ and otherwise behaves as the plain fake
    // line.
    bool configure(const platform::LineSettings& s) override {
        return what_ == Refuses::Line ? refuse() : FakeSerialLine::configure(s);
    }
    bool setModemLines(bool dtr, bool rts) override {
        return what_ == Refuses::ModemLines ? refuse() : FakeSerialLine::setModemLines(dtr, rts);
    }
    bool setTimeouts(const platform::Timeouts& t) override {
        return what_ == Refuses::Timeouts ? refuse() : FakeSerialLine::setTimeouts(t);
    }
    // The chosen errno is reported only once a refusal has happened, so the port reads it for the
    // failed step.
    int lastError() const override { return refused_ ? error_ : FakeSerialLine::lastError(); }

private:
    // Marks the refusal so lastError switches to error_, and returns the failure to the caller.
    bool refuse() {
        refused_ = true;
        return false;
    }
    Refuses what_;
    int error_;
    bool refused_ = false;
};

} // namespace

// For each refused step the port first shows the system text for the errno, then a step message:
// the line and the modem lines share one, and the timeouts have their own.
TEST(TSerialComUpdate, ALineThatCannotBeSetShowsTwoBoxesAndStaysOpen) {
    struct Case {
        Refuses what;
        int error;
        const char* second;
    };
    const Case cases[] = {
        {Refuses::Line, EINVAL, "Fehler: Keine Konfiguration möglich!"},
        {Refuses::ModemLines, EIO, "Fehler: Keine Konfiguration möglich!"},
        {Refuses::Timeouts, EINVAL, "Fehler: Timeout kann nicht gesetzt werden!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        FakeScreenServices screen;
        // The factory captures c by reference; OpenCon calls it within this iteration, while c is
        // alive.
        TSerialComUpdate port([&] { return std::make_unique<RefusingLine>(c.what, c.error); });
        TSerialComUpdate::Handle handle = port.OpenCon("/dev/ttyUSB0");
        ASSERT_TRUE(handle);
        EXPECT_TRUE(handle->isOpen()) << "the caller closes it with DelCon";
        const auto boxes = screen.boxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].text, SystemErrorText(c.error));
        EXPECT_EQ(boxes[1].text, c.second);
        for (const auto& box : boxes) {
            EXPECT_EQ(box.caption, GetText(596));
            EXPECT_EQ(box.icon, MsgIcon::Error);
        }
        // DelCon takes the handle and leaves it empty, with no box beyond the two from set-up.
        port.DelCon(handle);
        EXPECT_FALSE(handle);
        EXPECT_EQ(screen.boxes().size(), 2u) << "closing an open handle reports nothing";
    }
}

TEST(TSerialComUpdate, TheLoaderLineIsSetInFull) {
    FakeScreenServices screen;
    FakeSerialLine* line = nullptr;
    // The factory keeps a raw pointer to the line it hands over; the port owns the line, and the
    // pointer is read only after OpenCon has called the factory.
    TSerialComUpdate port([&] {
        auto made = std::make_unique<FakeSerialLine>();
        line = made.get();
        return made;
    });
    auto handle = port.OpenCon("/dev/ttyUSB0");
    ASSERT_TRUE(handle);
    const platform::LineSettings s = line->settings();
    EXPECT_EQ(s.baudRate, 57600u);
    EXPECT_EQ(s.dataBits, 8);
    EXPECT_EQ(s.parity, platform::Parity::None);
    EXPECT_EQ(s.stopBits, platform::StopBits::One);
    EXPECT_EQ(s.flow, platform::FlowControl::XonXoff);
    // DTR and RTS are both left low.
    EXPECT_FALSE(line->dtr());
    EXPECT_FALSE(line->rts());
    const platform::Timeouts t = line->timeouts();
    // Reads have neither an interval nor a multiplier, only the constant 1, so a read returns soon
    // with what has come; writes are bounded by a multiplier of 100 and no constant.
    EXPECT_EQ(t.readInterval, 0u);
    EXPECT_EQ(t.readTotalMultiplier, 0u);
    EXPECT_EQ(t.readTotalConstant, 1u);
    EXPECT_EQ(t.writeTotalMultiplier, 100u);
    EXPECT_EQ(t.writeTotalConstant, 0u);
    EXPECT_TRUE(screen.boxes().empty());
}

// A default handle holds no line: WriteCon answers -1 and PurgeCon answers false.
TEST(TSerialComUpdate, WritingOrPurgingAnEmptyHandleFails) {
    TSerialComUpdate port;
    TSerialComUpdate::Handle none;
    const char bytes[] = "RUN\n";
    EXPECT_EQ(port.WriteCon(none, bytes, 4), -1);
    EXPECT_FALSE(port.PurgeCon(none));
}

} // namespace comm_TSerialComUpdate_test
