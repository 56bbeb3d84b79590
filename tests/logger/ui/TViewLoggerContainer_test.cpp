// The channel chart view and the logger container offscreen: lamps with their colour lines and
// table columns, the axis widening of new samples, the legend steps, the lamp click that rebuilds
// after it returns, the zoom views, and the container's stack, buttons, alarm lamps and 2039.

#include "logger/ui/TViewLoggerContainer.h"

#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "foundation/DateTimes.h"
#include "foundation/DocumentMessages.h"
#include "foundation/SLanguageManager.h"
#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "foundation/ui/CChartColorLine.h"
#include "foundation/ui/CChartLegend.h"
#include "foundation/ui/CChartSeries.h"
#include "foundation/ui/TImageSwitch.h"
#include "logger/LoggerContainerTestSupport.h"
#include "logger/ui/TChannelTableModel.h"
#include "logger/ui/TDlgBoolSigAction.h"
#include "logger/ui/TViewChannel.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"

#include <QApplication>
#include <QCheckBox>
#include <QChildEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

namespace logger_ui_TViewLoggerContainer_test {

namespace fs = std::filesystem;

namespace {

const TDateTime kNoon = EncodeDateTime({2024, 3, 1, 12, 0, 0, 0});
constexpr double kOneSecond = 1.0 / 86400;

class LoggerContainerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path images = program.builtTexts.parent_path().parent_path() / "Images";
        program.enter(window.settings);
        fs::copy(images, program.folder.folder() / "Resources" / "Images", fs::copy_options::recursive);
        CreateIDTransformer();
        project = std::make_unique<FakeLoggerProject>();
        project->SetLogFolder(program.workFolder());
    }

    void TearDown() override {
        container.reset();
        view.reset();
        project.reset();
        CDeviceContainer::deleteInstance();
        DestroyIDTransformer();
        program.leave();
    }

    // A channel with Temperatur (green, 0 .. 60) and AnalogInput (red, 0 .. 10 V).
    TDocDataLogger* addChannel(const std::string& serial, bool on = true) {
        TDocDataLogger* channel = project->AddLogger(serial);
        for (auto [name, colour] : {std::pair{"AnalogInput", 0x0000FF}, std::pair{"Temperatur", 0x00FF00}}) {
            channel->AddNewSignal(name);
            for (std::size_t i = 0; i < channel->GetSignalCount(); ++i) {
                TSignalSetup setup = channel->GetSignal(i);
                if (setup.SignalName == name) {
                    setup.Color = colour;
                    setup.ShowInView = true;
                    channel->SetSignal(i, setup);
                }
            }
        }
        channel->SetProperty(TDocLoggerChannel::PropChannelOnOff, on);
        return channel;
    }

    static TSigAction action(const std::string& signal, bool enabled, const std::string& reference) {
        TSigAction a;
        a.SignalName = signal;
        a.Comparison = ">";
        a.Reference = reference;
        a.Enabled = enabled;
        return a;
    }

    void makeView(TDocDataLogger* channel) {
        view = std::make_unique<TViewChannel>(nullptr);
        view->SetDocument(channel);
        view->resize(600, 200);
        view->UpdateLanguage();
        view->BuildChart();
    }

    // A shown container whose view area is `height` pixels high, built on the project.
    void makeContainer(int height = 300) {
        container = std::make_unique<TViewLoggerContainer>();
        container->SetAlarmSound(&sound);
        container->SetDocument(project.get());
        project->AddView(container.get());
        container->resize(600, 18 + height + 35);
        container->show();
        container->UpdateLanguage();
        container->RebuildChannelViews();
    }

    static TDataLogValue sample(double seconds, std::vector<std::pair<std::string, std::string>> values) {
        TDataLogValue s;
        s.SetX(kNoon + seconds * kOneSecond);
        for (const auto& [name, value] : values)
            s.SetY(name, value);
        return s;
    }

    // Answers the modal action dialog when it opens.
    void answerDialog(bool ok, bool enable) {
        QTimer::singleShot(0, [ok, enable] {
            auto* dialog = qobject_cast<TDlgBoolSigAction*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->CheckStatus->setChecked(enable);
            if (ok)
                QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
            else
                dialog->reject();
        });
    }

