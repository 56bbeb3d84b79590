// The mix project file: the writer against a golden file, round trips in either decimal notation,
// the reader's cases (a table of small files), Commit, QuerySave and Open of a file.

#include "support/SourceFile.h"
#include "mixer/TMixDocProject.h"

#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "foundation/DateTimes.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "logger/ChannelTestSupport.h"
#include "shell/SProjectManager.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace mixer_TMixDocProjectFile_test {

namespace fs = std::filesystem;

namespace {

// kNoon is a fixed moment, 12:00 on 1 March 2024, which SetUp makes the project's "now" and which
// fillTwoChannels uses as the base for the start and stop times.
const TDateTime kNoon = EncodeDateTime({2024, 3, 1, 12, 0, 0, 0});

// Reads the whole file as raw bytes, so the comparisons see line endings and escaping exactly as
// written; a file that cannot be opened yields an empty string.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the text unchanged in binary mode, so each reader case meets exactly the bytes given,
// including empty and truncated input.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Lists the signal names in stored order, so one comparison checks both which signals a channel
// kept and their order.
std::vector<std::string> names(const TGasMixSetups& signals) {
    std::vector<std::string> result;
    for (const TGasMixSetup& signal : signals)
        result.push_back(signal.SignalName);
    return result;
}

// Each test starts from the same state: the program folder is entered, an ID transformer exists,
// the clock and date format are fixed, the decimal separator is a point, and two scripted
// instruments, 100001 and 100002, are in the device container. TearDown undoes these steps in
// reverse order.
class MixFile : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(window.settings);
        CreateIDTransformer();
        // Pinning "now" to kNoon keeps any time the project takes from the clock the same on every
        // run.
        SetNowForTesting([] { return kNoon; });
        SetShortDateFormat("%d.%m.%Y");
        SetDecimalSeparator('.');
        for (const char* serial : {"100001", "100002"}) {
            // The address is the serial's last digit, 1 for 100001 and 2 for 100002. The same
            // address and the 6 are also passed to appendDevice.
            auto device = std::make_unique<ScriptedDevice>(serial, serial[5] - '0', 6);
            CDeviceContainer::getInstance()->appendDevice(serial, serial[5] - '0', 6, std::move(device));
        }
        // Opening on an empty name gives the new, unnamed project that every test starts from.
        project = fresh();
    }

    void TearDown() override {
        project.reset();
        CDeviceContainer::deleteInstance();
        DestroyIDTransformer();
        SetNowForTesting({});
        // The separator is set back to a point because AFileWrittenUnderACommaOpensUnderAPoint
        // switches it to a comma, and the setting is not held by the fixture.
        SetDecimalSeparator('.');
        SProjectManager::DeleteInstance();
        program.leave();
    }

    // Each round trip reads into one of these fresh projects, so no state from the project that
    // wrote the file carries over.
    std::unique_ptr<TMixDocProject> fresh() {
        auto made = std::make_unique<TMixDocProject>();
        made->Open("");
        return made;
    }

    // Every file a test writes lies in the program's work folder.
    fs::path work(const std::string& name) const { return program.workFolder() / name; }

    // Two channels: the first with FlowIst and FlowSoll (40 %), the second with FlowSoll (60 %) and
    // Temperatur; mix mode 1.
    void fillTwoChannels(TMixDocProject& p) {
        TDocGasLogger* a = p.AddChannel("100001");
        a->SetProperty(TDocLoggerChannel::PropChannelName, std::string("Kanal 1"));
        a->AddSignal(TGasMixSetup("0", "FlowIst", "Fluss", 255, true, 0.0, 0));
        a->AddSignal(TGasMixSetup("0", "FlowSoll", "Sollwert", 65280, false, 40.0, 2));
        TDocGasLogger* b = p.AddChannel("100002");
        b->SetProperty(TDocLoggerChannel::PropChannelName, std::string("Kanal 2"));
        // The description contains an ampersand, which the XML writer has to escape; this
        // channel's colour is also the largest value in the file.
        b->AddSignal(TGasMixSetup("1", "FlowSoll", "Sollwert & mehr", 0x1FFFFFFF, true, 60.0, 0));
        b->AddSignal(TGasMixSetup("1", "Temperatur", "T", 16711680, true, 0.0, 1));
        p.SetProperty(TMixDocProject::PropMixMode, std::int32_t{1});
        // The start is kNoon + 1.0 and the stop is kNoon + 1.5; the round trip checks both back
        // exactly.
        p.SetProperty(TMixDocProject::PropStartLogging, kNoon + 1.0);
        p.SetProperty(TMixDocProject::PropStopLogging, kNoon + 1.5);
        p.SetProperty(TMixDocProject::PropNeverEnding, false);
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
    std::unique_ptr<TMixDocProject> project;
};

