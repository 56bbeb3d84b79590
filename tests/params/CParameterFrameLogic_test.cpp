// The parameter tab's logic against scripted instruments and recording pages: which buttons each
// instrument gets, which page shows on which sheet, how pages are made, hidden, re-texted and
// destroyed, the busy mark, and the stored "ParameterIndex".

#include "params/CParameterFrameLogic.h"

#include "PageTestDevice.h"
#include "devices/CDeviceContainer.h"
#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "shell/SProjectManager.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace params_CParameterFrameLogic_test {

namespace {

using Logic = CParameterFrameLogic;

// Fakes the frame's form: showing and hiding flip the visible flag, and every model change is
// counted.
class FrameView : public IParameterFrameView {
public:
    bool FrameVisible() const override { return visible; }
    void ShowFrameBase() override { visible = true; }
    void HideFrameBase() override { visible = false; }
    void ModelChanged() override { ++changes; }
    bool visible = false;
    int changes = 0;
};

// A page that writes what happens to it into the shared log ("show 10", "hidePage 11", ...).
class RecordingPage : public IParamPage {
public:
    // Logs "make" and "destroy" so tests can count how often a page was built and torn down.
    RecordingPage(int id, std::vector<std::string>& log) : id_(id), log_(log) { record("make"); }
    ~RecordingPage() override { record("destroy"); }
    // onShow lets a test run code, such as a throw, while the frame is inside a page's show.
    void ShowPage() override {
        record("show");
        if (onShow)
            onShow();
    }
    void HidePage() override { record("hidePage"); }
    void HideView() override { record("hideView"); }
    void UpdateLanguage() override { record("lang"); }
    // Logs "doc" or "nodoc", depending on whether the frame handed the page a document.
    void SetDocument(TDocument* document) override { record(document ? "doc" : "nodoc"); }
    std::function<void()> onShow;

private:
    void record(const std::string& what) { log_.push_back(what + " " + std::to_string(id_)); }
    int id_;
    std::vector<std::string>& log_;
};

class ParameterFrameLogic : public ::testing::Test {
protected:
    // Settings are read and written through the fake window's store. The container is the
    // process-wide singleton.
    void SetUp() override {
        program.enter(window.settings);
        container = CDeviceContainer::getInstance();
    }
    // Destroys the logic and its pages before the container singleton is deleted and the program
    // folder left.
    void TearDown() override {
        logic.reset();
        CDeviceContainer::deleteInstance();
        program.leave();
    }

    // Lists the instrument and selects it.
    PageTestDevice& select(int type, int functions, const std::string& version) {
        // Each call lists a new serial (100001, 100002, ...), hands ownership to the container and
        // selects it. The returned reference stays valid while the container holds the device.
        const std::string serial = std::to_string(100000 + ++devices);
        auto device = std::make_unique<PageTestDevice>(serial, type, functions, version);
        PageTestDevice& ref = *device;
        container->appendDevice(serial, 1, type, std::move(device));
        container->setSelectedDevice(serial);
        return ref;
    }

    // Every id with a recording page.
    void registerPages(std::initializer_list<int> ids) {
        // Each maker stores the new page in pages, so a test can reach the page the frame made.
        // The id is captured by value per maker.
        for (int id : ids)
            logic->RegisterPage(id, [this, id] {
                auto page = std::make_unique<RecordingPage>(id, log);
                pages[id] = page.get();
                return page;
            });
    }

