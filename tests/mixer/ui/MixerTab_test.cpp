// The mixer tab offscreen: the tree view with its sum panel, menus and set-up frames, and the tab
// frame's caption, save, open and close rules.

#include "mixer/ui/TMixFrame.h"

#include "comm/CInterfaceSettings.h"
#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "drivers/CDeviceDravo6.h"
#include "drivers/DriverWait.h"
#include "foundation/DateTimes.h"
#include "foundation/DocumentMessages.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartSeries.h"
#include "logger/CProjectTreeNodes.h"
#include "mixer/TDocGasLogger.h"
#include "mixer/TMixDocProject.h"
#include "mixer/ui/TMixerTreeView.h"
#include "mixer/ui/TViewGasChannel.h"
#include "mixer/ui/TViewGasLoggerContainer.h"
#include "mixer/ui/TViewSetupGas.h"
#include "mixer/ui/TViewSetupGasSignal.h"
#include "mixer/ui/TXViewOperationModeSetup.h"
#include "shell/CInstrumentOwners.h"
#include "shell/SProjectManager.h"
#include "sim/BusDescription.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"
#include "support/ui/TabFrameTest.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

namespace mixer_ui_MixerTab_test {

namespace fs = std::filesystem;

namespace {

// How long a wait for the simulated line and the workers may take before the test fails.
constexpr int kWaitMs = 60000;

// Fixture for the tab tests. It lists scripted instruments in the device container, builds a
// TMixFrame and reaches the frame's project and tree through it. project(), tree(), channelWith()
// and sumText() dereference frame, so makeFrame must run before them.
class MixerTabTest : public testsupport::TabFrameTest {
protected:
    void TearDown() override {
        // The frame goes first, so the tab and its project are gone before the base class takes
        // down the services they used.
        frame.reset();
        TabFrameTest::TearDown();
    }
    // Each call appends one more scripted instrument under that serial, and it reports itself as a
    // switched-on controller. Two calls with different serials give two instruments that a new
    // channel can pick from.
    ScriptedDevice* listDevice(const std::string& serial, const std::string& gas) {
        auto device = std::make_unique<ScriptedDevice>(serial, 1, 6);
        device->values[34] = gas;
        // What the mix charts read of an instrument.
        device->values[FlowRange] = "10";
        device->values[FlowEinheit] = "ln/min";
        device->controller = true;
        device->setDeviceIsOn(true); // as a search lists it
        // The pointer is taken before the move; the container owns the device afterwards. Tests
        // keep the pointer to switch the device off or to read and clear its calls.
        ScriptedDevice* raw = device.get();
        CDeviceContainer::getInstance()->appendDevice(serial, 1, 6, std::move(device));
        return raw;
    }
    void makeFrame() {
        frame = std::make_unique<TMixFrame>();
        // A fixed size gives every run the same layout, which the geometry checks of the set-up
        // frame rely on; show() lets the isVisible checks mean something.
        frame->resize(785, 371);
        frame->show();
    }
    TMixDocProject& project() { return *frame->Project(); }
    TMixerTreeView& tree() { return *frame->Tree(); }
    // A channel on that instrument with one signal of that share, as a saved file would give it.
    TDocGasLogger* channelWith(const std::string& serial, double share) {
        // Channels are appended in call order: the first call is GetChannel(0), and its node and
        // view come first.
        TDocGasLogger* channel = project().AddChannel(serial);
        channel->SetPropertyByName("ChannelOnOff", true);
        TGasMixSetup signal = channel->AddNewSignal("FlowSoll");
        signal.Percentage = share;
        signal.ShowInView = true;
        // AddNewSignal's result is held here as a TGasMixSetup copy, so the share and ShowInView
        // changed on it only reach the channel through this SetSignal on index 0.
        channel->SetSignal(0, signal);
        return channel;
    }
    // Tests compare this with GetText(1008), a space, the sum with one decimal and " %"; for
    // example 40 and 60.5 give "... 100.5 %".
    std::string sumText() { return tree().LabelSumOfGases->text().toStdString(); }
    // A frame whose project has a channel on 111 (share 40) and on 222 (share 60), saved as pair.mix.
    fs::path savedPairProject() {
        // Builds its own frame, so a test calls this instead of makeFrame. The dialog answer is
        // queued before the click so that SpeichernClick saves to pair.mix.
        listDevice("111", "Air");
        listDevice("222", "N2");
        makeFrame();
        channelWith("111", 40.0);
        channelWith("222", 60.0);
        const fs::path path = program.workFolder() / "pair.mix";
        screen.answerDialog(path.string());
        tree().SpeichernClick();
        return path;
    }

