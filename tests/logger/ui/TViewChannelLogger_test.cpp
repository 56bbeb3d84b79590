// The single-channel chart view offscreen: the chart built from the channel, the sliding time
// window, samples that arrive queued, bad values, the view mode, the write-back of the scales,
// export and copies, the zoom window and the order in which parent, view and document may go.

#include "logger/ui/TViewChannelLogger.h"

#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "foundation/ui/CChartLegend.h"
#include "foundation/ui/CChartSeries.h"
#include "foundation/ui/CRowTableView.h"
#include "logger/ChartTestSupport.h"
#include "logger/TDocDataLogger.h"
#include "logger/ui/TChannelTableModel.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>

namespace logger_ui_TViewChannelLogger_test {

namespace fs = std::filesystem;

namespace {

// The fixed moment every sample is offset from, so each expected axis bound is kNoon plus whole
// seconds.
const TDateTime kNoon = EncodeDateTime({2024, 3, 1, 12, 0, 0, 0});
// The time window set as the project's maxXAxis, in the same day units as kNoon: 0.001 of a day is
// 86.4 s, so a sample 5 s past kNoon + kW lies outside the first window.
constexpr double kW = 0.001;

// Each test gets a fresh program folder and a project holding one channel, serial 123456, with
// three signals in the order AnalogInput, Temperatur, VentilAuslastung; series and table columns
// follow that order.
class ChannelViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The build's pictures, for the buttons.
        const fs::path images = program.builtTexts.parent_path().parent_path() / "Images";
        // The program folder is entered first, because the pictures are copied into its Resources
        // folder on the next line.
        program.enter(window.settings);
        fs::copy(images, program.folder.folder() / "Resources" / "Images", fs::copy_options::recursive);
        CreateIDTransformer();
        // The project works in the program's work folder; the view takes its time window width
        // from maxXAxis, which WindowWidth() is checked against.
        project = std::make_unique<FakeChartProject>(program.workFolder());
        project->maxXAxis = kW;
        channel = new TDocDataLogger(project.get(), "123456");
        // The analogue input (0 .. 10 V) on the right axis, Temperatur (0 .. 60) on the left; the valve
        // stays hidden.
        addSignal("AnalogInput", true, 0x0000FF);
        // Colours are stored with red in the low byte: 0x0000FF comes out as red and 0x00FF00 as
        // green in the chart checks.
        addSignal("Temperatur", true, 0x00FF00);
        addSignal("VentilAuslastung", false, 0x000000);
        // Adding and editing the signals marks the project, so the mark is cleared here and a test
        // that checks IsModified sees only its own changes.
        project->SetModified(false);
    }

    // The steps of SetUp undone in reverse: the project, and with it the channel, goes before the
    // device container and the ID transformer, and the program folder is left last.
    void TearDown() override {
        project.reset();
        CDeviceContainer::deleteInstance();
        DestroyIDTransformer();
        program.leave();
    }

    // AddNewSignal gives back no index, so the signal is found again by name; every signal of that
    // name gets the visibility and colour.
    void addSignal(const std::string& name, bool visible, std::int32_t colour) {
        channel->AddNewSignal(name);
        for (std::size_t i = 0; i < channel->GetSignalCount(); ++i) {
            TSignalSetup setup = channel->GetSignal(i);
            if (setup.SignalName == name) {
                setup.ShowInView = visible;
                setup.Color = colour;
                channel->SetSignal(i, setup);
            }
        }
    }

    // A built view on a shown parent.
    std::unique_ptr<TViewChannelLogger> makeView(QWidget* owner = nullptr) {
        // The document is set before the chart is built, so BuildChart finds the channel's
        // signals; the zoom tests repeat these steps by hand on a view with a parent.
        auto view = std::make_unique<TViewChannelLogger>(owner);
        view->SetDocument(channel);
        view->resize(600, 300);
        view->UpdateLanguage();
        view->BuildChart();
        return view;
    }