// ---------------------------------------------------------------- writer

TEST_F(MixFile, TheWrittenFileIsByteEqualToTheGoldenFile) {
    fillTwoChannels(*project);
    // Not a name an element can have: left out of the file, still counted.
    project->GetChannel(0)->AddSignal(TGasMixSetup("0", "Neues Signal", "", 0, false, 0.0, 0));
    ASSERT_EQ(project->WriteXmlFile(work("Mix.mix").string(), "Mix"), 0);
    // The golden file is found from __FILE__, in a golden folder beside this source, so the test
    // runs from any working folder.
    const fs::path golden = testsupport::SourceFile(__FILE__).parent_path() / "golden" / "Mix.mix";
    // Byte equality pins attribute order, number formatting, escaping and line endings all at
    // once.
    EXPECT_EQ(readBytes(work("Mix.mix")), readBytes(golden));
}

// ---------------------------------------------------------------- round trips

TEST_F(MixFile, TheGoldenFileReadsBackAsTheReaderKeepsIt) {
    const fs::path golden = testsupport::SourceFile(__FILE__).parent_path() / "golden" / "Mix.mix";
    // The golden file is what the writer test produces from fillTwoChannels plus the unnamed
    // signal, so this reads back exactly that content.
    ASSERT_EQ(project->ReadXmlFile(golden.string()), 0);
    ASSERT_EQ(project->GetChannelCount(), 2);
    TDocGasLogger* a = project->GetChannel(0);
    TDocGasLogger* b = project->GetChannel(1);
    EXPECT_EQ(a->GetSerialNumber(), "100001");
    EXPECT_EQ(b->GetSerialNumber(), "100002");
    EXPECT_EQ(a->GetChannelIndex(), 0);
    EXPECT_EQ(b->GetChannelIndex(), 1);
    EXPECT_TRUE(a->GetChannelOnOff());
    EXPECT_TRUE(b->GetChannelOnOff());
    // Of the signals written, only FlowIst and FlowSoll come back: channel b's Temperatur is
    // dropped, which leaves b with one signal.
    EXPECT_EQ(names(a->GetSignals()), (std::vector<std::string>{"FlowIst", "FlowSoll"}));
    EXPECT_EQ(names(b->GetSignals()), std::vector<std::string>{"FlowSoll"});
    EXPECT_EQ(a->FindSignal("FlowSoll")->Percentage, 40.0);
    EXPECT_EQ(b->FindSignal("FlowSoll")->Percentage, 60.0);
    const TGasMixSetup flowIst = *a->FindSignal("FlowIst");
    EXPECT_EQ(flowIst.Color, 255);
    EXPECT_TRUE(flowIst.ShowInView);
    EXPECT_EQ(a->FindSignal("FlowSoll")->SignalState, 2);
    for (TDocGasLogger* channel : {a, b})
        for (const TGasMixSetup& signal : channel->GetSignals()) {
            // The reader keeps neither descriptions nor scales. Every description is set to the
            // signal name, so "Sollwert & mehr" becomes "FlowSoll", and the scale fields take 0, 0
            // and "None".
            EXPECT_EQ(signal.Description, signal.SignalName);
            EXPECT_EQ(signal.ScaleYMin, 0.0);
            EXPECT_EQ(signal.ScaleYMax, 0.0);
            EXPECT_EQ(signal.ScaleYUnit, "None");
        }
    EXPECT_EQ(project->GetMixMode(), 1);
    TPropertyValue value;
    project->GetProperty(TMixDocProject::PropStartLogging, value);
    EXPECT_DOUBLE_EQ(std::get<double>(value), kNoon + 1.0);
    project->GetProperty(TMixDocProject::PropStopLogging, value);
    EXPECT_DOUBLE_EQ(std::get<double>(value), kNoon + 1.5);
    project->GetProperty(TMixDocProject::PropNeverEnding, value);
    EXPECT_FALSE(std::get<bool>(value));
    // fillTwoChannels never sets SampleRate or MaxXAxis, so these are a fresh project's values,
    // written out and read back unchanged.
    project->GetProperty(TMixDocProject::PropSampleRate, value);
    EXPECT_EQ(std::get<double>(value), 0.00000115741);
    project->GetProperty(TMixDocProject::PropMaxXAxis, value);
    EXPECT_EQ(std::get<double>(value), 0.000231481);
    EXPECT_TRUE(screen.boxes().empty());
}