    // Held by the fixture so TearDown can destroy it; a test that wants a fresh frame resets it
    // and calls makeFrame again.
    std::unique_ptr<TMixFrame> frame;
};

TEST_F(MixerTabTest, CaptionTreeAndTheOffRow) {
    makeFrame();
    // A new project has no file yet, so the caption shows the default name with the .mix
    // extension.
    EXPECT_EQ(frame->GroupBox1a->title().toStdString(), "noname.mix");
    ASSERT_GE(tree().TreeView1->topLevelItemCount(), 1);
    EXPECT_EQ(tree().TreeView1->topLevelItem(0)->text(0).toStdString(), GetText(1006));
    EXPECT_EQ(tree().TreeView1->topLevelItem(0)->child(0)->text(0).toStdString(), GetText(1024));
    EXPECT_EQ(tree().Speichern->text().toStdString(), GetText(1039));
    EXPECT_EQ(tree().ButtonOpen->text().toStdString(), GetText(1040));
    EXPECT_TRUE(tree().PanelSum->isVisible());
    EXPECT_EQ(frame->SaveDialog1.defaultExt, "mix");
    EXPECT_EQ(frame->OpenDialog1.filter, "Brastell Projekt Mixtures (*.mix)|*.mix");

    frame->hide();
    // The current grid row's first column says "off", so ShowFrame must leave the hidden tab
    // hidden and show no hourglass. Setting it back to "on" lets the same call show the tab.
    window.grid[{0, window.gridCurrentRow}] = "off";
    frame->ShowFrame();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(screen.hourglassShown());
    window.grid[{0, window.gridCurrentRow}] = "on";
    frame->ShowFrame();
    EXPECT_TRUE(frame->isVisible());
    // Showing the tab adds nothing to the window's menus. The frame keeps its own menu, with three
    // items and no command on any of them.
    EXPECT_TRUE(window.menus.empty()) << "the tab's file menu is not merged";
    ASSERT_EQ(frame->MnuLUT().items.size(), 3u);
    for (const FrameMenuItem& item : frame->MnuLUT().items)
        EXPECT_FALSE(item.command) << item.name << " is bound to nothing";
}

TEST_F(MixerTabTest, SumPanelFollowsTheSharesAndTheMode) {
    listDevice("111", "Air");
    listDevice("222", "N2");
    makeFrame();
    channelWith("111", 40.0);
    // The shares 40 and 60.5 add up to 100.5, which is not 100, so the sum is written in red.
    // Lowering the second share to 60.0 gives 100.0 and black.
    channelWith("222", 60.5);
    project().UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
    EXPECT_EQ(sumText(), GetText(1008) + " 100.5 %");
    EXPECT_EQ(tree().LabelSumOfGases->palette().color(QPalette::WindowText), QColor(Qt::red));
    // GetSignal gives access to the stored signal; the lambda copies it, changes only the share
    // and hands the copy back to SetSignal, so the other fields stay as they were.
    project().GetChannel(1)->SetSignal(0, [&] {
        TGasMixSetup s = *project().GetChannel(1)->GetSignal(0);
        s.Percentage = 60.0;
        return s;
    }());
    // A set-up change alone recomputes the sum; no WM_DOC_UPDATE is needed for the label to
    // follow.
    project().UpdateAllViews(WM_DOC_SETUP_CHANGED, true, nullptr);
    EXPECT_EQ(sumText(), GetText(1008) + " 100.0 %");
    EXPECT_EQ(tree().LabelSumOfGases->palette().color(QPalette::WindowText), QColor(Qt::black));

    // With mix mode 1 the sum panel is hidden, the first child node gets another text, and the
    // channel nodes start with GetText(1037) and a dash instead of the numbered name.
    project().SetProperty(TMixDocProject::PropMixMode, std::int32_t{1});
    project().UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
    EXPECT_FALSE(tree().PanelSum->isVisible());
    EXPECT_EQ(tree().TreeView1->topLevelItem(0)->child(0)->text(0).toStdString(), GetText(1023));
    EXPECT_EQ(
        tree().TreeView1->topLevelItem(0)->child(1)->text(0).toStdString().rfind(GetText(1037) + "-", 0), 0u);
}

TEST_F(MixerTabTest, TheModeFrameShowsItsApplyButtonAndAClickApplies) {
    makeFrame();
    QTreeWidget& view = *tree().TreeView1;
    QTreeWidgetItem* modeNode = view.topLevelItem(0)->child(0);
    ASSERT_NE(modeNode, nullptr);
    // The click goes to the centre of the mode node's rectangle in the viewport, the way a user
    // selects it. That opens the mode frame.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualItemRect(modeNode).center());
    TXViewOperationModeSetup& setup = *tree().ModeSetup();
    ASSERT_TRUE(setup.isVisible());

    // The frame lies inside the tab, and the button wholly inside the frame.
    QWidget& area = *setup.parentWidget();
    // The frame must fit inside the widget it lies in, and each of the three widgets must fit
    // inside the frame once mapped into the frame's coordinates. The bottom edge is printed when
    // the frame does not fit.
    EXPECT_TRUE(area.rect().contains(setup.geometry())) << setup.geometry().bottom();
    for (QWidget* widget : std::initializer_list<QWidget*>{setup.btnSaveX, setup.gbxDataLogXSettings,
                                                           setup.GroupBoxBetriebsModi})
        EXPECT_TRUE(setup.rect().contains(QRect(widget->mapTo(&setup, QPoint(0, 0)), widget->size())))
            << widget->objectName().toStdString();
    // The visible region matching the whole rectangle means no other widget covers any part of the
    // button.
    EXPECT_EQ(setup.btnSaveX->visibleRegion().boundingRect(), setup.btnSaveX->rect());
    EXPECT_EQ(setup.btnSaveX->text().toStdString(), GetText(29));

    // A click on it applies the fields and closes the frame.
    const double before = project().GetPropertyDouble("SampleRate");
    // Any text that makes the stored rate differ is enough; the test does not pin the exact value
    // it becomes.
    setup.txtSampleRate->setText("7");
    QTest::mouseClick(setup.btnSaveX, Qt::LeftButton);
    EXPECT_NE(project().GetPropertyDouble("SampleRate"), before);
    EXPECT_FALSE(setup.isVisible());
}

TEST_F(MixerTabTest, ALanguageSwitchRenamesTheChannelsChartsAndTheSumLabel) {
    listDevice("111", "Air");
    listDevice("222", "N2");
    makeFrame();
    channelWith("111", 40.0);
    channelWith("222", 60.0);
    project().UpdateAllViews(WM_DOC_SETUP_CHANGED, true, nullptr);
    project().UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
    TViewGasLoggerContainer& container = *frame->Container();
    // The channel views need not exist straight after the updates. qWaitFor keeps processing
    // events until both are there or kWaitMs runs out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return container.ChannelViews().size() == 2; }, kWaitMs));
    const std::string germanSum = sumText();
    // The legend and sum text are read before the switch so that afterwards the test can show both
    // have changed.
    const std::string germanLegend = IDTransformer().GetLabel("FlowSoll");
    const auto caption = [&](std::size_t k) {
        return container.ChannelViews()[k]->GroupBox2->title().toStdString();
    };
    const auto legend = [&](std::size_t k) {
        return container.ChannelViews()[k]->Chart2->series(0).title().toStdString();
    };
    EXPECT_EQ(legend(0), germanLegend);
    const std::string language = SLanguageManager::GetLanguage();
    // Asserting a different starting language makes the switch to KR a real change.
    ASSERT_NE(language, "KR");

    SetLanguage("KR");
    frame->UpdateLanguage();
    EXPECT_EQ(sumText(), GetText(1008) + " 100.0 %");
    EXPECT_NE(sumText(), germanSum);
    // A channel name is GetText(37), the channel's number, the gas, a colon and the serial in
    // brackets. The tree node, the project's ChannelName and the view caption must all carry the
    // same new text.
    const std::string first = GetText(37) + " 1 Air: (111)";
    EXPECT_EQ(tree().TreeView1->topLevelItem(0)->child(1)->text(0).toStdString(), first);
    EXPECT_EQ(project().GetChannel(0)->GetPropertyText("ChannelName"), first);
    ASSERT_EQ(container.ChannelViews().size(), 2u);
    EXPECT_EQ(caption(0), first);
    EXPECT_EQ(caption(1), GetText(37) + " 2 N2: (222)");
    EXPECT_EQ(legend(0), IDTransformer().GetLabel("FlowSoll"));
    EXPECT_NE(legend(0), germanLegend);

    // The mode's name for the first channel reaches its chart at once.
    QTreeWidgetItem* modeNode = tree().TreeView1->topLevelItem(0)->child(0);
    QTest::mouseClick(tree().TreeView1->viewport(), Qt::LeftButton, {},
                      tree().TreeView1->visualItemRect(modeNode).center());
    TXViewOperationModeSetup& setup = *tree().ModeSetup();
    ASSERT_TRUE(setup.isVisible());
    // Index 1 of the combo box gives mix mode 1. With channels present the apply asks a question,
    // and the queued No keeps the channels and applies the mode at once.
    setup.ComboBoxTyp->setCurrentIndex(1);
    screen.answer(MsgResult::No); // keep the channels
    QTest::mouseClick(setup.btnSaveX, Qt::LeftButton);
    ASSERT_EQ(project().GetMixMode(), 1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // In mode 1 the caption drops the channel number and is prefixed with GetText(1037)
            // and a dash. The wait also requires the views to have been rebuilt to two.
            return container.ChannelViews().size() == 2 &&
                   caption(0) == GetText(1037) + "-" + GetText(37) + " Air: (111)";
        },
        kWaitMs))
        << caption(0);

