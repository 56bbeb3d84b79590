// The logger tab offscreen: the run, channel and signal set-up frames with their gas twins, the
// project tree, the tab frame with its menu, closing and opening, and a whole project built, run,
// saved and reopened against two simulated generation-6 controllers.

#include "logger/ui/TDataloggerFrame.h"

#include "comm/CInterfaceSettings.h"
#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "drivers/CDeviceDravo6.h"
#include "drivers/DriverWait.h"
#include "foundation/CFileTextBuffer.h"
#include "foundation/DocumentMessages.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "foundation/ui/CChartSeries.h"
#include "foundation/ui/CRowTableView.h"
#include "foundation/ui/ChartShownSize.h"
#include "logger/CChannelTable.h"
#include "logger/CProjectTreeNodes.h"
#include "logger/CSignalSetupLogic.h"
#include "logger/LoggerContainerTestSupport.h"
#include "logger/TDocDataLogger.h"
#include "logger/TDocDataLoggerProject.h"
#include "logger/ui/TChannelTableModel.h"
#include "logger/ui/TProjectTreeView.h"
#include "logger/ui/TViewChannel.h"
#include "logger/ui/TViewLoggerContainer.h"
#include "logger/ui/TViewSetupChannel.h"
#include "logger/ui/TViewSetupSignal.h"
#include "logger/ui/TViewXSetup.h"
#include "mixer/IMixerTree.h"
#include "mixer/TDocGasLogger.h"
#include "mixer/TMixDocProject.h"
#include "mixer/ui/TViewSetupGasSignal.h"
#include "mixer/ui/TXViewOperationModeSetup.h"
#include "shell/CContainerCommDevices.h"
#include "shell/CInstrumentOwners.h"
#include "shell/CSetpointEntry.h"
#include "shell/SProjectManager.h"
#include "sim/BusDescription.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"
#include "support/ui/TabFrameTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ios>
#include <iterator>
#include <map>
#include <memory>
#include <streambuf>
#include <thread>

namespace logger_ui_LoggerTab_test {

namespace fs = std::filesystem;

namespace {

// Drives the data logger tab offscreen with gtest. Each test lists instruments in the device
// container singleton, builds a TDataloggerFrame, and works its project tree and set-up frames the
// way a user would. It then compares what the fixture's screen and window recorded (boxes,
// balloons, dialogs, menus, grid cells) with the texts GetText gives. The LoggerTabTest helpers
// build on each other: a channel saved through the channel set-up opens the signal frame, which
// saveSignal then fills and saves. Answers to boxes and file dialogs are queued on the screen
// before the call that asks for them. LoggerTabEndToEnd puts two type-6 drivers on a simulated
// Modbus bus and reads the bus's request log to see which set-points reached which address.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// One second as a fraction of a day, the unit the sample X values count in: 45000.5 + 2 *
// kOneSecond lies two seconds after 45000.5.
constexpr double kOneSecond = 1.0 / 86400;

// How long a wait for the simulated line and the workers may take before the test fails.
constexpr int kWaitMs = 60000;

// Fixture holding the frame under test in a unique_ptr, so a test or a loop pass can drop it with
// frame.reset() and build a fresh one with makeFrame.
class LoggerTabTest : public testsupport::TabFrameTest {
protected:
    // The frame is destroyed before the base class tears down, so nothing the base class owns goes
    // away while the frame still lives.
    void TearDown() override {
        frame.reset();
        TabFrameTest::TearDown();
    }

    // Adds a ScriptedDevice at address 1 under that serial number and type, marked as a controller
    // and switched on. The container takes ownership through the move. The returned raw pointer
    // lets a test set the device's answers (values, hook) and read the calls it received.
    ScriptedDevice* listDevice(const std::string& serial, int type) {
        auto device = std::make_unique<ScriptedDevice>(serial, 1, type);
        // The pointer is taken before the move, because after std::move the unique_ptr is empty.
        ScriptedDevice* raw = device.get();
        raw->controller = true;
        raw->setDeviceIsOn(true); // as a search lists it
        CDeviceContainer::getInstance()->appendDevice(serial, 1, type, std::move(device));
        return raw;
    }
    // The fixed size and show() matter: tests check isVisible, widget geometry and the chart's
    // laid-out size, and these hold only for a shown widget.
    void makeFrame() {
        frame = std::make_unique<TDataloggerFrame>();
        frame->resize(785, 371);
        frame->show();
    }
    TDocDataLoggerProject& project() { return *frame->Project(); }
    TProjectTreeView& tree() { return *frame->Tree(); }
    // Level-1 nodes are channels, and their data pointer is the channel document. The first match
    // wins, and -1 comes back when the channel has no node.
    int nodeOf(const TDocument* channel) {
        const CProjectTreeNodes& nodes = tree().Nodes();
        for (std::size_t i = 0; i < nodes.Count(); ++i)
            if (nodes.At(i).level == 1 && nodes.At(i).data == channel)
                return static_cast<int>(i);
        return -1;
    }
    // New channel on the entry of that serial number, saved; the signal frame then opens by itself.
    TDocDataLogger* newChannel(const std::string& serial) {
        tree().muiNewChannelClick();
        TViewSetupChannel& setup = *tree().ChannelSetup();
        for (int i = 0; i < setup.lstDevice->count(); ++i)
            if (setup.lstDevice->item(i)->text().toStdString().rfind(serial + ":", 0) == 0)
                setup.lstDevice->setCurrentRow(i);
        setup.btnSaveClick();
        // The project lookup decides the result. Callers treat nullptr as "no channel was saved",
        // as when Save was refused.
        return project().GetChannelBySerial(serial);
    }
    // Level-2 nodes are signals; they carry their channel as data and their position within the
    // channel. Returns -1 when no such node exists.
    int signalNodeOf(const TDocument* channel, int position) {
        const CProjectTreeNodes& nodes = tree().Nodes();
        for (std::size_t i = 0; i < nodes.Count(); ++i)
            if (nodes.At(i).level == 2 && nodes.At(i).data == channel && nodes.At(i).signal == position)
                return static_cast<int>(i);
        return -1;
    }
    // The signal frame on the channel's signal at that position, opened from the tree.
    TViewSetupSignal& editSignal(const TDocument* channel, int position) {
        // Selecting the node before the menu click matters, since the edit command acts on the
        // selected node.
        tree().SelectNode(signalNodeOf(channel, position));
        tree().muiEditSignalClick();
        return *tree().SignalSetup();
    }
    // A new channel on the entry of that serial number whose signals are added one by one as a user
    // does ("Neues Signal", the entry chosen, Save), in that order.
    TDocDataLogger* channelWithSignals(const std::string& serial, const std::vector<std::string>& names) {
        TDocDataLogger* channel = newChannel(serial);
        if (!channel)
            return nullptr;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i > 0) {
                tree().SelectNode(nodeOf(channel));
                tree().muiAddSignalClick();
            }
            if (!QTest::qWaitFor([&] { return tree().SignalSetup()->isVisible(); }, kWaitMs))
                return nullptr;
            saveSignal(names[i]);
        }
        return channel;
    }
    // The dialog's answer is queued before the click, because the Save As dialog is shown inside
    // SaveAsFileClicked.
    void saveAs(const fs::path& file) {
        screen.answerDialog(file.string());
        frame->SaveAsFileClicked();
    }
    // Same order as saveAs: the open dialog's answer must be waiting before OpenFileClicked asks
    // for it.
    void openFile(const fs::path& file) {
        screen.answerDialog(file.string());
        frame->OpenFileClicked();
    }
    // Waits for both run state 2 and the project's worker being gone. Checks made after this see a
    // finished run's samples, writes and log lines, not a run still winding down.
    void waitUntilStopped() {
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return frame->GetRunState() == 2 && !project().HasWorker(); }, kWaitMs));
    }

    // A controller's channel with its set-point signal open in the signal frame.
    TDocDataLogger* setpointChannel() {
        // values[29] is the FlowRange (see the percent test below), given so the set-point signal
        // has a range to compute with.
        ScriptedDevice* controller = listDevice("123456", 6);
        controller->values[29] = "100";
        makeFrame();
        // The channel is added straight to the project, not through the tree, and the signal frame
        // is aimed at its signal 0 without being shown. Tests that need it on screen call show()
        // themselves.
        TDocDataLogger* channel = project().AddChannel("123456");
        channel->AddNewSignal("FlowSoll");
        tree().SignalSetup()->SetSignal(&project(), channel, 0);
        return channel;
    }

    // The open signal frame takes the entry of that parameter and saves.
    void saveSignal(const std::string& name, const std::vector<std::string>& script = {}) {
        // The entry is found by the label IDTransformer gives the parameter name, so the lookup
        // works in whatever language is active.
        TViewSetupSignal& setup = *tree().SignalSetup();
        const int index = setup.cboSignals->findText(QString::fromStdString(IDTransformer().GetLabel(name)));
        // ASSERT in a void helper returns only from this helper, with a failure recorded; the
        // caller carries on.
        ASSERT_GE(index, 0) << name;
        setup.cboSignals->setCurrentIndex(index);
        // The change handler is called directly, so the frame reacts to the choice whether or not
        // the combo's own signal is connected.
        setup.cboSignalsChange();
        if (!script.empty()) {
            QStringList lines;
            for (const std::string& line : script)
                lines << QString::fromStdString(line);
            // Script lines are joined with '\n', and Button1Click must compute a list from them
            // before Save is pressed.
            setup.MemoScriptWalker->setPlainText(lines.join('\n'));
            ASSERT_TRUE(setup.Button1Click());
        }
        setup.btnSaveClick();
    }

    std::unique_ptr<TDataloggerFrame> frame;
};

// ---------------------------------------------------------------- run set-up

TEST_F(LoggerTabTest, RunSetupRefusesAnEmptyFieldAndPastedLetters) {
    makeFrame();
    TViewXSetup& setup = *tree().RunSetup();
    setup.SetDocument(&project());
    const double rate = project().GetPropertyDouble("SampleRate");
    setup.txtSampleRate->setText("1");
    // Signals are blocked while the field is cleared, so no edit handler runs and only the Save
    // below judges the empty interval.
    setup.txtMaxX->blockSignals(true);
    setup.txtMaxX->clear();
    setup.txtMaxX->blockSignals(false);
    // Earlier boxes and balloons are dropped, so the single balloon counted next comes from this
    // Save.
    screen.clear();
    setup.ShowView();
    setup.btnSaveXClick();
    ASSERT_EQ(screen.balloons().size(), 1u);
    EXPECT_EQ(screen.balloons()[0].anchor, "txtMaxX");
    EXPECT_EQ(screen.balloons()[0].text, GetText(170));
    EXPECT_EQ(screen.balloons()[0].showMs, 5000);
    // A refused Save applies nothing: the sample rate typed as "1" above is not taken while the
    // interval field is empty.
    EXPECT_EQ(project().GetPropertyDouble("SampleRate"), rate);
    EXPECT_TRUE(setup.isVisible()) << "the frame stays open";

    // The interval is judged only when applied: clearing it or pasting letters shows nothing, and an
    // interval of 0 is refused at its field.
    setup.txtMaxX->setText("10");
    // Each text typed into the sample-rate field, paired with the GetText id of the balloon its
    // Save must show; the empty and the lettered text share one id, and 0 and -1 share another.
    const std::pair<const char*, int> cases[] = {{"", 169}, {"abc", 169}, {"0", 1601}, {"-1", 1601}};
    for (const auto& [text, balloon] : cases) {
        SCOPED_TRACE(text);
        screen.clear();
        // The count is taken after clear(), and the Save must add exactly one balloon to it.
        const std::size_t balloons = screen.balloons().size();
        setup.txtSampleRate->clear();
        QTest::keyClicks(setup.txtSampleRate, text);
        // The field ends up with exactly the case's text, whatever the key clicks left in it.
        setup.txtSampleRate->setText(text);
        // Typing alone shows neither a box nor a balloon. The text is judged only on Save.
        EXPECT_TRUE(screen.boxes().empty());
        EXPECT_EQ(screen.balloons().size(), balloons);
        setup.btnSaveXClick();
        EXPECT_TRUE(screen.boxes().empty());
        ASSERT_EQ(screen.balloons().size(), balloons + 1);
        EXPECT_EQ(screen.balloons().back().anchor, "txtSampleRate");
        EXPECT_EQ(screen.balloons().back().text, GetText(balloon));
        EXPECT_EQ(project().GetPropertyDouble("SampleRate"), rate);
        EXPECT_TRUE(setup.isVisible());
    }
}

