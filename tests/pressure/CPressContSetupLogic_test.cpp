// One pressure PID set's panel on a scripted instrument: the two selector writes (52, then 195) come
// before the gains on load and on save, and a save writes only a loaded, edited set with no empty gain.

#include "pressure/CPressContSetupLogic.h"

#include "comm/enumOrderID.h"
#include "foundation/CExceptions.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pressure_CPressContSetupLogic_test {

namespace {

// Each test gets a new scripted instrument and a panel for PID set 2, the 2 that Load and Save
// both send as "set 195 2".
class PidSetPanel : public ::testing::Test {
protected:
    void SetUp() override {
        // The 3 scripted here comes back as the first selector write, "set 52 3", and the three
        // gains are what the reads 196 to 198 put into the Edit fields.
        device->values[LutSelect] = "3";
        device->values[Press_Kp] = "120";
        device->values[Press_Ki] = "30";
        device->values[Press_Kd] = "5";
    }
    // The writes, in order.
    std::vector<std::string> writes() const { return device->callsStartingWith("set"); }

    // Members are built in declaration order, so device exists before panel takes it; with the two
    // lines swapped the panel would be handed an empty pointer.
    std::shared_ptr<ScriptedDevice> device = std::make_shared<ScriptedDevice>("600011", 1, 6);
    CPressContSetupLogic panel{device, 2};
};

TEST_F(PidSetPanel, LoadSelectsTheTableInUseAndTheSetBeforeReadingTheGains) {
    panel.Load();
    EXPECT_EQ(device->calls(),
              (std::vector<std::string>{"get 87", "set 52 3", "set 195 2", "get 196", "get 197", "get 198"}));
    EXPECT_EQ(panel.EditKp, "120");
    EXPECT_EQ(panel.EditKi, "30");
    EXPECT_EQ(panel.EditKd, "5");
    EXPECT_TRUE(panel.Loaded());
    EXPECT_FALSE(panel.Modified());
    // After clearCalls, LoadIfNeeded on a panel that is already loaded must not reach the
    // instrument at all.
    device->clearCalls();
    panel.LoadIfNeeded();
    EXPECT_TRUE(device->calls().empty()) << "loaded once";
}

TEST_F(PidSetPanel, SaveWritesTheSelectorsThenTheGainsAsTypedAndOnlyOnceWithoutAnEdit) {
    panel.Load();
    panel.EditKp = "1,5e2";
    // Kp goes out exactly as typed, "1,5e2", with no number conversion, while Ki and Kd go back as
    // loaded; Save then clears the edit, so a second Save sends nothing.
    panel.Edited();
    device->clearCalls();
    panel.Save();
    EXPECT_EQ(device->calls(), (std::vector<std::string>{"get 87", "set 52 3", "set 195 2", "set 196 1,5e2",
                                                         "set 197 30", "set 198 5"}));
    device->clearCalls();
    panel.Save();
    EXPECT_TRUE(device->calls().empty()) << "saved twice without an edit";
}

TEST_F(PidSetPanel, APanelThatWritesNothing) {
    struct Case {
        const char* what;
        bool load;
        bool edit;
        const char* kd;
    };
    // Each case uses a new panel for set 4 on the shared device; a null kd keeps the gain as it
    // is, and an empty one blanks it.
    for (const Case c :
         {Case{"never loaded", false, true, nullptr}, Case{"loaded, not edited", true, false, nullptr},
          Case{"an empty gain", true, true, ""}}) {
        SCOPED_TRACE(c.what);
        CPressContSetupLogic fresh(device, 4);
        if (c.load)
            fresh.Load();
        if (c.kd)
            fresh.EditKd = c.kd;
        if (c.edit)
            fresh.Edited();
        device->clearCalls();
        fresh.Save();
        EXPECT_TRUE(device->calls().empty());
        EXPECT_FALSE(fresh.WillSave());
    }
}

TEST_F(PidSetPanel, AnUnconfirmedSelectorStopsTheSaveBeforeAnyGain) {
    panel.Load();
    panel.Edited();
    // With writes unconfirmed, Save throws after the first selector and writes no gain; the panel
    // stays modified, so a later Save still has work to do.
    device->writeResult = false;
    device->clearCalls();
    EXPECT_THROW(panel.Save(), CExceptions);
    EXPECT_EQ(writes(), (std::vector<std::string>{"set 52 3"}));
    EXPECT_TRUE(panel.Modified()) << "still to be saved";
}

} // namespace

} // namespace pressure_CPressContSetupLogic_test