    // Walks every id below kPageCount but asks only those that have a button.
    std::set<int> enabledButtons() const {
        std::set<int> ids;
        for (int id = 0; id < Logic::kPageCount; ++id)
            if (Logic::HasButton(id) && logic->button(id).enabled)
                ids.insert(id);
        return ids;
    }
    std::set<int> greyImages() const {
        std::set<int> ids;
        for (int id = 0; id < Logic::kPageCount; ++id)
            if (Logic::HasButton(id) && logic->button(id).greyImage)
                ids.insert(id);
        return ids;
    }
    // rfind with position 0 matches only at the start, so this keeps the lines that begin with the
    // prefix.
    std::vector<std::string> logged(const std::string& prefix) const {
        std::vector<std::string> lines;
        for (const std::string& line : log)
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    FrameView view;
    CDeviceContainer* container = nullptr;
    // Built with the fixture. Tests may replace it, and TearDown resets it.
    std::unique_ptr<Logic> logic = std::make_unique<Logic>(view);
    TDocument document;
    std::vector<std::string> log;
    std::map<int, RecordingPage*> pages;
    int devices = 0;
};

// Versions compare by number, not text: 4.10.00 keeps Profibus (6) while 4.2.99 loses it.
// Generation 6 with 0x40 gets the display page 11 instead of 10, and 0x21 on generation 3 adds the
// pressure page 7.
TEST_F(ParameterFrameLogic, EachInstrumentGetsTheButtonsItsGenerationFunctionsAndFirmwareAllow) {
    struct Case {
        const char* what;
        int type;
        int functions;
        const char* version;
        std::set<int> enabled;
    };
    const std::set<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11};
    const Case cases[] = {
        {"generation 6 with every function", 6, 0x71, "6.0.10", all},
        {"generation 3", 3, 0x01, "3.1.09", {3}},
        {"generation 3 with the pressure function", 3, 0x21, "3.1.09", {3, 7}},
        {"4.2.99 loses Profibus", 4, 0x11, "4.2.99", {0, 1, 2, 3, 4, 5, 8}},
        {"4.10.00 keeps Profibus", 4, 0x11, "4.10.00", {0, 1, 2, 3, 4, 5, 6, 8}},
        {"4.3.06 without the Profibus function", 4, 0x01, "4.3.06", {0, 1, 2, 3, 4, 5, 8}},
        {"a generation-4 controller has no delay", 4, 0x01, "4.4.12", {0, 1, 2, 3, 4, 5, 8}},
        {"generation 5 without the controller function", 5, 0x00, "5.4.15", {0, 1, 2, 3, 4, 5, 8}},
        {"a generation-5 controller", 5, 0x01, "5.4.15", {0, 1, 2, 3, 4, 5, 8, 10}},
        {"generation 5 with the display bit", 5, 0x41, "5.4.15", {0, 1, 2, 3, 4, 5, 8, 10}},
        {"generation 6 without the display bit", 6, 0x01, "6.0.10", {0, 1, 2, 3, 4, 5, 8, 10}},
        {"a generation-6 meter with a display", 6, 0x40, "6.0.10", {0, 1, 2, 3, 4, 5, 8, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh logic per case keeps one case's buttons from leaking into the next.
        logic = std::make_unique<Logic>(view);
        select(c.type, c.functions, c.version);
        logic->UpdatePageButtons();
        EXPECT_EQ(enabledButtons(), c.enabled);
        // Every page of the full set without an enabled button must show a grey image, except the
        // alarm page, which is never greyed.
        std::set<int> grey;
        for (int id : all)
            if (!c.enabled.count(id) && id != Logic::kPageAlarm)
                grey.insert(id);
        EXPECT_EQ(greyImages(), grey);
    }
}

// Types 2 and 7 keep the page buttons of the generation-3 instrument selected before them and
// change only the firmware-driven Profibus and pressure buttons.
TEST_F(ParameterFrameLogic, TypesTwoAndSevenLeaveThePageButtonsAsTheyWere) {
    select(3, 0x01, "3.1.09");
    logic->UpdatePageButtons();
    const std::set<int> generation3 = enabledButtons();
    for (int type : {2, 7}) {
        SCOPED_TRACE(type);
        select(type, 0x31, "9.9.09");
        logic->UpdatePageButtons();
        std::set<int> pageButtons = enabledButtons();
        // The firmware buttons follow the instrument whatever its type.
        EXPECT_TRUE(pageButtons.count(Logic::kPageProfibus));
        EXPECT_TRUE(pageButtons.count(Logic::kPagePressure));
        pageButtons.erase(Logic::kPageProfibus);
        pageButtons.erase(Logic::kPagePressure);
        EXPECT_EQ(pageButtons, generation3);
    }
}

// Only pages 10 and 11 have makers, so the Profibus page chosen for sheet 2 makes no page and the
// log stays empty. Clearing the screen first makes the hourglass count that of ShowFrame alone.
TEST_F(ParameterFrameLogic, TheFirstShowIsSheetTwosPageSixWhichWithoutAMakerShowsNoPage) {
    registerPages({Logic::kPageSetpointDelay, Logic::kPageDisplay});
    select(6, 0x71, "6.0.10");
    logic->Create(&document);
    screen.clear();
    logic->ShowFrame();
    EXPECT_TRUE(view.visible);
    EXPECT_EQ(logic->ActiveSheet(), 2);
    EXPECT_EQ(logic->CurrentPage(2), Logic::kPageProfibus);
    EXPECT_EQ(logic->CurrentPage(1), Logic::kPageRange);
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_TRUE(logic->PanelBtnContainerEnabled());
    EXPECT_EQ(screen.hourglassOnCount(), 1);
}

// Without an instrument, and with one switched off, sheet 1's buttons are disabled and neither a
// background click nor a show makes a page.
TEST_F(ParameterFrameLogic, NoInstrumentOrOneSwitchedOffDisablesSheetOnesButtonsAndShowsNoPage) {
    registerPages({Logic::kPageSetpointDelay});
    logic->Create(&document);
    logic->ShowFrame();
    EXPECT_FALSE(logic->PanelBtnContainerEnabled());
    select(6, 0x71, "6.0.10").setDeviceIsOn(false);
    logic->RadioGroupOptionsClick(std::nullopt);
    log.clear();
    logic->ShowFrame();
    EXPECT_FALSE(logic->PanelBtnContainerEnabled());
    EXPECT_TRUE(log.empty());
}

// Destroy stores the pressed sheet-1 page under Programm/ParameterIndex. A new logic restores that
// button alone, yet still opens on sheet 2 with Profibus.
TEST_F(ParameterFrameLogic, TheStoredIndexIsSheetOnesFirstPageWithItsButtonPressedAndIsWrittenBack) {
    logic->Create(&document);
    logic->SheetChanged(1);
    logic->RadioGroupOptionsClick(Logic::kPageSignals);
    logic->Destroy();
    EXPECT_EQ(window.settings.readInteger("Programm", "ParameterIndex", -1), Logic::kPageSignals);

    Logic again(view);
    again.Create(&document);
    for (int id = 0; id < Logic::kPageCount; ++id) {
        if (Logic::HasButton(id)) {
            EXPECT_EQ(again.button(id).down, id == Logic::kPageSignals) << id;
        }
    }
    EXPECT_EQ(again.CurrentPage(1), Logic::kPageSignals) << "the pressed button names the page";
    EXPECT_EQ(again.CurrentPage(2), Logic::kPageProfibus);
    EXPECT_EQ(again.ActiveSheet(), 2);

    // A stored value that names no page of sheet 1 gives the range page, its button pressed.
    for (const int stored :
         {-1, static_cast<int>(Logic::kPageProfibus), static_cast<int>(Logic::kPageNone), 99}) {
        window.settings.writeInteger("Programm", "ParameterIndex", stored);
        Logic other(view);
        other.Create(&document);
        EXPECT_EQ(other.CurrentPage(1), Logic::kPageRange) << stored;
        for (int id = 0; id < Logic::kPageCount; ++id) {
            if (Logic::HasButton(id)) {
                EXPECT_EQ(other.button(id).down, id == Logic::kPageRange) << stored << " " << id;
            }
        }
    }
}

// After ShowFrame sheet 2 is active, so the background click makes page 10 there. Its log has no
// "doc" line.
TEST_F(ParameterFrameLogic, ABackgroundClickChoosesPageTenOnTheActiveSheet) {
    registerPages({Logic::kPageSetpointDelay});
    select(5, 0x01, "5.4.15");
    logic->Create(&document);
    logic->ShowFrame();
    logic->RadioGroupOptionsClick(std::nullopt);
    EXPECT_EQ(logic->CurrentPage(2), Logic::kPageSetpointDelay);
    EXPECT_EQ(log, (std::vector<std::string>{"make 10", "lang 10", "show 10"})) << "pages of sheet 2 stay unattached";
}

// While the busy mark is on, and for an instrument switched off while the frame showed (the port's box
// in an operation, a page's timer), no click and no sheet change chooses a page: each page reads its
// instrument as it shows. The instrument that is off gets the tab row's balloon each time.
TEST_F(ParameterFrameLogic, WhileTheBusyMarkIsOnOrTheInstrumentIsOffNoClickOrSheetChangeChoosesAPage) {
    // The backup page is shown on sheet 1 first, so each case can check that it stays current.
    registerPages({Logic::kPageBackup, Logic::kPageRange, Logic::kPageSetpointDelay});
    PageTestDevice& device = select(5, 0x01, "5.4.15");
    logic->Create(&document);
    logic->ShowFrame();
    logic->SheetChanged(1);
    logic->RadioGroupOptionsClick(Logic::kPageBackup);
    log.clear();
    const struct {
        const char* what;
        std::function<void()> user;
    } cases[] = {
        {"the frame's background", [&] { logic->RadioGroupOptionsClick(std::nullopt); }},
        {"a page button", [&] { logic->RadioGroupOptionsClick(Logic::kPageRange); }},
        {"the alarm cell of the grid", [&] { logic->RadioGroupOptionsClick(Logic::kPageAlarm); }},
        {"the other sheet", [&] { logic->SheetChanged(2); }},
    };
    for (bool busy : {true, false}) {
        SCOPED_TRACE(busy ? "busy" : "the instrument off");
        if (busy)
            SProjectManager::GetInstance()->SetBusy(true);
        else
            device.setDeviceIsOn(false);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const int changes = view.changes;
            const std::size_t balloons = screen.balloons().size();
            c.user();
            EXPECT_TRUE(log.empty()) << log.front();
            EXPECT_EQ(logic->ActiveSheet(), 1);
            EXPECT_EQ(logic->CurrentPage(1), Logic::kPageBackup);
            // Even a refused click repaints the form, so the view returns to the unchanged model.
            EXPECT_GT(view.changes, changes) << "the form shows the model again";
            EXPECT_EQ(screen.balloons().size(), balloons + (busy ? 0 : 1));
            if (!busy) {
                EXPECT_EQ(screen.balloons().back().text, GetText(647));
            }
        }
        // Both marks are reset at the end of each pass, so the next pass tests one cause alone.
        SProjectManager::GetInstance()->SetBusy(false);
        device.setDeviceIsOn(true);
    }
    // Once the instrument is usable again, the background click chooses page 10 on the active
    // sheet 1.
    logic->RadioGroupOptionsClick(std::nullopt);
    EXPECT_EQ(logic->CurrentPage(1), Logic::kPageSetpointDelay)
        << "once the mark is off and the instrument on";
}

// Page 10 is disabled for the generation-4 controller. Clicking it only hides the shown page 11,
// but 10 is still stored as sheet 2's current page.
TEST_F(ParameterFrameLogic, ADisabledChoiceHidesEveryPageAndIsStillRemembered) {
    registerPages({Logic::kPageSetpointDelay, Logic::kPageDisplay});
    select(6, 0x71, "6.0.10");
    logic->Create(&document);
    logic->ShowFrame();
    logic->RadioGroupOptionsClick(Logic::kPageDisplay);
    select(4, 0x01, "4.4.12");
    logic->UpdatePageButtons();
    log.clear();
    logic->RadioGroupOptionsClick(Logic::kPageSetpointDelay);
    EXPECT_EQ(log, std::vector<std::string>{"hidePage 11"});
    EXPECT_EQ(logic->CurrentPage(2), Logic::kPageSetpointDelay);
}

// Sorting makes the comparison independent of hiding order. String order puts "hidePage 10" before
// "hidePage 2".
TEST_F(ParameterFrameLogic, PagesOneTwoSevenTenAndElevenHideThemselvesTheOthersByTheViewHide) {
    registerPages({0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11});
    select(6, 0x71, "6.0.10");
    logic->Create(&document);
    logic->UpdatePageButtons();
    for (int id : {0, 1, 2, 3, 4, 5})
        logic->ShowPageTab1(id);
    for (int id : {6, 7, 8, 10, 11})
        logic->ShowPageTab2(id);
    log.clear();
    logic->SelectPage(Logic::kPageNone);
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"hidePage 1", "hidePage 10", "hidePage 11", "hidePage 2",
                                             "hidePage 7", "hideView 0", "hideView 3", "hideView 4",
                                             "hideView 5", "hideView 6", "hideView 8"}));
    // Sheet 1's pages share the frame's document, except the backup page; sheet 2's have none.
    log.clear();
    // A fresh logic then shows pages 0, 1 and 4 on sheet 1. Only 1 and 4 log "doc", and page 0
    // logs neither.
    logic->DestroyPages();
    Logic fresh(view);
    fresh.Create(&document);
    for (int id : {0, 1, 4})
        fresh.RegisterPage(id, [this, id] { return std::make_unique<RecordingPage>(id, log); });
    fresh.ShowPageTab1(0);
    fresh.ShowPageTab1(1);
    fresh.ShowPageTab1(4);
    EXPECT_EQ(logged("doc"), (std::vector<std::string>{"doc 1", "doc 4"}));
}

