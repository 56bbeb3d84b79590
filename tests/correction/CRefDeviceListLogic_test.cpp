// The reference-device list window's logic over a list in a throw-away program folder: rows and
// popup items, adding with the serial check, deleting the selected row's own device, editing on
// Enter, and a list file that cannot be written.

#include "correction/CRefDeviceListLogic.h"

#include "devices/CDeviceContainer.h"
#include "drivers/TInstMainForm.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocRefDeviceList.h"
#include "shell/CatchPattern.h"
#include "shell/SProjectManager.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace correction_CRefDeviceListLogic_test {

namespace fs = std::filesystem;

namespace {

// Stands in for an instrument window: it shows nothing, reads a measure value of "0" and offers no
// file name. The factory in SetUp hands it to every instrument made while a test runs.
class NoWindow : public TInstMainForm {
public:
    void Show() override {}
    std::string getInstrumentMeasureValueStr() override { return "0"; }
    std::string getInstrumentMeasureValueStrForMLOne() override { return "0"; }
    std::string getOpenFileName() override { return {}; }
    void blinkFrame(int, int) override {}
};

class ListWindowLogic : public ::testing::Test {
protected:
    // The list is given to the logic before any test call. TearDown clears the device container,
    // which external adds fill, then removes the factory, the list and the folder.
    void SetUp() override {
        program.enter(window.settings);
        list = std::make_unique<TDocRefDeviceList>();
        logic.SetList(list.get());
        InstallInstMainFormFactory(
            [](const std::string&, const std::string&) { return std::make_unique<NoWindow>(); });
    }
    void TearDown() override {
        CDeviceContainer::deleteInstance();
        InstallInstMainFormFactory(nullptr);
        list.reset();
        program.leave();
    }

    // The list holding these devices (written through the list, so the file exists).
    void fill(const std::vector<TRefDevice>& devices) {
        for (const TRefDevice& device : devices)
            list->AppendDevice(device);
        // The boxes shown while filling are dropped, so a test sees only its own.
        screen.clear();
    }
    std::vector<std::string> serials() const {
        std::vector<std::string> result;
        for (const TRefDevice& device : list->GetDevices())
            result.push_back(device.SerialNo);
        return result;
    }
    // Text and caption are joined as box() joins them, so whole boxes can be compared.
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> result;
        for (const auto& box : screen.boxes())
            result.push_back(box.text + " | " + box.caption);
        return result;
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    std::unique_ptr<TDocRefDeviceList> list;
    CRefDeviceListLogic logic;
};

std::string box(int text, int caption) {
    return GetText(text) + " | " + GetText(caption);
}

} // namespace

TEST_F(ListWindowLogic, EmptyListShowsOneEmptyRowAndNoPopupItem) {
    // With no devices there is still one empty row, and the popup stays empty.
    EXPECT_EQ(logic.Rows(), std::vector<CRefDeviceListLogic::TRow>{{}});
    EXPECT_TRUE(logic.PopupItems().empty());
}

TEST_F(ListWindowLogic, EveryDeviceIsARowButOnlyNamedOnesArePopupItems) {
    // Every device becomes a row with tag, serial and description. The popup lists serials, and
    // leaves out the device that has only a description. The tagged device without a serial gives
    // an empty item.
    fill({{"", "", "nameless", false}, {"", "123456", "", false}, {"T", "", "", false}});
    const std::vector<CRefDeviceListLogic::TRow> rows = {
        {"", "", "nameless"}, {"", "123456", ""}, {"T", "", ""}};
    EXPECT_EQ(logic.Rows(), rows);
    EXPECT_EQ(logic.PopupItems(), (std::vector<std::string>{"123456", ""}));
}

