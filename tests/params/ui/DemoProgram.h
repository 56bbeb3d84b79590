#pragma once
// The whole program over the simulated demo bus, for the parameter tab's tests: its first line a link
// the test can pull out (the demo instruments 400412, 500415 and 600010 listed on it, and whatever a
// suite adds) and, when asked, 200505 on a second-series line of its own. Page and driver waits are
// skipped; the screen seam records every box.

#include "params/ui/TParamBackupCompare.h"
#include "params/ui/TParamLutDaten.h"
#include "params/ui/TParameterFrame.h"
#include "shell/ui/TfrmMain.h"

#include "Justierung/JustierungWait.h"
#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "drivers/DriverWait.h"
#include "params/PageWait.h"
#include "platform/IniFile.h"
#include "shell/CInstrumentOwners.h"
#include "shell/CMainTabs.h"
#include "sim/BusDescription.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "sim/SimDeviceDb.h"
#include "sim/SimInstrument.h"
#include "sim/TrelvanInstrument.h"
#include "sim/TrelvanLine.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeScreenServices.h"
#include "support/SimLineOutage.h"

#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace params_ui_DemoProgram {

class DemoProgram : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(scratch);
        std::filesystem::copy(program.builtTexts.parent_path().parent_path() / "Images",
                              program.folder.folder() / "Resources" / "Images",
                              std::filesystem::copy_options::recursive);
        params::SetPageWaitForTesting([](unsigned) {});
        justierung::SetJustierungWaitForTesting([](unsigned) {});
        drivers::SetDriverWaitForTesting([](unsigned) {});
        CreateIDTransformer();
        instruments = busDescription().build(bus, program.builtDatabase, std::make_shared<sim::RealTimeClock>());
        ASSERT_TRUE(outage.plugIn());
        dataFolder = program.folder.folder() / "data";
    }
    void TearDown() override {
        screen.onProcessEvents = nullptr;
        screen.onMessageBox = nullptr;
        delete window;
        params::SetPageWaitForTesting(nullptr);
        justierung::SetJustierungWaitForTesting(nullptr);
        drivers::SetDriverWaitForTesting(nullptr);
        DestroyIDTransformer();
        CInstrumentOwners::Instance().Clear();
        bus.stop();
        trelvan.reset();
        program.leave();
    }

    // The instruments on the first line; a suite may add its own to the demo's.
    virtual sim::BusDescription busDescription() const { return sim::BusDescription::demo(); }

    // The settings file: the demo instruments of the first line, the sections in `more` (instruments a
    // suite added), and 200505 when asked.
    void writeSettings(bool secondSeries, const std::string& more = {}) {
        const std::string link = outage.linkPath();
        std::string settings = "[" + link + "]\nbaudRate=115200\n";
        for (const char* device : {"[Device400412]\nSoftwareVersion=4.4.12\nDeviceType=4\nModbusAddress=4\n",
                                   "[Device500415]\nSoftwareVersion=5.4.15\nDeviceType=5\nModbusAddress=5\n",
                                   "[Device600010]\nSoftwareVersion=6.0.10\nDeviceType=6\nModbusAddress=6\n"})
            settings += std::string(device) + "DeviceIsOn=1\ninterfaceName=" + link + "\n";
        settings += more;
        settings += "[Produktion]\nDeviceDatPath=" + dataFolder.string() + "/\n";
        if (secondSeries) {
            sim::TrelvanConfig second;
            sim::SimDeviceDb db(program.builtDatabase);
            trelvan = std::make_unique<sim::TrelvanLine>(
                sim::TrelvanInstrument::create(second, db, std::make_shared<sim::RealTimeClock>()));
            platform::LineSettings line = sim::TrelvanLine::defaultSettings();
            line.baudRate = 115200;
            ASSERT_TRUE(trelvan->start(line)) << trelvan->lastError();
            // Appended piece by piece: GCC 12 at -O3 takes a chain of literal + string for an overflow.
            settings.append("[").append(trelvan->path()).append("]\nbaudRate=115200\nprotocol=0\n");
            settings.append("[Device").append(std::to_string(second.serial)).append("]\ninterfaceName=");
            settings.append(trelvan->path()).append("\nDeviceType=2\nModbusAddress=-1\nDeviceIsOn=1\n");
        }
        program.folder.writeSettings(settings);
    }

    // The program up with the listed instruments in the grid, `serial` selected, the parameter tab
    // showing.
    void openParameterTab(int rows, const std::string& serial = "500415") {
        window = new TfrmMain;
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return gridRows() == rows; }, 30000));
        select(serial);
        window->pcCtrl->setCurrentIndex(tsParameter);
        frame = window->ParameterFrame;
        ASSERT_FALSE(frame->isHidden());
    }
    // The instrument's row chosen in the device grid as a user does, by the keyboard.
    void select(const std::string& serial) {
        window->setDeviceGridCurrentRow(rowOf(serial));
        window->GridCommands().StringGridDeviceConnectionsKeyUp(13);
    }
    int gridRows() {
        int rows = 0;
        while (!window->DeviceGrid().Cell(2, rows + 1).empty())
            ++rows;
        return rows;
    }
    int rowOf(const std::string& serial) {
        for (int row = 1; row <= gridRows(); ++row)
            if (window->DeviceGrid().Cell(2, row) == serial)
                return row;
        return 0;
    }
    TParamBackupCompare* backupPage() { return frame->PanelFrameContainer->findChild<TParamBackupCompare*>(); }
    TParamLutDaten* lutPage() { return frame->PanelFrameContainer->findChild<TParamLutDaten*>(); }
    void showBackupPage() {
        frame->PageControl1->setCurrentIndex(0);
        QTest::mouseClick(frame->Buttons[CParameterFrameLogic::kPageBackup], Qt::LeftButton);
        ASSERT_NE(backupPage(), nullptr);
        ASSERT_FALSE(backupPage()->isHidden());
        backupPage()->logic().ResetWaitMs = 0;
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : screen.boxes())
            texts.push_back(box.text);
        return texts;
    }

    platform::IniFile scratch;
    BuiltProgramFolder program;
    FakeScreenServices screen;
    sim::SimBus bus;
    SimLineOutage outage = SimLineOutage::Of(bus, fastBus());
    std::unique_ptr<sim::TrelvanLine> trelvan;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    std::filesystem::path dataFolder;
    TfrmMain* window = nullptr;
    TParameterFrame* frame = nullptr;

private:
    static sim::BusSettings fastBus() {
        sim::BusSettings fast;
        fast.line.baudRate = 115200;
        return fast;
    }
};

} // namespace params_ui_DemoProgram