// Hiding hides the shown page 11 and sets polling to 3. A second hide of an already hidden frame
// changes nothing.
TEST_F(ParameterFrameLogic, HidingTheFrameHidesThePageShownAndResumesPolling) {
    registerPages({Logic::kPageDisplay});
    select(6, 0x71, "6.0.10");
    logic->Create(&document);
    logic->ShowFrame();
    logic->RadioGroupOptionsClick(Logic::kPageDisplay);
    window.commStates.clear();
    log.clear();
    logic->HideFrame();
    EXPECT_FALSE(view.visible);
    EXPECT_EQ(log, std::vector<std::string>{"hidePage 11"});
    EXPECT_EQ(window.commStates, std::vector<int>{3});

    window.commStates.clear();
    logic->HideFrame();
    EXPECT_TRUE(window.commStates.empty()) << "a hidden frame is left alone";
}

// Only pages made so far get new texts, in the order they were made.
TEST_F(ParameterFrameLogic, ALanguageChangeReachesEveryPageMadeSoFar) {
    registerPages({Logic::kPageSetpointDelay, Logic::kPageDisplay});
    select(6, 0x71, "6.0.10");
    logic->Create(&document);
    logic->RadioGroupOptionsClick(Logic::kPageSetpointDelay);
    logic->RadioGroupOptionsClick(Logic::kPageDisplay);
    log.clear();
    logic->UpdateAllPageTexts();
    EXPECT_EQ(log, (std::vector<std::string>{"lang 10", "lang 11"}));
}