    // Puts back the language read at the start, since it was set for more than this frame. The
    // legend returning to its first text shows that UpdateLanguage works in both directions.
    SetLanguage(language);
    frame->UpdateLanguage();
    EXPECT_EQ(legend(0), germanLegend);
}

// The tab's Start button with an instrument of the mix switched off in the grid: one box names it, the
// mix does not start and nothing is asked of either instrument.
TEST_F(MixerTabTest, AStartWithAnInstrumentSwitchedOffNamesItAndAsksNothing) {
    ScriptedDevice* air = listDevice("111", "Air");
    ScriptedDevice* n2 = listDevice("222", "N2");
    makeFrame();
    channelWith("111", 40.0);
    channelWith("222", 60.0);
    project().UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
    QPushButton& start = *frame->Container()->BtnStart;
    // Start only becomes usable some time after the views are updated, so the test waits for it
    // before the grid change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return start.isEnabled(); }, 10000));
    // The instrument is switched off only after Start is enabled, so it is this state, not a
    // missing channel, that makes the click refuse. Clearing the calls and the screen leaves only
    // what the click causes.
    n2->setDeviceIsOn(false);
    air->clearCalls();
    n2->clearCalls();
    screen.clear();
    const std::int32_t stateBefore = project().GetRunState();
    QTest::mouseClick(&start, Qt::LeftButton);
    ASSERT_EQ(screen.boxes().size(), 1u);
    // The one box is GetText(2252) formatted with the serial of the switched-off instrument, 222.
    EXPECT_EQ(screen.boxes()[0].text, FormatIntegers(GetText(2252), {std::string("222")}));
    // Events queued by the click run before the run state and the instruments' calls are checked,
    // so work posted for later would also be caught.
    QApplication::processEvents();
    EXPECT_EQ(project().GetRunState(), stateBefore);
    EXPECT_TRUE(air->calls().empty()) << ::testing::PrintToString(air->calls());
    EXPECT_TRUE(n2->calls().empty()) << ::testing::PrintToString(n2->calls());
}