    // The mouse comes over the lamp, then clicks it.
    static void clickLamp(TImageSwitch* lamp) {
        const QPointF centre(lamp->width() / 2.0, lamp->height() / 2.0);
        QEnterEvent enter(centre, centre, lamp->mapToGlobal(centre));
        QApplication::sendEvent(lamp, &enter);
        QTest::mouseClick(lamp, Qt::LeftButton);
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
    CountingSound sound;
    std::unique_ptr<FakeLoggerProject> project;
    std::unique_ptr<TViewChannel> view;
    std::unique_ptr<TViewLoggerContainer> container;
};

// ---------------------------------------------------------------- channel view

TEST_F(LoggerContainerTest, ThreeActionsGiveThreeLampsTheirLinesAndThreeAlarmColumns) {
    TDocDataLogger* channel = addChannel("111111");
    project->AddActionColumn();
    project->AddActionColumn();
    channel->SetAction(0, action("Temperatur", true, "25.5"));
    channel->SetAction(1, action("AnalogInput", false, "3"));
    channel->SetAction(2, action("FlowIst", true, "1"));
    makeView(channel);

    ASSERT_EQ(view->ActionLamps().size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(view->ActionLamps()[k]->x(), 12 * static_cast<int>(k));
        EXPECT_EQ(view->ActionLamps()[k]->caption(), QString::number(k + 1));
    }
    EXPECT_EQ(view->Panel2->width(), 36);
    EXPECT_EQ(view->Panel1->text(), "1");
    TChannelTableModel& table = *view->TableModel();
    ASSERT_EQ(table.columnCount(), 6);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(table.headerData(2 + n, Qt::Horizontal).toString(), QString("Alarm Nr. %1").arg(n));

    CChart& chart = *view->Chart2;
    const CChartColorLine& enabled = *view->ColourLines()[0];
    EXPECT_TRUE(enabled.isActive());
    EXPECT_FALSE(enabled.isDraggable());
    EXPECT_EQ(enabled.penStyle(), Qt::DashDotLine);
    EXPECT_EQ(enabled.color(), QColor(Qt::green));
    EXPECT_EQ(enabled.axis(), &chart.series(1).valueAxis());
    EXPECT_DOUBLE_EQ(enabled.value(), 25.5);
    EXPECT_EQ(view->ActionLamps()[1]->flat(), 1);
    EXPECT_FALSE(view->ColourLines()[1]->isActive());
    EXPECT_EQ(view->ColourLines()[2]->color(), QColor(Qt::black));
    EXPECT_EQ(view->ColourLines()[2]->axis(), nullptr);
    EXPECT_EQ(view->SpeedButtonShowLegend->toolTip().toStdString(), GetText(982));
}

TEST_F(LoggerContainerTest, ADisabledActionsColumnIsEmptyAfterARefillAndInNewRowsAndLampsTakeTheirState) {
    TDocDataLogger* channel = addChannel("111111");
    project->AddActionColumn();
    channel->SetAction(0, action("Temperatur", false, "1"));
    channel->SetAction(1, action("Temperatur", true, "1"));
    channel->AddLoggedValue(sample(0, {{"Temperatur", "20"}, {"xActionNo1", "1"}, {"xActionNo2", "1"}}),
                            false);
    makeView(channel);
    view->UpdateView();
    TChannelTableModel& table = *view->TableModel();
    EXPECT_EQ(table.data(table.index(1, 3)).toString(), "");
    EXPECT_EQ(table.data(table.index(1, 4)).toString(), "1");

    channel->AddLoggedValue(sample(1, {{"Temperatur", "20"}, {"xActionNo1", "1"}, {"xActionNo2", "1"}}),
                            false);
    EXPECT_EQ(table.data(table.index(2, 3)).toString(), "") << "as the log line leaves it";
    EXPECT_EQ(view->ActionLamps()[1]->state(), 1);
    channel->AddLoggedValue(sample(2, {{"Temperatur", "20"}, {"xActionNo1", ""}, {"xActionNo2", "0"}}),
                            false);
    EXPECT_EQ(view->ActionLamps()[0]->state(), 1);
    EXPECT_EQ(view->ActionLamps()[1]->state(), 0);
}

TEST_F(LoggerContainerTest, EachRefillAddsOneLampUntilTheColumnsAreMatched) {
    TDocDataLogger* channel = addChannel("111111");
    makeView(channel);
    ASSERT_EQ(view->ActionLamps().size(), 1u);
    channel->DetachView(view.get());
    project->AddActionColumn();
    project->AddActionColumn();
    channel->SetAction(1, action("Temperatur", true, "1")); // columns in use: 2, and one spare
    channel->AddView(view.get());
    view->UpdateView();
    EXPECT_EQ(view->ActionLamps().size(), 2u);
    view->UpdateView();
    EXPECT_EQ(view->ActionLamps().size(), 3u);
    view->UpdateView();
    EXPECT_EQ(view->ActionLamps().size(), 3u);
    EXPECT_EQ(project->GetSigActionColumn(), 3);
}

TEST_F(LoggerContainerTest, AValueAboveTheAxisOpensItToTheRangeAndATotaliserStaysAutomatic) {
    TDocDataLogger* channel = addChannel("111111");
    channel->AddNewSignal("Totalisator");
    TSignalSetup totaliser = channel->GetSignal(2);
    totaliser.ShowInView = true;
    channel->SetSignal(2, totaliser);
    TSignalSetup temperature = channel->GetSignal(1);
    ASSERT_EQ(temperature.SignalName, "Temperatur");
    temperature.ScaleYMin = 0;
    temperature.ScaleYMax = 50;
    channel->SetSignal(1, temperature);
    channel->AddLoggedValue(sample(0, {{"Temperatur", "20"}}), false);
    makeView(channel);
    view->UpdateView();
    CChartAxis& axis = view->Chart2->series(1).valueAxis();
    EXPECT_DOUBLE_EQ(axis.maximum(), 50);
    // The totaliser's axis grows with its points above its fixed minimum; no sample fixes it.
    CChartAxis& totaliserAxis = view->Chart2->series(2).valueAxis();
    ASSERT_NE(&totaliserAxis, &axis);
    ASSERT_EQ(totaliserAxis.scaling(), CChartAxis::Scaling::AutomaticMaximum);
    const double totaliserMinimum = totaliserAxis.minimum();

    channel->AddLoggedValue(sample(1, {{"Temperatur", "500"}, {"Totalisator", "99999"}}), false);
    EXPECT_DOUBLE_EQ(axis.maximum(), 66);
    EXPECT_EQ(totaliserAxis.scaling(), CChartAxis::Scaling::AutomaticMaximum);
    EXPECT_DOUBLE_EQ(totaliserAxis.minimum(), totaliserMinimum);
}

TEST_F(LoggerContainerTest, ARefillWithSamplesTakesTheStoredScalesButKeepsTheBuiltAxisWithoutThem) {
    TDocDataLogger* channel = addChannel("111111");
    channel->AddLoggedValue(sample(0, {{"Temperatur", "20"}}), false);
    makeView(channel);
    view->UpdateView();
    CChartAxis& axis = view->Chart2->series(1).valueAxis();
    EXPECT_DOUBLE_EQ(axis.maximum(), 66) << "a new signal's empty scale";
    EXPECT_NE(axis.title(), "None");

    TSignalSetup temperature = channel->GetSignal(1);
    temperature.ScaleYMin = 5;
    temperature.ScaleYMax = 50;
    temperature.ScaleYUnit = "K";
    channel->SetSignal(1, temperature);
    view->UpdateView();
    EXPECT_DOUBLE_EQ(axis.minimum(), 5);
    EXPECT_DOUBLE_EQ(axis.maximum(), 50);
    EXPECT_EQ(axis.title(), "K");
}

TEST_F(LoggerContainerTest, TheLegendButtonStepsThroughSeriesLastValuesAndHidden) {
    window.graphLegendSize = 11;
    makeView(addChannel("111111"));
    CChartLegend& legend = view->Chart2->legend();
    EXPECT_FALSE(legend.isVisible());
    EXPECT_EQ(legend.fontSize(), 11);
    view->SpeedButtonShowLegend->click();
    EXPECT_TRUE(legend.isVisible());
    EXPECT_EQ(legend.style(), CChartLegend::Style::Series);
    EXPECT_EQ(view->SpeedButtonShowLegend->toolTip().toStdString(), GetText(983));
    view->SpeedButtonShowLegend->click();
    EXPECT_EQ(legend.style(), CChartLegend::Style::LastValues);
    EXPECT_EQ(view->SpeedButtonShowLegend->toolTip().toStdString(), GetText(984));
    view->SpeedButtonShowLegend->click();
    EXPECT_FALSE(legend.isVisible());
    EXPECT_EQ(view->LegendStep(), 0);
}

// "Messdaten in die Zwischenablage speichern" copies the time cell as the table shows it: the date in
// the language's short form, whatever form the user's locale gives the files' dates.
TEST_F(LoggerContainerTest, TheCopiedTimeIsTheCellsTextInEveryLanguageAndLocale) {
    const std::string fileForm = ShortDateFormat();
    struct Row {
        const char* language;
        const char* userDate; // the short date of the user's locale
        const char* shown;
    };
    const Row rows[] = {
        {"DE", "%m/%d/%y", "15.12.26"},    // the C locale's
        {"KR", "%m/%d/%y", "26. 12. 15."}, //
        {"DE", "%d.%m.%Y", "15.12.26"},    // a German locale's
        {"KR", "%d.%m.%Y", "26. 12. 15."},
    };
    TDocDataLogger* channel = addChannel("111111");
    TDataLogValue at;
    at.SetX(EncodeDateTime({2026, 12, 15, 10, 14, 39, 952}));
    at.SetY("Temperatur", "20");
    channel->AddLoggedValue(at, false);
    makeView(channel);
    view->UpdateView();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.language) + " " + row.userDate);
        SetLanguage(row.language);
        SetShortDateFormat(row.userDate);
        const QString cell = view->TableModel()->data(view->TableModel()->index(1, 0)).toString();
        EXPECT_TRUE(cell.startsWith(QString::fromUtf8(row.shown) + " ")) << cell.toStdString();
        EXPECT_TRUE(cell.endsWith(".952") || cell.endsWith(",952")) << cell.toStdString();

        view->MessdatenindieZwischenablagespeichern1->trigger();
        // Headers, the empty row, then the sample's row: its time is the first cell.
        const std::string copy = screen.clipboardText();
        std::size_t line = 0;
        for (int skip = 0; skip < 2 && line != std::string::npos; ++skip)
            line = copy.find("\r\n", line) + 2;
        ASSERT_LT(line, copy.size()) << copy;
        EXPECT_EQ(copy.substr(line, copy.find('\t', line) - line), cell.toStdString());
    }
    SetShortDateFormat(fileForm);
    SetLanguage("DE");
}

