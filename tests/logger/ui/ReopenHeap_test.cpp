// Reopening a long recording through the logger tab, as a user does (the tab's open with its
// container and channel views): at its peak the program holds little more than it holds once the
// project is open, for a tenth of a million samples and for a million. A reopen that held the whole
// file, or refilled the views while the reading's buffers were still there, needed far more.

#include "devices/TIDTransformer.h"
#include "foundation/NumberRoutines.h"
#include "logger/TDocDataLogger.h"
#include "logger/TDocDataLoggerProject.h"
#include "logger/ui/TDataloggerFrame.h"
#include "logger/ui/TViewChannel.h"
#include "logger/ui/TViewLoggerContainer.h"
#include "shell/CInstrumentOwners.h"
#include "shell/SProjectManager.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/CountedHeap.h"
#include "support/FakeScreenServices.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

namespace logger_ui_ReopenHeap_test {

namespace fs = std::filesystem;

namespace {

constexpr double kSecond = 1.0 / 86400.0;
constexpr double kStart = 45000.5;

class ReopenHeap : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(window.settings);
        CreateIDTransformer();
        SetDecimalSeparator('.');
        CInstrumentOwners::Instance().Clear();
    }
    void TearDown() override {
        DestroyIDTransformer();
        CInstrumentOwners::Instance().Clear();
        SProjectManager::DeleteInstance();
        program.leave();
    }

    // A saved project of one channel with three shown signals and `lines` samples of changing values.
    fs::path WriteProject(long lines) {
        const fs::path folder = program.workFolder() / ("written" + std::to_string(lines));
        fs::create_directories(folder);
        const fs::path file = program.workFolder() / ("long" + std::to_string(lines) + ".bprj");
        TDocDataLoggerProject project;
        project.SetLogFolder(folder);
        project.Open("");
        TDocDataLogger* channel = project.AddChannel("400001");
        channel->SetProperty(TDocLoggerChannel::PropChannelOnOff, true);
        for (const char* name : {"FlowIst", "Temperatur", "Druck"})
            channel->AddNewSignal(name);
        for (std::size_t i = 0; i < channel->GetSignalCount(); ++i) {
            TSignalSetup setup = channel->GetSignal(i);
            setup.ShowInView = true;
            channel->SetSignal(i, setup);
        }
        EXPECT_TRUE(channel->WriteLogHeader());
        // The log a recording leaves, which the project file carries.
        {
            std::ofstream log(channel->GetLogFilePath(), std::ios::binary | std::ios::app);
            for (long i = 0; i < lines; ++i)
                log << FloatToStr(kStart + static_cast<double>(i) * kSecond) << "\t " << (i % 997) * 0.25
                    << "\t " << 20 + (i % 89) * 0.125 << "\t " << 1 + (i % 13) << "\t \t \r\n";
        }
        EXPECT_TRUE(project.SaveAs(file.string()));
        return file;
    }

    // The most a fresh tab added while it reopened the file, over what it added and kept.
    double PeakOverAfter(const fs::path& file, long lines) {
        TDataloggerFrame frame;
        frame.resize(1200, 800);
        frame.show();
        QApplication::processEvents();
        const long long before = testsupport::CountedHeap::live.load();
        testsupport::CountedHeap::Restart();
        frame.OpenFile(file.string());
        QApplication::processEvents();
        const double after = static_cast<double>(testsupport::CountedHeap::live.load() - before);
        const double peak = static_cast<double>(testsupport::CountedHeap::peak.load() - before);
        EXPECT_EQ(frame.Project()->GetChannel(0)->GetValueCount(), static_cast<std::size_t>(lines));
        EXPECT_EQ(frame.Container()->ChannelViews().at(0)->DrawnCount(), static_cast<std::size_t>(lines));
        return peak / after;
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
};

} // namespace

// A share of the peak that grows with the samples (a transient copy of a column, a table grown by
// copying) would reach a multiple of what a long project holds.
TEST_F(ReopenHeap, AReopenPeaksAtMostAQuarterAboveWhatItKeepsAndTheShareDoesNotGrowWithTheSamples) {
    const double tenth = PeakOverAfter(WriteProject(100000), 100000);
    const double million = PeakOverAfter(WriteProject(1000000), 1000000);
    EXPECT_LE(tenth, 1.25);
    EXPECT_LE(million, 1.25);
    EXPECT_LE(million - tenth, 0.01) << "at a tenth " << tenth << ", at a million " << million;
}

} // namespace logger_ui_ReopenHeap_test