TEST_F(ListWindowLogic, AnInstrumentNeedsASerialNumberFrom100000To1000000) {
    struct Case {
        const char* serial;
        bool added;
    };
    // The range is inclusive at both ends: 100000 and 1000000 pass, 99999 and 1000001 fail. Text
    // and an empty serial fail too, each with box 1109 under caption 91.
    const Case cases[] = {{"99999", false},   {"100000", true}, {"1000000", true},
                          {"1000001", false}, {"abc", false},   {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        screen.clear();
        const std::size_t before = list->GetDevices().size();
        // A first argument of 1 is the dialog's OK; 2, as the cancelled case below shows, adds
        // nothing.
        EXPECT_EQ(logic.AddFromInput(1, c.serial, "Bench", false), c.added);
        EXPECT_EQ(list->GetDevices().size(), before + (c.added ? 1 : 0));
        EXPECT_EQ(boxTexts(), c.added ? std::vector<std::string>{} : std::vector<std::string>{box(1109, 91)});
    }
    // Adding instruments never creates the external device.
    EXPECT_FALSE(CDeviceContainer::getInstance()->hasExternDevice());
}

TEST_F(ListWindowLogic, AnExternalDesignationIsTakenAsItStandsAfterTheExternalInstrumentIsMade) {
    // With the external flag, even an empty designation is accepted. The external device exists
    // afterwards, and the added entries are marked external.
    EXPECT_TRUE(logic.AddFromInput(1, "", "", true));
    EXPECT_TRUE(logic.AddFromInput(1, "Flowmeter A", "hall", true));
    EXPECT_TRUE(CDeviceContainer::getInstance()->hasExternDevice());
    ASSERT_EQ(list->GetDevices().size(), 2u);
    EXPECT_TRUE(list->GetDevices()[1].ExternDevice);
    EXPECT_EQ(list->GetDevices()[1].Description, "hall");
    EXPECT_TRUE(screen.boxes().empty());
}

TEST_F(ListWindowLogic, ACancelledDialogOrATabInATextAddsNothing) {
    // A cancelled dialog, a TAB in the serial and a newline in the description all refuse the add.
    // The list file is then never written.
    EXPECT_FALSE(logic.AddFromInput(2, "123456", "", false));
    EXPECT_FALSE(logic.AddFromInput(1, "Flow\tmeter", "", true));
    EXPECT_FALSE(logic.AddFromInput(1, "123456", "two\nlines", false));
    EXPECT_TRUE(list->GetDevices().empty());
    EXPECT_FALSE(fs::exists(list->GetPropertyText("File")));
}

TEST_F(ListWindowLogic, DeleteAsksAndRemovesTheSelectedRowsOwnDevice) {
    fill({{"a", "123456", "one", false}, {"b", "222222", "", false}, {"c", "123456", "three", false}});
    // Row 0 is the header, so deleting it only shows warning box 158 under caption 159.
    EXPECT_FALSE(logic.DeleteRow(0));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{box(158, 159)});
    EXPECT_EQ(screen.boxes()[0].icon, MsgIcon::Warning);

    screen.clear();
    screen.answer(MsgResult::No);
    // Row 3 shares serial 123456 with row 1. The question names that serial with row 3's own
    // description, "three", and "no" keeps all three devices.
    EXPECT_FALSE(logic.DeleteRow(3));
    EXPECT_EQ(list->GetDevices().size(), 3u);
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text,
              GetText(155) + "\n\n" + GetText(25) + "\t123456\n" + GetText(156) + "\tthree\n");
    EXPECT_EQ(screen.boxes()[0].caption, GetText(157));
    EXPECT_EQ(screen.boxes()[0].buttons, MsgButtons::YesNo);

    screen.answer(MsgResult::Yes);
    // "Yes" removes only c; a and b stay in order.
    EXPECT_TRUE(logic.DeleteRow(3));
    ASSERT_EQ(list->GetDevices().size(), 2u);
    EXPECT_EQ(list->GetDevices()[0].Tag, "a");
    EXPECT_EQ(list->GetDevices()[1].Tag, "b");

    // The last device leaves the header and one empty row.
    screen.answer(MsgResult::Yes);
    screen.answer(MsgResult::Yes);
    logic.DeleteRow(1);
    logic.DeleteRow(1);
    // Two more deletes of row 1 empty the list, leaving just the header row. The file reread from
    // disk has no devices.
    EXPECT_EQ(logic.Rows().size(), 1u);
    TDocRefDeviceList reread;
    ASSERT_TRUE(reread.OpenFile(list->GetPropertyText("File")));
    EXPECT_TRUE(reread.GetDevices().empty());
}