TEST_F(MixerTabTest, MenusDeletesAndTheRunDisableTheTree) {
    listDevice("111", "Air");
    listDevice("222", "N2");
    makeFrame();
    channelWith("111", 40.0);
    TDocGasLogger* second = channelWith("222", 0.0);
    second->AddNewSignal("FlowIst");
    project().UpdateAllViews(WM_DOC_UPDATE, true, nullptr);

    // A reference, so after the tree is rebuilt below it shows the new nodes.
    const CProjectTreeNodes& nodes = tree().Nodes();
    // Node indices in the tree: -1 is no node, 1 is the mode, 2 is the first channel, 3 is its
    // signal and 4 is the second channel. Each kind maps to its own menu.
    EXPECT_EQ(tree().MenuForNode(-1), tree().pumTreeView);
    EXPECT_EQ(tree().MenuForNode(1), tree().pumXSetup);
    EXPECT_EQ(tree().muiEditX->text().toStdString(), GetText(1022));
    EXPECT_EQ(tree().MenuForNode(4), tree().pumSetupChannel);
    // Node 4 is the second channel, which already has FlowSoll and FlowIst, so in mode 0 Add
    // Signal is off. Node 2 has one signal, so selecting it turns Add Signal back on.
    EXPECT_FALSE(tree().muiAddSignal->isEnabled()) << "mode 0: two signals are the most";
    tree().SelectNode(2);
    EXPECT_EQ(tree().MenuForNode(2), tree().pumSetupChannel);
    EXPECT_TRUE(tree().muiAddSignal->isEnabled());
    EXPECT_EQ(tree().MenuForNode(3), tree().pumSetupSignal);

    // Two instruments, two channels: no new channel.
    tree().muiNewChannelClick();
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(1059));
    EXPECT_EQ(project().GetChannelCount(), 2);

    // Deletes ask nothing.
    screen.clear();
    tree().SelectNode(3);
    tree().muiDeleteSignalClick();
    EXPECT_EQ(project().GetChannel(0)->GetSignalCount(), 0u);
    // LevelOne holds the first-level nodes: the mode and the two channels. Index 2 is the second
    // channel; after its deletion only the mode and one channel remain.
    tree().SelectNode(nodes.LevelOne()[2]);
    tree().muiDeleteChannelClick();
    EXPECT_EQ(project().GetChannelCount(), 1);
    EXPECT_TRUE(screen.boxes().empty());
    EXPECT_EQ(nodes.LevelOne().size(), 2u) << "the tree was rebuilt";

    // Starting disables the whole tree and stopping enables it again. The false argument shows
    // this does not depend on the second parameter being true.
    project().UpdateAllViews(WM_DOC_START, false, nullptr);
    EXPECT_FALSE(tree().TreeView1->isEnabled());
    project().UpdateAllViews(WM_DOC_STOP, false, nullptr);
    EXPECT_TRUE(tree().TreeView1->isEnabled());
}

TEST_F(MixerTabTest, NewChannelSavedOpensTheSignalFrame) {
    listDevice("111", "Air");
    makeFrame();
    tree().muiNewChannelClick();
    // While the channel set-up frame is open the tree is disabled, so no other node can be picked.
    EXPECT_FALSE(tree().TreeView1->isEnabled());
    TViewSetupGas& setup = *tree().ChannelSetup();
    ASSERT_TRUE(setup.isVisible());
    // The row is chosen by its text, because the list's order is not fixed by this test.
    for (int i = 0; i < setup.lstDevice->count(); ++i)
        if (setup.lstDevice->item(i)->text().contains("111"))
            setup.lstDevice->setCurrentRow(i);
    setup.btnSaveClick();
    TDocGasLogger* channel = project().GetChannelBySerial("111");
    ASSERT_NE(channel, nullptr);
    // After the channel is saved, the signal frame opens by itself. The channel then already has
    // one signal named "Neues Signal" and a numbered name built from its gas and serial.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree().SignalSetup()->isVisible(); }, kWaitMs));
    EXPECT_TRUE(channel->HasSignal("Neues Signal"));
    EXPECT_EQ(channel->GetPropertyText("ChannelName"), GetText(37) + " 1 Air: (111)");
}

TEST_F(MixerTabTest, SaveFillsTheNameAndConfirmingWritesTheFile) {
    makeFrame();
    // nullopt answers the dialog as cancelled. The dialog still proposes "noname", and the caption
    // keeps the default.
    screen.answerDialog(std::nullopt);
    tree().SpeichernClick();
    ASSERT_EQ(screen.dialogs().size(), 1u);
    EXPECT_EQ(screen.dialogs()[0].fileName, "noname");
    EXPECT_EQ(frame->GroupBox1a->title().toStdString(), "noname.mix");

    const fs::path path = program.workFolder() / "blend.mix";
    // With a path given, the file is written and the caption takes its file name with the
    // extension.
    screen.answerDialog(path.string());
    tree().SpeichernClick();
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(frame->GroupBox1a->title().toStdString(), "blend.mix");
}

TEST_F(MixerTabTest, RunningOrPausedRefusesClosingAndOpening) {
    makeFrame();
    // In both states each of the three calls (CanClose and the two Opens) refuses with one box
    // carrying GetText(153) and caption "getTarvo", so three boxes per state. The project pointer
    // stays the same and no open dialog appears.
    for (std::int32_t state : {TMixDocProject::kRunMixing, TMixDocProject::kRunPaused}) {
        project().SetRunState(state);
        screen.clear();
        EXPECT_FALSE(frame->CanClose()) << state;
        TMixDocProject* before = frame->Project();
        frame->OpenFileClicked();
        frame->mnuOpenClick();
        EXPECT_EQ(frame->Project(), before);
        EXPECT_TRUE(screen.openDialogs().empty());
        ASSERT_EQ(screen.boxes().size(), 3u);
        for (const auto& box : screen.boxes()) {
            EXPECT_EQ(box.text, GetText(153));
            EXPECT_EQ(box.caption, "getTarvo");
        }
    }
    // Stopped again before TearDown destroys the frame.
    project().SetRunState(TMixDocProject::kRunStopped);
}

