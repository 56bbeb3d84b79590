// The verification against the production data file with a simulated generation-5 instrument
// (serial 500415) whose file lies below a test folder given as DeviceDatPath: the choice box, taking
// a data set or a new verification, the save button, and saving over a set or as the next one.

#include "support/SourceFile.h"
#include "correction/CVerifyChoiceLogic.h"

#include "Justierung/DatFile.h"
#include "Justierung/LutSimFixture.h"
#include "Justierung/TDocLookupVonDat.h"
#include "drivers/CDeviceDravo5.h"
#include "foundation/DateTimes.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocumentObserver.h"
#include "foundation/TVersion.h"
#include "platform/ProfileFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace correction_CVerifyChoiceLogic_itest {

namespace {

namespace fs = std::filesystem;

// The frame as the logic sees it, attached to the document as a view: 2032 and 2033 go to the logic
// as the frame's dispatch sends them.
class VerifyFrame : public IVerifyChoiceView, public TDocumentObserver {
public:
    ~VerifyFrame() override { DetachFromDocuments(); }
    void ChoiceChanged() override { ++choiceRepaints; }
    void SetDate(const std::string& text) override { date = text; }
    std::string OperatorName() const override { return operatorName; }
    void ApplyButtonState(int state) override { buttonStates.push_back(state); }
    void SetSaveVisible(bool visible) override { saveVisible = visible; }

    // The document's notifications reach the logic here as the frame's dispatch would send them: a
    // verify change goes to VerifyChoiceChanged, a modified change goes to ModifiedChanged, and
    // any other message is dropped. logic is used without a check, so it must be set before the
    // frame is added as a view.
    void Notify(TDocNotification notification) override {
        if (notification.message == WM_DOC_VERIFY_CHANGED)
            logic->VerifyChoiceChanged();
        else if (notification.message == WM_DOC_MODIFIED)
            logic->ModifiedChanged();
    }
    void DestroyView() override {}
    void DocumentDestroyed(TDocument&) override {}

    CVerifyChoiceLogic* logic = nullptr;
    int choiceRepaints = 0;
    std::string date;
    std::string operatorName = "your name";
    std::vector<int> buttonStates;
    bool saveVisible = false;
};

// One list element as a DUT and reference pair. The defaulted == lets whole vectors of points be
// compared with EXPECT_EQ.
struct Point {
    float dut;
    float reference;
    bool operator==(const Point&) const = default;
};

class VerifyOnGeneration5 : public ::testing::Test {
protected:
    // The simulated line and the device's port both use this rate, so the two must agree.
    static constexpr unsigned kBaud = 115200;

    void SetUp() override {
        program.enter(window.settings);
        drivers::SetDriverWaitForTesting([](unsigned) {});
        SetDecimalSeparator('.');
        SetShortDateFormat("%d.%m.%Y");
        SetNowForTesting([] { return EncodeDateTime({2024, 5, 17, 10, 30, 0, 0}); });
        window.settings.writeString("Produktion", "DeviceDatPath", (fs::current_path() / "prod").string());
        file = fs::current_path() / "prod" / "Dravo Typ05" / "500" / "500415D05.dat";
        fs::create_directories(file.parent_path());
        // overwrite_existing restores the fixture for each test, so what an earlier test saved
        // does not carry over.
        fs::copy_file(testsupport::SourceFile(__FILE__).parent_path() / "fixtures" / "Dravo Typ05" / "500" / "500415D05.dat",
                      file, fs::copy_options::overwrite_existing);

        sim::InstrumentConfig config;
        config.address = 1;
        config.version = "5.4.15";
        config.serial = 500415;
        sim::BusDescription description;
        description.instruments = {config};
        description.plant.noise = 0.0;
        instruments = description.build(bus, program.builtDatabase, std::make_shared<sim::SteppedClock>());
        sim::BusSettings settings;
        settings.line.baudRate = kBaud;
        // An ASSERT in SetUp ends the test before any device is added if the bus fails, and
        // lastError is reported.
        ASSERT_TRUE(bus.start(settings)) << bus.lastError();
        CInterfaceSettings port(bus.path());
        port.baudRate = kBaud;
        // The device talks over the simulated bus's path at the same baud. It is then selected so
        // the document works against this instrument.
        ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice(
            "500415", 1, 5, std::make_unique<CDeviceDravo5>(1, port, false)));
        CDeviceContainer::getInstance()->setSelectedDevice("500415");
        screen.clear();