TEST_F(LoggerContainerTest, TheZoomViewHasTheActionColumnsButNoLampsAndTakesSamplesWhilePaused) {
    TDocDataLogger* channel = addChannel("111111");
    channel->SetAction(0, action("Temperatur", true, "1"));
    makeContainer();
    TViewChannel* stacked = container->ChannelViews().at(0);
    stacked->SpeedZoom->click();
    TViewChannel* zoom = stacked->ZoomView();
    ASSERT_NE(zoom, nullptr);
    EXPECT_TRUE(zoom->SpeedZoom->isHidden());
    EXPECT_TRUE(zoom->Panel2->isHidden());
    // Time, two signals and two action columns (the one in use and the spare).
    EXPECT_EQ(zoom->TableModel()->columnCount(), 5);

    container->BtnStartClick();
    container->BtnPauseClick();
    ASSERT_EQ(container->GetRunState(), 3);
    channel->AddLoggedValue(sample(0, {{"Temperatur", "20"}}), false);
    EXPECT_EQ(stacked->DrawnCount(), 0u);
    EXPECT_EQ(zoom->DrawnCount(), 1u);
    container->BtnPauseClick();
    container->BtnStopClick();
}

TEST_F(LoggerContainerTest, AZoomWindowOpenOverARebuildKeepsTheTableItDraws) {
    TDocDataLogger* channel = addChannel("111111");
    makeContainer();
    channel->AddLoggedValue(sample(0, {{"Temperatur", "20"}}), false);
    TViewChannel* stacked = container->ChannelViews().at(0);
    stacked->SpeedZoom->click();
    QPointer<TViewChannel> zoom = stacked->ZoomView();
    ASSERT_FALSE(zoom.isNull());
    const bool shared = zoom->TableModel() == stacked->TableModel();
    const std::size_t rows = zoom->TableModel()->Table().SampleCount();

    // The rebuild deletes the stacked view; its zoom window stays open with the table it drew.
    container->RebuildChannelViews();
    ASSERT_FALSE(zoom.isNull());
    EXPECT_TRUE(zoom->ZoomWindow() == nullptr && zoom->window()->isVisible());
    EXPECT_EQ(zoom->TableModel()->Table().SampleCount(), rows);
    // Temperatur, the signal the samples hold (AnalogInput's column is empty).
    EXPECT_EQ(zoom->Chart2->series(1).count(), rows);
    channel->AddLoggedValue(sample(1, {{"Temperatur", "21"}}), false);
    EXPECT_EQ(zoom->TableModel()->Table().SampleCount(), rows + 1);
    EXPECT_EQ(zoom->Chart2->series(1).count(), rows + 1);
    EXPECT_TRUE(shared) << "the zoom view drew the stacked view's table";
}

