// The production data export with a second-series instrument selected, against its simulator.
#include "correction/CLookupEditorLogic.h"

#include "Justierung/LutSimFixture.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "shell/SProjectManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace correction_CLookupEditorExport_itest {

namespace {

class SecondSeriesExport : public lutsim::SecondSeriesLut {
protected:
    void SetUp() override {
        SecondSeriesLut::SetUp();
        SProjectManager::DeleteInstance();
        serve();
        connect();
        ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice("123456", -1, 2, std::move(driver)));
        CDeviceContainer::getInstance()->setSelectedDevice("123456");
        // On, as a searched instrument is.
        CDeviceContainer::getInstance()->getSelectedDevice()->setDeviceIsOn(true);
    }
    void TearDown() override {
        CDeviceContainer::deleteInstance();
        SProjectManager::DeleteInstance();
        SecondSeriesLut::TearDown();
    }

    // The mode commands on the line, in order.
    std::vector<std::string> modeLines() const {
        std::vector<std::string> modes;
        for (const std::string& line : loggedLines())
            if (line.find("SETMODE") != std::string::npos)
                modes.push_back(line);
        return modes;
    }

    CLookupEditorLogic logic;
};

} // namespace

TEST_F(SecondSeriesExport, TheDataSetExportRunsInModeTwoAndReturnsToModeOne) {
    std::vector<std::string> during;
    EXPECT_TRUE(logic.RunExport(CLookupEditorLogic::EExport::DatFile, [&] {
        during = modeLines();
        return true;
    }));
    EXPECT_EQ(during, std::vector<std::string>{"SETMODE=2"});
    EXPECT_EQ(modeLines(), (std::vector<std::string>{"SETMODE=2", "SETMODE=1"}));
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));
}

TEST_F(SecondSeriesExport, AThrowingDataSetExportStillReturnsToModeOne) {
    EXPECT_THROW(logic.RunExport(CLookupEditorLogic::EExport::DatFile,
                                 []() -> bool { throw std::runtime_error("file gone"); }),
                 std::runtime_error);
    EXPECT_EQ(modeLines(), (std::vector<std::string>{"SETMODE=2", "SETMODE=1"}));
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));
}

// The data-set export reads the selected instrument: one that is off (switched off behind the editor)
// is sent nothing, not even its mode; one box names it, no export runs and polling is left alone.
TEST_F(SecondSeriesExport, AnInstrumentThatIsOffGetsNoDataSetExport) {
    CDeviceContainer::getInstance()->getSelectedDevice()->setDeviceIsOn(false);
    const std::size_t heard = loggedLines().size();
    bool ran = false;
    EXPECT_FALSE(logic.RunExport(CLookupEditorLogic::EExport::DatFile, [&] {
        ran = true;
        return true;
    }));
    EXPECT_FALSE(ran);
    EXPECT_EQ(loggedLines().size(), heard) << "nothing on the line";
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, FormatIntegers(GetText(2239), {std::string("123456")}));
    EXPECT_TRUE(window.commStates.empty());
}

TEST_F(SecondSeriesExport, OtherExportsLeaveTheModeAlone) {
    EXPECT_TRUE(logic.RunExport(CLookupEditorLogic::EExport::Clipboard, [] { return true; }));
    EXPECT_TRUE(modeLines().empty());
}

} // namespace correction_CLookupEditorExport_itest