    // No AnalogInput value is set, so that signal's cells stay empty; a temperature such as "abc"
    // gives a bad value.
    TDataLogValue sample(double seconds, const std::string& temperature = "20",
                         const std::string& valve = "50") {
        TDataLogValue s;
        // Seconds may be fractional or lie before an earlier sample, which lets tests place a
        // sample inside a window that has already moved.
        s.SetX(kNoon + seconds * kOneSecond);
        s.SetY("Temperatur", temperature);
        s.SetY("VentilAuslastung", valve);
        return s;
    }

    // Series 1 is Temperatur, the one signal every sample holds, so its count is the number of
    // samples drawn.
    static std::size_t points(TViewChannelLogger& view) { return view.Chart2->series(1).count(); }

    // Members are built in this order and destroyed in the reverse one; program.enter in SetUp
    // reads window.settings, so window must exist before it.
    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
    std::unique_ptr<FakeChartProject> project;
    TDocDataLogger* channel = nullptr; // owned by the project
};

TEST_F(ChannelViewTest, TheChartShowsOneSeriesPerSignalOnTheAxesTheRulesGive) {
    // A border width of 3 in the main window's settings becomes the width of every series line.
    window.diagrammBorderWidth = 3;
    auto view = makeView();
    CChart& chart = *view->Chart2;

    EXPECT_EQ(view->GroupBox2->title(), "CH 1: 123456");
    ASSERT_EQ(chart.seriesCount(), 3);
    EXPECT_TRUE(chart.series(0).isActive());
    EXPECT_EQ(&chart.series(0).valueAxis(), &chart.rightAxis());
    EXPECT_EQ(&chart.series(1).valueAxis(), &chart.leftAxis());
    EXPECT_FALSE(chart.series(2).isActive());
    EXPECT_EQ(&chart.series(2).valueAxis(), &chart.leftAxis());
    EXPECT_EQ(chart.series(0).color(), QColor(Qt::red));
    EXPECT_EQ(chart.series(1).width(), 3);
    EXPECT_EQ(chart.rightAxis().title(), "V");
    EXPECT_EQ(chart.rightAxis().labelColor(), QColor(Qt::red));
    EXPECT_EQ(chart.leftAxis().title(), "\u00B0C");
    EXPECT_EQ(chart.leftAxis().titleColor(), QColor(Qt::green));
    EXPECT_TRUE(chart.leftAxis().isVisible());
    // The axes get 10 % headroom over the signal scales: 10 V gives a maximum of 11 and 60 gives
    // 66.
    EXPECT_DOUBLE_EQ(chart.rightAxis().maximum(), 11);
    EXPECT_DOUBLE_EQ(chart.leftAxis().maximum(), 66);
    EXPECT_EQ(chart.customAxisCount(), 0);
    EXPECT_EQ(chart.marginLeft(), 5);
    EXPECT_TRUE(chart.legend().isVisible());
    EXPECT_TRUE(chart.legend().hasCheckBoxes());
    // Every signal has its table column.
    EXPECT_EQ(view->TableModel()->columnCount(), 4);
    EXPECT_EQ(view->TableModel()->headerData(0, Qt::Horizontal).toString().toStdString(), GetText(416));
    EXPECT_EQ(view->SpeedZoom->toolTip().toStdString(), GetText(411));
    EXPECT_EQ(view->mnuCopyDiagrammToClipboard->text().toStdString(), GetText(945));
}

