// A project file cut short is not opened: the shown project stays with its views and log files, and
// the frame names the file it could not read whole, in the one box the user sees. The cuts come from a
// saved file itself: at the start of every line and inside it, for a logger project of two channels
// with samples and for a mix project; for logger projects also at every byte of the last part's
// header line and of a file's last 2 KiB. Only the cuts that cannot be told from a whole file (the
// end of the stream between two data lines of the last channel's part, or after a data line's last
// field) open.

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
#include <functional>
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

std::size_t tabsIn(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\t'));
}

// Whether the first `length` bytes of a saved logger project keep only lines that are whole or that
// cannot be told from whole ones: the whole file; the end between two data lines of the last part, or
// inside a data line after its last field (its line holds as many TABs as the part's header); a last
// part without data lines whose header line kept all of its bytes.
bool keepsOnlyWholeLines(const std::string& bytes, std::size_t length) {
    if (length == bytes.size())
        return true;
    const std::vector<std::size_t> starts = lineStarts(bytes);
    std::size_t lastPart = 0;
    for (std::size_t i = 0; i + 1 < starts.size(); ++i)
        if (lineText(bytes, starts[i], starts[i + 1]).rfind("Channel:", 0) == 0)
            lastPart = i;
    const std::size_t header = lastPart + 1;
    const std::size_t lines = starts.size() - 1;
    std::size_t cutLine = 0;
    while (starts[cutLine + 1] <= length)
        ++cutLine;
    std::string kept = bytes.substr(starts[cutLine], length - starts[cutLine]);
    if (!kept.empty() && kept.back() == '\r')
        kept.pop_back();
    if (kept.empty())
        return cutLine > header + 1;
    if (cutLine > header)
        return tabsIn(kept) >= tabsIn(lineText(bytes, starts[header], starts[header + 1]));
    return cutLine == header && header + 1 == lines &&
           kept == lineText(bytes, starts[header], starts[header + 1]);
}

std::string textsOf(const std::vector<FakeScreenServices::Box>& boxes) {
    std::string texts;
    for (const FakeScreenServices::Box& box : boxes)
        texts += "[" + box.text + "] ";
    return texts;
}

// The line a cut after `length` bytes ends in, as far as it was kept.
std::string keptLine(const std::string& bytes, std::size_t length) {
    const std::size_t feed = length == 0 ? std::string::npos : bytes.rfind('\n', length - 1);
    const std::size_t start = feed == std::string::npos ? 0 : feed + 1;
    return bytes.substr(start, length - start);
}

class CutFilesAreNotOpened : public testsupport::TabFrameTest {
protected:
    void TearDown() override {
        logger.reset();
        mixer.reset();
        TabFrameTest::TearDown();
    }

    // A logger project saved with its channels and samples: serial number -> sample count. `later`
    // changes the project after its recording, before it is saved.
    void saveLoggerProject(const fs::path& file, const std::vector<std::pair<std::string, int>>& channels,
                           const std::function<void(TDocDataLoggerProject&)>& later = {}) {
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
        if (later)
            later(saved);
        ASSERT_TRUE(saved.SaveAs(file.string()));
    }

    // Shows shown.bprj (one channel, three samples) in the frame; `open` then opens a file as the user
    // does.
    void showLoggerProject() {
        shownFile = program.workFolder() / "shown.bprj";
        saveLoggerProject(shownFile, {{"100001", 3}});
        logger = std::make_unique<TDataloggerFrame>();
        logger->resize(785, 371);
        logger->show();
        open(shownFile);
        ASSERT_EQ(logger->Project()->GetChannelCount(), 1);
        shownLog = logger->Project()->GetChannel(0)->GetLogFilePath();
        shownLogBytes = readFile(shownLog);
    }

    void open(const fs::path& file) {
        screen.answerDialog(file.string());
        logger->OpenFileClicked();
    }

    // Opens the first `length` bytes of a saved file: a file that keeps only whole lines opens with
    // its channels and without a box; any other leaves the shown project and says so in one box.
    void openCut(const std::string& bytes, std::size_t length, bool opens, std::int32_t channels) {
        const fs::path cutFile = program.workFolder() / "cut.bprj";
        writeFile(cutFile, bytes.substr(0, length));
        TDocDataLoggerProject* before = logger->Project();
        screen.clear();
        // A cut is no damaged section: nothing is thrown.
        EXPECT_NO_THROW(open(cutFile));
        const std::vector<FakeScreenServices::Box> boxes = screen.boxes();
        if (opens) {
            EXPECT_TRUE(boxes.empty()) << textsOf(boxes);
            EXPECT_NE(logger->Project(), before);
            EXPECT_EQ(logger->Project()->GetChannelCount(), channels);
            EXPECT_EQ(logger->GroupBox1a->title().toStdString(), "cut.bprj");
            open(shownFile);
            return;
        }
        // Also where the part read held a number the cut made bad: no conversion box of its own.
        ASSERT_EQ(boxes.size(), 1u) << textsOf(boxes);
        EXPECT_EQ(boxes[0].text, GetText(1851) + "\n" + cutFile.string());
        if (logger->Project() != before) {
            ADD_FAILURE() << "the cut file was opened in place of the shown project";
            open(shownFile);
            return;
        }
        ASSERT_EQ(logger->Project()->GetChannelCount(), 1);
        EXPECT_EQ(logger->Project()->GetChannel(0)->GetValueCount(), 3u);
        EXPECT_EQ(logger->GroupBox1a->title().toStdString(), "shown.bprj");
        EXPECT_EQ(logger->Container()->ChannelViews().size(), 1u);
        EXPECT_EQ(readFile(shownLog), shownLogBytes) << "the shown project's log file";
    }