        // The order matters: the frame gets its logic, the logic gets the document, and only then
        // does the frame become a view, so every notification finds both ready.
        frame.logic = &logic;
        logic.SetDocument(&doc);
        doc.AddView(&frame);
    }

    // The view is detached first, so nothing is notified while the bus, the device container and
    // the fixed clock are taken down.
    void TearDown() override {
        doc.DetachView(&frame);
        drivers::SetDriverWaitForTesting(nullptr);
        CDeviceContainer::deleteInstance();
        bus.stop();
        SetNowForTesting({});
        program.leave();
    }

    // What the frame's showing does: the base locates and opens the file, then the logic takes over.
    void show() {
        // LocateFile stores the path in "File". OpenFile reads that path, and FileOpened comes
        // last so the logic builds its entries from the opened file.
        doc.LocateFile();
        doc.OpenFile(doc.GetPropertyText("File"));
        logic.FileOpened();
    }
    void writeFile(const std::string& text) {
        // Binary keeps the "\r\n" endings exactly as written, and trunc drops the fixture's
        // content.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::vector<Point> points() {
        std::vector<Point> result;
        for (const TListElement& point : doc.GetElementList())
            result.push_back({point.GetDUT(), point.GetReference()});
        return result;
    }
    int indexOf(const std::string& section) const {
        const auto& items = logic.Items();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].rfind(section + " ", 0) == 0)
                return static_cast<int>(i);
        return -1;
    }
    std::string key(int set, const char* name) const {
        // "(none)" comes back when the key or section is missing, so an absent key is plain in a
        // failure message.
        return platform::readProfileString(file, "DATA" + std::to_string(set), name, "(none)");
    }
    // Undo (4) and Default (8) were never enabled.
    bool neverUndoOrDefault() const {
        // 12 is 4|8. A recorded state 3 gives 3 & 12 == 0 and passes, while any state with bit 4
        // or bit 8 fails.
        for (int state : frame.buttonStates)
            if (state & 12)
                return false;
        return true;
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    fs::path file;
    // doc is declared before frame, so it is destroyed after the frame's destructor has detached
    // it.
    TDocLookupVonDat doc;
    VerifyFrame frame;
    // logic takes the frame declared above it. Members are destroyed in reverse order, so logic
    // goes first.
    CVerifyChoiceLogic logic{frame};
};

TEST_F(VerifyOnGeneration5, ShowingListsTheNewVerificationAndEachFlowDataSet) {
    // The fixture holds DATA3, LOOKUP02 and DATA7. The next data index is 8, one past DATA7, and
    // the next table index is 3, one past LOOKUP02. Only the flow sets are listed, after the
    // new-verification entry. Entry 0 is chosen, and that shows as data index -1.
    show();
    EXPECT_EQ(doc.GetPropertyText("File"), file.string());
    EXPECT_EQ(doc.GetNextDataIndex(), 8);
    EXPECT_EQ(doc.GetNextLutIndex(), 3);
    EXPECT_EQ(logic.Items(), (std::vector<std::string>{GetText(531), "DATA3  2009-03-15  100 ln/min",
                                                       "DATA7  2011-06-01  50 ln/min"}));
    EXPECT_TRUE(logic.ChoiceEnabled());
    EXPECT_EQ(logic.ItemIndex(), 0);
    EXPECT_EQ(doc.GetDataIndex(), -1);
}

TEST_F(VerifyOnGeneration5, ADataSetIsReadAsPointsAndEnablesPreviewAndProcess) {
    show();
    logic.cboVerifyChoiceChange(indexOf("DATA3"));
    EXPECT_EQ(doc.GetDataIndex(), 3);
    EXPECT_EQ(points(),
              (std::vector<Point>{
                  {100.5f, 99.5f}, {80.5f, 80.25f}, {60.5f, 60}, {40.5f, 40}, {20.5f, 20}, {0.5f, 0}}));
    EXPECT_EQ(doc.GetPropertyText("OperatorsName"), "Meier");
    // With a stored set shown, buttons 1 and 2 are set, giving 3. Save stays hidden because
    // nothing has been edited.
    EXPECT_EQ(frame.buttonStates.back(), 3);
    EXPECT_FALSE(frame.saveVisible);
    EXPECT_TRUE(neverUndoOrDefault());
}