TEST_F(ChannelViewTest, TheFirstSampleOpensTheWindowAndOnlyASamplePastItsEndMovesIt) {
    auto view = makeView();
    CChartAxis& bottom = view->Chart2->bottomAxis();
    // The window width the view uses is the project's maxXAxis, set in SetUp.
    EXPECT_DOUBLE_EQ(TViewChannelLogger::WindowWidth(), kW);

    // The first sample opens the window at its own time: [kNoon, kNoon + kW].
    channel->AddLoggedValue(sample(0), false);
    EXPECT_DOUBLE_EQ(bottom.minimum(), kNoon);
    EXPECT_DOUBLE_EQ(bottom.maximum(), kNoon + kW);
    const double past = kNoon + kW + 5 * kOneSecond;
    // The helper takes seconds, so past is converted back: (kW + 5 s) / 1 s is 91.4 s after kNoon;
    // the window then ends at that sample and starts kW earlier.
    channel->AddLoggedValue(sample((past - kNoon) / kOneSecond), false);
    EXPECT_NEAR(bottom.minimum(), past - kW, 1e-9);
    EXPECT_NEAR(bottom.maximum(), past, 1e-9);
    // 81.4 s lies inside [past - kW, past], so the window stays where it is.
    channel->AddLoggedValue(sample((past - kNoon) / kOneSecond - 10), false); // inside: nothing moves
    EXPECT_NEAR(bottom.maximum(), past, 1e-9);
    EXPECT_EQ(points(*view), 3u);

    // The automatic time axis follows every point; switched off again, the next sample past the
    // maximum moves the window.
    view->SpeedButtonOldVisioModeClick();
    EXPECT_EQ(view->SpeedButtonOldVisioMode->toolTip().toStdString(), GetText(946));
    channel->AddLoggedValue(sample(500), false);
    EXPECT_EQ(bottom.scaling(), CChartAxis::Scaling::Automatic);
    // Automatic scaling spans every point, from the first sample at kNoon to the one at 500 s.
    EXPECT_DOUBLE_EQ(bottom.minimum(), kNoon);
    EXPECT_NEAR(bottom.maximum(), kNoon + 500 * kOneSecond, 1e-9);
    view->SpeedButtonOldVisioModeClick();
    EXPECT_EQ(view->SpeedButtonOldVisioMode->toolTip().toStdString(), GetText(947));
    channel->AddLoggedValue(sample(501), false);
    EXPECT_EQ(bottom.scaling(), CChartAxis::Scaling::Fixed);
    EXPECT_NEAR(bottom.minimum(), kNoon + 501 * kOneSecond - kW, 1e-9);
    EXPECT_NEAR(bottom.maximum(), kNoon + 501 * kOneSecond, 1e-9);
    // The table holds one row more than the five samples.
    EXPECT_EQ(view->TableModel()->rowCount(), 1 + 5);
}

TEST_F(ChannelViewTest, WhileThePausedProjectStandsAViewWithoutOwnerIgnoresNewSamples) {
    QWidget owner;
    auto ownerless = makeView();
    auto owned = makeView(&owner);
    ASSERT_TRUE(ownerless->IsOwnerless());
    ASSERT_FALSE(owned->IsOwnerless());
    // Run state 3 is the paused state; only the view that has an owner keeps drawing.
    project->runState = 3;
    channel->AddLoggedValue(sample(0), false);
    EXPECT_EQ(points(*ownerless), 0u);
    EXPECT_EQ(points(*owned), 1u);
    // Deleting the owner first would delete the view as its Qt child and leave the unique_ptr to
    // delete it a second time.
    owned.reset(); // before its owner
}

// Samples added on another thread reach the view only through queued notifications, which run when
// the event loop does.
TEST_F(ChannelViewTest, QueuedNotificationsDrawEachSampleOnce) {
    auto view = makeView();
    channel->AddLoggedValue(sample(0), false);
    channel->AddLoggedValue(sample(1), false);

    // Three samples from the recording worker behind three queued notifications.
    std::thread worker([&] {
        for (int i = 2; i < 5; ++i)
            channel->AddLoggedValue(sample(i), false);
    });
    worker.join();
    // Only the two samples added on this thread are drawn so far; the worker's three wait in the
    // queue.
    EXPECT_EQ(points(*view), 2u);
    QCoreApplication::processEvents();
    EXPECT_EQ(points(*view), 5u);
    EXPECT_EQ(view->TableModel()->rowCount(), 6);

    // A refill draws what is there; the notification queued before it, for a sample at a time that
    // is already drawn, adds nothing.
    std::thread late([&] { channel->AddLoggedValue(sample(4), false); });
    late.join();
    channel->UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
    // The refill draws all six samples, the one at the repeated time included.
    EXPECT_EQ(points(*view), 6u);
    QCoreApplication::processEvents();
    EXPECT_EQ(points(*view), 6u);
    // DrawnCount stays 6, so the queued notification added neither a point nor a row: seven rows
    // are six samples plus the one extra row.
    EXPECT_EQ(view->DrawnCount(), 6u);
    EXPECT_EQ(view->TableModel()->rowCount(), 7);
}