// An IMixerTree that keeps its own node list and records what the set-up frames ask of it: whether
// the tree is enabled, how often the mode controls were updated or all channels removed, and the
// mode node's text.
class FakeMixerTree : public IMixerTree {
public:
    CProjectTreeNodes& Nodes() override { return nodes; }
    void SetTreeEnabled(bool enabled) override { this->enabled = enabled; }
    // Answers every channel-count check with true, so no count limit stands in the way of the
    // frames under test.
    bool CheckChannelCount(bool) override { return true; }
    void UpdateMixModeControls() override { ++modeUpdates; }
    void RemoveAllChannels() override { ++removeAll; }
    void SetNewChannelMark(bool) override {}
    void SetModeNodeText(const std::string& text) override { modeText = text; }
    CProjectTreeNodes nodes;
    bool enabled = true;
    int modeUpdates = 0;
    int removeAll = 0;
    std::string modeText;
};

// The mix project is opened with an empty name, so it starts with no file behind it.
TEST_F(LoggerTabTest, MixRunSetupChecksTheMode) {
    TMixDocProject mix;
    mix.Open("");
    FakeMixerTree mixerTree;
    TXViewOperationModeSetup setup;
    setup.SetDocument(&mix, &mixerTree);
    // Index -1 leaves no mode chosen, and Save answers it with the balloon checked next.
    setup.ComboBoxTyp->setCurrentIndex(-1);
    setup.btnSaveXClick();
    ASSERT_EQ(screen.balloons().size(), 1u);
    EXPECT_EQ(screen.balloons()[0].text, GetText(1011));

    listDevice("123456", 6);
    // One channel now exists, so changing the mode brings up a question whose answers the screen
    // supplies.
    mix.AddChannel("123456");
    setup.ComboBoxTyp->setCurrentIndex(1);
    // Yes is queued before ShowView and the Save that asks for it.
    screen.answer(MsgResult::Yes);
    setup.ShowView();
    setup.btnSaveXClick();
    // After Yes the tree's RemoveAllChannels was called once, yet the mode is still 0 and the
    // frame stays open. The second Save, answered No, shows the box, sets mode 1, closes the frame
    // and updates the mode controls once.
    EXPECT_EQ(mixerTree.removeAll, 1);
    EXPECT_TRUE(setup.isVisible());
    EXPECT_EQ(mix.GetMixMode(), 0);
    screen.answer(MsgResult::No);
    setup.btnSaveXClick();
    EXPECT_EQ(screen.boxes().back().text, GetText(1035));
    EXPECT_EQ(mix.GetMixMode(), 1);
    EXPECT_FALSE(setup.isVisible());
    EXPECT_EQ(mixerTree.modeUpdates, 1);
}

TEST_F(LoggerTabTest, GasSignalFrameChecksTheShareAndNamesTheSignalByIt) {
    ScriptedDevice* controller = listDevice("123456", 6);
    // values[29] is the FlowRange the share is computed against.
    controller->values[29] = "100";
    TMixDocProject mix;
    mix.Open("");
    TDocGasLogger* channel = mix.AddChannel("123456");
    channel->AddNewSignal("Neues Signal");
    FakeMixerTree mixerTree;
    // Nodes are level, text, data and, for signals, the position. Node 3 is the edited signal of
    // channel 1. The second channel's signal node carries a share of 30.0% in its text.
    mixerTree.nodes.Add({0, "Mix", &mix});
    mixerTree.nodes.Add({1, "Modus"});
    mixerTree.nodes.Add({1, "Kanal 1", channel});
    mixerTree.nodes.Add({2, "Neues Signal", channel, 0});
    mixerTree.nodes.Add({1, "Kanal 2"});
    mixerTree.nodes.Add({2, "30.0% other"});
    mixerTree.nodes.Select(3);
    TViewSetupGasSignal setup;
    setup.SetMixerTree(&mixerTree);
    setup.SetSignal(&mix, channel, 0);
    ASSERT_EQ(setup.cboSignals->count(), 2);
    // Mode 0 with two entries in the combo makes the frame ask for the share.
    EXPECT_TRUE(setup.PercentageShown()) << "mode 0, two entries: the share is asked";
    setup.EditProzentEnter();
    // 70.0 is what remains of 100 beside the 30.0% that the other channel's node shows.
    EXPECT_EQ(setup.EditSumTo100->text().toStdString(), "70.0");
    setup.EditProzent->setText("100");
    // With the other channel's 30.0% beside it, a share of 100 is refused with a balloon, and the
    // signal keeps its placeholder name.
    setup.btnSaveClick();
    ASSERT_EQ(screen.balloons().size(), 1u);
    EXPECT_EQ(screen.balloons()[0].text, GetText(1005));
    EXPECT_EQ(channel->GetSignal(0)->SignalName, "Neues Signal");
    setup.EditProzent->setText("40");
    // A share of 40 is taken: the signal gets the entry's name and state 1, and the tree is
    // enabled again.
    setup.btnSaveClick();
    EXPECT_EQ(channel->GetSignal(0)->SignalName, "FlowSoll");
    EXPECT_EQ(channel->GetSignal(0)->SignalState, 1);
    EXPECT_TRUE(mixerTree.enabled);
}

// ---------------------------------------------------------------- channel and signal set-up

TEST_F(LoggerTabTest, ChannelSetupSaveNeedsAnEntryAndCancelDeletesTheNewChannel) {
    listDevice("111111", 2);
    makeFrame();
    // The placeholder channel "Neuer Kanal" exists while the set-up is open, and the tree stays
    // disabled until the set-up is saved or cancelled.
    tree().muiNewChannelClick();
    TViewSetupChannel& setup = *tree().ChannelSetup();
    EXPECT_TRUE(setup.isVisible());
    EXPECT_FALSE(tree().TreeView1->isEnabled());
    EXPECT_EQ(setup.lstDevice->count(), 1);
    // The Save button is disabled until an entry is chosen. Calling its handler anyway shows the
    // box checked next instead of saving.
    EXPECT_FALSE(setup.btnSave->isEnabled());
    setup.btnSaveClick();
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(160));
    EXPECT_TRUE(project().HasChannel("Neuer Kanal"));

    // Cancel removes the placeholder channel, clears the new-channel mark and enables the tree
    // again.
    setup.btnCancelClick();
    EXPECT_FALSE(project().HasChannel("Neuer Kanal"));
    EXPECT_FALSE(tree().NewChannelMark());
    EXPECT_TRUE(tree().TreeView1->isEnabled());
    // Queued events run first, so a signal frame opened later than Cancel would show in the check
    // below.
    QApplication::processEvents();
    EXPECT_FALSE(tree().SignalSetup()->isVisible());
}

TEST_F(LoggerTabTest, NewChannelSavedOpensTheSignalFrameOnTheNewSignal) {
    listDevice("111111", 2);
    makeFrame();
    TDocDataLogger* channel = newChannel("111111");
    ASSERT_NE(channel, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree().SignalSetup()->isVisible(); }, kWaitMs));
    EXPECT_TRUE(channel->HasSignal("Neues Signal"));
    EXPECT_FALSE(tree().TreeView1->isEnabled());
    EXPECT_TRUE(tree().SignalSetup()->btnCancel->isVisible());
    // Cancelling the signal frame of a new channel deletes the placeholder signal "Neues Signal"
    // it was opened on.
    tree().SignalSetup()->btnCancelClick();
    EXPECT_FALSE(channel->HasSignal("Neues Signal"));
    EXPECT_TRUE(tree().TreeView1->isEnabled());

    // Every instrument has its channel now.
    screen.clear();
    // The only listed instrument already has a channel, so New Channel answers with a box instead
    // of opening the set-up.
    tree().muiNewChannelClick();
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(129));
}

TEST_F(LoggerTabTest, SignalFrameRefusesNoEntryAndABadScript) {
    listDevice("777777", 7);
    ScriptedDevice* controller = listDevice("123456", 6);
    controller->values[29] = "100";
    makeFrame();
    // A type-7 device offers no entries in the signal combo, so Save has nothing to apply and
    // shows a box.
    TDocDataLogger* external = project().AddChannel("777777");
    external->AddNewSignal("Neues Signal");
    TViewSetupSignal& setup = *tree().SignalSetup();
    setup.SetSignal(&project(), external, 0);
    EXPECT_EQ(setup.cboSignals->count(), 0);
    setup.btnSaveClick();
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(141));

    TDocDataLogger* channel = project().AddChannel("123456");
    channel->AddNewSignal("FlowSoll");
    setup.SetSignal(&project(), channel, 0);
    // A valid two-line script: the value list and the preview series must hold the same number of
    // points.
    setup.MemoScriptWalker->setPlainText("STEP 1\nWAIT 2");
    ASSERT_TRUE(setup.Button1Click());
    const int listed = setup.ListBox1->count();
    EXPECT_EQ(static_cast<int>(setup.Series1()->count()), listed);
    screen.clear();
    // An unknown keyword makes Button1Click return false with one box. The list, the preview and
    // the channel's set-point list keep what the last valid script computed.
    setup.MemoScriptWalker->setPlainText("STPE 50");
    EXPECT_FALSE(setup.Button1Click());
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].caption, GetText(103));
    EXPECT_EQ(setup.ListBox1->count(), listed);
    EXPECT_EQ(channel->GetSetpointList().size(), static_cast<std::size_t>(listed));
}

// The signal frame is one frame for every channel: a new signal of a channel without a script shows
// an empty editor, value list and preview, not those of the channel edited before; the scripted
// channel's signal shows its own script and values again.
TEST_F(LoggerTabTest, TheSignalFrameShowsOnlyTheEditedChannelsScriptAndValues) {
    // Both controllers get a FlowRange, so set-point scripts can be computed on either channel.
    listDevice("123456", 6)->values[29] = "100";
    listDevice("234567", 6)->values[29] = "100";
    makeFrame();
    TDocDataLogger* scripted = newChannel("123456");
    ASSERT_TRUE(scripted);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree().SignalSetup()->isVisible(); }, kWaitMs));
    saveSignal("FlowSoll", {"STEP 25", "WAIT 3"});
    TViewSetupSignal& setup = *tree().SignalSetup();
    // The first channel's value count and its first listed value are kept, to compare after the
    // frame has shown the other channel.
    const int listed = setup.ListBox1->count();
    ASSERT_GT(listed, 0);
    const QString firstValue = setup.ListBox1->item(0)->text();
    TDocDataLogger* plain = channelWithSignals("234567", {"FlowIst"});
    ASSERT_TRUE(plain);

    // Right click on the second channel, "Signal hinzufügen".
    tree().SelectNode(nodeOf(plain));
    // Add Signal on the second channel, which has no script: the shared frame must show nothing
    // left over from the first channel.
    tree().muiAddSignalClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return setup.isVisible(); }, kWaitMs));
    EXPECT_EQ(setup.Channel(), plain);
    EXPECT_TRUE(setup.MemoScriptWalker->toPlainText().isEmpty());
    EXPECT_EQ(setup.ListBox1->count(), 0);
    EXPECT_EQ(setup.Series1()->count(), 0u);
    setup.btnCancelClick();

    // Editing the first channel's signal again must bring back its own script, the same number of
    // values and the same first value, and its set-point list must still match.
    TViewSetupSignal& again = editSignal(scripted, 0);
    EXPECT_EQ(again.MemoScriptWalker->toPlainText(), "STEP 25\nWAIT 3");
    ASSERT_EQ(again.ListBox1->count(), listed);
    EXPECT_EQ(again.ListBox1->item(0)->text(), firstValue) << "as the calculation listed it";
    EXPECT_EQ(static_cast<int>(again.Series1()->count()), listed);
    EXPECT_EQ(scripted->GetSetpointList().size(), static_cast<std::size_t>(listed));
}