// The first file holds data the reader drops, so it differs from the second. From the second file
// on, read followed by write is a fixed point, so the third file equals the second byte for byte.
TEST_F(MixFile, WhatTheReaderKeepsIsWrittenAgainByteForByte) {
    fillTwoChannels(*project);
    ASSERT_EQ(project->WriteXmlFile(work("first.mix").string(), "Mix"), 0);
    auto second = fresh();
    ASSERT_EQ(second->ReadXmlFile(work("first.mix").string()), 0);
    ASSERT_EQ(second->WriteXmlFile(work("second.mix").string(), "Mix"), 0);
    auto third = fresh();
    ASSERT_EQ(third->ReadXmlFile(work("second.mix").string()), 0);
    ASSERT_EQ(third->WriteXmlFile(work("third.mix").string(), "Mix"), 0);
    EXPECT_EQ(readBytes(work("third.mix")), readBytes(work("second.mix")));
    EXPECT_NE(readBytes(work("first.mix")), readBytes(work("second.mix")));
}

TEST_F(MixFile, AFileWrittenUnderACommaOpensUnderAPoint) {
    fillTwoChannels(*project);
    // The writer formats numbers with the current separator: under a comma the unset sample rate
    // comes out as 1,15741E-6.
    SetDecimalSeparator(',');
    ASSERT_EQ(project->WriteXmlFile(work("comma.mix").string(), "Mix"), 0);
    EXPECT_NE(readBytes(work("comma.mix")).find("SampleRate=\"1,15741E-6\""), std::string::npos)
        << readBytes(work("comma.mix"));
    SetDecimalSeparator('.');
    auto read = fresh();
    // Read under a point, the comma-written numbers are still accepted, both the exponent form and
    // the 60 of the percentage.
    ASSERT_EQ(read->ReadXmlFile(work("comma.mix").string()), 0);
    TPropertyValue value;
    read->GetProperty(TMixDocProject::PropSampleRate, value);
    EXPECT_EQ(std::get<double>(value), 0.00000115741);
    EXPECT_EQ(read->GetChannel(1)->FindSignal("FlowSoll")->Percentage, 60.0);
    EXPECT_TRUE(screen.boxes().empty());
}

// ---------------------------------------------------------------- reader cases

const char* const kConfiguration =
    "<ConfigurationNode Date=\"01.03.2024\" StartLogging=\"1.5\" StopLogging=\"2.5\" NeverEnding=\"false\" "
    "MaxXAxis=\"0.1\" SampleRate=\"0.01\" ChannelCount=\"2\" GasCount=\"2\" MixModus=\"0\"/>";

// Builds a GasNode with an empty channel name. SignalCount stays "1" whatever children are passed
// in.
std::string gasNode(const std::string& serial, const std::string& children = "") {
    return "<GasNode ChannelName=\"\" SerialNumber=\"" + serial + "\" SignalCount=\"1\">" + children +
           "</GasNode>";
}

// Builds one signal element named by its tag. The default attributes are a complete set; the
// missing-attribute cases pass a set with one attribute left out.
std::string signal(
    const std::string& name,
    const std::string& attributes = "Color=\"0\" ShowInView=\"true\" Percentage=\"10\" SignalState=\"0\"") {
    return "<" + name + " " + attributes + "/>";
}