TEST_F(MixerTabTest, StoppedWithChangesOnlyCancelRefuses) {
    makeFrame();
    // The project gets a file path, so a Yes to the save question has a file to write to.
    project().SetFile((program.workFolder() / "kept.mix").string());
    struct Case {
        MsgResult answer;
        bool closes;
    };
    // Modified is set again before each answer because a Yes or a No may clear it. Yes and No both
    // let the frame close; only Cancel keeps it.
    for (const Case& c :
         {Case{MsgResult::Yes, true}, Case{MsgResult::No, true}, Case{MsgResult::Cancel, false}}) {
        project().SetModified(true);
        screen.answer(c.answer);
        EXPECT_EQ(frame->CanClose(), c.closes);
    }

    // Cancel in Open's save question keeps the project and opens no dialog.
    project().SetModified(true);
    TMixDocProject* before = frame->Project();
    screen.answer(MsgResult::Cancel);
    frame->OpenFileClicked();
    EXPECT_TRUE(screen.openDialogs().empty());
    EXPECT_EQ(frame->Project(), before);
}

TEST_F(MixerTabTest, LeavingTheTabAsksBeforeItHidesAndCancelKeepsIt) {
    makeFrame();
    project().SetFile((program.workFolder() / "kept.mix").string());
    struct Case {
        MsgResult answer;
        bool leaves;
    };
    // Each answer gives exactly one box, asked while the tab is still visible; only Cancel stops
    // the leave. The Yes case leaves kept.mix on disk.
    for (const Case& c :
         {Case{MsgResult::Cancel, false}, Case{MsgResult::No, true}, Case{MsgResult::Yes, true}}) {
        project().SetModified(true);
        screen.clear();
        screen.answer(c.answer);
        EXPECT_EQ(frame->MayLeave(), c.leaves);
        ASSERT_EQ(screen.boxes().size(), 1u) << "the save question";
        EXPECT_TRUE(frame->isVisible()) << "asked over the tab itself";
    }
    EXPECT_TRUE(fs::exists(program.workFolder() / "kept.mix")) << "Yes saved";
    // Hiding, which the window also does by itself, asks nothing.
    project().SetModified(true);
    screen.clear();
    // HideFrame asks nothing, even for a modified project, so the save question belongs to
    // MayLeave alone.
    frame->HideFrame();
    EXPECT_TRUE(screen.boxes().empty());
    // Left unmodified before the frame is destroyed in TearDown.
    project().SetModified(false);
}

TEST_F(MixerTabTest, ChangingTheModeWithChannelsDeletesThemAndKeepsTheFrameOpenWithTheNewMode) {
    listDevice("111", "Air");
    listDevice("222", "N2");
    makeFrame();
    channelWith("111", 40.0);
    channelWith("222", 60.0);
    project().UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
    QTreeWidget& view = *tree().TreeView1;
    QTreeWidgetItem* modeNode = view.topLevelItem(0)->child(0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualItemRect(modeNode).center());
    TXViewOperationModeSetup& setup = *tree().ModeSetup();
    ASSERT_TRUE(setup.isVisible());
    ASSERT_EQ(setup.ComboBoxTyp->currentIndex(), 0);

    setup.ComboBoxTyp->setCurrentIndex(1);
    // Yes deletes every channel but does not apply the mode. The frame stays open with index 1
    // still chosen, so the next click applies mode 1 and closes the frame without a second
    // question, as no channels are left.
    screen.answer(MsgResult::Yes); // delete all channels
    QTest::mouseClick(setup.btnSaveX, Qt::LeftButton);
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].caption, GetText(1032));
    EXPECT_EQ(project().GetChannelCount(), 0);
    EXPECT_EQ(project().GetMixMode(), 0) << "not applied yet";
    EXPECT_TRUE(setup.isVisible());
    EXPECT_EQ(setup.ComboBoxTyp->currentIndex(), 1) << "the chosen mode stays chosen";

    QTest::mouseClick(setup.btnSaveX, Qt::LeftButton);
    EXPECT_EQ(project().GetMixMode(), 1);
    EXPECT_FALSE(setup.isVisible());
    EXPECT_EQ(view.topLevelItem(0)->child(0)->text(0).toStdString(), GetText(1023));
    EXPECT_EQ(screen.boxes().size(), 1u) << "no second question";
}

TEST_F(MixerTabTest, OpenShowsTheFileInAFreshTree) {
    const fs::path path = savedPairProject();
    ASSERT_TRUE(fs::exists(path));

    // The instruments listed by savedPairProject stay in the container; only the frame and its
    // project are new.
    frame.reset();
    makeFrame();
    screen.answerDialog(path.string());
    tree().ButtonOpenClick();
    EXPECT_EQ(frame->GroupBox1a->title().toStdString(), "pair.mix");
    EXPECT_EQ(project().GetChannelCount(), 2);
    EXPECT_EQ(project().GetMixMode(), 0);
    EXPECT_EQ(sumText(), GetText(1008) + " 100.0 %");
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(tree().isVisible());
    // Each channel's view reads its samples once per open.
    ASSERT_EQ(frame->Container()->ChannelViews().size(), 2u);
    // Each view must have refilled exactly once during the open, not once per update it received.
    for (TViewGasChannel* view : frame->Container()->ChannelViews())
        EXPECT_EQ(view->RefillCount(), 1u);

    // The menu's Open is the tree's: the project is the file's.
    screen.answerDialog(path.string());
    frame->mnuOpenClick();
    EXPECT_EQ(project().GetChannelCount(), 2);
    // FileName holds the base name without ".mix".
    EXPECT_EQ(project().GetPropertyText("FileName"), "pair");
    EXPECT_EQ(frame->GroupBox1a->title().toStdString(), "pair.mix");
}