// The preview's value list shows its entries whole (the scroll bar of a long list beside them), the
// script editor keeps a usable width, and the frame holds both.
TEST_F(LoggerTabTest, TheScriptValueListIsAsWideAsItsLongestEntry) {
    setpointChannel(); // the frame shows its set-point signal
    TViewSetupSignal& setup = *tree().SignalSetup();
    setup.show();
    // A one-line script and one whose values have many digits, so the widest listed entry changes
    // between the two passes.
    for (const char* script : {"STEP 1", "STEP 33.3333\nRAMP 66.6666,20\nSTEP 0.000012345\nWAIT 3"}) {
        setup.MemoScriptWalker->setPlainText(script);
        ASSERT_TRUE(setup.Button1Click()) << script;
        // Queued layout events run first, so the widths read below are the ones after the new list
        // was filled.
        QApplication::processEvents();
        QListWidget* list = setup.ListBox1;
        int widest = 0;
        for (int i = 0; i < list->count(); ++i)
            widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->item(i)->text()));
        const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
        // The usable width is the list's width less its frame on both sides and a vertical scroll
        // bar, which a long list shows beside its entries.
        EXPECT_GE(list->width() - 2 * list->frameWidth() - scrollBar, widest) << script;
        EXPECT_GE(setup.MemoScriptWalker->width(), 90) << script;
        // The editor's right edge must not reach into the list, the list must stay inside the
        // panel, and the panel inside the group box.
        EXPECT_LE(setup.MemoScriptWalker->geometry().right(), list->x()) << script;
        EXPECT_LE(list->geometry().right(), setup.SkriptWalkerPanel->width()) << script;
        EXPECT_LE(setup.SkriptWalkerPanel->geometry().right(), setup.GroupBox1->width()) << script;
    }
}

TEST_F(LoggerTabTest, ValuesStayUnderTheirSignalsWhateverOrderTheSignalsWereAddedIn) {
    ScriptedDevice* controller = listDevice("123456", 6);
    // Every read of a signal answers a value of its own: FlowSoll 101, 102, ..., FlowIst 201, ...
    const std::map<std::string, int> bases = {{"FlowSoll", 100}, {"FlowIst", 200}, {"Temperatur", 300}};
    // base maps a parameter's order id to its first value. reads counts the reads per id and is
    // shared by every pass of the loop below, so values keep rising from one order to the next.
    std::map<int, int> base, reads;
    for (const auto& [name, first] : bases)
        base[IDTransformer().GetOrderID(name)] = first;
    // On each "get <id>" call the device's stored answer becomes base plus read count: the third
    // read of FlowIst stores "203". The hundreds digit names the signal only while a signal is
    // read at most 99 times in total.
    controller->hook = [&](const std::string& call) {
        for (const auto& [id, first] : base)
            if (call == "get " + std::to_string(id))
                controller->values[id] = std::to_string(first + ++reads[id]);
    };
    // The same three parameters added in different orders. Each sample's value must stay under its
    // own signal's name whatever the column order.
    const std::vector<std::vector<std::string>> orders = {
        {"FlowSoll", "FlowIst"}, {"FlowIst", "FlowSoll"}, {"Temperatur", "FlowIst", "FlowSoll"}};
    int n = 0;
    for (const auto& order : orders) {
        const std::string name = "order" + std::to_string(++n);
        SCOPED_TRACE(name);
        // Each pass builds a fresh frame and drops it at the end with frame.reset().
        makeFrame();
        TDocDataLogger* channel = channelWithSignals("123456", order);
        ASSERT_NE(channel, nullptr);
        ASSERT_EQ(channel->GetSignalCount(), order.size());
        // Start is pressed only once the frame reports state 2, and at least three samples are
        // waited for before Stop.
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetRunState() == 2; }, kWaitMs));
        frame->Container()->BtnStartClick();
        ASSERT_TRUE(QTest::qWaitFor([&] { return channel->GetValueCount() >= 3; }, kWaitMs));
        frame->Container()->BtnStopClick();
        waitUntilStopped();
        const TDataLogValues recorded = channel->GetValues();
        for (const TDataLogValue& sample : recorded)
            for (const auto& [signal, first] : bases) {
                std::string value;
                if (sample.FindValue(signal, value)) {
                    // Integer division compares the hundreds: 203 / 100 == 200 / 100 shows that
                    // FlowIst's value stayed under FlowIst.
                    ASSERT_EQ(std::stoi(value) / 100, first / 100) << signal << " took " << value;
                }
            }

        const fs::path first = program.workFolder() / (name + "-1.bprj");
        // Saved and reopened, the channel must hold the same samples with the same values in the
        // same order.
        saveAs(first);
        openFile(first);
        ASSERT_EQ(project().GetChannelCount(), 1);
        const TDataLogValues reopened = project().GetChannel(0)->GetValues();
        ASSERT_EQ(reopened.size(), recorded.size());
        for (std::size_t i = 0; i < recorded.size(); ++i)
            EXPECT_EQ(reopened[i].GetValues(), recorded[i].GetValues()) << "sample " << i;

        // Saved again, reopened and saved once more: nothing moves any further.
        const fs::path second = program.workFolder() / (name + "-2.bprj");
        const fs::path third = program.workFolder() / (name + "-3.bprj");
        saveAs(second);
        // The log read after the second save is compared after reopening and saving a third time.
        // Neither the project file nor the log may change on a round trip that adds nothing.
        const std::string secondLog = readFile(project().GetChannel(0)->GetLogFilePath());
        openFile(second);
        saveAs(third);
        EXPECT_EQ(readFile(third), readFile(second));
        EXPECT_EQ(readFile(project().GetChannel(0)->GetLogFilePath()), secondLog);
        EXPECT_NE(secondLog.find("DateTime"), std::string::npos);
        frame.reset();
    }
}

TEST_F(LoggerTabTest, AScriptTakesItsHundredPercentByTheSignalInEitherLanguage) {
    ScriptedDevice* device = listDevice("123456", 6);
    device->pressureController = true;
    // 50% of this FlowRange is 100, the FlowSoll case's expected value.
    device->values[29] = "200"; // FlowRange
    // 50% of this Press_Scale_max is 2, the Press_Setpoint case's expected value.
    device->values[185] = "4";  // Press_Scale_max
    const struct {
        const char* signal;
        // The parameter number whose "setf <number> <value>" call must carry the computed
        // set-point.
        int written;
        float expected;
        const char* computedIn;
        const char* startedIn;
    } cases[] = {
        {"FlowSoll", 25, 100.0f, "DE", "EN"},
        {"FlowSoll", 25, 100.0f, "EN", "DE"},
        {"Press_Setpoint", 187, 2.0f, "DE", "EN"},
        {"Press_Setpoint", 187, 2.0f, "EN", "DE"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.signal) + " " + c.computedIn + " -> " + c.startedIn);
        // The language is set before the frame is built, and UpdateLanguage relabels it, so the
        // combo labels looked up below are in that language.
        SetLanguage(c.computedIn);
        makeFrame();
        frame->UpdateLanguage();
        TDocDataLogger* channel = newChannel("123456");
        ASSERT_NE(channel, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tree().SignalSetup()->isVisible(); }, kWaitMs));
        TViewSetupSignal& setup = *tree().SignalSetup();
        const int index =
            setup.cboSignals->findText(QString::fromStdString(IDTransformer().GetLabel(c.signal)));
        ASSERT_GE(index, 0);
        setup.cboSignals->setCurrentIndex(index);
        setup.cboSignalsChange();
        // Still "Neues Signal" until Save: the chosen entry decides.
        EXPECT_FALSE(setup.SkriptWalkerPanel->isHidden());
        // "STEP 50%" is computed against the signal's hundred percent: FlowRange 200 gives 100,
        // Press_Scale_max 4 gives 2.
        setup.MemoScriptWalker->setPlainText("STEP 50%");
        ASSERT_TRUE(setup.Button1Click());
        EXPECT_EQ(channel->GetSetpointList(), (std::vector<float>{c.expected}));
        setup.btnSaveClick();

        // Reopened in the other language, Start computes the list again from the script.
        const fs::path file = program.workFolder() / ("percent" + std::to_string(++n) + ".bprj");
        saveAs(file);
        SetLanguage(c.startedIn);
        frame->UpdateLanguage();
        openFile(file);
        // The channel pointer is taken again after opening, because the frame now shows the
        // project read from the file.
        channel = project().GetChannel(0);
        ASSERT_NE(channel, nullptr);
        // The file keeps the script, not the computed list, so the list is empty until Start
        // computes it in the new language.
        ASSERT_TRUE(channel->GetSetpointList().empty());
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetRunState() == 2; }, kWaitMs));
        // Earlier calls are dropped, so exactly one setf of this parameter must come from this
        // run.
        device->clearCalls();
        frame->Container()->BtnStartClick();
        waitUntilStopped();
        EXPECT_EQ(channel->GetSetpointList(), (std::vector<float>{c.expected}));
        const std::vector<std::string> writes = device->callsStartingWith("setf " + std::to_string(c.written) + " ");
        ASSERT_EQ(writes.size(), 1u);
        // The last word of the call is the value written; "setf 25 100" must yield 100 for
        // FlowSoll.
        EXPECT_EQ(std::stod(writes[0].substr(writes[0].rfind(' ') + 1)), c.expected);
        frame.reset();
    }
    // The language goes back to DE, so a test after this one does not start in the last case's
    // language.
    SetLanguage("DE");
}