// One reader case holds the file text and the value ReadXmlFile must return: 0 for a full read,
// -11 for text that does not parse as XML, and -10 for parsed content the reader refuses. It also
// holds the channel and message-box counts expected afterwards.
struct ReaderCase {
    const char* name;
    std::string file;
    int result;
    int channels;
    int boxes;
};

class MixFileReader : public MixFile, public ::testing::WithParamInterface<ReaderCase> {};

// Each case writes its text to case.mix and reads it into the fixture's project. The counts are
// checked after a failure too, because a failed read keeps what it took before failing.
TEST_P(MixFileReader, ReadsAsFarAsTheFileAllows) {
    const ReaderCase& c = GetParam();
    writeBytes(work("case.mix"), c.file);
    EXPECT_EQ(project->ReadXmlFile(work("case.mix").string()), c.result);
    EXPECT_EQ(project->GetChannelCount(), c.channels);
    EXPECT_EQ(static_cast<int>(screen.boxes().size()), c.boxes);
}

const std::string kOpen = "<?xml version=\"1.0\"?><MixProject>";
const std::string kClose = "</MixProject>";
// A well-formed reference file with two gas nodes for the two registered serials, each holding a
// FlowSoll signal; it is used whole and cut in half.
const std::string kTwoChannels = kOpen + kConfiguration + gasNode("100001", signal("FlowSoll")) +
                                 gasNode("100002", signal("FlowSoll")) + kClose;