// Ids 8 and 9 share the page made under 8. Page(9) reports null, and Destroy tears the page down
// once.
TEST_F(ParameterFrameLogic, TheLutPageIsMadeOnceForIdsEightAndNineAndDestroyedOnce) {
    registerPages({Logic::kPageLut});
    select(6, 0x71, "6.0.10");
    logic->Create(&document);
    logic->RadioGroupOptionsClick(Logic::kPageLut);
    logic->RadioGroupOptionsClick(Logic::kPageLutSecond);
    EXPECT_EQ(logged("make"), std::vector<std::string>{"make 8"});
    EXPECT_NE(logic->Page(Logic::kPageLut), nullptr);
    EXPECT_EQ(logic->Page(Logic::kPageLutSecond), nullptr);
    logic->Destroy();
    EXPECT_EQ(logged("destroy"), std::vector<std::string>{"destroy 8"});
}

TEST_F(ParameterFrameLogic, AFailingDisplayPageLeavesTheBusyMarkOffAndIsThrownOnAsTextSixHundredThirtyFive) {
    registerPages({Logic::kPageDisplay});
    select(6, 0x71, "6.0.10");
    logic->Create(&document);
    logic->SheetChanged(1);
    // The page is made first, so pages holds it before its onShow is set.
    logic->ShowPageTab1(Logic::kPageDisplay);
    bool busyMeanwhile = false;
    bool panelMeanwhile = true;
    // Samples the busy mark and the panel while the show is running, then fails with a plain
    // exception.
    pages[Logic::kPageDisplay]->onShow = [&] {
        busyMeanwhile = SProjectManager::GetInstance()->IsBusy();
        panelMeanwhile = logic->PanelBtnContainerEnabled();
        throw std::runtime_error("no reply");
    };
    try {
        logic->RadioGroupOptionsClick(Logic::kPageDisplay);
        FAIL() << "the failure must go on";
    } catch (const CExceptions& e) {
        EXPECT_EQ(e.front().getMessage(), GetText(635));
        EXPECT_EQ(e.front().getClassName(), "TParameterFrame");
        EXPECT_EQ(e.front().getLine(), 158);
    }
    // The mark was on and the panel off during the show. Both are restored after the throw.
    EXPECT_TRUE(busyMeanwhile);
    EXPECT_FALSE(panelMeanwhile);
    EXPECT_FALSE(SProjectManager::GetInstance()->IsBusy());
    EXPECT_TRUE(logic->PanelBtnContainerEnabled());
}