// A file that is no project (not XML, or a channel the reader refuses) leaves the shown project with
// its channels and views, and the frame says so, from either Open.
TEST_F(MixerTabTest, AFileThatCannotBeReadLeavesTheShownProjectAndSaysSo) {
    const fs::path pair = savedPairProject();
    const fs::path broken = program.workFolder() / "broken.mix";
    // The file stops partway through its first element, so it does not parse as a project.
    std::ofstream(broken, std::ios::binary) << "<MixProject><ConfigurationNode";
    screen.answerDialog(pair.string());
    // The pair is opened first, so the project shown, its views and the caption all come from a
    // file. The loop then checks that a failed Open from either entry changes none of them.
    tree().ButtonOpenClick();
    TMixDocProject* before = frame->Project();
    const std::vector<TViewGasChannel*> views = frame->Container()->ChannelViews();
    ASSERT_EQ(views.size(), 2u);

    for (const bool menu : {false, true}) {
        SCOPED_TRACE(menu ? "menu's Open" : "tree's Open");
        screen.clear();
        screen.answerDialog(broken.string());
        if (menu)
            frame->mnuOpenClick();
        else
            tree().ButtonOpenClick();
        ASSERT_EQ(screen.boxes().size(), 1u);
        // The message is GetText(1851), a line break and the full path of the file that failed.
        EXPECT_EQ(screen.boxes()[0].text, GetText(1851) + "\n" + broken.string());
        EXPECT_EQ(frame->Project(), before);
        EXPECT_EQ(project().GetChannelCount(), 2);
        // The same view objects, compared as pointers, not views rebuilt to look alike.
        EXPECT_EQ(frame->Container()->ChannelViews(), views);
        EXPECT_EQ(frame->GroupBox1a->title().toStdString(), "pair.mix");
        EXPECT_EQ(sumText(), GetText(1008) + " 100.0 %");
    }
}

// ---------------------------------------------------------------- end to end

class MixerTabEndToEnd : public MixerTabTest {
protected:
    // Two simulated instruments at addresses 1 and 2 with serials 100001 and 100002, with plant
    // noise at zero, so the values the drivers read stay fixed. Each gets a real driver on the
    // bus, switched on as a search would list it.
    void SetUp() override {
        MixerTabTest::SetUp();
        // The driver wait is replaced by one that returns at once; TearDown restores it with
        // nullptr.
        drivers::SetDriverWaitForTesting([](unsigned) {});
        sim::BusDescription description;
        for (int a = 1; a <= 2; ++a) {
            sim::InstrumentConfig config;
            config.address = static_cast<std::uint8_t>(a);
            config.serial = static_cast<std::uint32_t>(100000 + a);
            description.instruments.push_back(config);
        }
        description.plant.noise = 0.0;
        // The instruments run on the stepped clock and are kept in the fixture so they live as
        // long as the bus.
        instruments = description.build(bus, program.builtDatabase, simClock);
        ASSERT_TRUE(bus.start()) << bus.lastError();
        for (int a = 1; a <= 2; ++a) {
            const std::string serial = std::to_string(100000 + a);
            auto device = std::make_unique<CDeviceDravo6>(a, CInterfaceSettings(bus.path()), false);
            device->setSerialNumber(serial, false);
            device->setDeviceIsOn(true); // as a search lists it
            drivers.push_back(device.get());
            ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice(serial, a, 6, std::move(device)));
        }
    }
    void TearDown() override {
        // Order: the frame goes while the bus still runs, then the base teardown, then the driver
        // wait is restored, and the bus stops last.
        frame.reset();
        MixerTabTest::TearDown();
        drivers::SetDriverWaitForTesting(nullptr);
        bus.stop();
    }

    // New channel on that instrument through the tree, then its first signal with that share.
    TDocGasLogger* newChannel(const std::string& serial, const std::string& share) {
        tree().muiNewChannelClick();
        TViewSetupGas& setup = *tree().ChannelSetup();
        for (int i = 0; i < setup.lstDevice->count(); ++i)
            if (setup.lstDevice->item(i)->text().contains(QString::fromStdString(serial)))
                setup.lstDevice->setCurrentRow(i);
        setup.btnSaveClick();
        if (!QTest::qWaitFor([&] { return tree().SignalSetup()->isVisible(); }, kWaitMs))
            return nullptr;
        TViewSetupGasSignal& signal = *tree().SignalSetup();
        signal.EditProzent->setText(QString::fromStdString(share));
        signal.btnSaveClick();
        return project().GetChannelBySerial(serial);
    }
    // The set-points written to the slave, in the order of the request log.
    std::vector<float> setpointWrites(int slave) const {
        std::vector<float> result;
        for (const sim::ModbusRequest& r : bus.requestLog()) {
            if (r.slave != slave || r.function != 16 || r.start != drivers[0]->getRegisterAddress(FlowSoll) ||
                r.values.size() != 2)
                continue;
            // The first register is the high half. For example 0x4080 and 0x0000 give the bits
            // 0x40800000, which read as a float are 4.0.
            const std::uint32_t bits = (std::uint32_t{r.values[0]} << 16) | r.values[1];
            float value = 0;
            std::memcpy(&value, &bits, sizeof value);
            result.push_back(value);
        }
        return result;
    }
    // A file that cannot be opened gives an empty vector, because getline fails at once.
    static std::vector<std::string> lines(const std::string& path) {
        std::ifstream in(path);
        std::vector<std::string> result;
        for (std::string line; std::getline(in, line);)
            result.push_back(line);
        return result;
    }

    std::shared_ptr<sim::SteppedClock> simClock = std::make_shared<sim::SteppedClock>();
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    std::vector<CDeviceDravo6*> drivers;
};