TEST_F(VerifyOnGeneration5, ANewVerificationStartsFromTheDefaultPointsAndTodayAndSavesOnlyAfterAnEdit) {
    show();
    logic.cboVerifyChoiceChange(indexOf("DATA7"));
    // Going back to entry 0 after DATA7 must drop DATA7's points and name, not keep them.
    logic.cboVerifyChoiceChange(0);
    EXPECT_EQ(doc.GetDataIndex(), -1);
    EXPECT_EQ(doc.GetElementList().size(), 10u);
    EXPECT_EQ(doc.GetElementList()[0].GetNominal(), 100.0f);
    EXPECT_EQ(frame.date, "17.05.2024");
    EXPECT_EQ(doc.GetPropertyText("OperatorsName"), "your name") << "not DATA7's Schulz";
    EXPECT_EQ(frame.buttonStates.back(), 0);
    EXPECT_FALSE(frame.saveVisible);

    doc.GetElementList()[2].SetValueFromString(3, "61.5");
    doc.SetModified(true);
    EXPECT_TRUE(frame.saveVisible);
    EXPECT_TRUE(neverUndoOrDefault());
}

TEST_F(VerifyOnGeneration5, ANewVerificationIsSavedAsTheNextSetUnderTheProgramsVersionAndSelected) {
    show();
    doc.GetElementList()[1].SetValueFromString(2, "79.5");
    doc.GetElementList()[1].SetValueFromString(3, "80.5");
    doc.SetModified(true);
    const std::vector<Point> saved = points();

    // A new verification takes the next number, 8. After saving, the list has four entries and
    // DATA8 is chosen.
    logic.btnSaveVerifyClick();

    const std::string version = TVersion().GetFileVersion();
    ASSERT_FALSE(version.empty());
    // While the frame reports the default name, the program's version string is written as
    // OperatorName.
    EXPECT_EQ(key(8, "OperatorName"), version);
    EXPECT_EQ(key(8, "Mode"), "Flow");
    EXPECT_EQ(doc.GetNextDataIndex(), 9);
    EXPECT_EQ(doc.GetDataIndex(), 8);
    EXPECT_EQ(logic.Items().size(), 4u);
    EXPECT_EQ(logic.ItemIndex(), indexOf("DATA8"));
    EXPECT_EQ(points(), saved) << "read back from the file";
    EXPECT_FALSE(frame.saveVisible);
    EXPECT_EQ(frame.buttonStates.back(), 3);
    EXPECT_EQ(DatFile(file.string()).GetNextDataNumber(), 9);

    // A typed operator name is kept as it is.
    logic.cboVerifyChoiceChange(0);
    frame.operatorName = "Huber";
    // Entry 0 was chosen again, so this save becomes DATA9.
    logic.btnSaveVerifyClick();
    EXPECT_EQ(key(9, "OperatorName"), "Huber");
    EXPECT_TRUE(neverUndoOrDefault());
}

TEST_F(VerifyOnGeneration5, SavingAChosenSetWritesItUnderItsOwnNumberAndReadsItBack) {
    show();
    logic.cboVerifyChoiceChange(indexOf("DATA3"));
    doc.GetElementList()[0].SetValueFromString(3, "101.25");
    doc.SetModified(true);
    EXPECT_TRUE(frame.saveVisible);

    // A chosen set is written under its own number. The next index stays 8, and the section order
    // DATA3, LOOKUP02, DATA7 is kept.
    logic.btnSaveVerifyClick();
    EXPECT_EQ(doc.GetDataIndex(), 3);
    EXPECT_EQ(doc.GetNextDataIndex(), 8);
    EXPECT_EQ(key(3, "FlowRef").rfind("101.25", 0), 0u) << key(3, "FlowRef");
    EXPECT_EQ(doc.GetElementList()[0].GetReference(), 101.25f);
    EXPECT_EQ(platform::profileSections(file), (std::vector<std::string>{"DATA3", "LOOKUP02", "DATA7"}));
    EXPECT_FALSE(frame.saveVisible);
}

