// A project file cut short is not opened: the shown project stays with its views and log files, and
// the frame names the file it could not read whole. The cuts come from a saved file itself: at the
// start of every line and inside it, for a logger project of two channels with samples and for a mix
// project; the one cut that cannot be told from a whole file (the end of the stream between two lines
// of the last channel's data part) opens.

#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "logger/TDocDataLogger.h"
#include "logger/TDocDataLoggerProject.h"
#include "logger/ui/TDataloggerFrame.h"
#include "logger/ui/TViewLoggerContainer.h"
#include "mixer/TDocGasLogger.h"
#include "mixer/TMixDocProject.h"
#include "mixer/ui/TMixFrame.h"
#include "mixer/ui/TMixerTreeView.h"
#include "mixer/ui/TViewGasLoggerContainer.h"
#include "shell/CInstrumentOwners.h"
#include "shell/SProjectManager.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"
#include "support/ui/TabFrameTest.h"

#include <QApplication>
#include <QGroupBox>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace logger_ui_CutFilesAreNotOpened_test {

namespace fs = std::filesystem;

namespace {

constexpr double kOneSecond = 1.0 / 86400;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// One cut of a saved file: its first `length` bytes, and whether a reader can tell it from a whole
// file.
struct Cut {
    std::string what;
    std::size_t length = 0;
    bool opens = false;
};

// The start of every line of the bytes (and their end as the last entry).
std::vector<std::size_t> lineStarts(const std::string& bytes) {
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n')
            starts.push_back(i + 1);
    if (starts.back() != bytes.size())
        starts.push_back(bytes.size());
    return starts;
}

std::string lineText(const std::string& bytes, std::size_t from, std::size_t to) {
    std::string line = bytes.substr(from, to - from);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

// Every line cut at its start and in its middle. A cut at the start of a data line of the last part
// (after its header and first data line) ends the file between two data lines: no reader can tell that
// from a whole file, so it opens; so does the whole file.
std::vector<Cut> cutsOf(const std::string& bytes, bool lastDataPartUndetectable) {
    const std::vector<std::size_t> starts = lineStarts(bytes);
    std::size_t lastPart = starts.size();
    for (std::size_t i = 0; i + 1 < starts.size(); ++i)
        if (lineText(bytes, starts[i], starts[i + 1]).rfind("Channel:", 0) == 0)
            lastPart = i;
    std::vector<Cut> cuts;
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
        const std::string line = lineText(bytes, starts[i], starts[i + 1]);
        const std::string shown = "line " + std::to_string(i + 1) + " \"" + line.substr(0, 30) + "\"";
        // Between two data lines of the last part.
        const bool between = lastDataPartUndetectable && lastPart < starts.size() && i > lastPart + 2;
        cuts.push_back({"at " + shown, starts[i], between});
        if (line.size() >= 2)
            cuts.push_back({"inside " + shown, starts[i] + line.size() / 2, false});
    }
    cuts.push_back({"the whole file", bytes.size(), true});
    return cuts;
}

class CutFilesAreNotOpened : public testsupport::TabFrameTest {
protected:
    void TearDown() override {
        logger.reset();
        mixer.reset();
        TabFrameTest::TearDown();
    }

    // A logger project saved with its channels and samples: serial number -> sample count.
    void saveLoggerProject(const fs::path& file, const std::vector<std::pair<std::string, int>>& channels) {
        const fs::path folder = program.workFolder() / ("saved-" + file.stem().string());
        fs::create_directories(folder);
        TDocDataLoggerProject saved;
        saved.SetLogFolder(folder);
        saved.Open("");
        for (const auto& [serial, samples] : channels) {
            TDocDataLogger* channel = saved.AddChannel(serial);
            channel->SetProperty(TDocLoggerChannel::PropChannelOnOff, true);
            channel->AddNewSignal("FlowIst");
            channel->AddNewSignal("Temperatur");
            ASSERT_TRUE(channel->WriteLogHeader());
            for (int i = 0; i < samples; ++i) {
                TDataLogValue sample;
                sample.SetX(45000.5 + i * kOneSecond);
                sample.SetY("FlowIst", std::to_string(1000 + i) + ".25");
                sample.SetY("Temperatur", std::to_string(20 + i) + ".5");
                channel->AddLoggedValue(sample, true);
            }
        }
        ASSERT_TRUE(saved.SaveAs(file.string()));
    }