// The zoom window belongs to the channel: a rebuild (a deleted signal) hands it to the new view, which
// fills it with the signals of now; any view of the channel shows and hides that one window, and a
// language switch relabels it.
TEST_F(LoggerContainerTest, TheZoomWindowFollowsItsChannelThroughARebuildAndThereIsOnlyOne) {
    SetLanguage("DE");
    IDTransformer().UpdateLabels();
    TDocDataLogger* channel = addChannel("111111");
    channel->AddLoggedValue(sample(0, {{"AnalogInput", "1"}, {"Temperatur", "20"}}), false);
    makeContainer();
    container->ChannelViews().at(0)->SpeedZoom->click();
    const QPointer<QWidget> window = container->ChannelViews().at(0)->ZoomWindow();
    const QPointer<TViewChannel> zoom = container->ChannelViews().at(0)->ZoomView();
    ASSERT_FALSE(window.isNull());
    ASSERT_EQ(zoom->Chart2->seriesCount(), 2);

    // "Signal löschen" on AnalogInput, as the tree does it.
    ASSERT_TRUE(channel->RemoveSignal("AnalogInput"));
    project->UpdateAllViews(WM_DOC_SETUP_CHANGED, false, nullptr);
    project->UpdateAllViews(WM_DOC_UPDATE, false, nullptr);
    QCoreApplication::processEvents();
    TViewChannel* rebuilt = container->ChannelViews().at(0);
    ASSERT_FALSE(window.isNull());
    ASSERT_FALSE(zoom.isNull());
    EXPECT_EQ(rebuilt->ZoomWindow(), window.data()) << "the new view took the window over";
    EXPECT_EQ(rebuilt->ZoomView(), zoom.data());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(rebuilt->IsZoomWindowShown());
    EXPECT_EQ(zoom->TableModel(), rebuilt->TableModel());
    ASSERT_EQ(zoom->Chart2->seriesCount(), 1) << "the deleted signal's line is gone";
    EXPECT_EQ(zoom->Chart2->series(0).title().toStdString(), IDTransformer().GetLabel("Temperatur"));
    for (int c = 0; c < zoom->TableModel()->columnCount(); ++c)
        EXPECT_NE(zoom->TableModel()->headerData(c, Qt::Horizontal).toString().toStdString(),
                  IDTransformer().GetLabel("AnalogInput"));
    EXPECT_EQ(zoom->Chart2->series(0).count(), 1u);
    channel->AddLoggedValue(sample(1, {{"Temperatur", "21"}}), false);
    EXPECT_EQ(zoom->Chart2->series(0).count(), 2u);
    EXPECT_EQ(zoom->TableModel()->Table().SampleCount(), 2u);

    // One window per channel: the new view's button hides and shows it, the zoom container's view of
    // the same channel takes it instead of opening another.
    rebuilt->SpeedZoom->click();
    EXPECT_FALSE(window->isVisible());
    rebuilt->SpeedZoom->click();
    EXPECT_TRUE(window->isVisible());
    container->OnHuge();
    ASSERT_NE(container->ZoomContainer(), nullptr);
    TViewChannel* other = container->ZoomContainer()->ChannelViews().at(0);
    other->SpeedZoom->click();
    EXPECT_EQ(other->ZoomWindow(), window.data());
    EXPECT_FALSE(window->isVisible());
    int zoomWindows = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        zoomWindows += top->objectName() == "ZoomWindow" && !top->findChild<TViewLoggerContainer*>() ? 1 : 0;
    EXPECT_EQ(zoomWindows, 1);

    // The language of now, in the window too.
    SetLanguage("EN");
    IDTransformer().UpdateLabels();
    ASSERT_NE(IDTransformer().GetLabel("Temperatur"), "Temperatur");
    container->UpdateLanguage();
    container->ZoomContainer()->UpdateLanguage();
    EXPECT_EQ(zoom->Chart2->series(0).title().toStdString(), IDTransformer().GetLabel("Temperatur"));
    EXPECT_EQ(zoom->TableModel()->headerData(1, Qt::Horizontal).toString().toStdString(),
              IDTransformer().GetLabel("Temperatur"));
    // The copy's header row names the columns as the header shows them.
    std::string shown;
    for (int column = 0; column < zoom->TableModel()->columnCount(); ++column)
        shown += zoom->TableModel()->headerData(column, Qt::Horizontal).toString().toStdString() + "\t";
    zoom->MessdatenindieZwischenablagespeichern1->trigger();
    const std::string copy = screen.clipboardText();
    EXPECT_EQ(copy.substr(0, copy.find("\r\n")), shown);
    SetLanguage("DE");
    IDTransformer().UpdateLabels();
}

// The stacked charts show one time range: after a refill that of all their samples (a chart of 43 s
// and one of 1 s alike), with labels at both ends of the labelled axis; while recording the window
// of the newest sample on every chart.
TEST_F(LoggerContainerTest, TheStackedChartsShowOneTimeRangeAfterARefillAndWhileRecording) {
    project->SetPropertyByName("MaxXAxis", 20 * kOneSecond); // a label every 4 s
    TDocDataLogger* first = addChannel("111111");
    TDocDataLogger* second = addChannel("222222");
    for (int i = 1; i <= 43; ++i)
        first->AddLoggedValue(sample(i, {{"Temperatur", "20"}}), false);
    second->AddLoggedValue(sample(42, {{"Temperatur", "20"}}), false);
    second->AddLoggedValue(sample(43, {{"Temperatur", "21"}}), false);
    makeContainer();
    const auto& views = container->ChannelViews();
    ASSERT_EQ(views.size(), 2u);
    const double ms = 0.001 * kOneSecond;
    for (TViewChannel* v : views) {
        CChartAxis& time = v->Chart2->bottomAxis();
        EXPECT_NEAR(time.minimum(), kNoon - ms, 1e-11);
        EXPECT_NEAR(time.maximum(), kNoon + 48 * kOneSecond + ms, 1e-11) << "four steps of 12 s";
    }
    // The labelled axis (the lowest chart's) carries the labels of both ends.
    CChartAxis& labelled = views[1]->Chart2->bottomAxis();
    views[1]->Chart2->toImage();
    const QStringList labels = labelled.tickLabels();
    const auto text = [&](TDateTime t) {
        const QDateTime wallClock = QDateTime::fromMSecsSinceEpoch(qRound64((t - 25569.0) * 86400000.0), Qt::UTC);
        return QLocale().toString(wallClock, labelled.dateTimeFormat());
    };
    ASSERT_GE(labels.size(), 2);
    EXPECT_EQ(labels.front(), text(kNoon));
    EXPECT_EQ(labels.back(), text(kNoon + 48 * kOneSecond));

    // Recording: a sample past the range moves every chart to the window that ends with it.
    second->AddLoggedValue(sample(60, {{"Temperatur", "22"}}), false);
    for (TViewChannel* v : views) {
        CChartAxis& time = v->Chart2->bottomAxis();
        EXPECT_DOUBLE_EQ(time.maximum(), kNoon + 60 * kOneSecond);
        EXPECT_DOUBLE_EQ(time.minimum(), kNoon + 40 * kOneSecond);
        EXPECT_DOUBLE_EQ(time.increment(), 4 * kOneSecond) << "five steps in the window again";
    }
    first->AddLoggedValue(sample(59.5, {{"Temperatur", "22"}}), false);
    for (TViewChannel* v : views)
        EXPECT_DOUBLE_EQ(v->Chart2->bottomAxis().maximum(), kNoon + 60 * kOneSecond);
}