// SecondInstrumentAbsent: 100003 is not in the container, so its channel is skipped with one box
// and the read still returns 0. TwoNodesOneSerial keeps the first channel and then fails on the
// duplicate. NeverEnding accepts TRUE but not yes. A year-month-day date is read even though the
// short format is day.month.year. A missing ShowInView fails after one channel, while a missing
// Percentage costs only a box. A DOCTYPE is refused, and unknown elements and attributes are
// skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, MixFileReader,
    ::testing::Values(
        ReaderCase{"Whole", kTwoChannels, 0, 2, 0},
        ReaderCase{"SecondInstrumentAbsent",
                   kOpen + kConfiguration + gasNode("100001") + gasNode("100003") + kClose, 0, 1, 1},
        ReaderCase{"NotXml", "abc", -11, 0, 0}, ReaderCase{"Empty", "", -11, 0, 0},
        ReaderCase{"CutInHalf", kTwoChannels.substr(0, kTwoChannels.size() / 2), -11, 0, 0},
        ReaderCase{"TwoTopLevelElements", kTwoChannels + "<MixProject/>", -11, 0, 0},
        ReaderCase{"OnlyADeclaration", "<?xml version=\"1.0\"?>", -11, 0, 0},
        ReaderCase{"TwoNodesOneSerial",
                   kOpen + kConfiguration + gasNode("100001") + gasNode("100001") + kClose, -10, 1, 0},
        ReaderCase{"NeverEndingYes",
                   kOpen +
                       "<ConfigurationNode Date=\"01.03.2024\" StartLogging=\"0\" StopLogging=\"0\" "
                       "NeverEnding=\"yes\"/>" +
                       kClose,
                   -10, 0, 0},
        ReaderCase{"NeverEndingTRUE",
                   kOpen +
                       "<ConfigurationNode Date=\"01.03.2024\" StartLogging=\"0\" StopLogging=\"0\" "
                       "NeverEnding=\"TRUE\" MaxXAxis=\"0\" SampleRate=\"0\" MixModus=\"1\"/>" +
                       kClose,
                   0, 0, 0},
        ReaderCase{"NoDate", kOpen + "<ConfigurationNode NeverEnding=\"0\"/>" + kClose, -10, 0, 0},
        ReaderCase{"DateInAnotherOrder",
                   kOpen +
                       "<ConfigurationNode Date=\"2024-03-01\" StartLogging=\"0\" StopLogging=\"0\" "
                       "NeverEnding=\"0\" MaxXAxis=\"0\" SampleRate=\"0\" MixModus=\"1\"/>" +
                       kClose,
                   0, 0, 0},
        ReaderCase{"DateNoDate", kOpen + "<ConfigurationNode Date=\"heute\" NeverEnding=\"0\"/>" + kClose,
                   -10, 0, 0},
        ReaderCase{
            "ShowInViewMissing",
            kOpen + kConfiguration +
                gasNode("100001", signal("FlowSoll", "Color=\"0\" Percentage=\"1\" SignalState=\"0\"")) +
                gasNode("100002") + kClose,
            -10, 1, 0},
        ReaderCase{
            "PercentageMissing",
            kOpen + kConfiguration +
                gasNode("100001", signal("FlowSoll", "Color=\"0\" ShowInView=\"1\" SignalState=\"0\"")) +
                kClose,
            0, 1, 1},
        ReaderCase{"DoctypeWithExternalEntity",
                   "<?xml version=\"1.0\"?><!DOCTYPE MixProject [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                   "<MixProject><GasNode ChannelName=\"&x;\" SerialNumber=\"100001\"/></MixProject>",
                   -10, 0, 0},
        ReaderCase{"UnknownElementsAndAttributes",
                   kOpen + "<Other a=\"b\"/>" + kConfiguration +
                       gasNode("100001", "<Other/>" + signal("FlowIst")) + kClose,
                   0, 1, 0}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

// The reader takes the attributes in order and stops at the first it cannot use. Date,
// StartLogging and StopLogging (written with a comma, read as 2.5) are kept. The missing
// NeverEnding ends the read with -10, so MaxXAxis, which comes after it, keeps the fresh project's
// value.
TEST_F(MixFile, AFailedReadKeepsWhatItTookBeforeTheFailure) {
    writeBytes(work("partial.mix"), kOpen +
                                        "<ConfigurationNode Date=\"01.03.2024\" StartLogging=\"1.5\" "
                                        "StopLogging=\"2,5\" MaxXAxis=\"7\"/>" +
                                        kClose);
    EXPECT_EQ(project->ReadXmlFile(work("partial.mix").string()), -10);
    EXPECT_EQ(project->GetFileDate(), EncodeDateTime({2024, 3, 1}));
    TPropertyValue value;
    project->GetProperty(TMixDocProject::PropStartLogging, value);
    EXPECT_EQ(std::get<double>(value), 1.5);
    project->GetProperty(TMixDocProject::PropStopLogging, value);
    EXPECT_EQ(std::get<double>(value), 2.5);
    project->GetProperty(TMixDocProject::PropMaxXAxis, value);
    EXPECT_EQ(std::get<double>(value), 0.000231481) << "read after the failure: not taken";
}

// A serial that is not in the container gives one OK box, and the read still returns 0. The box
// text is message 1061 formatted with the serial, so the serial appears in it.
TEST_F(MixFile, AnAbsentInstrumentIsNamedInItsBox) {
    writeBytes(work("absent.mix"), kOpen + kConfiguration + gasNode("100003", signal("FlowSoll")) + kClose);
    EXPECT_EQ(project->ReadXmlFile(work("absent.mix").string()), 0);
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, FormatIntegers(GetText(1061), {100003}));
    EXPECT_NE(screen.boxes()[0].text.find("100003"), std::string::npos);
    EXPECT_EQ(screen.boxes()[0].caption, GetText(91));
    EXPECT_EQ(screen.boxes()[0].buttons, MsgButtons::Ok);
}

// Signal positions count every child node, comments and processing instructions included.
// Temperatur is 0, the comment 1, FlowIst 2, the instruction 3 and FlowSoll 4, so the kept signals
// get channelIndex "2" and "4"; Temperatur itself is not kept.
TEST_F(MixFile, SignalsAreCountedOverEveryChildAndOnlyTwoNamesAreKept) {
    writeBytes(work("children.mix"),
               kOpen + kConfiguration +
                   gasNode("100001", signal("Temperatur") + "<!-- a note -->" + signal("FlowIst") +
                                         "<?pi x?>" + signal("FlowSoll")) +
                   kClose);
    ASSERT_EQ(project->ReadXmlFile(work("children.mix").string()), 0);
    TDocGasLogger* channel = project->GetChannel(0);
    EXPECT_EQ(names(channel->GetSignals()), (std::vector<std::string>{"FlowIst", "FlowSoll"}));
    EXPECT_EQ(channel->FindSignal("FlowIst")->channelIndex, "2");
    EXPECT_EQ(channel->FindSignal("FlowSoll")->channelIndex, "4");
}