    std::unique_ptr<TDataloggerFrame> logger;
    std::unique_ptr<TMixFrame> mixer;
};

TEST_F(CutFilesAreNotOpened, ALoggerProjectCutShortLeavesTheShownProjectAndNamesTheFile) {
    const fs::path shownFile = program.workFolder() / "shown.bprj";
    const fs::path savedFile = program.workFolder() / "saved.bprj";
    const fs::path cutFile = program.workFolder() / "cut.bprj";
    saveLoggerProject(shownFile, {{"100001", 3}});
    saveLoggerProject(savedFile, {{"200001", 2}, {"200002", 4}});
    const std::string bytes = readFile(savedFile);

    logger = std::make_unique<TDataloggerFrame>();
    logger->resize(785, 371);
    logger->show();
    const auto open = [&](const fs::path& file) {
        screen.answerDialog(file.string());
        logger->OpenFileClicked();
    };
    open(shownFile);
    ASSERT_EQ(logger->Project()->GetChannelCount(), 1);
    const fs::path log = logger->Project()->GetChannel(0)->GetLogFilePath();
    const std::string logBefore = readFile(log);

    const std::vector<Cut> cuts = cutsOf(bytes, true);
    ASSERT_GT(std::count_if(cuts.begin(), cuts.end(), [](const Cut& c) { return c.opens; }), 3)
        << "the undetectable cuts are rows of their own";
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.what);
        writeFile(cutFile, bytes.substr(0, cut.length));
        TDataloggerFrame* frame = logger.get();
        TDocDataLoggerProject* before = frame->Project();
        screen.clear();
        // A cut is no damaged section: nothing is thrown.
        EXPECT_NO_THROW(open(cutFile));
        if (cut.opens) {
            EXPECT_NE(frame->Project(), before);
            EXPECT_EQ(frame->Project()->GetChannelCount(), 2);
            EXPECT_EQ(frame->GroupBox1a->title().toStdString(), "cut.bprj");
            open(shownFile);
            continue;
        }
        // Conversion notices of the part read may come first; the last box names the file.
        const std::vector<FakeScreenServices::Box> boxes = screen.boxes();
        EXPECT_EQ(boxes.empty() ? std::string() : boxes.back().text, GetText(1851) + "\n" + cutFile.string());
        if (frame->Project() != before) {
            ADD_FAILURE() << "the cut file was opened in place of the shown project";
            open(shownFile);
            continue;
        }
        ASSERT_EQ(frame->Project()->GetChannelCount(), 1);
        EXPECT_EQ(frame->Project()->GetChannel(0)->GetValueCount(), 3u);
        EXPECT_EQ(frame->GroupBox1a->title().toStdString(), "shown.bprj");
        EXPECT_EQ(frame->Container()->ChannelViews().size(), 1u);
        EXPECT_EQ(readFile(log), logBefore) << "the shown project's log file";
    }
}

TEST_F(CutFilesAreNotOpened, AMixProjectCutShortLeavesTheShownProjectAndNamesTheFile) {
    for (const char* serial : {"111", "222", "333"}) {
        auto device = std::make_unique<ScriptedDevice>(serial, 1, 6);
        device->controller = true;
        CDeviceContainer::getInstance()->appendDevice(serial, 1, 6, std::move(device));
    }
    const fs::path savedFile = program.workFolder() / "saved.mix";
    const fs::path shownFile = program.workFolder() / "shown.mix";
    const fs::path cutFile = program.workFolder() / "cut.mix";
    // The saved project on 111 and 222, the shown one on 333 alone.
    for (const auto& [file, serials] : {std::pair{savedFile, std::vector<std::string>{"111", "222"}},
                                        std::pair{shownFile, std::vector<std::string>{"333"}}}) {
        TMixDocProject saved(nullptr);
        saved.Open("");
        for (const std::string& serial : serials) {
            TDocGasLogger* channel = saved.AddChannel(serial);
            channel->SetPropertyByName("ChannelOnOff", true);
            TGasMixSetup signal = channel->AddNewSignal("FlowSoll");
            signal.Percentage = 100.0 / static_cast<double>(serials.size());
            channel->SetSignal(0, signal);
        }
        saved.SetFile(file.string());
        saved.SetModified(true);
        saved.Commit();
        ASSERT_FALSE(saved.IsModified()) << file;
    }
    mixer = std::make_unique<TMixFrame>();
    mixer->resize(785, 371);
    mixer->show();
    const auto open = [&](const fs::path& file) {
        screen.answerDialog(file.string());
        mixer->Tree()->ButtonOpenClick();
    };
    open(shownFile);
    ASSERT_EQ(mixer->Project()->GetChannelCount(), 1);
    const std::string bytes = readFile(savedFile);

    for (const Cut& cut : cutsOf(bytes, false)) {
        SCOPED_TRACE(cut.what);
        writeFile(cutFile, bytes.substr(0, cut.length));
        TMixDocProject* before = mixer->Project();
        const std::vector<TViewGasChannel*> views = mixer->Container()->ChannelViews();
        screen.clear();
        EXPECT_NO_THROW(open(cutFile));
        if (cut.opens) {
            EXPECT_NE(mixer->Project(), before);
            EXPECT_EQ(mixer->Project()->GetChannelCount(), 2);
            open(shownFile);
            continue;
        }
        const std::vector<FakeScreenServices::Box> boxes = screen.boxes();
        EXPECT_EQ(boxes.empty() ? std::string() : boxes.back().text, GetText(1851) + "\n" + cutFile.string());
        if (mixer->Project() != before) {
            ADD_FAILURE() << "the cut file was opened in place of the shown project";
            open(shownFile);
            continue;
        }
        EXPECT_EQ(mixer->Project()->GetChannelCount(), 1);
        EXPECT_EQ(mixer->Container()->ChannelViews(), views);
        EXPECT_EQ(mixer->GroupBox1a->title().toStdString(), "shown.mix");
    }
}

} // namespace

} // namespace logger_ui_CutFilesAreNotOpened_test