TEST_F(LoggerTabTest, ApplyingASignalKeepsTheSamplesUnlessItsRecordedNameChanges) {
    ScriptedDevice* device = listDevice("123456", 6);
    // The device answers 12.5 to every read of FlowIst, so the samples taken below have a value.
    device->values[IDTransformer().GetOrderID("FlowIst")] = "12.5";
    makeFrame();
    TDocDataLogger* channel = channelWithSignals("123456", {"FlowIst"});
    ASSERT_NE(channel, nullptr);
    // Log headers first, then five samples taken directly, without a run, so the value count is
    // known exactly.
    project().WriteAllLogHeaders();
    for (int i = 0; i < 5; ++i)
        project().SampleAllChannels();
    ASSERT_EQ(channel->GetValueCount(), 5u);

    const struct {
        const char* name;
        // edit changes one setting in the open frame, and applied checks the channel's signal
        // set-up afterwards.
        std::function<void(TViewSetupSignal&)> edit;
        std::function<bool(const TSignalSetup&)> applied;
    } cases[] = {
        {"no change", [](TViewSetupSignal&) {}, [](const TSignalSetup&) { return true; }},
        {"colour",
         [](TViewSetupSignal& f) { f.clbColor->setCurrentIndex(f.clbColor->findData(0x0000FF)); },
         [](const TSignalSetup& s) { return s.Color == 0x0000FF; }},
        {"hidden", [](TViewSetupSignal& f) { f.chkVisibleInView->setChecked(false); },
         [](const TSignalSetup& s) { return !s.ShowInView; }},
        {"description", [](TViewSetupSignal& f) { f.txtDescription->setText("Durchfluss"); },
         [](const TSignalSetup& s) { return s.Description == "Durchfluss"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TViewSetupSignal& setup = editSignal(channel, 0);
        ASSERT_TRUE(setup.isVisible());
        screen.clear();
        c.edit(setup);
        setup.btnSaveClick();
        EXPECT_TRUE(screen.boxes().empty());
        EXPECT_FALSE(setup.isVisible());
        // None of these settings changes the recorded name, so the five samples stay and the frame
        // closes without a box.
        EXPECT_EQ(channel->GetValueCount(), 5u);
        EXPECT_TRUE(c.applied(channel->GetSignal(0)));
    }

    // Another recorded name: asked first; No changes nothing, Yes renames and clears.
    TViewSetupSignal& setup = editSignal(channel, 0);
    // Choosing a different parameter changes the name the samples are recorded under, so Save must
    // ask first.
    setup.cboSignals->setCurrentIndex(
        setup.cboSignals->findText(QString::fromStdString(IDTransformer().GetLabel("Temperatur"))));
    setup.cboSignalsChange();
    screen.clear();
    // No is queued before Save: one YesNo box, name and samples unchanged, frame still open.
    screen.answer(MsgResult::No);
    setup.btnSaveClick();
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(1580));
    EXPECT_EQ(screen.boxes()[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(channel->GetSignal(0).SignalName, "FlowIst");
    EXPECT_EQ(channel->GetValueCount(), 5u);
    EXPECT_TRUE(setup.isVisible()) << "the frame stays with the user's choice";
    // Yes renames the signal to the new parameter, clears the five samples and closes the frame.
    screen.answer(MsgResult::Yes);
    setup.btnSaveClick();
    EXPECT_EQ(channel->GetSignal(0).SignalName, "Temperatur");
    EXPECT_EQ(channel->GetValueCount(), 0u);
    EXPECT_FALSE(setup.isVisible());
}

TEST_F(LoggerTabTest, AChannelTheProjectDeletesIsForgottenByTheSignalFrameAndItsChartWindow) {
    listDevice("123456", 6);
    makeFrame();
    TDocDataLogger* channel = channelWithSignals("123456", {"FlowIst"});
    ASSERT_NE(channel, nullptr);
    TViewSetupSignal& setup = *tree().SignalSetup();
    ASSERT_EQ(setup.Channel(), channel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->Container()->ChannelViews().size() == 1; }, kWaitMs));
    TViewChannel* view = frame->Container()->ChannelViews()[0];
    // Opens the channel view's zoom chart window. A QPointer to it becomes null once the window is
    // deleted.
    view->SpeedZoomClick();
    const QPointer<QWidget> chartWindow = view->ZoomWindow();
    ASSERT_TRUE(chartWindow && chartWindow->isVisible());

    // The channel is deleted straight from the project, followed by the updates a deletion sends:
    // name changed, then update.
    project().DeleteChannel("123456");
    project().UpdateAllViews(WM_DOC_NAME_CHANGED, false, nullptr);
    project().UpdateAllViews(WM_DOC_UPDATE, false, nullptr);
    project().SetModified(true);
    screen.clear();
    // Commit on a project without a file name opens the save dialog; with no answer queued the
    // screen cancels it, and the project stays modified.
    project().Commit(); // no name, and the save dialog is cancelled
    ASSERT_FALSE(screen.dialogs().empty());
    EXPECT_TRUE(screen.boxes().empty()) << "a cancelled dialog is no failure to report";
    EXPECT_TRUE(project().IsModified());

    // The signal frame lets go of the deleted channel: no channel, no entries, no channel name,
    // hidden.
    EXPECT_EQ(setup.Channel(), nullptr);
    EXPECT_EQ(setup.cboSignals->count(), 0);
    EXPECT_TRUE(setup.lblChannelName->text().isEmpty());
    EXPECT_FALSE(setup.isVisible());
    EXPECT_TRUE(chartWindow.isNull() || !chartWindow->isVisible()) << "the chart window closed";
    // Runs deferred deletions (deleteLater), after which the QPointer must be null: the window was
    // deleted, not only hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(chartWindow.isNull());
    // The container's channel views follow the deletion and end up empty.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->Container()->ChannelViews().empty(); }, kWaitMs));
}

TEST_F(LoggerTabTest, TheScriptPreviewNumbersTheSetpointsAlongXAndFitsTheirValues) {
    TDocDataLogger* channel = setpointChannel();
    TViewSetupSignal& setup = *tree().SignalSetup();
    // Three different levels with waits between them, so the set-point list has at least three
    // entries with a spread to fit.
    setup.MemoScriptWalker->setPlainText("STEP 50\nWAIT 3\nSTEP 60\nWAIT 3\nSTEP 55\nWAIT 2");
    ASSERT_TRUE(setup.Button1Click());
    const std::vector<float> list = channel->GetSetpointList();
    ASSERT_GE(list.size(), 3u);
    const auto [lo, hi] = std::minmax_element(list.begin(), list.end());
    ASSERT_LT(*lo, *hi);

    // The chart is rendered once before its axes are read.
    setup.Chart1->toImage();
    CChartAxis& x = setup.Chart1->bottomAxis();
    EXPECT_FALSE(x.isDateTime());
    EXPECT_DOUBLE_EQ(x.minimum(), 0.0);
    // The X axis counts set-points from 0 to size - 1, not times: five entries span 0 to 4, and no
    // label contains a time's ':'.
    EXPECT_DOUBLE_EQ(x.maximum(), static_cast<double>(list.size() - 1));
    for (const QString& label : x.tickLabels())
        EXPECT_FALSE(label.contains(':')) << label.toStdString();
    CChartAxis& y = setup.Chart1->leftAxis();
    EXPECT_LE(y.minimum(), *lo);
    EXPECT_GE(y.maximum(), *hi);
    // A Y minimum above 0 shows the axis was fitted to the values instead of starting at zero.
    EXPECT_GT(y.minimum(), 0.0) << "the axis fits the values, not 0 upwards";
    EXPECT_GE(y.tickLabels().size(), 2);
}

// The preview as the user reads it, before any script and after a step up from a low level: at least
// two value labels, a line's height apart, the lowest at or below the lowest set-point, and the lowest
// set-point drawn clear above the axis line, so that the step shows as one.
TEST_F(LoggerTabTest, ThePreviewLabelsItsValuesReadablyAndDrawsTheLowestSetpointAboveTheAxisLine) {
    setpointChannel();
    TViewSetupSignal& setup = *tree().SignalSetup();
    setup.show();
    // An empty script, then two step-ups from a low level; the empty case checks only the labels,
    // as its series has no points.
    for (const char* script : {"", "STEP 20\nWAIT 3\nSTEP 80\nWAIT 3", "STEP 10\nWAIT 3\nSTEP 50\nWAIT 3"}) {
        SCOPED_TRACE(script);
        if (*script) {
            setup.MemoScriptWalker->setPlainText(script);
            ASSERT_TRUE(setup.Button1Click());
        }
        CChart& chart = *setup.Chart1;
        // The preview laid out and scaled at the size it shows in.
        ASSERT_TRUE(QTest::qWaitFor([&] { return LaidOutAtShownSize(chart) == chart.size(); }, 5000))
            << "laid out at " << LaidOutAtShownSize(chart).width() << "x" << LaidOutAtShownSize(chart).height()
            << ", shows at " << chart.width() << "x" << chart.height();
        // Posted events and pending events are flushed, and the chart replotted at once, so labels
        // and pixel positions belong to the final layout.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        chart.replotNow();
        CChartAxis& y = chart.leftAxis();
        const QRect plot = chart.plotRect();
        std::vector<double> values;
        std::vector<double> pixels;
        for (const QString& label : y.tickLabels()) {
            bool number = false;
            // Labels are parsed with the default locale, as they are shown; a label that is no
            // number fails the check.
            values.push_back(QLocale().toDouble(label, &number));
            EXPECT_TRUE(number) << label.toStdString();
            pixels.push_back(y.toPixel(values.back()));
        }
        ASSERT_GE(values.size(), 2u) << "on a plot " << plot.height() << " pixels high";
        // Sorted pixel positions let adjacent labels be compared: each gap must be at least one
        // line of the chart's font.
        std::sort(pixels.begin(), pixels.end());
        for (std::size_t i = 1; i < pixels.size(); ++i)
            EXPECT_GE(pixels[i] - pixels[i - 1], QFontMetrics(chart.font()).height()) << "labels overlap";
        for (double pixel : pixels) {
            // A one-pixel tolerance on each side keeps labels on the plot's edges inside it.
            EXPECT_GE(pixel, plot.top() - 1);
            EXPECT_LE(pixel, plot.bottom() + 1);
        }
        const CChartSeries& series = *setup.Series1();
        if (series.count() == 0)
            continue;
        EXPECT_LE(*std::min_element(values.begin(), values.end()), series.minimumValue());
        EXPECT_GE(*std::max_element(values.begin(), values.end()), series.maximumValue());
        // Widget y grows downward, so a pixel value more than 2 above the plot's bottom means the
        // lowest level is drawn above the axis line.
        EXPECT_LT(y.toPixel(series.minimumValue()), plot.bottom() - 2)
            << "the lowest level lies on the axis line";
        EXPECT_GT(y.toPixel(series.maximumValue()), plot.top());
    }
}

// ---------------------------------------------------------------- the tab frame

TEST_F(LoggerTabTest, FrameMenuRunStateAndTheOffRow) {
    // A frame on a temporary project reports -1 before any channel has a signal.
    EXPECT_EQ(TDataloggerFrame().GetRunState(), -1) << "a new project before its first signal";
    makeFrame();
    frame->hide();
    // Column 0 of the grid's current row switches the instrument. "off" makes ShowFrame leave the
    // frame hidden, add no menu and show no hourglass.
    window.grid[{0, window.gridCurrentRow}] = "off";
    frame->ShowFrame();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(window.menus.empty());
    EXPECT_FALSE(screen.hourglassShown());
    window.grid[{0, window.gridCurrentRow}] = "on";
    frame->ShowFrame();
    // Shown with the instrument on, the frame adds one menu under its owner key: the caption, then
    // three items.
    ASSERT_EQ(window.menus.count(TDataloggerFrame::kMenuOwner), 1u);
    const FrameMenu& menu = window.menus[TDataloggerFrame::kMenuOwner];
    EXPECT_EQ(menu.caption, GetText(459));
    ASSERT_EQ(menu.items.size(), 3u);
    EXPECT_EQ(menu.items[0].caption, GetText(46));
    // While the file menu is locked item 0 stays enabled and item 1 is disabled; after unlocking,
    // item 2 is enabled.
    project().UpdateAllViews(WM_DOC_LOCK_FILE_MENU, false, nullptr);
    EXPECT_TRUE(window.menus[TDataloggerFrame::kMenuOwner].items[0].enabled);
    EXPECT_FALSE(window.menus[TDataloggerFrame::kMenuOwner].items[1].enabled);
    project().UpdateAllViews(WM_DOC_UNLOCK_FILE_MENU, false, nullptr);
    EXPECT_TRUE(window.menus[TDataloggerFrame::kMenuOwner].items[2].enabled);
    // HideFrame removes the frame's menu again.
    frame->HideFrame();
    EXPECT_TRUE(window.menus.empty());
}

// The tab's Start button with the channel's instrument switched off in the grid: one box names it, the
// run stays stopped and nothing is asked of the instrument; switched on, the same click records.
TEST_F(LoggerTabTest, AStartWithTheInstrumentSwitchedOffNamesItAndAsksItNothing) {
    ScriptedDevice* controller = listDevice("123456", 6);
    makeFrame();
    TDocDataLogger* channel = channelWithSignals("123456", {"FlowIst"});
    ASSERT_NE(channel, nullptr);
    QPushButton& start = *frame->Container()->BtnStart;
    ASSERT_TRUE(QTest::qWaitFor([&] { return start.isEnabled(); }, kWaitMs));
    // The instrument is switched off after Start has become enabled, and its call log is cleared,
    // so any call made by the click would show.
    controller->setDeviceIsOn(false);
    controller->clearCalls();
    screen.clear();
    QTest::mouseClick(&start, Qt::LeftButton);
    ASSERT_EQ(screen.boxes().size(), 1u);
    // The box names the instrument by its serial number, formatted into the text.
    EXPECT_EQ(screen.boxes()[0].text, FormatIntegers(GetText(2252), {std::string("123456")}));
    // Queued events run before the state check, so a start queued by the click would show as a
    // state other than 2.
    QApplication::processEvents();
    EXPECT_EQ(frame->GetRunState(), 2);
    EXPECT_TRUE(controller->calls().empty()) << ::testing::PrintToString(controller->calls());

    controller->setDeviceIsOn(true);
    // Switched on again, the same click records, and no second box appears.
    QTest::mouseClick(&start, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return channel->GetValueCount() >= 1; }, kWaitMs));
    EXPECT_EQ(screen.boxes().size(), 1u);
    frame->Container()->BtnStopClick();
    waitUntilStopped();
}

