// The mix channel view and the mix container offscreen: the legend steps of a new view, the caption
// and number, the axis widening, the legend's place, the paused stack against the zoom view, the
// stack at least 111 pixels high per chart, the set-point group and unit, the buttons, the entry's
// balloons and the single question of Stop.

#include "mixer/ui/TViewGasLoggerContainer.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "foundation/DateTimes.h"
#include "foundation/SLanguageManager.h"
#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "foundation/ui/CChartLegend.h"
#include "foundation/ui/CChartSeries.h"
#include "logger/CChannelTable.h"
#include "logger/ui/TChannelTableModel.h"
#include "mixer/CMixerTreeLogic.h"
#include "mixer/TMixDocProject.h"
#include "mixer/ui/TViewGasChannel.h"
#include "shell/CInstrumentOwners.h"
#include "shell/SProjectManager.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"
#include "support/ui/ShownTable.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace mixer_ui_TViewGasLoggerContainer_test {

namespace fs = std::filesystem;

namespace {

// Exercises the gas mix channel view and the container that stacks those views, offscreen, against
// a real mix project, fake screen and window services and scripted devices. SetUp gives each test
// a program folder with the images, a fresh ID transformer and an empty project. Channels come
// from addChannel, samples from sample() at whole seconds after a fixed noon, and the view or
// stack from makeView or makeContainer. Views fill from their channel's table on UpdateAllViews or
// on the container's rebuild, so several tests compare refill and row-read counters before and
// after a project event. TearDown drops the views before the project and the singletons after it.
const TDateTime kNoon = EncodeDateTime({2024, 3, 1, 12, 0, 0, 0});
// One second as a fraction of a day, the unit the time values are added in: sample(3, …) lands
// 3/86400 after kNoon.
constexpr double kOneSecond = 1.0 / 86400;

// Fixture owning the fakes, the program folder and the project. The project, view and container
// are held in unique_ptrs so that tests can replace them and TearDown can destroy them in a set
// order.
class GasContainerTest : public ::testing::Test {
protected:
    // The images path is taken from the built texts before entering the program, then copied into
    // the entered folder's Resources. After that the ID transformer and an empty owner list are
    // set up, and only then is a project opened with an empty name.
    void SetUp() override {
        const fs::path images = program.builtTexts.parent_path().parent_path() / "Images";
        program.enter(window.settings);
        fs::copy(images, program.folder.folder() / "Resources" / "Images", fs::copy_options::recursive);
        CreateIDTransformer();
        CInstrumentOwners::Instance().Clear();
        project = std::make_unique<TMixDocProject>();
        project->Open("");
    }

    // Views are released first because they were given the project or its channels through
    // SetDocument. The project is stopped before it is destroyed, and the device container,
    // transformer, owners and project manager go after it.
    void TearDown() override {
        container.reset();
        view.reset();
        project->SetRunState(TMixDocProject::kRunStopped);
        project.reset();
        CDeviceContainer::deleteInstance();
        DestroyIDTransformer();
        CInstrumentOwners::Instance().Clear();
        SProjectManager::DeleteInstance();
        program.leave();
    }

    // Registers a scripted instrument as a search would list it. Its Modbus address is the
    // serial's last digit, so "100001" gives 1. It reports a flow range of 10 in ln/min, and the
    // device container takes ownership. The raw pointer stays usable, so a test can change values
    // afterwards, as with ml/min below.
    ScriptedDevice* listDevice(const std::string& serial, bool controller = true) {
        auto device = std::make_unique<ScriptedDevice>(serial, static_cast<int>(serial.back() - '0'), 6);
        ScriptedDevice* raw = device.get();
        raw->controller = controller;
        raw->values = {{FlowRange, "10"}, {FlowEinheit, "ln/min"}, {25, "0"}};
        raw->setDeviceIsOn(true); // as a search lists it
        CDeviceContainer::getInstance()->appendDevice(serial, raw->getModbusAddress(), 6, std::move(device));
        return raw;
    }