// After a clock set back the stack's one range still spans every chart's earliest to its latest
// sample, not the first row's time to the last's.
TEST_F(LoggerContainerTest, TheStackedRangeKeepsEveryRowInViewAfterAClockSetBack) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> first;  // seconds of the first channel's runs, from .. to
        std::vector<std::pair<int, int>> second; // the second channel's
    };
    const Case cases[] = {
        {"1 .. 50 s, then set back to 10 .. 20 s", {{1, 50}, {10, 20}}, {{30, 31}}},
        {"100 .. 160 s, then set back to 40 .. 70 s", {{100, 160}, {40, 70}}, {{90, 95}}},
        {"the other chart set back before the first's start", {{20, 40}}, {{60, 64}, {4, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        container.reset();
        project = std::make_unique<FakeLoggerProject>();
        project->SetLogFolder(program.workFolder());
        project->SetPropertyByName("MaxXAxis", 20 * kOneSecond); // a label every 4 s
        TDocDataLogger* first = addChannel("111111");
        TDocDataLogger* second = addChannel("222222");
        int earliest = 1000;
        int latest = 0;
        for (const auto& [channel, runs] : {std::pair{first, c.first}, std::pair{second, c.second}})
            for (const auto& [from, to] : runs)
                for (int t = from; t <= to; ++t) {
                    channel->AddLoggedValue(sample(t, {{"Temperatur", "20"}}), false);
                    earliest = std::min(earliest, t);
                    latest = std::max(latest, t);
                }
        makeContainer();
        for (TViewChannel* v : container->ChannelViews()) {
            CChartAxis& time = v->Chart2->bottomAxis();
            EXPECT_LE(time.minimum(), kNoon + earliest * kOneSecond);
            EXPECT_GE(time.maximum(), kNoon + latest * kOneSecond);
            // Whole label steps around the samples, at most two beyond them.
            EXPECT_LT(time.maximum() - time.minimum(), (latest - earliest) * 1.5 * kOneSecond + 8 * kOneSecond);
        }
    }
}

// A channel's zoom window keeps the channel's rows when the channel fails and leaves the stack: when
// another chart stays in the stack and when none does (no refill follows that rebuild), in either view
// mode.
TEST_F(LoggerContainerTest, AZoomWindowKeepsItsRowsWhenItsChannelFails) {
    struct Case {
        const char* what;
        bool otherShown;
        std::int32_t mode; // 0 chart, 1 list
    };
    const Case cases[] = {
        {"the only chart in the stack, shown as a list", false, 1},
        {"the only chart in the stack, shown as a chart", false, 0},
        {"another chart stays in the stack", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        container.reset();
        project = std::make_unique<FakeLoggerProject>();
        project->SetLogFolder(program.workFolder());
        addChannel("111111", c.otherShown);
        TDocDataLogger* failing = addChannel("222222");
        failing->SetProperty(TDocLoggerChannel::PropViewMode, c.mode);
        for (int i = 1; i <= 12; ++i)
            failing->AddLoggedValue(sample(i, {{"Temperatur", "20"}}), false);
        makeContainer();
        TViewChannel* stacked = container->ChannelViews().at(1);
        stacked->SpeedZoom->click();
        const QPointer<QWidget> window = stacked->ZoomWindow();
        ASSERT_NE(stacked->ZoomView(), nullptr);
        ASSERT_EQ(stacked->ZoomView()->TableModel()->Table().SampleCount(), 12u);

        // Its instrument is in no list: the channel fails and leaves the stack.
        failing->Sample();
        QCoreApplication::processEvents();
        ASSERT_FALSE(failing->GetChannelOnOff());
        ASSERT_FALSE(window.isNull());
        EXPECT_TRUE(window->isVisible());
        auto* zoom = window->findChild<TViewChannel*>();
        ASSERT_NE(zoom, nullptr);
        EXPECT_EQ(zoom->TableModel()->Table().SampleCount(), 12u);
        EXPECT_EQ(container->ChannelViews().at(1)->ZoomWindow(), window.data());
    }
}

TEST_F(LoggerContainerTest, ALampClickWritesTheActionAndTheRebuildComesAfterTheClick) {
    TDocDataLogger* channel = addChannel("111111");
    makeContainer();
    project->SetModified(false);
    QPointer<TViewChannel> clicked = container->ChannelViews().at(0);
    TImageSwitch* lamp = clicked->ActionLamps().at(0);

    answerDialog(true, true);
    clickLamp(lamp);
    EXPECT_TRUE(channel->GetAction(0).Enabled);
    EXPECT_TRUE(project->IsModified());
    // Still there after its own click; gone once the event loop ran the rebuild.
    ASSERT_FALSE(clicked.isNull());
    QCoreApplication::processEvents();
    EXPECT_TRUE(clicked.isNull());
    ASSERT_EQ(container->ChannelViews().size(), 1u);

    // Cancel changes nothing, but the container still rebuilds.
    project->SetModified(false);
    QPointer<TViewChannel> again = container->ChannelViews().at(0);
    answerDialog(false, false);
    clickLamp(again->ActionLamps().at(0));
    EXPECT_TRUE(channel->GetAction(0).Enabled);
    EXPECT_FALSE(project->IsModified());
    QCoreApplication::processEvents();
    EXPECT_TRUE(again.isNull());
}

// ---------------------------------------------------------------- container

TEST_F(LoggerContainerTest, SwitchedOnChannelsShareTheViewAreaAndOnlyTheLowestShowsItsTimeLabels) {
    addChannel("111111");
    addChannel("222222", false);
    addChannel("333333");
    makeContainer(300);
    ASSERT_EQ(container->Panel2->height(), 300);
    const auto& views = container->ChannelViews();
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(container->VisibleCount(), 2);
    EXPECT_EQ(views[0]->geometry(), QRect(0, 0, 600, 150));
    EXPECT_EQ(views[2]->geometry(), QRect(0, 150, 600, 150));
    EXPECT_TRUE(views[1]->isHidden());
    EXPECT_EQ(views[2]->Chart2->bottomAxis().labelColor(), QColor(Qt::black));
    EXPECT_NE(views[0]->Chart2->bottomAxis().labelColor(), QColor(Qt::black));
    EXPECT_DOUBLE_EQ(views[0]->Chart2->bottomAxis().increment(),
                     project->GetPropertyDouble("MaxXAxis") * 0.2);
}

// Qt's warnings about painting into a device of no size, counted while it lives.
class EmptyPaintDeviceWarnings {
public:
    EmptyPaintDeviceWarnings() { previous_ = qInstallMessageHandler(&EmptyPaintDeviceWarnings::Handle); }
    ~EmptyPaintDeviceWarnings() { qInstallMessageHandler(previous_); }
    EmptyPaintDeviceWarnings(const EmptyPaintDeviceWarnings&) = delete;
    EmptyPaintDeviceWarnings& operator=(const EmptyPaintDeviceWarnings&) = delete;
    static int Count() { return count_; }

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (message.contains("Paint device returned engine == 0"))
            ++count_;
        else if (previous_)
            previous_(type, context, message);
    }
    static inline QtMessageHandler previous_ = nullptr;
    static inline int count_ = 0;
};

// The stack's views come with no height before the stack lays them out: their charts paint nothing
// until they have a size, then are laid out at it.
TEST_F(LoggerContainerTest, StackedChartsPaintOnlyOnceTheyHaveASize) {
    EmptyPaintDeviceWarnings warnings;
    const int before = warnings.Count();
    for (const char* serial : {"111111", "222222", "333333"})
        addChannel(serial)->AddLoggedValue(sample(1, {{"AnalogInput", "4"}, {"Temperatur", "20"}}), false);
    makeContainer(300);
    container->RebuildChannelViews();
    QCoreApplication::processEvents();
    EXPECT_EQ(warnings.Count() - before, 0) << "painted into a buffer of no size";
    for (TViewChannel* stacked : container->ChannelViews()) {
        CChart& chart = *stacked->Chart2;
        chart.replotNow();
        EXPECT_FALSE(chart.plotRect().isEmpty());
        EXPECT_TRUE(chart.rect().contains(chart.plotRect()));
    }
}

TEST_F(LoggerContainerTest, FourChannelsAtTheDesignSizeKeepReadableChartsAndTheAreaScrolls) {
    for (const char* serial : {"111111", "222222", "333333", "444444"})
        addChannel(serial);
    // The container's place in the logger tab at the main window's design size.
    container = std::make_unique<TViewLoggerContainer>();
    container->SetAlarmSound(&sound);
    container->SetDocument(project.get());
    project->AddView(container.get());
    container->resize(570, 280);
    container->show();
    container->UpdateLanguage();
    container->RebuildChannelViews();
    QCoreApplication::processEvents();

    const auto& views = container->ChannelViews();
    ASSERT_EQ(views.size(), 4u);
    const int labelHeight = QFontMetrics(QFont()).height();
    for (std::size_t k = 0; k < views.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_GE(views[k]->height(), CLoggerContainerLogic::kMinimumViewHeight);
        EXPECT_EQ(views[k]->y(), static_cast<int>(k) * views[k]->height());
        EXPECT_EQ(views[k]->width(), container->ScrollBox->viewport()->width());
        CChart& chart = *views[k]->Chart2;
        chart.toImage();
        // The right axis (0 .. 11 V) shows at least two labels, their centres 30 pixels apart at least.
        const QStringList labels = chart.rightAxis().tickLabels();
        ASSERT_GE(labels.size(), 2);
        EXPECT_GE(std::abs(chart.rightAxis().toPixel(labels[1].toDouble()) -
                           chart.rightAxis().toPixel(labels[0].toDouble())),
                  std::max(30, labelHeight + 2) - 1);
    }
    QScrollBar* bar = container->ScrollBox->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0) << "the area scrolls";
    bar->setValue(bar->maximum());
    EXPECT_TRUE(container->ScrollBox->viewport()->rect().contains(
        views.back()->geometry().translated(container->Panel2->pos()).bottomLeft() - QPoint(0, 1)))
        << "the last chart can be scrolled into view";
}

// The view's menu (copy data, export, copy the picture) belongs to the whole view: a right-click
// opens it wherever it lands, the chart's plot area as well as the number panel.
TEST_F(LoggerContainerTest, ARightClickAnywhereOnAStackedViewOpensItsMenu) {
    addChannel("111111");
    makeContainer();
    TViewChannel* v = container->ChannelViews()[0];
    v->Chart2->toImage();
    QCoreApplication::processEvents();
    struct Case {
        const char* where;
        QWidget* parent;
        QPoint at;
    };
    const Case cases[] = {
        {"the plot area", v->Chart2, v->Chart2->plotRect().center()},
        {"the plot area near its left edge", v->Chart2, v->Chart2->plotRect().topLeft() + QPoint(3, 3)},
        {"the number panel", v->Panel1, v->Panel1->rect().center()},
    };
    // The click comes as from the window system, which makes the context-menu event of it.
    QWindow* window = container->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ASSERT_FALSE(v->PopupMenu1->isVisible());
        QTest::mouseClick(window, Qt::RightButton, {}, c.parent->mapTo(container->window(), c.at));
        QCoreApplication::processEvents();
        EXPECT_TRUE(v->PopupMenu1->isVisible());
        v->PopupMenu1->hide();
        QCoreApplication::processEvents();
    }
}

