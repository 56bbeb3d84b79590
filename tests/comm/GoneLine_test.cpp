// Both series' ports when their line goes away (an adapter pulled, the simulator stopped) and comes
// back at the same path: the table never hands out the gone line, every port of the path moves to
// the new one at its next request, and the failure is told once in the user's language.

#include "comm/CSerial.h"
#include "comm/CSerialTrelvan.h"
#include "comm/SerialPortRoutines.h"

#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/FakeSerialLine.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace comm_GoneLine_test {

namespace {

const std::string kPath = "/dev/ttyFAKE7";

struct Series {
    const char* name;
    std::function<std::unique_ptr<CInterface>(CInterface::SerialLineFactory)> make;
};

const Series kSeries[] = {
    {"first series",
     [](CInterface::SerialLineFactory factory) -> std::unique_ptr<CInterface> {
         CInterfaceSettings settings(kPath);
         return std::make_unique<CSerial>(nullptr, "", settings, std::move(factory));
     }},
    {"second series",
     [](CInterface::SerialLineFactory factory) -> std::unique_ptr<CInterface> {
         CInterfaceSettings settings(kPath);
         settings.protocol = 0;
         return std::make_unique<CSerialTrelvan>(nullptr, "", settings, std::move(factory));
     }},
};

class GoneLine : public ::testing::TestWithParam<Series> {
protected:
    // Every open of the path gets a line of its own, as a re-plugged adapter is a new device.
    CInterface::SerialLineFactory factory() {
        return [this]() -> std::shared_ptr<platform::SerialLine> {
            auto line = std::make_shared<FakeSerialLine>();
            if (nothingAtThePath)
                line->failOpen(ENOENT);
            made.push_back(line);
            return line;
        };
    }
    std::unique_ptr<CInterface> makePort() { return GetParam().make(factory()); }

    static bool request(CInterface& port, bool throwOnError) {
        port.sendBuffer()[0] = 1;
        port.sendBuffer()[1] = 3;
        return port.send(2, throwOnError, 0);
    }

    // Boxes that speak of the platform's calls rather than of the port.
    std::vector<FakeScreenServices::Box> platformBoxes() const {
        std::vector<FakeScreenServices::Box> found;
        for (const auto& box : screen.boxes())
            if (box.caption == "Application Error" || box.text.find("WriteFile") != std::string::npos ||
                box.text.find("ReadFile") != std::string::npos)
                found.push_back(box);
        return found;
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    std::vector<std::shared_ptr<FakeSerialLine>> made;
    bool nothingAtThePath = false;
};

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

TEST_P(GoneLine, EveryPortOfThePathMovesToTheLineOpenedAfreshAtItsNextRequest) {
    auto first = makePort();
    auto second = makePort();
    ASSERT_EQ(made.size(), 1u) << "the second port shares the line";
    std::shared_ptr<FakeSerialLine> old = std::move(made[0]);
    old->pullOut();

    // A new port on the path is not handed the gone line.
    auto third = makePort();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_TRUE(third->hasLine());
    EXPECT_TRUE(made[1]->isOpen());
    EXPECT_EQ(CInterface::sharedUseCount(kPath), 1);

    EXPECT_TRUE(request(*first, true));
    EXPECT_TRUE(request(*second, true));
    EXPECT_EQ(made.size(), 2u) << "both take the line the third port opened";
    EXPECT_EQ(made[1]->writes().size(), 2u);
    EXPECT_TRUE(old->writes().empty());
    EXPECT_EQ(CInterface::sharedUseCount(kPath), 3);
    EXPECT_TRUE(screen.boxes().empty());

    // Deleting the ports gives the new line back; the gone one is closed with its last holder.
    first.reset();
    second.reset();
    third.reset();
    EXPECT_EQ(CInterface::sharedEntryCount(), 0u);
    EXPECT_FALSE(made[1]->isOpen());
    EXPECT_EQ(old.use_count(), 1) << "held by the test only";
}

TEST_P(GoneLine, WhileNothingIsAtThePathARequestFailsAsGoneToldOnceInTheUsersLanguage) {
    auto port = makePort();
    made[0]->pullOut();
    nothingAtThePath = true;

    EXPECT_FALSE(request(*port, false));
    EXPECT_FALSE(request(*port, false));
    const auto boxes = screen.boxes();
    ASSERT_EQ(boxes.size(), 1u) << "told once, not once per request";
    EXPECT_EQ(boxes[0].text, GetText(528) + "\n" + kPath + ": " + GetText(1692));
    EXPECT_EQ(boxes[0].caption, GetText(679));
    EXPECT_TRUE(platformBoxes().empty());
    // Polling must not run on the failed line inside the box's own event loop.
    EXPECT_EQ(window.timerSwitches, (std::vector<bool>{false, true}));

    // A caller that takes the failure gets the port and the reason as the cause, under text 528.
    const CExceptions e = catchChain([&] { request(*port, true); });
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e.getFirst().getCode(), 3);
    EXPECT_EQ(e.getFirst().getMessage(), kPath + ": " + GetText(1692));
    EXPECT_EQ(e.back().getMessage(), GetText(528));
    EXPECT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(made.size(), 4u) << "each request tried the path once more, quietly";

    // The path is back: the next request goes out on a new line.
    nothingAtThePath = false;
    EXPECT_TRUE(request(*port, true));
    ASSERT_EQ(made.size(), 5u);
    EXPECT_EQ(made[4]->writes().size(), 1u);
    EXPECT_EQ(screen.boxes().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(BothSeries, GoneLine, ::testing::ValuesIn(kSeries),
                         [](const ::testing::TestParamInfo<Series>& info) {
                             std::string name = info.param.name;
                             name[name.find(' ')] = '_';
                             return name;
                         });

TEST(LineFailureText, NamesTheReasonInTheUsersLanguage) {
    const struct {
        int error;
        int text;
    } cases[] = {{EIO, 1692}, {ENXIO, 1692}, {ENODEV, 1692}, {ENOENT, 1693}, {EBUSY, 1694},
                 {EACCES, 1695}, {ETIMEDOUT, 1696}, {EBADF, 1697}};
    for (const auto& c : cases)
        EXPECT_EQ(serialport::lineFailureText(c.error), GetText(c.text)) << c.error;
    EXPECT_EQ(serialport::lineFailureText(EPROTO), FormatIntegers(GetText(1698), {static_cast<long long>(EPROTO)}));
}

} // namespace comm_GoneLine_test
