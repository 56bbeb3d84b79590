// The copy dialog on a scripted instrument: the slots offered, the active one selected, the label,
// and OK refusing the active slot and no slot alike.

#include "correction/CLUTCopyFormLogic.h"

#include "devices/CDeviceContainer.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace correction_CLUTCopyFormLogic_test {

namespace {

// Registers scripted instrument "500415" in the device-container singleton and selects it, so the
// dialog reads its slot values from the script.
class LutCopyDialog : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(window.settings);
        auto owned = std::make_unique<ScriptedDevice>("500415", 1, 5);
        // A raw pointer is kept before ownership moves into the container; it stays valid until
        // TearDown deletes the container.
        device = owned.get();
        CDeviceContainer* container = CDeviceContainer::getInstance();
        ASSERT_TRUE(container->appendDevice("500415", 1, 5, std::move(owned)));
        container->setSelectedDevice("500415");
    }
    void TearDown() override {
        // The container goes before the program folder is left, the reverse of the order in SetUp.
        CDeviceContainer::deleteInstance();
        program.leave();
    }
    // Writes count, select and access as strings into the scripted values, where Prepare reads
    // them.
    void slots(int count, int select, int access) {
        device->values[58] = std::to_string(count);
        device->values[87] = std::to_string(select);
        device->values[52] = std::to_string(access);
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    ScriptedDevice* device = nullptr;
    CLUTCopyFormLogic dialog;
};

TEST_F(LutCopyDialog, OffersTheSlotsWithTheActiveOneSelected) {
    slots(6, 3, 1);
    dialog.Prepare();
    std::vector<std::string> expected;
    for (int i = 0; i < 6; ++i)
        expected.push_back(GetText(966) + std::to_string(i));
    EXPECT_EQ(dialog.Items, expected);
    // Select 3 becomes item index 2: the selection is one-based and the list index zero-based.
    EXPECT_EQ(dialog.ItemIndex, 2);
    EXPECT_EQ(dialog.Caption, GetText(907));
    // The label takes the active slot and the chosen item: {2, 2} after Prepare, then {2, 4} once
    // item 4 is clicked.
    EXPECT_EQ(dialog.Label1, FormatIntegers(GetText(908), {2, 2}));
    dialog.OnClick(4);
    EXPECT_EQ(dialog.Label1, FormatIntegers(GetText(908), {2, 4}));
}

TEST_F(LutCopyDialog, OkRefusesTheActiveSlotAndTakesAnother) {
    slots(6, 3, 1);
    dialog.Prepare();
    // Choosing the active slot returns 2 and shows one error box; after another slot is clicked,
    // OK returns 1 and adds no box.
    EXPECT_EQ(dialog.OnBtnOk(), 2);
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, FormatIntegers(GetText(909), {2, 2}));
    EXPECT_EQ(screen.boxes()[0].caption, "Error");
    dialog.OnClick(4);
    EXPECT_EQ(dialog.OnBtnOk(), 1);
    EXPECT_EQ(dialog.GetSelectedSlot(), 4);
    EXPECT_EQ(screen.boxes().size(), 1u);
}

TEST_F(LutCopyDialog, OkWithoutASlotCopiesNothing) {
    slots(6, 3, 1);
    dialog.Prepare();
    // -1 means no slot at all: OK returns 2 without any box.
    dialog.OnClick(-1);
    EXPECT_EQ(dialog.OnBtnOk(), 2);
    EXPECT_EQ(dialog.GetSelectedSlot(), -1);
    EXPECT_TRUE(screen.boxes().empty());
}

TEST_F(LutCopyDialog, ElevenSlotsAtMostAndTheAccessedOneWhenNoneIsSelected) {
    struct Case {
        int count, select, access;
        std::size_t items;
        int selected;
    };
    // 20 slots are capped at 11 items. Select 0 falls back to access 2, which is index 1. Select 9
    // among 4 slots gives -1, and 0 slots give no items and -1.
    for (const Case c :
         {Case{20, 1, 1, 11, 0}, Case{6, 0, 2, 6, 1}, Case{4, 9, 1, 4, -1}, Case{0, 1, 1, 0, -1}}) {
        SCOPED_TRACE(c.count);
        slots(c.count, c.select, c.access);
        dialog.Prepare();
        EXPECT_EQ(dialog.Items.size(), c.items);
        EXPECT_EQ(dialog.ItemIndex, c.selected);
    }
}

} // namespace

} // namespace correction_CLUTCopyFormLogic_test