TEST_F(MixerTabEndToEnd, BuildMixSaveAndReopen) {
    makeFrame();
    TDocGasLogger* a = newChannel("100001", "40");
    ASSERT_NE(a, nullptr);
    TDocGasLogger* b = newChannel("100002", "60");
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(a->HasSignal("FlowSoll"));
    EXPECT_EQ(a->FindSignal("FlowSoll")->Percentage, 40.0);
    EXPECT_EQ(b->FindSignal("FlowSoll")->Percentage, 60.0);
    EXPECT_EQ(sumText(), GetText(1008) + " 100.0 %");
    EXPECT_TRUE(tree().TreeView1->isEnabled());

    // The mix: 10 in all, a pass every 50 ms.
    project().SetProperty(TMixDocProject::PropSollWertMix, 10.0);
    project().SetProperty(TMixDocProject::PropSampleRate, 0.05 / 86400);
    // Channels and logs start empty with a header written, and the request log is cleared, so only
    // the run's writes and samples count.
    project().ClearAllChannels();
    project().WriteLogHeaders();
    bus.clearRequestLog();
    project().SetRunState(TMixDocProject::kRunMixing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->GetValueCount() >= 3; }, kWaitMs));
    project().SetRunState(TMixDocProject::kRunStopped);
    // Zeroing after the stop appends a 0 to each controller's writes: 4 then 0, and 6 then 0.
    project().ZeroAllSetpoints();
    EXPECT_EQ(setpointWrites(1), (std::vector<float>{4, 0}));
    EXPECT_EQ(setpointWrites(2), (std::vector<float>{6, 0}));
    for (TDocGasLogger* each : {a, b})
        EXPECT_EQ(lines(each->GetLogFilePath()).size(), each->GetValueCount() + 1) << each->GetLogFileName();
    const std::size_t samples = a->GetValueCount();
    const std::string log = a->GetLogFilePath();
    EXPECT_EQ(a->GetLogFileName(), "Gas1.log");

    // Save As, then Open: the file keeps the mix, not the samples.
    const fs::path file = program.workFolder() / "pair.mix";
    screen.answerDialog(file.string());
    tree().SpeichernClick();
    ASSERT_TRUE(fs::exists(file));
    // Saving does not touch the run's log, and no line of the .mix file holds "DateTime", so
    // samples are not stored in the project file.
    EXPECT_EQ(lines(log).size(), samples + 1) << "the samples stay in the log";
    for (const std::string& line : lines(file.string()))
        EXPECT_EQ(line.find("DateTime"), std::string::npos) << line;
    screen.answerDialog(file.string());
    tree().ButtonOpenClick();
    EXPECT_EQ(frame->GroupBox1a->title().toStdString(), "pair.mix");
    ASSERT_EQ(project().GetChannelCount(), 2);
    EXPECT_EQ(project().GetMixMode(), 0);
    EXPECT_EQ(project().GetChannel(0)->FindSignal("FlowSoll")->Percentage, 40.0);
    EXPECT_EQ(project().GetChannel(1)->FindSignal("FlowSoll")->Percentage, 60.0);
    // The reopened project has the shares but no samples, and its first channel points at the same
    // log path, whose lines are still there.
    EXPECT_EQ(project().GetChannel(0)->GetValueCount(), 0u);
    EXPECT_EQ(sumText(), GetText(1008) + " 100.0 %");
    EXPECT_EQ(project().GetChannel(0)->GetLogFilePath(), log);
    EXPECT_EQ(lines(log).size(), samples + 1) << "opening the file keeps the run's log";
}

TEST_F(MixerTabEndToEnd, TheContainerRunsTheMixAndTheTreeFollows) {
    makeFrame();
    TViewGasLoggerContainer& container = *frame->Container();
    EXPECT_EQ(container.parentWidget(), frame.get());
    // The container lies at x 198 and y 85 with a height of 280; its width is whatever the frame
    // gives it.
    EXPECT_EQ(container.geometry(), QRect(198, 85, container.width(), 280));
    EXPECT_EQ(project().GetFirstView(), &container) << "the mixing thread's 2039 goes to the container";
    EXPECT_EQ(container.BtnStart->text().toStdString(), GetText(312));

    TDocGasLogger* a = newChannel("100001", "40");
    ASSERT_NE(a, nullptr);
    TDocGasLogger* b = newChannel("100002", "60");
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return container.ChannelViews().size() == 2; }, kWaitMs));
    EXPECT_EQ(container.VisibleCount(), 2);
    project().SetProperty(TMixDocProject::PropSampleRate, 0.05 / 86400);
    bus.clearRequestLog();

    ASSERT_TRUE(container.BtnStart->isEnabled());
    container.BtnStart->click();
    // The click itself sets the run state to mixing, so the check needs no wait.
    ASSERT_EQ(project().GetRunState(), TMixDocProject::kRunMixing);
    EXPECT_FALSE(tree().TreeView1->isEnabled());
    EXPECT_TRUE(tree().ButtonOpen->isEnabled()) << "Save and Open stay usable";
    ASSERT_TRUE(container.IsSetpointGroupShown());
    container.EditSollwert->setText("10");
    // The set-point is accepted without a balloon. The wait needs exactly one write to slave 2 and
    // at least three samples on the second channel.
    container.ButtonSollOk->click();
    EXPECT_TRUE(screen.balloons().empty());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return setpointWrites(2).size() == 1 && b->GetValueCount() >= 3; }, kWaitMs));

    // While it mixes neither the tab nor the project goes.
    screen.clear();
    TMixDocProject* running = frame->Project();
    EXPECT_FALSE(frame->CanClose());
    tree().ButtonOpenClick();
    EXPECT_EQ(frame->Project(), running);
    EXPECT_TRUE(screen.openDialogs().empty());
    // CanClose and the Open click each show a box while mixing; the second one, from Open, is
    // GetText(153).
    ASSERT_EQ(screen.boxes().size(), 2u);
    EXPECT_EQ(screen.boxes()[1].text, GetText(153));

    screen.clear();
    // Yes to the stop question zeroes the controllers, so each has its share and then a 0. The
    // question is GetText(1021), and afterwards the tree is enabled and the tab can close.
    screen.answer(MsgResult::Yes);
    ASSERT_TRUE(container.BtnStop->isEnabled());
    container.BtnStop->click();
    EXPECT_EQ(project().GetRunState(), TMixDocProject::kRunStopped);
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(1021));
    EXPECT_TRUE(tree().TreeView1->isEnabled());
    EXPECT_EQ(setpointWrites(1), (std::vector<float>{4, 0}));
    EXPECT_EQ(setpointWrites(2), (std::vector<float>{6, 0}));
    for (TDocGasLogger* each : {a, b})
        EXPECT_EQ(lines(each->GetLogFilePath()).size(), each->GetValueCount() + 1) << each->GetLogFileName();
    EXPECT_TRUE(frame->CanClose());

    // A mix that reaches its stop time ends through the container: the same question, the tree back.
    project().SetProperty(TMixDocProject::PropNeverEnding, false);
    // The stop time is 0.3 s after now in day units. With NeverEnding off, the run ends by itself
    // and asks the same question; No leaves slave 1 with only its 4.
    project().SetProperty(TMixDocProject::PropStopLogging, Now() + 0.3 / 86400);
    screen.clear();
    screen.answer(MsgResult::No);
    bus.clearRequestLog();
    container.BtnStart->click();
    ASSERT_EQ(project().GetRunState(), TMixDocProject::kRunMixing);
    EXPECT_FALSE(tree().TreeView1->isEnabled());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return project().GetRunState() == TMixDocProject::kRunStopped; }, kWaitMs));
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(1021));
    EXPECT_TRUE(tree().TreeView1->isEnabled());
    EXPECT_EQ(setpointWrites(1), (std::vector<float>{4})) << "No leaves the set-points";
}