TEST_F(LoggerContainerTest, AnEmptyChartShowsTheTimeWindowFromNow) {
    addChannel("111111");
    const TDateTime before = Now();
    makeContainer();
    CChartAxis& time = container->ChannelViews()[0]->Chart2->bottomAxis();
    EXPECT_GE(time.minimum(), before);
    EXPECT_NEAR(time.maximum() - time.minimum(), project->GetPropertyDouble("MaxXAxis"), 1e-9);
}

TEST_F(LoggerContainerTest, TheButtonsFollowTheRunStateAndAFinishedRecordingStopsThroughTheContainer) {
    addChannel("111111");
    project->SetRunState(-1);
    makeContainer();
    EXPECT_EQ(container->GetRunState(), 2);
    EXPECT_TRUE(container->BtnStart->isEnabled());
    EXPECT_FALSE(container->BtnPause->isEnabled());
    EXPECT_TRUE(container->ChannelViews()[0]->Panel2->isEnabled());

    container->BtnStart->click();
    project->UpdateAllViews(WM_DOC_TICK, false, nullptr);
    EXPECT_FALSE(container->BtnStart->isEnabled());
    EXPECT_TRUE(container->BtnStop->isEnabled());
    EXPECT_FALSE(container->ChannelViews()[0]->Panel2->isEnabled());
    container->BtnPause->click();
    EXPECT_TRUE(container->BtnPause->isEnabled());
    EXPECT_FALSE(container->BtnStop->isEnabled());
    container->BtnPause->click();
    EXPECT_EQ(container->GetRunState(), 1);

    project->NotifyFirstView(WM_DOC_FINISHED);
    EXPECT_EQ(container->GetRunState(), 2);
    EXPECT_TRUE(container->BtnStart->isEnabled());
    EXPECT_FALSE(container->LabeledEdit1->text().isEmpty());
}