// A file with no GasNode still reads successfully and still takes the mix mode from the
// configuration.
TEST_F(MixFile, AMixModeWithoutChannelsOpensAsAnEmptyProject) {
    writeBytes(work("empty.mix"),
               kOpen +
                   "<ConfigurationNode Date=\"01.03.2024\" StartLogging=\"0\" StopLogging=\"0\" "
                   "NeverEnding=\"true\" MaxXAxis=\"0\" SampleRate=\"0\" MixModus=\"1\"/>" +
                   kClose);
    EXPECT_EQ(project->ReadXmlFile(work("empty.mix").string()), 0);
    EXPECT_EQ(project->GetChannelCount(), 0);
    EXPECT_EQ(project->GetMixMode(), 1);
}

// More than 5 MiB of comment puts the file over the reader's size cap. The file is refused before
// parsing, so the mix mode keeps the fresh project's 0.
TEST_F(MixFile, AFileAboveTheCapIsRefusedBeforeItIsParsed) {
    std::string big = kOpen + kConfiguration + "<!--" + std::string(5 * 1024 * 1024, 'x') + "-->" + kClose;
    writeBytes(work("big.mix"), big);
    EXPECT_EQ(project->ReadXmlFile(work("big.mix").string()), -10);
    EXPECT_EQ(project->GetMixMode(), 0) << "nothing was read";
}

// ---------------------------------------------------------------- Commit, QuerySave, Open

TEST_F(MixFile, CommitWritesOnlyAModifiedProjectAndTellsTheViews) {
    // The view records the messages the project sends. clear() drops whatever AddView and SetFile
    // sent, so only Commit's messages remain.
    RecordingView view;
    project->AddView(&view);
    project->SetFile(work("run.mix").string());
    view.clear();
    // An unmodified project writes no file and sends no message.
    project->Commit();
    EXPECT_TRUE(view.messages().empty());
    EXPECT_FALSE(fs::exists(work("run.mix")));

    fillTwoChannels(*project);
    project->SetModified(true);
    view.clear();
    // A modified project sends apply-edits, modified and name-changed in that order, clears its
    // flag, and writes a file whose ProjectName is taken from the file's stem, "run".
    project->Commit();
    EXPECT_EQ(view.messages(), (std::vector<int>{WM_DOC_APPLY_EDITS, WM_DOC_MODIFIED, WM_DOC_NAME_CHANGED}));
    EXPECT_FALSE(project->IsModified());
    EXPECT_NE(readBytes(work("run.mix")).find("ProjectName=\"run\""), std::string::npos);
    EXPECT_TRUE(screen.boxes().empty());
}

TEST_F(MixFile, ACommitThatCannotWriteSaysSoAndKeepsTheFlag) {
    RecordingView view;
    project->AddView(&view);
    // A folder with the file's name makes the write fail.
    fs::create_directory(work("dir.mix"));
    project->SetFile(work("dir.mix").string());
    project->SetModified(true);
    view.clear();
    project->Commit();
    // The failure shows one error box (text 1041, caption 103) and keeps the modified flag; the
    // last message is still name-changed.
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(1041));
    EXPECT_EQ(screen.boxes()[0].caption, GetText(103));
    EXPECT_EQ(screen.boxes()[0].icon, MsgIcon::Error);
    EXPECT_TRUE(project->IsModified());
    EXPECT_EQ(view.messages().back(), WM_DOC_NAME_CHANGED);
    // Counts the entries in the work folder whose names contain "dir.mix". Only the folder itself
    // may be there, so no side file from the failed write remains.
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(program.workFolder()))
        entries += entry.path().filename().string().find("dir.mix") != std::string::npos;
    EXPECT_EQ(entries, 1) << "no temporary file left beside it";
}