TEST_F(LoggerTabTest, StartIsEnabledOnlyWhileAChannelHasASignal) {
    listDevice("111111", 6);
    makeFrame();
    const QPushButton& start = *frame->Container()->BtnStart;
    // With no channel yet, Start is disabled.
    EXPECT_FALSE(start.isEnabled());
    TDocDataLogger* channel = newChannel("111111");
    ASSERT_NE(channel, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree().SignalSetup()->isVisible(); }, kWaitMs));
    saveSignal("FlowIst");
    ASSERT_TRUE(QTest::qWaitFor([&] { return start.isEnabled(); }, kWaitMs));

    // The channel's only signal goes, then (with a signal again) the channel itself.
    tree().SelectNode(nodeOf(channel) + 1);
    tree().muiDeleteSignalClick();
    ASSERT_EQ(channel->GetSignalCount(), 0u);
    // With no signal left, Start turns disabled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !start.isEnabled(); }, kWaitMs));
    tree().SelectNode(nodeOf(channel));
    tree().muiAddSignalClick();
    saveSignal("FlowIst");
    ASSERT_TRUE(QTest::qWaitFor([&] { return start.isEnabled(); }, kWaitMs));
    tree().SelectNode(nodeOf(channel));
    tree().muiDeleteChannelClick();
    ASSERT_EQ(project().GetChannelCount(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !start.isEnabled(); }, kWaitMs));
    // Events are processed again after the wait, so an update queued later could not quietly
    // enable Start again.
    QApplication::processEvents();
    EXPECT_FALSE(start.isEnabled());
    EXPECT_EQ(frame->GetRunState(), 2);
}

TEST_F(LoggerTabTest, CancelInTheSaveQuestionOpensNoDialog) {
    makeFrame();
    // The project is named and modified, so opening another file first asks whether to save.
    project().SetFile((program.workFolder() / "kept.bprj").string());
    project().SetModified(true);
    TDocDataLoggerProject* before = frame->Project();
    // Cancel ends the open at the question: no file dialog opens and the same project object stays
    // shown.
    screen.answer(MsgResult::Cancel);
    frame->OpenFileClicked();
    EXPECT_TRUE(screen.dialogs().empty());
    EXPECT_EQ(frame->Project(), before);
}

TEST_F(LoggerTabTest, TheSaveQuestionComesWhenTheUserLeavesAndNeverWhenTheTabIsHiddenForHim) {
    makeFrame();
    const fs::path file = program.workFolder() / "kept.bprj";
    project().SetFile(file.string());
    project().SetModified(true);
    screen.clear();
    // The main window hides the tab by itself (a device failure): no question, nothing written.
    frame->HideFrame();
    EXPECT_TRUE(screen.boxes().empty());
    EXPECT_TRUE(project().IsModified());
    EXPECT_FALSE(fs::exists(file));

    frame->ShowFrame();
    screen.answer(MsgResult::Cancel);
    // MayLeave asks the save question. The box shows the text with the file's bare name on its own
    // line, not its folder.
    EXPECT_FALSE(frame->MayLeave()) << "Cancel keeps the tab";
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(146) + "\nkept.bprj");
    EXPECT_EQ(screen.boxes()[0].buttons, MsgButtons::YesNoCancel);
    EXPECT_TRUE(project().IsModified());
    // Yes writes the project to its set file and clears the modified mark, and MayLeave allows
    // leaving.
    screen.answer(MsgResult::Yes);
    EXPECT_TRUE(frame->MayLeave());
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(project().IsModified());
}

TEST_F(LoggerTabTest, ANeverSavedProjectIsAskedBeforeTheSaveDialog) {
    struct Case {
        const char* what;
        MsgResult answer;
        // The answer the Save As dialog gets. std::nullopt means the dialog is cancelled.
        std::optional<std::string> dialog; // the Save As dialog's answer, when it opens
        bool mayLeave;
        std::size_t dialogs;
        bool modified;
    };
    const std::string file = (program.workFolder() / "named.bprj").string();
    // Only Yes opens the Save As dialog. Only a file chosen there saves the project and clears the
    // mark; No lets the user leave with the mark kept.
    const Case cases[] = {
        {"Cancel", MsgResult::Cancel, std::nullopt, false, 0, true},
        {"No: left, the mark kept", MsgResult::No, std::nullopt, true, 0, true},
        {"Yes, the dialog cancelled", MsgResult::Yes, std::nullopt, false, 1, true},
        {"Yes, a file chosen", MsgResult::Yes, file, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeFrame();
        // A new project's file name is "noname", which the question shows as noname.bprj.
        ASSERT_EQ(project().GetPropertyText("FileName"), "noname");
        project().SetModified(true);
        screen.clear();
        screen.answer(c.answer);
        // A dialog answer is queued only where the case expects the dialog to open.
        if (c.dialogs > 0)
            screen.answerDialog(c.dialog);
        EXPECT_EQ(frame->MayLeave(), c.mayLeave);
        ASSERT_FALSE(screen.boxes().empty());
        EXPECT_EQ(screen.boxes()[0].text, GetText(146) + "\nnoname.bprj") << "the question comes first";
        EXPECT_EQ(screen.boxes().size(), 1u) << "a cancelled dialog is no failure to report";
        EXPECT_EQ(screen.dialogs().size(), c.dialogs);
        EXPECT_EQ(project().IsModified(), c.modified);
        frame.reset();
    }
    // Checked after the loop: only the last case wrote the file.
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(LoggerTabTest, NoBeforeOpeningTakesEffectOnlyWhenAnotherFileIsOpened) {
    makeFrame();
    const fs::path other = program.workFolder() / "other.bprj";
    // other.bprj is saved first so it exists on disk to be opened later.
    project().SetFile(other.string());
    project().SetModified(true);
    screen.answerDialog(other.string());
    frame->SaveAsFileClicked();
    ASSERT_TRUE(fs::exists(other));
    // The project is then renamed to kept.bprj and marked modified without being saved, so the
    // open asks the save question.
    project().SetFile((program.workFolder() / "kept.bprj").string());
    project().SetModified(true);
    TDocDataLoggerProject* before = frame->Project();

    screen.clear();
    // No to the question, then a cancelled open dialog: the shown project stays, still modified,
    // and kept.bprj is not written.
    screen.answer(MsgResult::No);
    screen.answerDialog(std::nullopt);
    frame->OpenFileClicked();
    ASSERT_EQ(screen.openDialogs().size(), 1u);
    EXPECT_EQ(frame->Project(), before);
    EXPECT_TRUE(project().IsModified()) << "the open dialog was cancelled";
    EXPECT_FALSE(fs::exists(program.workFolder() / "kept.bprj"));

    // No again, and this time other.bprj is chosen. The frame's title shows the opened file, and
    // kept.bprj is still not written.
    screen.answer(MsgResult::No);
    screen.answerDialog(other.string());
    frame->OpenFileClicked();
    EXPECT_EQ(frame->GroupBox1a->title().toStdString(), "other.bprj");
    EXPECT_FALSE(fs::exists(program.workFolder() / "kept.bprj")) << "No writes nothing";
}

TEST_F(LoggerTabTest, OneOpenRefillsEachChannelViewOnceAndShowsATextThatIsNoNumberOnce) {
    // The name the open gives the project, its 2024 reaching the channels first and then the
    // container: each channel view reads the samples once, and a value it cannot draw is said once.
    const fs::path file = program.workFolder() / "units.bprj";
    {
        // The file is built with a separate project writing its logs into its own folder, so the
        // frame's own log files are not touched.
        fs::create_directories(program.workFolder() / "saved");
        TDocDataLoggerProject saved;
        saved.SetLogFolder(program.workFolder() / "saved");
        saved.Open("");
        const std::vector<std::pair<std::string, std::vector<std::string>>> channels = {
            {"100001", {"1.5", "21.246 l/min", "2.5"}}, {"100002", {"3", "4", "5"}}};
        for (const auto& [serial, texts] : channels) {
            TDocDataLogger* channel = saved.AddChannel(serial);
            channel->SetProperty(TDocLoggerChannel::PropChannelOnOff, true);
            channel->AddNewSignal("FlowIst");
            // GetSignal gives a copy here, so the changed set-up has to be written back with
            // SetSignal.
            TSignalSetup setup = channel->GetSignal(0);
            setup.ShowInView = true;
            channel->SetSignal(0, setup);
            ASSERT_TRUE(channel->WriteLogHeader());
            for (std::size_t i = 0; i < texts.size(); ++i) {
                TDataLogValue sample;
                // Samples one second apart, starting at X 45000.5.
                sample.SetX(45000.5 + static_cast<double>(i) * kOneSecond);
                sample.SetY("FlowIst", texts[i]);
                channel->AddLoggedValue(sample, true);
            }
        }
        ASSERT_TRUE(saved.SaveAs(file.string()));
    }
    makeFrame();
    screen.clear();
    openFile(file);
    QApplication::processEvents();

    ASSERT_EQ(project().GetChannelCount(), 2);
    const std::vector<TViewChannel*>& views = frame->Container()->ChannelViews();
    ASSERT_EQ(views.size(), 2u);
    // Exactly one box for the bad text, quoting it, although the text is in the file once and two
    // views exist.
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_NE(screen.boxes()[0].text.find("21.246 l/min"), std::string::npos) << screen.boxes()[0].text;
    for (std::size_t v = 0; v < views.size(); ++v) {
        // Each view was refilled from the samples once during the open and drew all three samples.
        EXPECT_EQ(views[v]->RefillCount(), 1u) << "view " << v;
        EXPECT_EQ(views[v]->DrawnCount(), 3u) << "view " << v;
    }

    // A later 2024 of the project (a changed set-up) reaches the channels and then the container:
    // the views hold every sample already and read none again.
    project().UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
    QApplication::processEvents();
    for (std::size_t v = 0; v < views.size(); ++v) {
        EXPECT_EQ(views[v]->RefillCount(), 1u) << "view " << v;
        EXPECT_EQ(views[v]->DrawnCount(), 3u) << "view " << v;
    }
}

// A file's bytes up to a block boundary, then a read error: the file gives nothing more.
class FailingFileBuffer : public std::streambuf {
public:
    // Only the first failAt bytes are kept, failAt capped at the string's size. The get area
    // covers them, so reads up to that point succeed without calling underflow.
    FailingFileBuffer(std::string bytes, std::size_t failAt) : bytes_(std::move(bytes)) {
        bytes_.resize(std::min(failAt, bytes_.size()));
        setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
    }

protected:
    // Any read past the kept bytes throws, the way a failing disk read would end the file.
    int_type underflow() override { throw std::ios_base::failure("the disk gave no more bytes"); }
    // Only a seek to offset 0 from the beginning is supported, and it resets the get area to the
    // first byte. Any other seek returns -1, which streams treat as failure.
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode) override {
        if (offset != 0 || direction != std::ios_base::beg)
            return pos_type(off_type(-1));
        setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
        return pos_type(0);
    }
    // seekpos goes through seekoff, so only position 0 succeeds.
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }

private:
    std::string bytes_;
};

// An istream over a FailingFileBuffer the stream owns.
class FailingFile : public std::istream {
public:
    // The base istream is built before buffer_ exists, so it starts with no buffer. rdbuf then
    // attaches the member, and rdbuf also clears the stream state.
    FailingFile(std::string bytes, std::size_t failAt) : std::istream(nullptr), buffer_(std::move(bytes), failAt) {
        rdbuf(&buffer_);
    }

private:
    FailingFileBuffer buffer_;
};