TEST_F(LoggerContainerTest, AlarmLampsFollowTheColumnsAndTheContainersZoomButtonToggles) {
    TDocDataLogger* channel = addChannel("111111");
    project->AddActionColumn();
    channel->SetAction(0, action("Temperatur", true, "1"));
    makeContainer();
    ASSERT_EQ(container->AlarmLamps().size(), 2u);
    EXPECT_EQ(container->AlarmLamps()[1]->x(), 12);
    EXPECT_EQ(container->Panel3->width(), 12);
    EXPECT_TRUE(container->Label1->isEnabled());

    container->BtnStartClick();
    channel->AddLoggedValue(sample(0, {{"Temperatur", "20"}, {"xActionNo1", "1"}}), false);
    project->UpdateAllViews(WM_DOC_TICK, false, nullptr);
    project->UpdateAllViews(WM_DOC_TICK, false, nullptr);
    EXPECT_EQ(container->AlarmLamps()[0]->state(), 1);
    EXPECT_EQ(sound.played.size(), 1u);
    container->BtnStopClick();

    container->SpeedButton1->click();
    ASSERT_NE(container->ZoomContainer(), nullptr);
    EXPECT_TRUE(container->ZoomContainer()->SpeedButton1->isHidden());
    EXPECT_EQ(container->ZoomContainer()->ChannelViews().size(), 1u);
    container->SpeedButton1->click();
    EXPECT_FALSE(container->IsZoomShown());
    EXPECT_EQ(container->SpeedButton1->toolTip().toStdString(), GetText(978));
    container->SpeedButton1->click();
    EXPECT_TRUE(container->IsZoomShown());
    EXPECT_EQ(container->SpeedButton1->toolTip().toStdString(), GetText(977));
}

// The zoom button brings the zoom window up in front, ready for the keyboard, at its first press and
// whenever it shows it again; the container in it takes its texts from each language switch.
TEST_F(LoggerContainerTest, TheZoomWindowComesUpInFrontAndItsTextsFollowALanguageSwitch) {
    SetLanguage("DE");
    addChannel("111111");
    makeContainer();
    container->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(container.get()));

    container->SpeedButton1->click();
    QWidget* zoom = container->ZoomWindow();
    ASSERT_NE(zoom, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowActive(zoom)) << "first press";
    container->SpeedButton1->click();
    ASSERT_FALSE(zoom->isVisible());
    container->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(container.get()));
    container->SpeedButton1->click();
    EXPECT_TRUE(QTest::qWaitForWindowActive(zoom)) << "shown again";

    TViewLoggerContainer* twin = container->ZoomContainer();
    ASSERT_NE(twin, nullptr);
    for (const char* language : {"KR", "DE"}) {
        SCOPED_TRACE(language);
        SetLanguage(language);
        container->UpdateLanguage();
        EXPECT_EQ(twin->Label4->text().toStdString(), GetText(319));
        EXPECT_EQ(twin->BtnStart->text().toStdString(), GetText(312));
        EXPECT_EQ(twin->BtnPause->text().toStdString(), GetText(313));
        EXPECT_EQ(twin->BtnStop->text().toStdString(), GetText(314));
        EXPECT_EQ(twin->Label1->text().toStdString(), GetText(316));
    }
}

TEST_F(LoggerContainerTest, ASetpointWriteReachesTheProjectThroughTheContainer) {
    makeContainer();
    container->QueueDeviceWrite("111111", "3.5", 25);
    EXPECT_EQ(project->writes, (std::vector<std::string>{"111111=3.5@25"}));
    TViewLoggerContainer alone;
    EXPECT_EQ(alone.GetRunState(), 2);
    alone.BtnStartClick();
    alone.UpdateView();
}

} // namespace

// ---------------------------------------------------------------- refills

// Counts the views the stack makes, as they are added to it.
class StackWatch : public QObject {
public:
    explicit StackWatch(QWidget& stack) { stack.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded &&
            qobject_cast<TViewChannel*>(static_cast<QChildEvent*>(event)->child()))
            ++viewsMade;
        return false;
    }
    int viewsMade = 0;
};