    fs::path shownFile;
    fs::path shownLog;
    std::string shownLogBytes;

    std::unique_ptr<TDataloggerFrame> logger;
    std::unique_ptr<TMixFrame> mixer;
};

TEST_F(CutFilesAreNotOpened, ALoggerProjectCutShortLeavesTheShownProjectAndNamesTheFile) {
    const fs::path savedFile = program.workFolder() / "saved.bprj";
    saveLoggerProject(savedFile, {{"200001", 2}, {"200002", 4}});
    const std::string bytes = readFile(savedFile);
    showLoggerProject();

    const std::vector<Cut> cuts = cutsOf(bytes, true);
    ASSERT_GT(std::count_if(cuts.begin(), cuts.end(), [](const Cut& c) { return c.opens; }), 3)
        << "the undetectable cuts are rows of their own";
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.what);
        openCut(bytes, cut.length, cut.opens, 2);
    }
}

// Every byte of the last part's header line, with data lines after it and without: the header's
// fields are known whole only by the TAB that ends a part without data lines.
TEST_F(CutFilesAreNotOpened, NoByteOfTheLastHeaderLineIsAnEnd) {
    const fs::path withData = program.workFolder() / "with-data.bprj";
    const fs::path headerOnly = program.workFolder() / "header-only.bprj";
    saveLoggerProject(withData, {{"200001", 2}, {"200002", 4}});
    saveLoggerProject(headerOnly, {{"200001", 2}, {"200002", 0}});
    showLoggerProject();

    for (const fs::path& file : {withData, headerOnly}) {
        const std::string bytes = readFile(file);
        const std::size_t part = bytes.rfind("Channel:");
        ASSERT_NE(part, std::string::npos);
        const std::size_t from = bytes.find('\n', part) + 1;
        const std::size_t to = std::min(bytes.size(), bytes.find('\n', from) + 1);
        std::size_t opened = 0;
        for (std::size_t length = from; length <= to; ++length) {
            SCOPED_TRACE(file.filename().string() + " cut after " + std::to_string(length) + " of " +
                         std::to_string(bytes.size()) + " bytes, in \"" + keptLine(bytes, length) + "\"");
            const bool opens = keepsOnlyWholeLines(bytes, length);
            opened += opens ? 1 : 0;
            openCut(bytes, length, opens, 2);
        }
        // Without data lines the whole header line, also without its line end, is the file's end.
        EXPECT_EQ(opened, file == headerOnly ? 3u : 0u) << file;
    }
}

// Every byte of the last 2 KiB of a file whose last channel gained a signal and an action column
// after its recording, so that its block names more columns than its log's header: the whole file and
// the cuts that keep only whole lines open, every other one is found cut without a box of its own.
TEST_F(CutFilesAreNotOpened, EveryByteOfAWrittenFilesLast2KiB) {
    const fs::path grown = program.workFolder() / "grown.bprj";
    saveLoggerProject(grown, {{"200001", 3}, {"200002", 30}}, [](TDocDataLoggerProject& project) {
        project.GetChannel(1)->AddNewSignal("VentilAuslastung");
        project.AddActionColumn();
    });
    const std::string bytes = readFile(grown);
    ASSERT_GT(bytes.size(), 2048u);
    const std::size_t from = bytes.size() - 2048;
    ASSERT_GT(bytes.rfind("Data Section"), from + 64) << "the last 2 KiB reach into the channel blocks";

    const fs::path cutFile = program.workFolder() / "cut.bprj";
    const fs::path logs = program.workFolder() / "cut-logs";
    fs::create_directories(logs);
    std::size_t opened = 0;
    for (std::size_t length = from; length <= bytes.size(); ++length) {
        SCOPED_TRACE("cut after " + std::to_string(length) + " of " + std::to_string(bytes.size()) +
                     " bytes, in \"" + keptLine(bytes, length) + "\"");
        writeFile(cutFile, bytes.substr(0, length));
        screen.clear();
        TDocDataLoggerProject project;
        project.SetLogFolder(logs);
        const bool opens = keepsOnlyWholeLines(bytes, length);
        opened += opens ? 1 : 0;
        EXPECT_EQ(project.Open(cutFile.string()), opens);
        EXPECT_TRUE(screen.boxes().empty()) << textsOf(screen.boxes());
        if (opens) {
            ASSERT_EQ(project.GetChannelCount(), 2);
            EXPECT_EQ(project.GetChannel(1)->GetSignals().size(), 3u);
            EXPECT_GT(project.GetChannel(1)->GetValueCount(), 0u);
        }
    }
    EXPECT_GT(opened, 30u);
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