TEST_F(ChannelViewTest, ARefillOfBadValuesShowsOneBoxAndASampleArrivingMeanwhileIsDrawnOnceSilently) {
    // A thousand samples whose temperature "abc" cannot be read as a number.
    for (int i = 0; i < 1000; ++i)
        channel->AddLoggedValue(sample(i, "abc"), false);
    auto view = makeView();
    // Stays -1 unless the message box callback runs.
    int boxesMeanwhile = -1;
    screen.clear();
    screen.onMessageBox = [&](const FakeScreenServices::Box&) {
        // A sample arrives while the one box is open; its bad value must be drawn without a second
        // box.
        channel->AddLoggedValue(sample(1000, "xyz"), false);
        boxesMeanwhile = static_cast<int>(screen.boxes().size());
    };

    channel->UpdateAllViews(WM_DOC_UPDATE, true, nullptr);

    EXPECT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(boxesMeanwhile, 1);
    CChartSeries& temperature = view->Chart2->series(1);
    // 1000 refilled samples plus the one added during the box; each unreadable temperature is
    // drawn as 0.
    ASSERT_EQ(temperature.count(), 1001u);
    for (std::size_t i = 0; i < temperature.count(); ++i)
        ASSERT_EQ(temperature.point(i).y, 0.0) << i;
    // The valve's value from the same samples is read as usual.
    EXPECT_DOUBLE_EQ(view->Chart2->series(2).point(999).y, 50);
    EXPECT_EQ(view->TableModel()->rowCount(), 1002);
}

TEST_F(ChannelViewTest, ViewModeOneOpensTheTableAndOnlyAChangeOfModeMarksTheProject) {
    // Mode 1 opens the view as the table; the project is still unmarked because the view only
    // reads the mode.
    channel->SetProperty(TDocLoggerChannel::PropViewMode, 1);
    auto view = makeView();
    view->show();
    EXPECT_TRUE(view->StringGrid1->isVisible());
    EXPECT_TRUE(view->SpeedListe->isChecked());
    // The table takes the chart's place, at the same geometry.
    EXPECT_EQ(view->StringGrid1->geometry(), view->Chart2->geometry());
    EXPECT_FALSE(project->IsModified());

    // Clicking the mode already shown changes nothing, so the project stays unmarked.
    view->SpeedListe->click();
    EXPECT_FALSE(project->IsModified());
    view->SpeedDiagram->click();
    EXPECT_FALSE(view->StringGrid1->isVisible());
    EXPECT_TRUE(project->IsModified());
    TPropertyValue mode;
    channel->GetProperty(TDocLoggerChannel::PropViewMode, mode);
    // Switching back to the chart stores mode 0 in the channel.
    EXPECT_EQ(std::get<std::int32_t>(mode), 0);
}

TEST_F(ChannelViewTest, ApplyingEditsWritesEachSeriesAxisIntoItsSignal) {
    auto view = makeView();
    view->Chart2->rightAxis().setRange(-10, 80);
    view->Chart2->leftAxis().setRange(5, 95);
    view->Chart2->leftAxis().setTitle("Temp");

    // WM_DOC_APPLY_EDITS makes the view write each series' axis range and title into its signal.
    channel->UpdateAllViews(WM_DOC_APPLY_EDITS, true, nullptr);

    struct Expected {
        double minimum;
        double maximum;
        std::string title;
    };
    // The hidden valve sits on the left axis and takes its values.
    const Expected expected[] = {{-10, 80, "V"}, {5, 95, "Temp"}, {5, 95, "Temp"}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TSignalSetup signal = channel->GetSignal(i);
        EXPECT_DOUBLE_EQ(signal.ScaleYMin, expected[i].minimum);
        EXPECT_DOUBLE_EQ(signal.ScaleYMax, expected[i].maximum);
        EXPECT_EQ(signal.ScaleYUnit, expected[i].title);
    }

    // A refill gives each visible signal's axis its stored scale; the hidden one's leaves it alone.
    TSignalSetup hidden = channel->GetSignal(2);
    hidden.ScaleYMin = 0;
    hidden.ScaleYMax = 0;
    channel->SetSignal(2, hidden);
    channel->UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
    EXPECT_DOUBLE_EQ(view->Chart2->leftAxis().minimum(), 5);
    EXPECT_DOUBLE_EQ(view->Chart2->leftAxis().maximum(), 95);
}