class RefillsPerEvent : public LoggerContainerTest {
public:
    using LoggerContainerTest::container;
    using LoggerContainerTest::project;
    std::vector<TDocDataLogger*> channels;

    // Three channels of 50 samples each.
    void addChannels() {
        for (const char* serial : {"100001", "100002", "100003"}) {
            TDocDataLogger* channel = addChannel(serial);
            for (int i = 1; i <= 50; ++i)
                channel->AddLoggedValue(sample(i, {{"Temperatur", std::to_string(i)}}), false);
            channels.push_back(channel);
        }
    }
    // The instrument in the device list again.
    static void list(const std::string& serial) {
        auto device = std::make_unique<ScriptedDevice>(serial, static_cast<int>(serial.back() - '0'), 6);
        const int address = device->getModbusAddress();
        CDeviceContainer::getInstance()->appendDevice(serial, address, 6, std::move(device));
    }
};

// How many samples each event reads of each channel into the views of the stack: every sample into
// the view that shows them afterwards when the view is new or lacks some, never twice (by the
// channel's share of a notice and again by the container, or by two rebuilds), and none into a view
// that holds them already. A failure or a re-arm rebuilds the stack once, and its new views take the
// rows the views before them held: only a channel whose samples changed is read again.
TEST_F(RefillsPerEvent, EachChannelIsReadIntoTheStackOnlyWhenItsViewLacksItsSamples) {
    using Counts = std::array<std::size_t, 3>;
    struct Event {
        const char* what;
        std::function<void(RefillsPerEvent&)> before; // the container is built after it
        std::function<void(RefillsPerEvent&)> happen;
        Counts rowsRead; // of each channel
        int viewsMade;   // three: the stack rebuilt once
        Counts samples = {50, 50, 50};
    };
    const auto failFirst = [](RefillsPerEvent& t) { t.channels[0]->Sample(); };
    const Event events[] = {
        {"open: the channels read from the file, then the project's 2024",
         [](RefillsPerEvent&) {},
         [](RefillsPerEvent& t) {
             t.addChannels();
             t.project->UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
         },
         {50, 50, 50},
         3},
        {"a project update, the samples as they were",
         [](RefillsPerEvent& t) { t.addChannels(); },
         [](RefillsPerEvent& t) { t.project->UpdateAllViews(WM_DOC_UPDATE, true, nullptr); },
         {0, 0, 0},
         0},
        {"a resume: the samples taken while paused",
         [](RefillsPerEvent& t) { t.addChannels(); },
         [](RefillsPerEvent& t) {
             t.project->SetRunState(3);
             for (TDocDataLogger* channel : t.channels)
                 channel->AddLoggedValue(sample(51, {{"Temperatur", "51"}}), false);
             t.project->SetRunState(1);
             t.container->UpdateView();
         },
         {51, 51, 51},
         0,
         {51, 51, 51}},
        {"one failure of three", [](RefillsPerEvent& t) { t.addChannels(); }, failFirst, {0, 0, 0}, 3},
        {"one failure of three while another's sample taken in a pause waits",
         [](RefillsPerEvent& t) { t.addChannels(); },
         [failFirst](RefillsPerEvent& t) {
             t.project->SetRunState(3);
             t.channels[1]->AddLoggedValue(sample(51, {{"Temperatur", "51"}}), false);
             failFirst(t);
         },
         {0, 51, 0},
         3,
         {50, 51, 50}},
        {"the re-arm of two failed channels at Start",
         [](RefillsPerEvent& t) {
             t.addChannels();
             t.channels[0]->Sample();
             t.channels[1]->Sample();
             for (const char* serial : {"100001", "100002", "100003"})
                 list(serial);
         },
         [](RefillsPerEvent& t) {
             for (TDocDataLogger* channel : t.channels)
                 channel->ResumeWhenListed();
         },
         {0, 0, 0},
         3},
    };
    for (const Event& e : events) {
        SCOPED_TRACE(e.what);
        container.reset();
        channels.clear();
        CDeviceContainer::deleteInstance();
        project = std::make_unique<FakeLoggerProject>();
        project->SetLogFolder(program.workFolder());
        e.before(*this);
        makeContainer();
        QCoreApplication::processEvents();
        const std::vector<QPointer<TViewChannel>> old(container->ChannelViews().begin(),
                                                      container->ChannelViews().end());
        std::vector<std::size_t> before;
        for (TViewChannel* view : container->ChannelViews())
            before.push_back(view->RowsRead());
        StackWatch watch(*container->Panel2);

        e.happen(*this);
        // The views of the stack before the event, as far as the event kept them, and those it made.
        std::map<TDocument*, std::size_t> read;
        for (std::size_t v = 0; v < old.size(); ++v)
            if (!old[v].isNull())
                read[old[v]->GetDocument()] += old[v]->RowsRead() - before[v];
        QCoreApplication::processEvents();
        EXPECT_EQ(watch.viewsMade, e.viewsMade);
        ASSERT_EQ(channels.size(), 3u);
        ASSERT_EQ(container->ChannelViews().size(), 3u);
        for (std::size_t c = 0; c < channels.size(); ++c) {
            TViewChannel* view = container->ChannelViews()[c];
            if (std::find(old.begin(), old.end(), view) == old.end())
                read[channels[c]] += view->RowsRead();
            EXPECT_EQ(read[channels[c]], e.rowsRead[c]) << "channel " << c + 1;
            EXPECT_EQ(view->TableModel()->Table().SampleCount(), e.samples[c]) << "channel " << c + 1;
            // The rows a view took over are the channel's samples, as a read would give them.
            const CChannelTable& rows = view->TableModel()->Table();
            for (std::size_t r = 0; r < rows.SampleCount(); ++r)
                ASSERT_EQ(rows.Time(r), sample(static_cast<double>(r + 1), {}).GetX()) << "channel " << c + 1;
        }
    }
}

} // namespace logger_ui_TViewLoggerContainer_test