TEST_F(VerifyOnGeneration5, AFlowSetZeroShowsItsOwnPoints) {
    writeFile(
        "[DATA0]\r\nSetFlow=40;20\r\nFlowRef=41;21\r\nFlowDevice=40;20\r\nDate=2020-01-02\r\nMode=Flow\r\n"
        "[DATA1]\r\nSetFlow=10\r\nFlowRef=12\r\nFlowDevice=10\r\nMode=Flow\r\n");
    show();
    logic.cboVerifyChoiceChange(indexOf("DATA1"));
    // Choosing DATA1 first shows that 0 is taken as a real set number when it is chosen, not as
    // the empty state.
    logic.cboVerifyChoiceChange(indexOf("DATA0"));
    EXPECT_EQ(doc.GetDataIndex(), 0);
    // FlowDevice gives the DUT value and FlowRef the reference, so 40;20 and 41;21 become {40,41}
    // and {20,21}.
    EXPECT_EQ(points(), (std::vector<Point>{{40, 41}, {20, 21}}));
}

TEST_F(VerifyOnGeneration5, WithoutAFlowSetTheBoxIsDisabledAndSavingMakesTheNextSet) {
    const std::string pressureSet = "[DATA0]\r\nSetFlow=1;2\r\nMode=Pressure\r\n";
    writeFile(pressureSet);
    // A file holding only a pressure set gives no entries, and the box shows text 530.
    show();
    EXPECT_FALSE(logic.ChoiceEnabled());
    EXPECT_EQ(logic.ChoiceText(), GetText(530));
    EXPECT_TRUE(logic.Items().empty());
    EXPECT_EQ(doc.GetDataIndex(), 0) << "LocateFile's start value, no choice";
    EXPECT_EQ(doc.GetNextDataIndex(), 1);

    doc.SetModified(true);
    // The save goes to DATA1 and leaves the pressure set DATA0 unchanged. Afterwards the box is
    // enabled with DATA1 chosen.
    logic.btnSaveVerifyClick();
    EXPECT_EQ(key(0, "Mode"), "Pressure");
    EXPECT_EQ(key(0, "SetFlow"), "1;2");
    EXPECT_EQ(key(1, "Mode"), "Flow");
    EXPECT_EQ(doc.GetDataIndex(), 1);
    EXPECT_TRUE(logic.ChoiceEnabled());
    EXPECT_EQ(logic.ItemIndex(), indexOf("DATA1"));
}

TEST_F(VerifyOnGeneration5, AFileWithoutDataSetsNumbersTheFirstSetZero) {
    writeFile("[LOOKUP00]\r\nGas=N2\r\n");
    show();
    // With no DATA section the next index is -1, and the first save numbers its set 0.
    EXPECT_EQ(doc.GetNextDataIndex(), -1);
    doc.SetModified(true);
    logic.btnSaveVerifyClick();
    EXPECT_EQ(key(0, "Mode"), "Flow");
    EXPECT_EQ(doc.GetNextDataIndex(), 1);
    EXPECT_EQ(logic.ItemIndex(), indexOf("DATA0"));
}

TEST_F(VerifyOnGeneration5, AnEntryNamesItsSetByTheSectionNameBeforeTheFirstBlank) {
    struct Case {
        const char* entry;
        int number;
    };
    // The number is read from the text before the first blank. "data4" shows that the prefix
    // matches in either case. "DATA" with no digits gives 0, while a trailing letter, a missing
    // prefix or a number too large for the result each give -1.
    const Case cases[] = {{"DATA12  2009-03-15  100 ln/min", 12},
                          {"DATA0  x", 0},
                          {"data4  x", 4},
                          {"DATA  x", 0},
                          {"DATA1x  x", -1},
                          {"New verification", -1},
                          {"DATA99999999999  x", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(CVerifyChoiceLogic::DataSetNumber(c.entry), c.number) << c.entry;
}

} // namespace

} // namespace correction_CVerifyChoiceLogic_itest