// A project file that cannot be read whole (a read error at a block boundary: before the first block,
// or in the data section once the channels were read) leaves the shown project as it was, with its
// channels, samples, views and log files, and the frame says so; the same file read whole then
// replaces it.
TEST_F(LoggerTabTest, AFileThatCannotBeReadWholeLeavesTheShownProjectAndSaysSo) {
    // 65536 bytes: the read fails either at the start of the file or after one such block.
    constexpr std::size_t kBlock = std::size_t{1} << 16;
    const auto write = [&](const fs::path& file, const std::string& serial, std::size_t samples) {
        // Each saved project gets its own log folder, so the shown project's log file cannot be
        // overwritten by the large one.
        const fs::path folder = program.workFolder() / ("saved-" + serial);
        fs::create_directories(folder);
        TDocDataLoggerProject saved;
        saved.SetLogFolder(folder);
        saved.Open("");
        TDocDataLogger* channel = saved.AddChannel(serial);
        channel->SetProperty(TDocLoggerChannel::PropChannelOnOff, true);
        channel->AddNewSignal("FlowIst");
        ASSERT_TRUE(channel->WriteLogHeader());
        for (std::size_t i = 0; i < samples; ++i) {
            TDataLogValue sample;
            sample.SetX(45000.5 + static_cast<double>(i) * kOneSecond);
            sample.SetY("FlowIst", std::to_string(1000 + i) + ".25");
            channel->AddLoggedValue(sample, true);
        }
        ASSERT_TRUE(saved.SaveAs(file.string()));
    };
    const fs::path shown = program.workFolder() / "shown.bprj";
    const fs::path large = program.workFolder() / "large.bprj";
    write(shown, "100001", 3);
    // 6000 samples make the large file bigger than two blocks, which the next line asserts, so
    // failing after one block fails inside the data.
    write(large, "100002", 6000);
    ASSERT_GT(fs::file_size(large), 2 * kBlock);

    makeFrame();
    openFile(shown);
    TDocDataLoggerProject* before = frame->Project();
    ASSERT_EQ(project().GetChannelCount(), 1);
    const fs::path log = project().GetChannel(0)->GetLogFilePath();
    const std::string logBefore = readFile(log);
    // 1002.25 is the third sample's value (1000 + 2), so the shown project's log holds its samples
    // before any failed open.
    ASSERT_NE(logBefore.find("1002.25"), std::string::npos);

    struct Case {
        const char* what;
        std::size_t failAt;
    };
    for (const Case& c : {Case{"before the first block", 0}, Case{"after the first block", kBlock}}) {
        SCOPED_TRACE(c.what);
        const std::string bytes = readFile(large);
        // The file source gives a FailingFile for the large file's path and an ordinary binary
        // ifstream for every other path.
        CDocumentFileSource failing([&](const std::string& path) -> std::unique_ptr<std::istream> {
            if (path == large.string())
                return std::make_unique<FailingFile>(bytes, c.failAt);
            return std::make_unique<std::ifstream>(path, std::ios::binary);
        });
        screen.clear();
        openFile(large);
        // Posted and pending events are handled, so work queued by the failed open has run before
        // the checks.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();

        ASSERT_EQ(screen.boxes().size(), 1u);
        // The box text is followed by the file's full path on its own line.
        EXPECT_EQ(screen.boxes()[0].text, GetText(1851) + "\n" + large.string());
        EXPECT_EQ(frame->Project(), before);
        ASSERT_EQ(project().GetChannelCount(), 1);
        EXPECT_EQ(project().GetChannel(0)->GetSerialNumber(), "100001");
        EXPECT_EQ(project().GetChannel(0)->GetValueCount(), 3u);
        EXPECT_EQ(frame->GroupBox1a->title().toStdString(), "shown.bprj");
        EXPECT_EQ(frame->Container()->ChannelViews().size(), 1u);
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(readFile(log), logBefore) << "the shown project's log file";
        // No ".reading" entry remains in the work folder after the failed open.
        EXPECT_FALSE(fs::exists(program.workFolder() / ".reading"));
    }

    // Read whole, the file replaces the shown project, and its log file takes the place of the old one.
    screen.clear();
    // The same file opened here, outside the loop, is read whole and replaces the shown project
    // without a box.
    openFile(large);
    EXPECT_TRUE(screen.boxes().empty());
    ASSERT_EQ(project().GetChannelCount(), 1);
    EXPECT_EQ(project().GetChannel(0)->GetValueCount(), 6000u);
    EXPECT_EQ(frame->GroupBox1a->title().toStdString(), "large.bprj");
    // 6999.25 is the last sample's value, 1000 + 5999, so the log now belongs to the large
    // project.
    EXPECT_NE(readFile(project().GetChannel(0)->GetLogFilePath()).find("6999.25"), std::string::npos);
    EXPECT_FALSE(fs::exists(program.workFolder() / ".reading"));
}

TEST_F(LoggerTabTest, ALanguageSwitchRelabelsTheTreeTheColoursTheSignalListAndTheDatesShown) {
    listDevice("111111", 6);
    makeFrame();
    TDocDataLogger* channel = newChannel("111111");
    ASSERT_NE(channel, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree().SignalSetup()->isVisible(); }, kWaitMs));
    saveSignal("FlowIst");
    TViewSetupSignal& signal = *tree().SignalSetup();
    TViewXSetup& run = *tree().RunSetup();
    // QTreeWidgetItemIterator walks every item, children included, so signal nodes are collected
    // along with channels.
    const auto treeTexts = [&] {
        QStringList texts;
        for (QTreeWidgetItemIterator it(tree().TreeView1); *it; ++it)
            texts << (*it)->text(0);
        return texts;
    };
    const auto qs = [](int text) { return QString::fromStdString(GetText(text)); };
    CChannelTable table;
    // A one-sample table, so the model's row 1 holds the first sample's time cell; the test reads
    // its date part.
    table.Reset({"Zeit", "FlowIst"});
    table.AppendRow(EncodeDateTime({2026, 12, 13, 8, 5, 7, 9}), {1.0});
    TChannelTableModel model;
    model.Replace(table);

    const std::pair<const char*, const char*> languages[] = {
        {"EN", "12/13/26"}, {"KR", "26. 12. 13."}, {"DE", "13.12.26"}};
    for (const auto& [language, date] : languages) {
        SCOPED_TRACE(language);
        SetLanguage(language);
        // UpdateLanguage must relabel the existing tree, colour list and combo; the tree is
        // checked without being rebuilt.
        frame->UpdateLanguage();
        // The tree as it stands, not rebuilt.
        EXPECT_TRUE(treeTexts().contains(qs(605))) << treeTexts().join('|').toStdString();
        EXPECT_EQ(signal.clbColor->itemText(2), qs(1605));
        EXPECT_EQ(signal.clbColor->itemText(12), qs(1615));
        tree().SelectNode(nodeOf(channel));
        // The signal frame opened for a new signal lists its entries in the new language; it is
        // cancelled again, which removes the new signal.
        tree().muiAddSignalClick();
        ASSERT_TRUE(signal.isVisible());
        EXPECT_GE(signal.cboSignals->findText(qs(1602)), 0);
        signal.btnCancelClick();
        run.dtpStartDate->setDate(QDate(2026, 12, 13));
        EXPECT_EQ(run.dtpStartDate->text().toStdString(), date);
        // The table's time cell starts with the date in the language's format, followed by a space
        // and the time.
        EXPECT_TRUE(model.data(model.index(1, 0)).toString().startsWith(QString::fromUtf8(date) + " "));
    }
    // The loop ends in DE, so these two texts are read in that language.
    EXPECT_EQ(qs(1602).toStdString(), "Analogeingang");
    EXPECT_EQ(qs(1615).toStdString(), "Blau");
}

// ---------------------------------------------------------------- end to end

class LoggerTabEndToEnd : public LoggerTabTest {
protected:
    void SetUp() override {
        LoggerTabTest::SetUp();
        // The driver wait is replaced by one that returns at once, and TearDown puts back the
        // default with nullptr.
        drivers::SetDriverWaitForTesting([](unsigned) {});
        sim::BusDescription description;
        // Two instruments at addresses 1 and 2 with serial numbers 100001 and 100002; the plant
        // adds no noise.
        for (int a = 1; a <= 2; ++a) {
            sim::InstrumentConfig config;
            config.address = static_cast<std::uint8_t>(a);
            config.serial = static_cast<std::uint32_t>(100000 + a);
            description.instruments.push_back(config);
        }
        description.plant.noise = 0.0;
        instruments = description.build(bus, program.builtDatabase, simClock);
        // The simulated bus must start, or the test stops here with its last error.
        ASSERT_TRUE(bus.start()) << bus.lastError();
        for (int a = 1; a <= 2; ++a) {
            const std::string serial = std::to_string(100000 + a);
            // Each driver talks to the bus through its path. Its raw pointer is kept for register
            // addresses, while the container owns the driver.
            auto device = std::make_unique<CDeviceDravo6>(a, CInterfaceSettings(bus.path()), false);
            device->setSerialNumber(serial, false);
            // On, as a search lists it: nothing is sent to an instrument that is off.
            device->setDeviceIsOn(true);
            drivers.push_back(device.get());
            ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice(serial, a, 6, std::move(device)));
        }
    }
    void TearDown() override {
        // Teardown runs in reverse: frame, then the base, then the driver wait, and the bus last,
        // after nothing uses it any more.
        frame.reset();
        LoggerTabTest::TearDown();
        drivers::SetDriverWaitForTesting(nullptr);
        bus.stop();
    }

    // The set-points written to the slave, in the order of the request log, from `from` on.
    std::vector<float> setpointWrites(int slave, std::size_t from = 0) const {
        // Keeps each write of two registers at the FlowSoll register to that slave, taken in log
        // order; entries before from are skipped.
        std::vector<float> result;
        const auto log = bus.requestLog();
        for (std::size_t i = from; i < log.size(); ++i) {
            const sim::ModbusRequest& r = log[i];
            // Function 16 is Modbus Write Multiple Registers. The register address is taken from
            // the first driver for both slaves.
            if (r.slave != slave || r.function != 16 || r.start != drivers[0]->getRegisterAddress(FlowSoll) ||
                r.values.size() != 2)
                continue;
            // The high word comes first. Its bits are copied into a float: 10.0f arrives as 0x4120
            // then 0x0000.
            const std::uint32_t bits = (std::uint32_t{r.values[0]} << 16) | r.values[1];
            float value = 0;
            std::memcpy(&value, &bits, sizeof value);
            result.push_back(value);
        }
        return result;
    }
    // The stepped clock is shared with the simulated instruments built from the bus description.
    std::shared_ptr<sim::SteppedClock> simClock = std::make_shared<sim::SteppedClock>();
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    std::vector<CDeviceDravo6*> drivers;
};

// An ISetpointField that keeps its text in a string; focusing and marking do nothing.
class Field : public ISetpointField {
public:
    std::string text() const override { return value; }
    void setText(const std::string& text) override { value = text; }
    void focusAndSelectAll() override {}
    void markUnconfirmed(bool) override {}
    std::string value;
};

