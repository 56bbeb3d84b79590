// The page base without an instrument line: the timer rule for Apply, the keys that mark a page, a
// device that left the list, and an Undo whose snapshot cannot be restored.

#include "params/CParamBaseOptionLogic.h"

#include "PageTestDevice.h"
#include "comm/enumCastType.h"
#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "foundation/CExceptions.h"
#include "params/PageWait.h"
#include "shell/SProjectManager.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace params_CParamBaseOptionLogic_test {

namespace {

class CountingView : public IParamPageView {
public:
    void ShowPageView() override { ++shows; }
    int shows = 0;
};

// Gives each test a page wired to counters in place of its real hooks, inside a program folder
// entered with the fake window's settings; view is declared before page because members are built
// in declaration order and page is built from view.
class PageBase : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(window.settings);
        // Every pause the page asks for is recorded in milliseconds instead of being slept, so a
        // test can check that nothing waited at all.
        params::SetPageWaitForTesting([this](unsigned ms) { waits.push_back(ms); });
        // ApplyChanges and UpdateView become counters, so a test sees whether Apply or Undo ever
        // reached them.
        page.ApplyChanges = [this] { ++applied; };
        page.UpdateView = [this] { ++reloaded; };
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the wait hook goes back to its default, the container singleton
        // is deleted so a device appended in one test cannot reach the next, and the program
        // folder is left last.
        params::SetPageWaitForTesting(nullptr);
        CDeviceContainer::deleteInstance();
        program.leave();
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    CountingView view;
    CParamBaseOptionLogic page{view};
    std::vector<unsigned> waits;
    int applied = 0;
    int reloaded = 0;
};

TEST_F(PageBase, TheTimerEnablesApplyExactlyWhileThePageIsDirtyOnceItHasADevice) {
    // With no device set, the tick leaves the button as it stands, so Apply stays enabled on a
    // clean page.
    page.markDirty(false);
    page.Timer2Timer();
    EXPECT_TRUE(page.ApplyEnabled()) << "without a device the button is left alone";

    auto device = std::make_shared<PageTestDevice>("100001", 6, 0x01, "6.0.10");
    page.SetDevice(device);
    // Once a device is set, each tick makes Apply follow the dirty flag: off while clean, on after
    // SetDirty.
    page.Timer2Timer();
    EXPECT_FALSE(page.ApplyEnabled());
    page.SetDirty();
    page.Timer2Timer();
    EXPECT_TRUE(page.ApplyEnabled());
    // ShowView both shows the view once and clears the dirty flag, so the following tick disables
    // Apply again.
    page.ShowView();
    EXPECT_EQ(view.shows, 1);
    EXPECT_FALSE(page.Dirty());
    page.Timer2Timer();
    EXPECT_FALSE(page.ApplyEnabled());
}

TEST_F(PageBase, OnlyEnterReleasedInTheExpertBoxMarksThePage) {
    for (int key : {0, 9, 32, 65, 27}) {
        page.SetDirtyFlag(key);
        EXPECT_FALSE(page.Dirty()) << key;
    }
    page.SetDirtyFlag(CParamBaseOptionLogic::kKeyEnter);
    EXPECT_TRUE(page.Dirty());
}

TEST_F(PageBase, ADeviceRemovedFromTheListMakesApplyAndUndoDoNothing) {
    CDeviceContainer* container = CDeviceContainer::getInstance();
    container->appendDevice("100001", 1, 6, std::make_unique<PageTestDevice>("100001", 6, 0x01, "6.0.10"));
    container->setSelectedDevice("100001");
    page.SetDevice(container->getSelectedDevice());
    ASSERT_NE(page.Device(), nullptr);
    container->removeDevice("100001", false);
    // Device() reads null as soon as the container removes the device, although the page was given
    // it before.
    EXPECT_EQ(page.Device(), nullptr);

    page.SetDirty();
    // Both buttons return early: neither hook runs, the page stays dirty, both buttons stay
    // enabled, the grid is not refreshed and nothing waits.
    page.BtnApplyClick();
    page.BtnUndoClick();
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(reloaded, 0);
    EXPECT_TRUE(page.Dirty());
    EXPECT_TRUE(page.ApplyEnabled());
    EXPECT_TRUE(page.UndoEnabled());
    EXPECT_EQ(window.gridRefreshes, 0);
    EXPECT_TRUE(waits.empty());
}