    // A channel with Temperatur (0 .. 60) and Totalisator shown, FlowSoll taking `share`.
    TDocGasLogger* addChannel(const std::string& serial, double share = 50, bool on = true) {
        // The three signals are added first, then each is rewritten by index from a copy. Every
        // signal except FlowSoll is shown, and only FlowSoll carries `share` as its percentage. A
        // channel made with on=false is built but switched off.
        TDocGasLogger* channel = project->AddChannel(serial);
        for (const char* name : {"FlowSoll", "Temperatur", "Totalisator"})
            channel->AddNewSignal(name);
        const TGasMixSetups all = channel->GetSignals();
        for (std::size_t i = 0; i < all.size(); ++i) {
            TGasMixSetup signal = all[i];
            signal.ShowInView = signal.SignalName != "FlowSoll";
            signal.Percentage = signal.SignalName == "FlowSoll" ? share : 0.0;
            channel->SetSignal(i, signal);
        }
        channel->SetProperty(TDocLoggerChannel::PropChannelOnOff, on);
        return channel;
    }

    // A standalone view with no parent at 600x200. The language is applied before BuildChart, so
    // the chart is built with the current labels.
    void makeView(TDocGasLogger* channel) {
        view = std::make_unique<TViewGasChannel>(nullptr);
        view->SetDocument(channel);
        view->resize(600, 200);
        view->UpdateLanguage();
        view->BuildChart();
    }

    // The outer height adds 18 and 35 to `height`, so the default 300 gives 353. The container is
    // added to the project's views before its rebuild, so project updates from then on reach it.
    void makeContainer(int height = 300) {
        container = std::make_unique<TViewGasLoggerContainer>();
        container->SetDocument(project.get());
        project->AddView(container.get());
        container->resize(600, 18 + height + 35);
        container->show();
        container->UpdateLanguage();
        container->RebuildChannelViews();
    }