TEST_F(ChannelViewTest, ExportWritesABitmapOfTheChartsSizeAndCancelWritesNothing) {
    auto view = makeView();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    const fs::path path = program.workFolder() / "chart.bmp";

    // No answer is a cancelled dialog: nothing is written and no box is shown.
    screen.answerDialog(std::nullopt);
    view->DiagramminBildexportieren1->trigger();
    EXPECT_FALSE(fs::exists(path));

    screen.answerDialog(path.string());
    view->DiagramminBildexportieren1->trigger();
    QFile file(QString::fromStdString(path.string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // "BM" opens every BMP file, so the picture was written as a bitmap.
    EXPECT_EQ(file.read(2), QByteArray("BM"));
    EXPECT_EQ(QImage(QString::fromStdString(path.string())).size(), view->Chart2->size());

    ASSERT_EQ(screen.dialogs().size(), 2u);
    const FileDialogOptions options = screen.dialogs()[0];
    EXPECT_EQ(options.title, GetText(836));
    // The dialog opens in the process's current folder, with no file name proposed.
    EXPECT_EQ(options.initialDir, fs::current_path().string());
    EXPECT_EQ(options.filter, "(*.bmp)|*.bmp");
    EXPECT_EQ(options.defaultExt, "bmp");
    EXPECT_EQ(options.fileName, "");
    EXPECT_TRUE(screen.boxes().empty());

    // A folder that does not exist: the failure is said, not passed over.
    screen.answerDialog((program.workFolder() / "missing" / "chart.bmp").string());
    view->DiagramminBildexportieren1->trigger();
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(136));
    EXPECT_EQ(screen.boxes()[0].caption, GetText(103));
}

TEST_F(ChannelViewTest, TheMenuAndCtrlCCopyThePictureAndTheTableCopiesAsText) {
    auto view = makeView();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QClipboard* clipboard = QGuiApplication::clipboard();

    // The clipboard gets text first, so an image found afterwards must come from the copy.
    clipboard->setText("before");
    view->mnuCopyDiagrammToClipboard->trigger();
    EXPECT_TRUE(clipboard->mimeData()->hasImage());

    clipboard->setText("before");
    // Ctrl+C goes to the chart's inner widget, where the key lands in use.
    QWidget* plot = view->Chart2->findChild<QWidget*>();
    ASSERT_NE(plot, nullptr);
    QTest::keyClick(plot, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(clipboard->mimeData()->hasImage());
    EXPECT_EQ(clipboard->image().size(), view->Chart2->size());

    channel->AddLoggedValue(sample(0), false);
    // The count before the copy, so that exactly one more hourglass is expected.
    const int hourglasses = screen.hourglassOnCount();
    view->MessdatenindieZwischenablagespeichern1->trigger();
    // The hourglass while the text is made, and gone afterwards.
    EXPECT_EQ(screen.hourglassOnCount(), hourglasses + 1);
    EXPECT_FALSE(screen.hourglassShown());
    ASSERT_EQ(screen.clipboardTexts().size(), 1u);
    const std::string text = screen.clipboardText();
    // The header row starts with the time column's name and a tab.
    EXPECT_EQ(text.substr(0, GetText(416).size() + 1), GetText(416) + "\t");
    // The first line end after a tab ends the header row and is followed by the extra row, which
    // holds only empty cells.
    EXPECT_EQ(text.find("\t\r\n\t\t\t\t\r\n"), text.find("\t\r\n"));
    // The sample holds no AnalogInput value: its cell stays empty rather than a 0 nobody measured.
    EXPECT_TRUE(text.ends_with(".000\t\t20\t50\t\r\n")) << text;
}

TEST_F(ChannelViewTest, TheZoomWindowShowsASecondViewOfTheChannelAndHidesAgain) {
    QWidget parent;
    parent.resize(700, 400);
    // The parent, declared first, deletes the view with it at the end of the test.
    auto* view = new TViewChannelLogger(&parent);
    view->SetDocument(channel);
    view->UpdateLanguage();
    view->BuildChart();
    view->Chart2->leftAxis().setTitle("my left");

    view->SpeedZoom->click();
    QWidget* zoom = view->ZoomWindow();
    ASSERT_NE(zoom, nullptr);
    EXPECT_TRUE(zoom->isVisible());
    EXPECT_TRUE(view->IsZoomWindowShown());
    // The zoom window opens 800 pixels wide as a child of the view's parent, not of the view.
    EXPECT_EQ(zoom->width(), 800);
    EXPECT_EQ(zoom->parentWidget(), &parent);
    EXPECT_EQ(view->SpeedZoom->toolTip().toStdString(), GetText(977));
    EXPECT_FALSE(view->SpeedZoom->icon().isNull());
    TViewChannelLogger* zoomView = view->ZoomView();
    ASSERT_NE(zoomView, nullptr);
    // The zoom view has an owner, so it draws samples even while the project is paused.
    EXPECT_FALSE(zoomView->IsOwnerless());
    EXPECT_FALSE(zoomView->FlowPanel2->isVisible());
    // The zoom view copies the axis titles the view has now, including one set by hand.
    EXPECT_EQ(zoomView->Chart2->leftAxis().title(), "my left");
    // Without samples its time axis shows a window from now in a few labels, none of 30 December 1899.
    CChartAxis& time = zoomView->Chart2->bottomAxis();
    // A time after 2000 shows the empty axis starts from the present time and not from a zero
    // date.
    EXPECT_GT(time.minimum(), EncodeDateTime({2000, 1, 1}));
    zoomView->Chart2->replotNow();
    EXPECT_GE(time.tickLabels().size(), 1);
    EXPECT_LE(time.tickLabels().size(), 20);

    channel->AddLoggedValue(sample(0), false);
    EXPECT_EQ(points(*zoomView), 1u);
    EXPECT_EQ(points(*view), 1u);

    view->SpeedZoom->click();
    EXPECT_FALSE(zoom->isVisible());
    EXPECT_FALSE(view->IsZoomWindowShown());
    EXPECT_EQ(view->SpeedZoom->toolTip().toStdString(), GetText(411));
    // Hiding keeps the window: the next click shows the same one.
    EXPECT_EQ(view->ZoomWindow(), zoom);
    // Hidden, its view still follows the channel.
    channel->AddLoggedValue(sample(1), false);
    EXPECT_EQ(points(*zoomView), 2u);
}

TEST_F(ChannelViewTest, TheZoomViewDrawsTheTableOfItsViewAndGoesWithIt) {
    // Three samples of 20, 21 and 22 degrees, there before the view is built.
    for (int i = 0; i < 3; ++i)
        channel->AddLoggedValue(sample(i, std::to_string(20 + i)), false);
    QWidget parent;
    auto* view = new TViewChannelLogger(&parent);
    view->SetDocument(channel);
    view->BuildChart();
    channel->UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
    view->SpeedZoom->click();
    // QPointer turns null when the zoom view is deleted, which the end of the test checks.
    QPointer<TViewChannelLogger> zoomView = view->ZoomView();
    ASSERT_FALSE(zoomView.isNull());

    // One table for both: the zoom view's series draw the view's columns.
    const auto sameLines = [&](std::size_t expected) {
        EXPECT_EQ(zoomView->TableModel(), view->TableModel());
        EXPECT_EQ(view->TableModel()->Table().SampleCount(), expected);
        for (int s = 0; s < view->Chart2->seriesCount(); ++s) {
            CChartSeries& mine = view->Chart2->series(s);
            CChartSeries& zoomed = zoomView->Chart2->series(s);
            // A signal no sample holds has no cells, hence no points.
            ASSERT_EQ(zoomed.count(), mine.count());
            const bool cells = !view->TableModel()->Table().Values(static_cast<std::size_t>(s)).empty();
            ASSERT_EQ(mine.count(), cells ? expected : 0u);
            for (std::size_t i = 0; i < mine.count(); ++i) {
                // Times are compared with ==; values below are compared by their bits because a
                // NaN is never == to itself.
                EXPECT_EQ(zoomed.point(i).x, mine.point(i).x);
                // Bit for bit: a signal the samples lack has empty cells (a NaN of their own).
                EXPECT_EQ(std::bit_cast<std::uint64_t>(zoomed.point(i).y), std::bit_cast<std::uint64_t>(mine.point(i).y));
            }
        }
    };
    sameLines(3);
    EXPECT_EQ(view->Chart2->series(1).count(), 3u);
    // The third sample's temperature, 20 + 2.
    EXPECT_EQ(view->Chart2->series(1).point(2).y, 22.0);

    // New samples, then a refill of both: still the one table, the zoom view's time window follows.
    channel->AddLoggedValue(sample(3, "30"), false);
    sameLines(4);
    EXPECT_EQ(zoomView->DrawnCount(), 4u);
    channel->UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
    sameLines(4);
    // After the refill the zoom view holds the new sample at 30 degrees as its highest
    // temperature.
    EXPECT_EQ(zoomView->Chart2->series(1).maximumValue(), 30.0);

    // Deleting the view deletes its zoom view with it.
    delete view;
    EXPECT_TRUE(zoomView.isNull());
    // A sample after both are gone must reach neither of them.
    channel->AddLoggedValue(sample(4), false);
}

TEST_F(ChannelViewTest, ParentViewAndDocumentMayGoInAnyOrder) {
    // The parent first: it takes the view and the zoom window along, each once.
    {
        auto* parent = new QWidget;
        auto* view = new TViewChannelLogger(parent);
        view->SetDocument(channel);
        view->BuildChart();
        view->SpeedZoom->click();
        QPointer<QWidget> zoom = view->ZoomWindow();
        // The parent deletes the view and the zoom window; the QPointer shows the window went.
        delete parent;
        EXPECT_TRUE(zoom.isNull());
        // The channel must no longer notify the deleted views.
        channel->AddLoggedValue(sample(0), false);
    }
    // The view before its document: it and its zoom view leave the channel.
    {
        auto view = makeView();
        view->SpeedZoom->click();
        QPointer<TViewChannelLogger> zoomView = view->ZoomView();
        // Resetting the view deletes the zoom view with it; the sample and the refill after it
        // must not reach either.
        view.reset();
        EXPECT_TRUE(zoomView.isNull());
        channel->AddLoggedValue(sample(1), false);
        channel->UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
    }
    // The document before the view: the view keeps working without it.
    auto view = makeView();
    view->SpeedZoom->click();
    // The project owns the channel, so this deletes the view's document while the view and its
    // zoom view live on.
    project.reset();
    view->UpdateView();
    view->OnNewValues();
    view->ApplyChanges();
    view->SpeedListeClick();
    // The view dropped its document when the channel was deleted.
    EXPECT_EQ(view->GetDocument(), nullptr);
}

TEST_F(ChannelViewTest, TheMouseOnALineShowsItsValueInItsColour) {
    auto view = makeView();
    channel->AddLoggedValue(sample(0, "12.5"), false);
    CChartSeries& temperature = view->Chart2->series(1);
    // The mouse on Temperatur's first point shows that point's value.
    emit view->Chart2->seriesMouseEnter(&temperature, 0);
    EXPECT_EQ(view->LabelShowSeriesData->text(), "Y=12.5");
    // The label takes the series' colour, green for Temperatur.
    EXPECT_EQ(view->LabelShowSeriesData->palette().color(QPalette::WindowText), QColor(Qt::green));
    emit view->Chart2->seriesMouseLeave(&temperature);
    // Leaving the line clears the label.
    EXPECT_EQ(view->LabelShowSeriesData->text(), "");
}

} // namespace

} // namespace logger_ui_TViewChannelLogger_test