TEST_F(LoggerTabEndToEnd, BuildRunSaveReopenAndRunAgain) {
    makeFrame();
    TDocDataLogger* first = newChannel("100001");
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree().SignalSetup()->isVisible(); }, kWaitMs));
    // Channel 1 gets a three-step script on FlowSoll; channel 2 gets FlowIst and Temperatur
    // without a script.
    saveSignal("FlowSoll", {"STEP 10", "STEP 20", "STEP 30"});
    TDocDataLogger* second = newChannel("100002");
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree().SignalSetup()->isVisible(); }, kWaitMs));
    saveSignal("FlowIst");
    tree().SelectNode(nodeOf(second));
    tree().muiAddSignalClick();
    ASSERT_TRUE(tree().SignalSetup()->isVisible());
    saveSignal("Temperatur");
    ASSERT_EQ(first->GetSetpointList(), (std::vector<float>{10, 20, 30}));
    ASSERT_EQ(second->GetSignalCount(), 2u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetRunState() == 2; }, kWaitMs))
        << "ready once a channel has a signal";

    // A set-point for channel 2 entered during the run is handed to the recording.
    CContainerCommDevices devices;
    Field field;
    // The set-point entry is handed the frame, so a value entered during the run goes to the
    // recording instead of straight to the instrument.
    CSetpointEntry entry(window, devices, CInstrumentOwners::Instance(), field);
    entry.HandOver = frame.get();
    CDeviceContainer::getInstance()->setSelectedDevice("100002");
    // The request log is cleared before Start, so setpointWrites sees only this run's writes.
    bus.clearRequestLog();
    frame->Container()->BtnStartClick();
    // State 1 while the run is on; the window's communication state and the disabled tree are
    // checked right after Start.
    EXPECT_EQ(frame->GetRunState(), 1);
    EXPECT_EQ(window.commState, 8);
    EXPECT_FALSE(tree().TreeView1->isEnabled()) << "2037";
    entry.WriteSetpoint("5");
    // The value is held as a pending write for the selected instrument, 100002, and reaches slave
    // 2 as the only set-point it gets.
    EXPECT_EQ(project().GetPendingWrite().serial, "100002");
    waitUntilStopped();
    EXPECT_EQ(setpointWrites(1), (std::vector<float>{10, 20, 30}));
    EXPECT_EQ(setpointWrites(2), (std::vector<float>{5}));
    // Three values for three set-points: the pass after the list is used up ends the run without a
    // sample.
    EXPECT_EQ(first->GetValueCount(), 3u) << "the fourth pass ends the run and keeps nothing";
    EXPECT_EQ(window.commState, 3) << "polling resumes";
    EXPECT_TRUE(tree().TreeView1->isEnabled()) << "2038";

    // Save As, then Open.
    const fs::path file = program.workFolder() / "e2e.bprj";
    screen.answerDialog(file.string());
    frame->SaveAsFileClicked();
    ASSERT_TRUE(fs::exists(file));
    EXPECT_FALSE(project().IsModified());
    screen.answerDialog(file.string());
    frame->OpenFileClicked();
    // The opened file's name shows in the frame's title.
    EXPECT_EQ(frame->GroupBox1a->title().toStdString(), "e2e.bprj");
    ASSERT_EQ(project().GetChannelCount(), 2);
    TDocDataLogger* reopened = project().GetChannel(0);
    EXPECT_EQ(reopened->GetSerialNumber(), "100001");
    EXPECT_TRUE(reopened->HasSignal("FlowSoll"));
    EXPECT_EQ(reopened->GetScriptLines(), (std::vector<std::string>{"STEP 10", "STEP 20", "STEP 30"}));
    EXPECT_EQ(reopened->GetValueCount(), 3u);
    // The channel's view, attached while the file was read, took every sample read.
    ASSERT_FALSE(frame->Container()->ChannelViews().empty());
    // The view of the reopened channel took the three samples while the file was read.
    EXPECT_EQ(frame->Container()->ChannelViews()[0]->TableModel()->Table().SampleCount(), 3u);
    // Its chart and its table show the file's values and times: the chart draws the table's columns.
    {
        TViewChannel* view = frame->Container()->ChannelViews()[0];
        const CChannelTable& table = view->TableModel()->Table();
        const TDataLogValues samples = reopened->GetValues();
        CChartSeries& line = view->Chart2->series(0);
        ASSERT_EQ(line.count(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(line.point(i).x, samples[i].GetX());
            // The series points lie at the samples' X with Y 10, 20 and 30. Table cell (1, 2 + i)
            // holds the same value as text.
            EXPECT_EQ(line.point(i).y, 10.0 * static_cast<double>(i + 1));
            EXPECT_EQ(table.CellText(1, 2 + i), std::to_string(10 * (i + 1)));
        }
        EXPECT_EQ(line.maximumValue(), 30.0);
    }
    EXPECT_TRUE(reopened->GetSetpointList().empty()) << "the file keeps the script, not the list";
    EXPECT_TRUE(project().GetChannel(1)->HasSignal("FlowIst"));
    EXPECT_TRUE(project().GetChannel(1)->HasSignal("Temperatur"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetRunState() == 2; }, kWaitMs));
    bus.clearRequestLog();
    frame->Container()->BtnStartClick();
    waitUntilStopped();
    // The second run writes 10, 20, 30 again, so Start computed the list anew from the script kept
    // in the file.
    EXPECT_EQ(setpointWrites(1), (std::vector<float>{10, 20, 30}));
}

TEST_F(LoggerTabEndToEnd, TheTableShownDuringARunFollowsItsRowsAndShowsWhatWentToTheInstrument) {
    makeFrame();
    TDocDataLogger* channel = newChannel("100001");
    ASSERT_NE(channel, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree().SignalSetup()->isVisible(); }, kWaitMs));
    std::vector<std::string> script;
    // Forty steps, STEP 1 to STEP 40, give forty samples: more than the table shows at once.
    for (int i = 1; i <= 40; ++i)
        script.push_back("STEP " + std::to_string(i));
    saveSignal("FlowSoll", script);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetRunState() == 2; }, kWaitMs));
    TViewChannel* view = nullptr;
    for (TViewChannel* v : frame->Container()->ChannelViews())
        if (v->GetDocument() == channel)
            view = v;
    ASSERT_NE(view, nullptr);
    // The channel view switches to its table, which is checked to be visible before the run.
    view->SpeedListe->click();
    ASSERT_TRUE(view->StringGrid1->isVisible());

    bus.clearRequestLog();
    frame->Container()->BtnStartClick();
    waitUntilStopped();
    QCoreApplication::processEvents();
    const std::vector<float> written = setpointWrites(1);
    ASSERT_EQ(written.size(), 40u);

    // The table holds the empty row and a row per sample; it followed the last one into view, and the
    // rows on the screen show the set-points the instrument was given, in their order.
    CRowTableView& table = *view->StringGrid1;
    // One empty row plus a row per sample: row 40 holds the 40th sample.
    ASSERT_EQ(table.model()->rowCount(), 1 + 40);
    const QModelIndex last = table.model()->index(40, 1);
    EXPECT_EQ(table.currentIndex().row(), 40);
    ASSERT_TRUE(table.viewport()->rect().contains(table.visualRect(last))) << "the last row is in view";
    // How many whole rows fit the viewport; more than three are needed for the check below to mean
    // anything.
    const int shown = table.viewport()->height() / table.rowHeight();
    ASSERT_GT(shown, 3);
    // Hit-testing each cell's centre proves the row is drawn where it is. Row r must show
    // written[r - 1]: row 1 holds the first sample's set-point. The loop stops before the topmost
    // visible row, which may be only partly shown.
    for (int row = 40; row > 40 - shown + 1; --row) {
        const QRect cell = table.visualRect(table.model()->index(row, 1));
        const QModelIndex under = table.indexAt(cell.center());
        SCOPED_TRACE(row);
        ASSERT_EQ(under.row(), row);
        EXPECT_EQ(under.data().toString().toStdString(), FloatToStr(written[static_cast<std::size_t>(row - 1)]));
    }
    // The view scrolled so the last row is at its bottom: 10 rows shown means rows 31 to 40.
    EXPECT_EQ(table.firstVisibleRow(), 40 - shown + 1);

    // The user goes to the top with the keys: the empty row, then the first sample's set-point.
    table.setFocus();
    // Ctrl+Home goes to the empty top row and Down to row 1, the first sample's row.
    QTest::keyClick(&table, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&table, Qt::Key_Down);
    EXPECT_EQ(table.firstVisibleRow(), 0);
    EXPECT_EQ(table.currentIndex().row(), 1);
    EXPECT_EQ(table.currentIndex().siblingAtColumn(1).data().toString().toStdString(), FloatToStr(written[0]));
}

TEST_F(LoggerTabEndToEnd, ThePassAfterAUsedUpListEndsTheRunWithoutASampleALineOrARow) {
    makeFrame();
    TDocDataLogger* channel = newChannel("100001");
    ASSERT_NE(channel, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree().SignalSetup()->isVisible(); }, kWaitMs));
    saveSignal("FlowSoll", {"STEP 10", "STEP 20", "STEP 30"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetRunState() == 2; }, kWaitMs));
    frame->Container()->BtnStartClick();
    waitUntilStopped();

    // The fourth pass ends the run before it samples: the last set-point was held for an interval.
    const TDataLogValues samples = channel->GetValues();
    ASSERT_EQ(samples.size(), 3u);
    std::string value;
    // Each of the three samples carries a FlowSoll value.
    for (const TDataLogValue& sample : samples)
        EXPECT_TRUE(sample.FindValue("FlowSoll", value));
    EXPECT_EQ(setpointWrites(1), (std::vector<float>{10, 20, 30}));

    std::ifstream log(channel->GetLogFilePath(), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u) << "the header and the three samples";
    // The header row begins with the column names; the last line holds the final set-point 30
    // between tabs.
    EXPECT_EQ(lines[0].rfind("DateTime\tFlowSoll\t ", 0), 0u) << lines[0];
    EXPECT_NE(lines[3].find("\t30\t"), std::string::npos) << lines[3];

    ASSERT_EQ(frame->Container()->ChannelViews().size(), 1u);
    TViewChannel* view = frame->Container()->ChannelViews()[0];
    // Waits until the view has drawn as many samples as the channel holds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->DrawnCount() == samples.size(); }, kWaitMs));
    EXPECT_EQ(view->Chart2->series(0).count(), 3u);
    EXPECT_EQ(view->TableModel()->Table().SampleCount(), 3u) << "no empty row to copy";
    // Cell (1, 2 + 2) is the third sample's value.
    EXPECT_EQ(view->TableModel()->Table().CellText(1, 2 + 2), "30");
}

TEST_F(LoggerTabEndToEnd, TheRecordingRunsUntilTheLongestScriptIsUsedUp) {
    struct Case {
        const char* what;
        std::vector<std::string> first, second; // the scripts of channels 1 and 2
    };
    // The channels' scripts differ in length, so their set-point lists differ in size and the
    // shorter channel keeps recording past its list's end.
    const Case cases[] = {
        {"the second shorter", {"STEP 10", "STEP 20", "STEP 30", "STEP 40"}, {"STEP 5"}},
        {"the first shorter", {"STEP 10"}, {"STEP 5", "STEP 6", "STEP 7"}},
        {"a ramp after a wait", {"RAMP 10, 2"}, {"WAIT 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeFrame();
        TDocDataLogger* first = newChannel("100001");
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tree().SignalSetup()->isVisible(); }, kWaitMs));
        saveSignal("FlowSoll", c.first);
        TDocDataLogger* second = newChannel("100002");
        ASSERT_NE(second, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tree().SignalSetup()->isVisible(); }, kWaitMs));
        saveSignal("FlowSoll", c.second);
        // Both channels also record Temperatur, so every sample holds a read value beside the
        // set-point.
        for (TDocDataLogger* channel : {first, second}) {
            tree().SelectNode(nodeOf(channel));
            tree().muiAddSignalClick();
            ASSERT_TRUE(tree().SignalSetup()->isVisible());
            saveSignal("Temperatur");
        }
        const std::vector<float> firstList = first->GetSetpointList();
        const std::vector<float> secondList = second->GetSetpointList();
        ASSERT_NE(firstList.size(), secondList.size());
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetRunState() == 2; }, kWaitMs));

        bus.clearRequestLog();
        frame->Container()->BtnStartClick();
        waitUntilStopped();
        EXPECT_EQ(setpointWrites(1), firstList);
        EXPECT_EQ(setpointWrites(2), secondList);
        const std::size_t longest = std::max(firstList.size(), secondList.size());
        for (TDocDataLogger* channel : {first, second}) {
            const TDataLogValues samples = channel->GetValues();
            const std::size_t written = channel->GetSetpointList().size();
            // Each channel records as many samples as the longest list holds.
            ASSERT_EQ(samples.size(), longest) << channel->GetSerialNumber() << " records to the end";
            const std::vector<float> list = channel->GetSetpointList();
            for (std::size_t i = 0; i < samples.size(); ++i) {
                std::string text;
                // Past its list the channel reads the set-point the instrument holds: the last written.
                ASSERT_TRUE(samples[i].FindValue("FlowSoll", text))
                    << channel->GetSerialNumber() << " sample " << i << ": a set-point on every sample";
                // Past its list the value repeats the last written one: with the second list {5}
                // and four samples, all four read 5.
                EXPECT_FLOAT_EQ(static_cast<float>(TextToDoubleSilent(text)), list[std::min(i, written - 1)])
                    << channel->GetSerialNumber() << " sample " << i;
            }
            const std::string log = readFile(channel->GetLogFilePath());
            // Header plus one line per sample, each ended by '\n'.
            EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), static_cast<long>(longest + 1))
                << "the header and a line per sample";
        }
        for (TDocDataLogger* channel : {first, second}) {
            std::string temperature;
            // The last sample of each channel holds a temperature as well.
            EXPECT_TRUE(channel->GetValues().back().FindValue("Temperatur", temperature));
        }
        frame.reset();
    }
}