TEST_F(ListWindowLogic, EnterGivesTheEditedTextsToThatRowsDeviceOnly) {
    fill({{"", "400412", "first", false}, {"", "400412", "second", false}, {"", "Bench", "ext", true}});

    // The second of two rows with one serial: the first keeps its texts.
    EXPECT_TRUE(logic.EditRow(2, {"T", "654321", "zweiter Eintrag"}));
    // Only row 2 changes. Row 1 keeps its serial 400412 and its description "first".
    EXPECT_EQ(serials(), (std::vector<std::string>{"400412", "654321", "Bench"}));
    EXPECT_EQ(list->GetDevices()[0].Description, "first");
    EXPECT_EQ(list->GetDevices()[1].Tag, "T");
    EXPECT_TRUE(screen.boxes().empty());

    // A serial number is checked as the dialog checks it; the external instrument's is free text.
    struct Case {
        int row;
        const char* serial;
        bool taken;
    };
    for (const Case c : {Case{1, "abc", false}, Case{1, "99999", false}, Case{1, "", false},
                         Case{1, "100000", true}, Case{3, "Flowmeter A", true}}) {
        SCOPED_TRACE(c.serial);
        screen.clear();
        const std::vector<std::string> before = serials();
        EXPECT_EQ(logic.EditRow(c.row, {"", c.serial, "d"}), c.taken);
        EXPECT_EQ(boxTexts(), c.taken ? std::vector<std::string>{} : std::vector<std::string>{box(1109, 91)});
        if (!c.taken) {
            EXPECT_EQ(serials(), before);
        }
    }
    EXPECT_EQ(serials(), (std::vector<std::string>{"100000", "654321", "Flowmeter A"}));

    // A fresh document read from the file holds every accepted edit, so each edit was written
    // through.
    TDocRefDeviceList reread;
    ASSERT_TRUE(reread.OpenFile(list->GetPropertyText("File")));
    ASSERT_EQ(reread.GetDevices().size(), 3u);
    EXPECT_EQ(reread.GetDevices()[1].Description, "zweiter Eintrag");
    EXPECT_EQ(reread.GetDevices()[2].SerialNo, "Flowmeter A");

    // Edits to the header, past the end of the list or with a TAB are refused, and nothing is left
    // unwritten.
    EXPECT_FALSE(logic.EditRow(0, {"", "222222", "z"})) << "the header";
    EXPECT_FALSE(logic.EditRow(4, {"", "222222", "z"})) << "past the list";
    EXPECT_FALSE(logic.EditRow(2, {"", "654321", "a\tb"})) << "a TAB is refused";
    EXPECT_EQ(list->GetDevices()[1].Description, "zweiter Eintrag");
    EXPECT_FALSE(list->IsModified());
}

TEST_F(ListWindowLogic, TheDialogRefusesASerialNumberAlreadyListed) {
    fill({{"", "400412", "first", false}});
    // A serial already in the list is refused with box 120 under caption 121. A new one is
    // appended at the end.
    EXPECT_FALSE(logic.AddFromInput(1, "400412", "again", false));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{box(120, 121)});
    EXPECT_EQ(serials(), std::vector<std::string>{"400412"});
    EXPECT_TRUE(logic.AddFromInput(1, "500415", "", false));
    EXPECT_EQ(serials(), (std::vector<std::string>{"400412", "500415"}));
}

TEST_F(ListWindowLogic, AListThatCannotBeWrittenIsReportedAndStaysModified) {
    fill({{"", "123456", "", false}, {"", "222222", "", false}});
    const fs::path file = list->GetPropertyText("File");
    // Replacing the file with a directory makes every write fail.
    fs::remove(file);
    fs::create_directory(file);

    window.refDeviceList = list.get();
    SProjectManager::GetInstance()->AddToReferenceList("333333");
    SProjectManager::DeleteInstance();
    // The add through the project manager shows box 772 under caption 91, and 333333 never joins
    // the list.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{box(772, 91)});
    EXPECT_EQ(list->GetDevices().size(), 2u);
    screen.clear();

    // Adds, deletes and edits still succeed in memory. Each failed write opens an exceptions
    // window whose first message contains the file path, and the list stays modified.
    EXPECT_TRUE(logic.AddFromInput(1, "444444", "", false));
    EXPECT_TRUE(list->IsModified());
    screen.answer(MsgResult::Yes);
    EXPECT_TRUE(logic.DeleteRow(1));
    EXPECT_TRUE(logic.EditRow(1, {"T", "222222", "d"}));
    const auto windows = screen.exceptionsWindows();
    ASSERT_EQ(windows.size(), 3u);
    for (const auto& shown : windows) {
        ASSERT_TRUE(shown.chain.has_value());
        const std::string message = shown.chain->getFirst().getMessage();
        EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    }
    EXPECT_TRUE(list->IsModified());

    // The next good write keeps every change.
    fs::remove(file);
    // Once the path is free, one commit writes all the changes. Starting from 123456 and 222222,
    // adding 444444, deleting row 1 and editing row 1 leaves 222222 with description "d", followed
    // by 444444.
    list->Commit();
    EXPECT_FALSE(list->IsModified());
    TDocRefDeviceList reread;
    ASSERT_TRUE(reread.OpenFile(file.string()));
    ASSERT_EQ(reread.GetDevices().size(), 2u);
    EXPECT_EQ(reread.GetDevices()[0].Description, "d");
    EXPECT_EQ(reread.GetDevices()[1].SerialNo, "444444");
}

} // namespace correction_CRefDeviceListLogic_test