TEST_F(MixFile, ANewProjectIsSavedUnaskedAsNonameInTheWorkingFolder) {
    project->SetModified(true);
    // After Open(""), QuerySave asks nothing and saves the project as noname.mix in the work
    // folder.
    EXPECT_TRUE(project->QuerySave(true));
    EXPECT_TRUE(fs::exists(work("noname.mix")));
    EXPECT_FALSE(project->IsModified());
    EXPECT_TRUE(screen.boxes().empty());

    fs::remove(work("noname.mix"));
    // The same name blocked by a folder makes QuerySave answer false, keep the flag and show the
    // write-failure box.
    fs::create_directory(work("noname.mix"));
    project->SetModified(true);
    EXPECT_FALSE(project->QuerySave(true));
    EXPECT_TRUE(project->IsModified());
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(1041));
}

TEST_F(MixFile, ANamedProjectAsksAndCancelKeepsItOpenAndModified) {
    // Each case gives the answer to the question, whether the path can be written (a missing
    // subfolder makes it unwritable), QuerySave's result, and the modified flag afterwards.
    struct Case {
        MsgResult answer;
        bool writable;
        bool result;
        bool modifiedAfter;
    };
    // Yes saves and clears the flag, or fails and keeps it. No answers true without saving and
    // leaves the flag set. Cancel answers false.
    for (const Case& c :
         {Case{MsgResult::Yes, true, true, false}, Case{MsgResult::Yes, false, false, true},
          Case{MsgResult::No, true, true, true}, Case{MsgResult::Cancel, true, false, true}}) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        const fs::path file = work(c.writable ? "named.mix" : "missing/named.mix");
        fs::remove(work("named.mix"));
        project->SetFile(file.string());
        project->SetModified(true);
        // Drops the previous case's boxes and sets the reply that the next question gets.
        screen.clear();
        screen.answer(c.answer);
        EXPECT_EQ(project->QuerySave(true), c.result);
        EXPECT_EQ(project->IsModified(), c.modifiedAfter);
        EXPECT_EQ(fs::exists(file), c.answer == MsgResult::Yes && c.writable);
        ASSERT_FALSE(screen.boxes().empty());
        // The question shows message 146 and then, on its own line, only the file name without its
        // folder.
        EXPECT_EQ(screen.boxes()[0].text, GetText(146) + "\nnamed.mix");
        EXPECT_EQ(screen.boxes()[0].caption, "getTarvo, Mischer Project");
    }
}

TEST_F(MixFile, OpenReadsAFileWholeOrAnswersFalseAndLeavesTheNameAlone) {
    fillTwoChannels(*project);
    ASSERT_EQ(project->WriteXmlFile(work("saved.mix").string(), "saved"), 0);
    writeBytes(work("broken.mix"), "<MixProject><ConfigurationNode Date=\"x\"/></MixProject>");

    auto opened = std::make_unique<TMixDocProject>();
    // A name set before Open survives it: Open loads the content, but FileName and File still name
    // other.mix. The run state is -1 after every Open here.
    opened->SetFile(work("other.mix").string());
    EXPECT_TRUE(opened->Open(work("saved.mix").string()));
    EXPECT_EQ(opened->GetChannelCount(), 2);
    EXPECT_EQ(opened->GetRunState(), -1);
    EXPECT_EQ(opened->GetPropertyText("FileName"), "other");
    EXPECT_EQ(opened->GetPropertyText("File"), work("other.mix").string());

    auto broken = std::make_unique<TMixDocProject>();
    // A file whose date cannot be read makes Open answer false.
    EXPECT_FALSE(broken->Open(work("broken.mix").string()));
    EXPECT_EQ(broken->GetRunState(), -1);

    auto missing = std::make_unique<TMixDocProject>();
    // A path that does not exist opens as a new project: the answer is true, the name is noname
    // and NeverEnding is true.
    EXPECT_TRUE(missing->Open(work("nothing-here.mix").string()));
    EXPECT_EQ(missing->GetPropertyText("FileName"), "noname");
    TPropertyValue value;
    missing->GetProperty(TMixDocProject::PropNeverEnding, value);
    EXPECT_TRUE(std::get<bool>(value));
    EXPECT_TRUE(screen.boxes().empty());
}

} // namespace

} // namespace mixer_TMixDocProjectFile_test