TEST_F(MixerTabEndToEnd, AShareThatIsNoNumberIsRefusedAsSuchAndADecimalShareIsTaken) {
    makeFrame();
    tree().muiNewChannelClick();
    TViewSetupGas& setup = *tree().ChannelSetup();
    // Row 0 is whichever instrument is listed first; the test only needs a channel.
    setup.lstDevice->setCurrentRow(0);
    setup.btnSaveClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree().SignalSetup()->isVisible(); }, kWaitMs));
    TViewSetupGasSignal& signal = *tree().SignalSetup();
    // "abc" gives one balloon with GetText(1003) and no signal. "40.5" is then taken as 40.5 and
    // adds no further balloon.
    signal.EditProzent->setText("abc");
    signal.btnSaveClick();
    ASSERT_EQ(screen.balloons().size(), 1u);
    EXPECT_EQ(screen.balloons()[0].text, GetText(1003));
    signal.EditProzent->setText("40.5");
    signal.btnSaveClick();
    EXPECT_EQ(screen.balloons().size(), 1u);
    ASSERT_EQ(project().GetChannelCount(), 1);
    ASSERT_TRUE(project().GetChannel(0)->FindSignal("FlowSoll").has_value());
    EXPECT_EQ(project().GetChannel(0)->FindSignal("FlowSoll")->Percentage, 40.5);
}

TEST_F(MixerTabEndToEnd, StopWithZeroingNamesTheControllerThatRefusedItsWrite) {
    makeFrame();
    TViewGasLoggerContainer& container = *frame->Container();
    ASSERT_NE(newChannel("100001", "40"), nullptr);
    ASSERT_NE(newChannel("100002", "60"), nullptr);
    project().SetProperty(TMixDocProject::PropSampleRate, 0.05 / 86400);
    container.BtnStart->click();
    ASSERT_EQ(project().GetRunState(), TMixDocProject::kRunMixing);
    container.EditSollwert->setText("10");
    container.ButtonSollOk->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return setpointWrites(1).size() == 1 && setpointWrites(2).size() == 1; }, kWaitMs));

    // The first controller refuses every request from the moment the question is asked.
    screen.clear();
    // The hook runs when the stop question is shown. From then on slave 1 answers every request
    // with an exception, so the zero write to it fails while slave 2 still gets its 0.
    screen.onMessageBox = [this](const FakeScreenServices::Box&) {
        bus.injectFault(1, sim::Fault::exception(4, 0));
    };
    screen.answer(MsgResult::Yes);
    container.BtnStop->click();
    // The hook and the fault are cleared right after the stop, so nothing later meets a refusing
    // slave.
    screen.onMessageBox = {};
    bus.clearFaults(1);

    EXPECT_EQ(project().GetRunState(), TMixDocProject::kRunStopped);
    EXPECT_EQ(setpointWrites(1), (std::vector<float>{4})) << "the refused write was not carried out";
    EXPECT_EQ(setpointWrites(2), (std::vector<float>{6, 0})) << "the next controller is still zeroed";
    EXPECT_TRUE(screen.exceptionsWindows().empty()) << "a warning, no error chain";
    const auto boxes = screen.boxes();
    ASSERT_FALSE(boxes.empty());
    // The last box is GetText(1640) wrapping GetText(2251) with the serial 100001 and the
    // set-point 4 it keeps, under caption GetText(104). No exceptions window is opened.
    EXPECT_EQ(boxes.back().text,
              FormatIntegers(GetText(1640), {FormatIntegers(GetText(2251), {std::string("100001"), std::string("4")})}))
        << "named with the set-point it keeps";
    EXPECT_EQ(boxes.back().caption, GetText(104));
}

} // namespace

} // namespace mixer_ui_MixerTab_test