TEST_F(LoggerTabEndToEnd, AScriptComputedAtAnotherSampleRateRunsAtItsWrittenTimes) {
    makeFrame();
    TDocDataLogger* channel = newChannel("100001");
    ASSERT_NE(channel, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree().SignalSetup()->isVisible(); }, kWaitMs));
    // Default interval 0.1 s, so WAIT 3 becomes about 30 entries and the list holds more than 20.
    ASSERT_EQ(CSignalSetupLogic::IntervalSeconds(project().GetPropertyDouble("SampleRate")), 0.1);
    saveSignal("FlowSoll", {"STEP 10", "WAIT 3", "STEP 20"});
    ASSERT_GT(channel->GetSetpointList().size(), 20u) << "computed at 0.1 s";

    TViewXSetup& setup = *tree().RunSetup();
    setup.ShowView();
    // The interval is raised to 0.5 s after the list was computed, and the run must still take the
    // script's written times.
    setup.txtSampleRate->setText("0.5");
    setup.btnSaveXClick();
    ASSERT_EQ(CSignalSetupLogic::IntervalSeconds(project().GetPropertyDouble("SampleRate")), 0.5);

    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetRunState() == 2; }, kWaitMs));
    bus.clearRequestLog();
    frame->Container()->BtnStartClick();
    waitUntilStopped();
    // 3 s at 0.5 s a sample is 6 samples.
    EXPECT_EQ(setpointWrites(1), (std::vector<float>{10, 10, 10, 10, 10, 10, 20}))
        << "WAIT 3 lasts 6 samples of 0.5 s after the STEP";
}

// A channel whose instrument failed is left out of the stack and greyed in the tree at the next
// rebuild; the Start that re-arms it (its instrument answers again) shows its chart and its tree node
// live again, and for every live channel the chart's points, the table's rows and the log's lines
// are the same samples.
TEST_F(LoggerTabEndToEnd, AChannelReArmedAtStartShowsItsChartAndItsTreeNodeAgain) {
    makeFrame();
    TDocDataLogger* first = newChannel("100001");
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree().SignalSetup()->isVisible(); }, kWaitMs));
    saveSignal("FlowSoll", {"STEP 40", "WAIT 2"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetRunState() == 2; }, kWaitMs));
    // Finds the view shown for a channel document, or nullptr.
    const auto viewOf = [&](const TDocument* channel) -> TViewChannel* {
        for (TViewChannel* view : frame->Container()->ChannelViews())
            if (view->GetDocument() == channel)
                return view;
        return nullptr;
    };
    // The pictures of the channel's own node and its signal nodes, so one channel with one signal
    // gives two.
    const auto pictures = [&](const TDocument* channel) {
        std::vector<int> found;
        for (const CProjectTreeNodes::Node& node : tree().Nodes().All())
            if (node.level >= 1 && node.data == channel)
                found.push_back(node.picture);
        return found;
    };

    // The instrument stops answering mid-run: the only channel failed, the run ends with its notice.
    frame->Container()->BtnStartClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->GetValueCount() >= 2; }, kWaitMs));
    // Slave 1 stops answering after at least two samples. The run ends, the channel is switched
    // off, then the fault is cleared and the notices closed.
    bus.injectFault(1, sim::Fault::noReply(0));
    waitUntilStopped();
    ASSERT_FALSE(first->GetChannelOnOff());
    bus.clearFaults(1);
    screen.closeNotices();

    // A second channel: its rebuild leaves the failed one out, its node greyed.
    TDocDataLogger* second = newChannel("100002");
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree().SignalSetup()->isVisible(); }, kWaitMs));
    saveSignal("FlowIst");
    // Saving the second channel rebuilds the stack: the failed channel's view is off and hidden,
    // and both its nodes show the disabled picture.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->Container()->ChannelViews().size() == 2u; }, kWaitMs));
    ASSERT_NE(viewOf(first), nullptr);
    EXPECT_FALSE(viewOf(first)->IsChannelOn());
    EXPECT_TRUE(viewOf(first)->isHidden());
    EXPECT_EQ(pictures(first), (std::vector<int>{CProjectTreeNodes::kDisabled, CProjectTreeNodes::kDisabled}));

    // No answers the save question for the earlier recording, so Start goes ahead.
    screen.answer(MsgResult::No); // the first recording is not kept
    frame->Container()->BtnStartClick();
    ASSERT_EQ(frame->GetRunState(), 1);
    EXPECT_TRUE(first->GetChannelOnOff()) << "re-armed";
    // By the stack's own rebuild that the re-arm queues, not only after some later one.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return viewOf(first) && viewOf(first)->IsChannelOn() && viewOf(first)->isVisible(); }, 2000))
        << "its chart is stacked again";
    EXPECT_EQ(frame->Container()->VisibleCount(), 2);
    EXPECT_EQ(pictures(first), (std::vector<int>{CProjectTreeNodes::kEnabled, CProjectTreeNodes::kEnabled}));
    waitUntilStopped();

    for (TDocDataLogger* channel : {first, second}) {
        SCOPED_TRACE(channel->GetSerialNumber());
        TViewChannel* view = viewOf(channel);
        ASSERT_NE(view, nullptr);
        const std::size_t samples = channel->GetValueCount();
        ASSERT_GT(samples, 2u);
        const std::string log = readFile(channel->GetLogFilePath());
        // For each live channel the log's lines, the table's samples and the chart's points agree,
        // and each point's X is its sample's X.
        EXPECT_EQ(static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n')), samples + 1)
            << "the header and a line per sample";
        EXPECT_EQ(view->TableModel()->Table().SampleCount(), samples);
        EXPECT_EQ(view->Chart2->series(0).count(), samples);
        const TDataLogValues values = channel->GetValues();
        for (std::size_t i = 0; i < samples; ++i)
            ASSERT_EQ(view->Chart2->series(0).point(i).x, values[i].GetX()) << i;
    }
}

TEST_F(LoggerTabEndToEnd, StartAsksBeforeItReplacesAnUnsavedRecording) {
    struct Case {
        const char* what;
        MsgResult answer;
        bool starts;
        bool saved;
    };
    const Case cases[] = {
        {"Cancel keeps the recording", MsgResult::Cancel, false, false},
        {"No records anew", MsgResult::No, true, false},
        {"Yes saves, then records anew", MsgResult::Yes, true, true},
    };
    const fs::path file = program.workFolder() / "kept.bprj";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is removed each pass, so its existence shows whether this pass saved.
        fs::remove(file);
        makeFrame();
        TDocDataLogger* channel = newChannel("100001");
        ASSERT_NE(channel, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tree().SignalSetup()->isVisible(); }, kWaitMs));
        saveSignal("FlowSoll", {"STEP 10", "STEP 20"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetRunState() == 2; }, kWaitMs));
        frame->Container()->BtnStartClick();
        waitUntilStopped();
        ASSERT_EQ(channel->GetValueCount(), 2u);
        // The project gets a file name without being saved, so the question names kept.bprj.
        project().SetFile(file.string());
        const std::string log = readFile(channel->GetLogFilePath());

        screen.clear();
        screen.answer(c.answer);
        bus.clearRequestLog();
        // The second Start asks before replacing the unsaved recording: Cancel leaves state 2, No
        // and Yes start (state 1).
        frame->Container()->BtnStartClick();
        ASSERT_EQ(screen.boxes().size(), 1u);
        EXPECT_EQ(screen.boxes()[0].text, GetText(146) + "\nkept.bprj");
        EXPECT_EQ(screen.boxes()[0].buttons, MsgButtons::YesNoCancel);
        EXPECT_EQ(frame->GetRunState(), c.starts ? 1 : 2);
        waitUntilStopped();
        EXPECT_EQ(fs::exists(file), c.saved);
        if (c.starts) {
            EXPECT_EQ(setpointWrites(1), (std::vector<float>{10, 20}));
        } else {
            // Without a start nothing is written, the two samples and the log stay as they were,
            // and the project is still modified.
            EXPECT_TRUE(setpointWrites(1).empty());
            EXPECT_EQ(channel->GetValueCount(), 2u);
            EXPECT_EQ(readFile(channel->GetLogFilePath()), log) << "the log file is not restarted";
            EXPECT_TRUE(project().IsModified());
        }
        frame.reset();
    }
}

TEST_F(LoggerTabEndToEnd, ATimedRunWhoseEndTimeHasPassedOrLiesAtItsStartDoesNotStart) {
    struct Case {
        const char* what;
        std::optional<int> endInSeconds;   // the end time from now, when one is set
        std::optional<int> startInSeconds; // the start time from now, when one is set
        bool starts;
        // The GetText id of the box a refused start shows.
        int refusal = 0; // the box of a run that does not start
    };
    const Case cases[] = {
        {"an end an hour ago", -3600, std::nullopt, false, 1683},
        {"an end a minute ago", -60, std::nullopt, false, 1683},
        {"an end an hour ahead", 3600, std::nullopt, true},
        {"no end time", std::nullopt, std::nullopt, true},
        {"an end a minute before the start", 3600, 3660, false, 1743},
        {"an end at the start", 3600, 3600, false, 1743},
        {"a start and an end that have both passed, the end first", -3600, -60, false, 1743},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeFrame();
        TDocDataLogger* channel = newChannel("100001");
        ASSERT_NE(channel, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tree().SignalSetup()->isVisible(); }, kWaitMs));
        saveSignal("FlowSoll", {"STEP 10", "STEP 20"});
        TViewXSetup& setup = *tree().RunSetup();
        setup.ShowView();
        setup.rbTimed->setChecked(true);
        // Start and end are set as offsets from one `now`, so "at the start" is exactly the same
        // time.
        const QDateTime now = QDateTime::currentDateTime();
        setup.chkStartDateTime->setChecked(c.startInSeconds.has_value());
        if (c.startInSeconds) {
            const QDateTime start = now.addSecs(*c.startInSeconds);
            setup.dtpStartDate->setDate(start.date());
            setup.dtpStartTime->setTime(start.time());
        }
        setup.chkEndDateTime->setChecked(c.endInSeconds.has_value());
        if (c.endInSeconds) {
            const QDateTime end = now.addSecs(*c.endInSeconds);
            setup.dtpEndDate->setDate(end.date());
            setup.dtpEndTime->setTime(end.time());
        }
        setup.btnSaveXClick();
        // The project stores a non-zero StopLogging or StartLogging exactly when the case set that
        // time.
        ASSERT_EQ(project().GetPropertyDouble("StopLogging") != 0.0, c.endInSeconds.has_value());
        ASSERT_EQ(project().GetPropertyDouble("StartLogging") != 0.0, c.startInSeconds.has_value());
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetRunState() == 2; }, kWaitMs));

        screen.clear();
        bus.clearRequestLog();
        frame->Container()->BtnStartClick();
        // The state is read straight after the click, before any event turn: 1 for a start, 2 for
        // a refusal.
        EXPECT_EQ(frame->GetRunState(), c.starts ? 1 : 2);
        waitUntilStopped();
        if (c.starts) {
            EXPECT_TRUE(screen.boxes().empty());
            EXPECT_EQ(setpointWrites(1), (std::vector<float>{10, 20}));
        } else {
            // A refused start shows one Ok box, writes no set-point, records no sample and leaves
            // the tree enabled.
            ASSERT_EQ(screen.boxes().size(), 1u);
            EXPECT_EQ(screen.boxes()[0].text, GetText(c.refusal));
            EXPECT_EQ(screen.boxes()[0].buttons, MsgButtons::Ok);
            EXPECT_TRUE(setpointWrites(1).empty());
            EXPECT_EQ(channel->GetValueCount(), 0u);
            EXPECT_TRUE(tree().TreeView1->isEnabled()) << "no 2037";
        }
        frame.reset();
    }
}

TEST_F(LoggerTabEndToEnd, ClosingAndOpeningAreRefusedWhileRecording) {
    makeFrame();
    ASSERT_NE(newChannel("100001"), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree().SignalSetup()->isVisible(); }, kWaitMs));
    saveSignal("FlowIst");
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetRunState() == 2; }, kWaitMs));
    frame->Container()->BtnStartClick();
    screen.clear();
    // CanClose refuses while the run is on.
    EXPECT_FALSE(frame->CanClose());
    frame->OpenFileClicked();
    // Two boxes are recorded after the clear; the second carries the refusal text and caption, and
    // no file dialog opens.
    ASSERT_EQ(screen.boxes().size(), 2u);
    EXPECT_EQ(screen.boxes()[1].text, GetText(153));
    EXPECT_EQ(screen.boxes()[1].caption, "getTarvo");
    EXPECT_TRUE(screen.dialogs().empty());
    // The run is stopped and awaited, so the test ends with no worker still running.
    frame->Container()->BtnStopClick();
    waitUntilStopped();
}

} // namespace

} // namespace logger_ui_LoggerTab_test