TEST_F(PageBase, AnUndoWhoseSnapshotCannotBeRestoredFailsBeforeTheResetAndKeepsTheButton) {
    auto device = std::make_shared<PageTestDevice>("100001", 6, 0x01, "6.0.10");
    // A register under order id 29 gives the cache a value that can differ from a snapshot.
    TRegisterSetMb flowRange;
    flowRange.orderId = enumOrderID{29};
    flowRange.registerName = "FlowRange";
    device->addRegister(flowRange);
    // A modified cache and no snapshot file: nothing to restore from.
    device->getParamDump()->setValue("50", 29);
    page.SetDevice(device);
    try {
        // Returning normally fails the test; only a thrown CExceptions passes.
        page.BtnUndoClick();
        FAIL() << "Undo must not claim success";
    } catch (const CExceptions& e) {
        // The first message of the chain must name the snapshot file the page looked for.
        EXPECT_NE(e.front().getMessage().find(device->getParamDump()->undoFilePath().string()),
                  std::string::npos);
    }
    // No call starting with "setf 94" was made, so the failure comes before that step; the reload
    // hook and the grid refresh are skipped too, and Undo stays enabled.
    EXPECT_TRUE(device->callsStartingWith("setf 94").empty());
    EXPECT_EQ(reloaded, 0);
    EXPECT_TRUE(page.UndoEnabled());
    EXPECT_EQ(window.gridRefreshes, 0);
}

// A page test device with registers of the test's cast types.
class TypedRegisters : public PageTestDevice {
public:
    TypedRegisters() : PageTestDevice("100001", 6, 0x01, "6.0.10") {}
    // Files a register named "R" plus the id at address 1000 plus the id, two registers wide for
    // float and 32-bit unsigned and one otherwise: add(3, ctUInt32) gives "R3" at 1003, two wide.
    void add(int orderId, int castType) {
        TRegisterSetMb reg;
        reg.orderId = static_cast<enumOrderID>(orderId);
        reg.registerName = "R" + std::to_string(orderId);
        reg.registerAddress = static_cast<std::uint16_t>(1000 + orderId);
        reg.registerCount = castType == ctFloat || castType == ctUInt32 ? 2 : 1;
        reg.castType = static_cast<enumCastType>(castType);
        fileRegister(reg.registerName, reg);
    }
};

// A field that declares no limits of its own is bounded by its register's width, found from its
// order id in the device's register set: no number the driver would refuse or cut passes the check.
TEST_F(PageBase, AFieldWithoutLimitsOfItsOwnTakesWhatItsRegisterHolds) {
    auto device = std::make_shared<TypedRegisters>();
    device->add(1, ctInt16);
    device->add(2, ctUInt16);
    device->add(3, ctUInt32);
    device->add(4, ctFloat);
    // One typed value: whole marks a whole-number field, taken is the text the field holds
    // afterwards, and range is "low|high", where an empty range skips that check.
    struct Row {
        int orderId;
        bool whole;
        const char* typed;
        const char* taken; // nullptr: refused, with the register's range where it is one
        const char* range;
    };
    // The register sets the bounds: 40000 in the 16-bit signed one is refused naming -32768 and
    // 32767, the 32-bit unsigned one stops at 2147483647, and 1e39 is past the float range.
    const Row rows[] = {
        {1, true, "40000", nullptr, "-32768|32767"},
        {1, true, "-32768", "-32768", ""},
        {2, true, "70000", nullptr, "0|65535"},
        {2, true, "-5", nullptr, "0|65535"},
        {2, true, "65535", "65535", ""},
        {3, true, "-1", nullptr, "0|2147483647"},
        {3, true, "4294967295", nullptr, "0|2147483647"},
        // A whole register takes no decimals, whatever the field says.
        {1, false, "3.7", nullptr, ""},
        {1, false, "3", "3", ""},
        {4, false, "8,5", "8.5", ""},
        {4, false, "1e39", nullptr, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.orderId) + " := " + row.typed);
        CParamBaseOptionLogic field{view};
        field.SetDevice(device);
        std::string text = row.typed;
        CParamBaseOptionLogic::NumberField number;
        number.name = "Field";
        number.text = &text;
        number.whole = row.whole;
        number.orderId = row.orderId;
        field.AddNumberField(number);
        // The count is taken after clearing, so only this row's balloon is counted.
        screen.clear();
        const std::size_t before = screen.balloons().size();
        EXPECT_EQ(field.CheckNumberFields(), row.taken != nullptr);
        if (row.taken) {
            // An accepted value is written back into the field's text in its normal form, so "8,5"
            // reads "8.5".
            EXPECT_EQ(text, row.taken);
            continue;
        }
        ASSERT_EQ(screen.balloons().size(), before + 1);
        const std::string message = screen.balloons().back().text;
        if (*row.range) {
            const std::string range = row.range;
            // "0|65535" splits into "0" and "65535", and both must appear in the message.
            const std::string lowest = range.substr(0, range.find('|'));
            const std::string highest = range.substr(range.find('|') + 1);
            EXPECT_NE(message.find(lowest), std::string::npos) << message;
            EXPECT_NE(message.find(highest), std::string::npos) << message;
        }
    }
}

} // namespace

} // namespace params_CParamBaseOptionLogic_test
