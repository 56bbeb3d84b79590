/*
 * Tests the connection-settings dialog logic: opening on a port, choosing one of the two series
 * and the box texts each shows, saving the boxes as a section named after the port, cancelling,
 * and refusing a baud rate that cannot be set. Settings are written into the window fake's
 * settings object and checked through its text form.
 */
#include "shell/CConnectionSettingsLogic.h"

#include "ShellTestTexts.h"
#include "foundation/SLanguageManager.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace shell_CConnectionSettingsLogic_test {

namespace {

class ConnectionSettingsLogicTest : public ::testing::Test {
protected:
    // The settings start empty and are kept under the temporary folder, which the cancel and
    // refused-baud tests rely on when they expect empty text. The English text table makes GetText
    // match the dialog's texts.
    void SetUp() override {
        SLanguageManager::DeleteInstance();
        InstallProgramTextTable(program, table);
        program.writeSettings("[LanguageSelected]\nLanguage=EN\n");
        window.comPort = "/dev/ttyS3";
        window.settings.setFileName(program.folder() / "store.ini");
    }
    void TearDown() override { SLanguageManager::DeleteInstance(); }


    std::string table = ProgramTextTable();
    TempProgramFolder program;
    FakeScreenServices screen;
    FakeMainWindowServices window;
    CConnectionSettingsLogic logic;
};

// The first series is checked by default with 9600 shown. Saving 57600 writes the port section
// with protocol=1, two stop bits, eight data bits and -1 block sizes.
TEST_F(ConnectionSettingsLogicTest, FirstSeriesAt57600WritesTheEightKeysInOrder) {
    logic.Open(window.comPort);
    ASSERT_TRUE(logic.DravoChecked());
    CConnectionSettingsLogic::Boxes boxes = logic.Shown();
    EXPECT_EQ(boxes.baud, "9600");
    boxes.baud = "57600";
    ASSERT_TRUE(logic.btnSaveSettingsClick(boxes, window.comPort, window.settings));
    EXPECT_EQ(window.settings.toText(),
              "[/dev/ttyS3]\ninterfaceType=0\nbaudRate=57600\nparity=0\nstopBits=2\nbyteSize=8\nprotocol=1\n"
              "receiveBlock=-1\nsendBlock=-1\n\n");
}

// CheckTrelvan returns true when it switches the series and false on a repeat, since nothing
// changes. The second series disables the baud box and saves fixed values: 19200, protocol 0 and
// stop-bit code 0 for the "1" shown.
TEST_F(ConnectionSettingsLogicTest, SecondSeriesWritesItsFixedSettingsWithTheBaudBoxDisabled) {
    logic.Open(window.comPort);
    EXPECT_TRUE(logic.CheckTrelvan());
    EXPECT_FALSE(logic.CheckTrelvan()); // unchanged: no handler
    EXPECT_FALSE(logic.Shown().baudEnabled);
    EXPECT_EQ(logic.Shown().stopBits, "1") << "one stop bit, stored as its code 0";
    ASSERT_TRUE(logic.btnSaveSettingsClick(logic.Shown(), window.comPort, window.settings));
    EXPECT_EQ(window.settings.toText(),
              "[/dev/ttyS3]\ninterfaceType=0\nbaudRate=19200\nparity=0\nstopBits=0\nbyteSize=8\nprotocol=0\n"
              "receiveBlock=-1\nsendBlock=-1\n\n");
}

// The first Open finds no checked series, and the next Open follows the section's protocol=0 to
// the second series even after CheckDravo, with Settings holding protocol 0.
TEST_F(ConnectionSettingsLogicTest, ItOpensOnTheSeriesOfTheSectionsProtocol) {
    window.settings.fromText("[/dev/ttyS3]\nprotocol=0\nbaudRate=19200\n");
    logic.Open(window.comPort); // first opening: nothing checked yet
    logic.CheckDravo();
    logic.Open(window.comPort); // first series checked from before
    EXPECT_TRUE(logic.TrelvanChecked());
    ASSERT_NE(logic.Settings(), nullptr);
    EXPECT_EQ(logic.Settings()->protocol, 0);
}

// After cancel, TakeSettings hands over nothing and the settings text stays empty.
TEST_F(ConnectionSettingsLogicTest, CancelWritesNothingAndHandsNoSettingsOver) {
    logic.Open(window.comPort);
    logic.btnAbortSettingsClick();
    EXPECT_EQ(logic.TakeSettings(), nullptr);
    EXPECT_EQ(window.settings.toText(), "");
}

// Letters, zero, "12345" and a trailing letter are all refused. Each one leaves the settings
// unwritten and shows a balloon at cbBaud whose text is text 619 followed by the value entered,
// and no message box appears.
TEST_F(ConnectionSettingsLogicTest, ABaudThatIsNoSettableNumberIsRefusedAtTheBaudBox) {
    for (const char* baud : {"abc", "0", "12345", "9600x"}) {
        logic.Open(window.comPort);
        CConnectionSettingsLogic::Boxes boxes = logic.Shown();
        boxes.baud = baud;
        EXPECT_FALSE(logic.btnSaveSettingsClick(boxes, window.comPort, window.settings)) << baud;
        EXPECT_EQ(window.settings.toText(), "") << baud;
        ASSERT_FALSE(screen.balloons().empty());
        EXPECT_EQ(screen.balloons().back().anchor, "cbBaud");
        EXPECT_EQ(screen.balloons().back().heading, GetText(620));
        EXPECT_EQ(screen.balloons().back().text, GetText(619) + baud);
    }
    EXPECT_TRUE(screen.boxes().empty());
}

} // namespace

} // namespace shell_CConnectionSettingsLogic_test
