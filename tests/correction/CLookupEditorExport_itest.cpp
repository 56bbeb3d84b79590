// The production data export with a second-series instrument selected, against its simulator.
#include "correction/CLookupEditorLogic.h"

#include "Justierung/LutSimFixture.h"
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

TEST_F(SecondSeriesExport, OtherExportsLeaveTheModeAlone) {
    EXPECT_TRUE(logic.RunExport(CLookupEditorLogic::EExport::Clipboard, [] { return true; }));
    EXPECT_TRUE(modeLines().empty());
}

} // namespace correction_CLookupEditorExport_itest