    // Each name/value pair becomes one Y entry of the sample, and values stay strings as the
    // channel logs them.
    static TDataLogValue sample(double seconds, std::vector<std::pair<std::string, std::string>> values) {
        TDataLogValue s;
        s.SetX(kNoon + seconds * kOneSecond);
        for (const auto& [name, value] : values)
            s.SetY(name, value);
        return s;
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
    std::unique_ptr<TMixDocProject> project;
    std::unique_ptr<TViewGasChannel> view;
    std::unique_ptr<TViewGasLoggerContainer> container;
};

// ---------------------------------------------------------------- the mix channel view

TEST_F(GasContainerTest, ANewViewShowsLastValuesAndThreeClicksGiveHiddenSeriesAndLastValues) {
    // A new view starts at legend step 2 with last values. Each click moves one step around a
    // three-step cycle: hidden, then series names, then last values again.
    makeView(addChannel("100001"));
    CChartLegend& legend = view->Chart2->legend();
    EXPECT_EQ(view->LegendStep(), 2);
    EXPECT_EQ(legend.style(), CChartLegend::Style::LastValues);
    view->SpeedButtonShowLegend->click();
    EXPECT_FALSE(legend.isVisible());
    view->SpeedButtonShowLegend->click();
    EXPECT_TRUE(legend.isVisible());
    EXPECT_EQ(legend.style(), CChartLegend::Style::Series);
    view->SpeedButtonShowLegend->click();
    EXPECT_EQ(legend.style(), CChartLegend::Style::LastValues);
    EXPECT_EQ(view->SpeedButtonShowLegend->toolTip().toStdString(), GetText(984));
}

// The zoom view must share the stacked view's table model pointer, and every drawn point must
// match its table cell exactly.
TEST_F(GasContainerTest, TheChartAndItsZoomWindowDrawTheTableOfTheChannelWithoutACopy) {
    TDocGasLogger* channel = addChannel("100001");
    for (int i = 0; i < 3; ++i)
        channel->AddLoggedValue(sample(i, {{"Temperatur", std::to_string(20 + i)}}), false);
    makeView(channel);
    // Makes the view read the three samples logged before it existed.
    channel->UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
    view->SpeedZoom->click();
    auto* zoom = dynamic_cast<TViewGasChannel*>(view->ZoomView());
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->TableModel(), view->TableModel());
    const CChannelTable& table = view->TableModel()->Table();
    ASSERT_EQ(table.SampleCount(), 3u);
    ASSERT_GT(view->Chart2->seriesCount(), 0);
    bool temperatureDrawn = false;
    for (int s = 0; s < view->Chart2->seriesCount(); ++s) {
        CChartSeries& series = view->Chart2->series(s);
        EXPECT_TRUE(series.drawsColumns());
        EXPECT_TRUE(zoom->Chart2->series(s).drawsColumns());
        const auto& cells = table.Values(static_cast<std::size_t>(s));
        ASSERT_EQ(series.count(), cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i)
            EXPECT_EQ(std::bit_cast<std::uint64_t>(series.point(i).y), std::bit_cast<std::uint64_t>(cells[i]));
        // The third Temperatur sample is 20 + 2 = 22, so some series must end on that cell.
        temperatureDrawn = temperatureDrawn || (cells.size() == 3 && cells[2] == 22.0);
    }
    EXPECT_TRUE(temperatureDrawn);
}

// The table shown over the chart follows the samples as they come, as the logger's channel view does.
TEST_F(GasContainerTest, TheShownTableFollowsTheNewSamplesIntoView) {
    TDocGasLogger* channel = addChannel("100001");
    for (int i = 0; i < 3; ++i)
        channel->AddLoggedValue(sample(i, {{"Temperatur", std::to_string(20 + i)}}), false);
    makeView(channel);
    view->show();
    channel->UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
    // Opens the table over the chart; later samples must scroll into it.
    testsupport::ShowTable(*view);
    // Samples 3 to 39 are added while the table is shown, so the last temperature is 20 + 39 = 59.
    for (int i = 3; i < 40; ++i)
        channel->AddLoggedValue(sample(i, {{"Temperatur", std::to_string(20 + i)}}), false);
    const CChannelTable& table = view->TableModel()->Table();
    // The table fills after the event loop runs, so the test waits up to 5000 ms for all 40 rows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return table.SampleCount() == 40; }, 5000));
    QApplication::processEvents();
    int temperature = -1; // the column whose last cell holds the last temperature
    // Column 0 is skipped. The matching column is the one whose last row reads "59".
    for (std::size_t c = 1; c < table.ColumnCount(); ++c)
        if (table.CellText(c, table.RowCount() - 1) == "59")
            temperature = static_cast<int>(c);
    ASSERT_GE(temperature, 1);
    // An empty result means the shown table ends with "59" in that column.
    EXPECT_EQ(testsupport::ShownTableEndsWith(*view, temperature, "59"), "");
}

// A 2024 of the project reaches the channels' views first, then the stack: each view reads its
// samples once, as in the logger's stack.
// A project update with the samples as they were reads none again: the views hold them.
TEST_F(GasContainerTest, AProjectUpdateReadsNoSampleAStackedViewHoldsAlready) {
    // Two channels with three samples each, so the stack holds two views.
    for (const char* serial : {"100001", "100002"}) {
        TDocGasLogger* channel = addChannel(serial);
        for (int i = 0; i < 3; ++i)
            channel->AddLoggedValue(sample(i, {{"Temperatur", std::to_string(20 + i)}}), false);
    }
    makeContainer();
    const std::vector<TViewGasChannel*>& views = container->ChannelViews();
    ASSERT_EQ(views.size(), 2u);
    std::vector<std::size_t> before;
    for (TViewGasChannel* stacked : views)
        before.push_back(stacked->RefillCount());

    project->UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
    QApplication::processEvents();
    ASSERT_EQ(container->ChannelViews().size(), 2u);
    for (std::size_t v = 0; v < views.size(); ++v) {
        // The views are taken from the list before the update, so equal counts also show that the
        // same views are still stacked.
        EXPECT_EQ(views[v]->RefillCount(), before[v]) << "view " << v;
        EXPECT_EQ(views[v]->TableModel()->Table().SampleCount(), 3u) << "view " << v;
    }
}

// A gas that fails rebuilds the stack, as in the logger's stack, and the new views take the rows the
// views before them held: neither gas is read again.
TEST_F(GasContainerTest, AFailureRebuildsTheStackAndReadsNoGasWhoseSamplesStayed) {
    // Neither channel's serial is listed as a device, which is what makes the first channel fail
    // on Sample.
    std::vector<TDocGasLogger*> channels;
    for (const char* serial : {"100001", "100002"}) {
        channels.push_back(addChannel(serial));
        for (int i = 0; i < 3; ++i)
            channels.back()->AddLoggedValue(sample(i, {{"Temperatur", std::to_string(20 + i)}}), false);
    }
    makeContainer();
    // QPointer turns a destroyed old view into null, so reading it after the rebuild cannot touch
    // freed memory.
    const std::vector<QPointer<TViewGasChannel>> old(container->ChannelViews().begin(),
                                                     container->ChannelViews().end());
    std::size_t readBefore = 0;
    for (TViewGasChannel* view : container->ChannelViews())
        readBefore += view->RowsRead();

    // Its instrument is in no list: the gas fails and leaves the stack.
    channels[0]->Sample(100);
    QCoreApplication::processEvents();
    ASSERT_FALSE(channels[0]->GetChannelOnOff());
    std::size_t read = 0;
    // Only old views that survived the rebuild are summed. Their total must not grow, so no gas
    // was read again during the failure.
    for (const QPointer<TViewGasChannel>& view : old)
        if (!view.isNull())
            read += view->RowsRead();
    EXPECT_EQ(read, readBefore);
    ASSERT_EQ(container->ChannelViews().size(), 2u);
    for (std::size_t v = 0; v < 2; ++v) {
        TViewGasChannel* view = container->ChannelViews()[v];
        // Each view after the rebuild is a new object, and it reads no row itself but still holds
        // the three samples.
        EXPECT_EQ(std::find(old.begin(), old.end(), view), old.end()) << "view " << v;
        EXPECT_EQ(view->RowsRead(), 0u) << "view " << v;
        EXPECT_EQ(view->TableModel()->Table().SampleCount(), 3u) << "view " << v;
    }
}

// A gas's zoom window keeps the gas's rows when its instrument fails mid-mix: when another gas stays
// in the stack and when none does (no refill follows that rebuild).
TEST_F(GasContainerTest, AZoomWindowKeepsItsRowsWhenItsChannelFails) {
    // Both cases rebuild everything. The container goes before the project is replaced, because it
    // was given the old project.
    for (const bool otherShown : {false, true}) {
        SCOPED_TRACE(otherShown ? "another gas stays in the stack" : "the only gas in the stack");
        container.reset();
        project->SetRunState(TMixDocProject::kRunStopped);
        project = std::make_unique<TMixDocProject>();
        project->Open("");
        TDocGasLogger* failing = addChannel("100001");
        // When otherShown is false, the second gas is switched off, so the failing gas is the only
        // one shown.
        addChannel("100002", 50, otherShown);
        for (int i = 0; i < 12; ++i)
            failing->AddLoggedValue(sample(i, {{"Temperatur", std::to_string(20 + i)}}), false);
        makeContainer();
        TViewGasChannel* stacked = container->ChannelViews().at(0);
        stacked->SpeedZoom->click();
        // The window is held by QPointer so its destruction would show as null instead of
        // dangling.
        const QPointer<QWidget> window = stacked->ZoomWindow();
        ASSERT_NE(stacked->ZoomView(), nullptr);
        ASSERT_EQ(stacked->ZoomView()->TableModel()->Table().SampleCount(), 12u);

        // Its instrument is in no list: the gas fails and leaves the stack.
        failing->Sample(100);
        QCoreApplication::processEvents();
        ASSERT_FALSE(failing->GetChannelOnOff());
        ASSERT_FALSE(window.isNull());
        EXPECT_TRUE(window->isVisible());
        // The zoom view is looked up as a TViewChannel inside the window, apart from any stacked
        // view.
        auto* zoom = window->findChild<TViewChannel*>();
        ASSERT_NE(zoom, nullptr);
        EXPECT_EQ(zoom->TableModel()->Table().SampleCount(), 12u);
        // A switched-off channel keeps a hidden view in the stack, so index 0 still exists after
        // the failure and must now hold the same window.
        EXPECT_EQ(container->ChannelViews().at(0)->ZoomWindow(), window.data());
    }
}

// The zoom window belongs to the channel: the rebuild of a language switch hands it to the new view,
// which relabels it, and so does the rebuild after the channel's only signal was deleted, whose
// charts then show the empty window from now.
TEST_F(GasContainerTest, TheZoomWindowFollowsItsChannelAndAChartWithoutSignalsShowsTheWindowFromNow) {
    // English labels first, so the later switch to German must change the series title.
    SetLanguage("EN");
    IDTransformer().UpdateLabels();
    // Only Temperatur is added, so deleting it leaves the channel without any signal.
    TDocGasLogger* channel = project->AddChannel("100001");
    channel->AddNewSignal("Temperatur");
    TGasMixSetup temperature = *channel->GetSignal(0);
    temperature.ShowInView = true;
    channel->SetSignal(0, temperature);
    channel->SetProperty(TDocLoggerChannel::PropChannelOnOff, true);
    for (int i = 0; i < 3; ++i)
        channel->AddLoggedValue(sample(i, {{"Temperatur", std::to_string(20 + i)}}), false);
    makeContainer();
    container->ChannelViews().at(0)->SpeedZoom->click();
    const QPointer<QWidget> window = container->ChannelViews().at(0)->ZoomWindow();
    const QPointer<TViewChannel> zoom = container->ChannelViews().at(0)->ZoomView();
    ASSERT_FALSE(window.isNull());
    ASSERT_EQ(zoom->Chart2->seriesCount(), 1);
    const std::string english = IDTransformer().GetLabel("Temperatur");
    EXPECT_EQ(zoom->Chart2->series(0).title().toStdString(), english);

    SetLanguage("DE");
    IDTransformer().UpdateLabels();
    // Guards the test: if both languages gave the same label, the title check after the switch
    // would prove nothing.
    ASSERT_NE(IDTransformer().GetLabel("Temperatur"), english);
    container->UpdateLanguage();
    QCoreApplication::processEvents();
    TViewGasChannel* relabelled = container->ChannelViews().at(0);
    ASSERT_FALSE(zoom.isNull());
    EXPECT_EQ(relabelled->ZoomWindow(), window.data());
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(zoom->Chart2->seriesCount(), 1);
    EXPECT_EQ(zoom->Chart2->series(0).title().toStdString(), IDTransformer().GetLabel("Temperatur"));
    EXPECT_EQ(zoom->Chart2->series(0).count(), 3u);

    // Taken before the delete, so the empty charts' time axis must start between this and Now().
    const TDateTime before = Now();
    CMixerTreeLogic::DeleteSignal(*project, *channel, "Temperatur");
    QCoreApplication::processEvents();
    TViewGasChannel* emptied = container->ChannelViews().at(0);
    ASSERT_FALSE(zoom.isNull());
    EXPECT_EQ(emptied->ZoomWindow(), window.data());
    EXPECT_EQ(zoom->Chart2->seriesCount(), 0) << "no legend line of the deleted signal";
    const double width = project->GetPropertyDouble("MaxXAxis");
    // Both charts must start from now. Only the stacked view's axis width is checked against the
    // project's MaxXAxis.
    for (TViewChannel* chart : std::initializer_list<TViewChannel*>{emptied, zoom.data()}) {
        CChartAxis& time = chart->Chart2->bottomAxis();
        EXPECT_GE(time.minimum(), before);
        EXPECT_LE(time.minimum(), Now());
        if (chart == emptied) {
            EXPECT_NEAR(time.maximum() - time.minimum(), width, 1e-9);
        }
    }
}

// The panel shows PropChannelIndex + 1, so 2 gives "3". The legend's x of 40 is a tenth of the
// 400-pixel chart, and its font size follows the window's mixer legend size.
TEST_F(GasContainerTest, TheCaptionIsTheChannelNameTheNumberIsTheIndexPlusOneAndTheLegendSitsAtATenth) {
    TDocGasLogger* channel = addChannel("100001");
    channel->SetProperty(TDocLoggerChannel::PropChannelName, std::string("Line A"));
    channel->SetProperty(TDocLoggerChannel::PropChannelIndex, 2);
    window.mixerLegendSize = 11;
    view = std::make_unique<TViewGasChannel>(nullptr);
    view->SetDocument(channel);
    view->Chart2->resize(400, 100);
    view->BuildChart();
    EXPECT_EQ(view->GroupBox2->title().toStdString(), "Line A");
    EXPECT_EQ(view->Panel1->text().toStdString(), "3");
    // The narrow number panel, as wide as its digit in the panel's large font needs.
    EXPECT_GE(view->Panel1->width(), 15);
    EXPECT_GE(view->Panel1->width(), view->Panel1->sizeHint().width());
    EXPECT_LT(view->Panel1->width(), 32) << "narrower than the logger's";
    ASSERT_TRUE(view->Chart2->legend().position());
    EXPECT_EQ(view->Chart2->legend().position()->x(), 40);
    EXPECT_EQ(view->Chart2->legend().fontSize(), 11);
    EXPECT_EQ(view->Plan().headers.size(), 4u) << "no action columns";
}

TEST_F(GasContainerTest, AValueAboveTheAxisOpensItToTheRangeAndATotaliserStaysAutomatic) {
    TDocGasLogger* channel = addChannel("100001");
    makeView(channel);
    int temperature = -1;
    int totaliser = -1;
    // The temperature series is the first active one with a fixed axis, and the totaliser is the
    // last one with an automatic maximum. Both must exist for the test to mean anything.
    for (int i = 0; i < view->Chart2->seriesCount(); ++i) {
        const std::string title = view->Plan().series[static_cast<std::size_t>(i)].title;
        if (view->Plan().series[static_cast<std::size_t>(i)].active && temperature < 0 &&
            view->Chart2->series(i).valueAxis().scaling() == CChartAxis::Scaling::Fixed)
            temperature = i;
        if (view->Chart2->series(i).valueAxis().scaling() == CChartAxis::Scaling::AutomaticMaximum)
            totaliser = i;
    }
    ASSERT_GE(temperature, 0);
    ASSERT_GE(totaliser, 0);
    CChartAxis& axis = view->Chart2->series(temperature).valueAxis();
    // With the axis narrowed to 0..30, the value 500 widens it to 66 rather than to the value
    // itself.
    axis.setRange(0, 30);
    channel->AddLoggedValue(sample(1, {{"Temperatur", "500"}, {"Totalisator", "99999"}}), false);
    EXPECT_DOUBLE_EQ(axis.maximum(), 66);
    EXPECT_EQ(view->Chart2->series(totaliser).valueAxis().scaling(), CChartAxis::Scaling::AutomaticMaximum);
}

// ---------------------------------------------------------------- the container

TEST_F(GasContainerTest, FourChartsAre111HighInA300PixelBoxWhichScrollsAnd150InA600PixelOne) {
    // Four channels are shown at 25% each. The fifth is switched off with no share, so it must be
    // built but hidden and left out of VisibleCount.
    for (const char* serial : {"100001", "100002", "100003", "100004"})
        addChannel(serial, 25);
    addChannel("100005", 0, false);
    makeContainer(300);
    ASSERT_EQ(container->ChannelViews().size(), 5u);
    EXPECT_EQ(container->VisibleCount(), 4);
    EXPECT_TRUE(container->ChannelViews().back()->isHidden()) << "switched off: built but hidden";
    for (int k = 0; k < 4; ++k) {
        TViewGasChannel* shown = container->ChannelViews()[static_cast<std::size_t>(k)];
        // In the 300-pixel box each chart keeps 111 pixels, stacked at y 0, 111, 222 and 333. That
        // makes 444 pixels, more than the box, so it scrolls.
        EXPECT_EQ(shown->height(), 111);
        EXPECT_EQ(shown->y(), 111 * k);
        EXPECT_EQ(shown->width(), container->ScrollBoxViewContainer->width() - 30);
    }
    QApplication::processEvents();
    EXPECT_GT(container->ScrollBoxViewContainer->verticalScrollBar()->maximum(), 0) << "the box scrolls";

    // With a 600-pixel box the four charts share it at 600 / 4 = 150 each, so the fourth starts at
    // 3 × 150 = 450.
    container->resize(600, 18 + 600 + 35);
    QApplication::processEvents();
    EXPECT_EQ(container->ChannelViews()[0]->height(), 150);
    EXPECT_EQ(container->ChannelViews()[3]->y(), 450);
}

TEST_F(GasContainerTest, ModeZeroShowsTheSetpointGroupModeOneHidesItAndTheUnitComesFromChannelOne) {
    // Only channel one's instrument is listed, so the unit shown can come from it alone.
    listDevice("100001");
    addChannel("100001");
    addChannel("100002");
    makeContainer();
    EXPECT_TRUE(container->IsSetpointGroupShown());
    EXPECT_TRUE(container->LabelUnit->isHidden() == false);
    // Mode 1 needs only UpdateView to hide the group and the unit. The return to mode 0 is checked
    // after a full rebuild.
    project->SetPropertyByName("MixMode", std::int32_t{1});
    container->UpdateView();
    EXPECT_FALSE(container->IsSetpointGroupShown());
    EXPECT_TRUE(container->LabelUnit->isHidden());
    project->SetPropertyByName("MixMode", std::int32_t{0});
    container->RebuildChannelViews();
    EXPECT_TRUE(container->IsSetpointGroupShown());
    EXPECT_EQ(container->LabelUnit->text().toStdString(), "ln/min");
}

TEST_F(GasContainerTest, AFreshContainerTakesTheUnitOfChannelOneAtOnce) {
    // The unit is changed before the container exists, so showing ml/min right after makeContainer
    // shows that the fresh build reads it without an update.
    listDevice("100001")->values[FlowEinheit] = "ml/min";
    addChannel("100001");
    addChannel("100002");
    makeContainer();
    EXPECT_FALSE(container->LabelUnit->isHidden());
    EXPECT_EQ(container->LabelUnit->text().toStdString(), "ml/min");
}

TEST_F(GasContainerTest, AtDesignWidthTheBarStaysApartInEachLanguageAndAnEmptyChartShowsTheWindowFromNow) {
    listDevice("100001")->values[FlowEinheit] = "ml/min";
    addChannel("100001");
    addChannel("100002");
    const TDateTime before = Now();
    makeContainer();
    // A width of 579 is where the bar's layout is checked.
    container->resize(579, container->height());
    QApplication::processEvents();
    // In every language, right after a switch: the unit whole beside Apply, nothing under the buttons.
    for (const char* language : {"DE", "EN", "FR", "IT", "KR", "DE"}) {
        SCOPED_TRACE(language);
        SetLanguage(language);
        container->UpdateLanguage();
        const int start = container->BtnStart->geometry().left();
        EXPECT_LT(container->ButtonSollOk->geometry().right(), container->LabelUnit->geometry().left());
        EXPECT_LT(container->LabelUnit->geometry().right(), start);
        EXPECT_GE(container->LabelUnit->width(), container->LabelUnit->sizeHint().width());
        EXPECT_GE(container->EditSollwert->width(), 40);
        EXPECT_LT(container->BtnStop->geometry().right(), container->LabeledEdit1Label->geometry().left());
    }

    // No sample was logged, so the time axis must show the project's MaxXAxis window starting at
    // or after `before`.
    CChartAxis& time = container->ChannelViews()[0]->Chart2->bottomAxis();
    EXPECT_GE(time.minimum(), before);
    EXPECT_NEAR(time.maximum() - time.minimum(), project->GetPropertyDouble("MaxXAxis"), 1e-9);
    // Refilled over no samples, as a run armed again after a stop is: still the window from now, not
    // one from the zero time.
    container->ChannelViews()[0]->UpdateView();
    EXPECT_GE(time.minimum(), before);
    EXPECT_NEAR(time.maximum() - time.minimum(), project->GetPropertyDouble("MaxXAxis"), 1e-9);
}

TEST_F(GasContainerTest, TheButtonsFollowTheRunStateAndTheEntryShowsItsBalloonsAtTheEdit) {
    addChannel("100001");
    addChannel("100002");
    makeContainer();
    // Two channels with signals make the new project ready (state 2), and only Start is enabled.
    EXPECT_EQ(container->GetRunState(), 2) << "a channel with signals makes a new project ready";
    EXPECT_TRUE(container->BtnStart->isEnabled());
    EXPECT_FALSE(container->BtnPause->isEnabled());
    EXPECT_FALSE(container->BtnStop->isEnabled());

    // Two bad entries, text and a negative number, each raise one balloon. The first is anchored
    // at the edit for 5000 ms, and the second's heading ends with the entered text.
    container->EditSollwert->setText("abc");
    container->ButtonSollOk->click();
    container->EditSollwert->setText("-5");
    container->ButtonSollOk->click();
    const auto balloons = screen.balloons();
    ASSERT_EQ(balloons.size(), 2u);
    EXPECT_EQ(balloons[0].anchor, "EditSollwert");
    EXPECT_EQ(balloons[0].text, GetText(96));
    EXPECT_EQ(balloons[0].showMs, 5000);
    EXPECT_EQ(balloons[1].heading, GetText(23) + "-5");
}

TEST_F(GasContainerTest, WhilePausedTheStackIgnoresNewValuesAndTheZoomViewTakesThemAndStopAsksOnce) {
    // Listed: the stop's question is about their set-points.
    listDevice("100001");
    listDevice("100002");
    TDocGasLogger* channel = addChannel("100001");
    addChannel("100002");
    makeContainer();
    TViewGasChannel* stacked = container->ChannelViews().at(0);
    stacked->SpeedZoom->click();
    auto* zoom = dynamic_cast<TViewGasChannel*>(stacked->ZoomView());
    ASSERT_NE(zoom, nullptr);
    // Paused: the stacked chart must draw nothing new, while its zoom view draws the sample.
    project->SetRunState(TMixDocProject::kRunPaused);
    channel->AddLoggedValue(sample(0, {{"Temperatur", "20"}}), false);
    EXPECT_EQ(stacked->DrawnCount(), 0u);
    EXPECT_EQ(zoom->DrawnCount(), 1u);

    // Opens a second, zoomed container, so two containers hear the finish below.
    container->OnHuge();
    ASSERT_NE(container->ZoomContainer(), nullptr);
    // Scripted answer to the question on finishing; the project must end in state 2.
    screen.answer(MsgResult::No);
    project->UpdateAllViews(WM_DOC_FINISHED, false, nullptr); // both containers hear the end
    EXPECT_EQ(project->GetRunState(), 2);
    // Both containers heard WM_DOC_FINISHED, yet only one message box was shown.
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(1021));
}

} // namespace

} // namespace mixer_ui_TViewGasLoggerContainer_test