// The alarm button moves to sheet 1 without touching the device, so no button update ran. Sheet 2
// keeps Profibus, and the alarm page gets the document.
TEST_F(ParameterFrameLogic, TheAlarmButtonGoesToSheetOneWithoutTheSheetChangeSteps) {
    registerPages({Logic::kPageAlarm, Logic::kPageSetpointDelay});
    PageTestDevice& device = select(6, 0x71, "6.0.10");
    logic->Create(&document);
    logic->ShowFrame();
    device.clearCalls();
    logic->RadioGroupOptionsClick(Logic::kPageAlarm);
    EXPECT_EQ(logic->ActiveSheet(), 1);
    EXPECT_EQ(logic->CurrentPage(1), Logic::kPageAlarm);
    EXPECT_EQ(logic->CurrentPage(2), Logic::kPageProfibus);
    EXPECT_EQ(log, (std::vector<std::string>{"make 3", "doc 3", "lang 3", "show 3"}));
    EXPECT_TRUE(device.calls().empty()) << "no button update ran";
}

TEST_F(ParameterFrameLogic, AUsersSheetChangeUpdatesButtonsShowsTheSheetsPageThenTheFirmwareButtons) {
    registerPages({Logic::kPageSetpointDelay, Logic::kPageRange});
    PageTestDevice& device = select(6, 0x71, "6.0.10");
    // Routes device queries into the page log, so their order against page hides can be compared.
    device.hook = [this](const std::string& call) { log.push_back(call); };
    logic->Create(&document);
    // The background click on sheet 1 shows page 10, so leaving the sheet has pages 1 and 10 to
    // hide. Sheet 2's Profibus page has no maker and shows nothing.
    logic->SheetChanged(1);
    logic->RadioGroupOptionsClick(std::nullopt);
    log.clear();
    logic->SheetChanged(2);
    // Page buttons (type, controller, display), firmware (pressure, version, Profibus), the page, then
    // the firmware buttons once more for sheet 2.
    EXPECT_EQ(log, (std::vector<std::string>{"function 2", "function 8", "function 4", "getInt 18",
                                             "function 3", "hidePage 1", "hidePage 10", "function 4",
                                             "getInt 18", "function 3"}));
    EXPECT_EQ(logic->ActiveSheet(), 2);
}

} // namespace

} // namespace params_CParameterFrameLogic_test
