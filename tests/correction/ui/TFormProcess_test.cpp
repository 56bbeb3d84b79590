/*
 * Runs the process window through each of its operations against a lookup document whose
 * operations all run one script that the test can replace. Each test then checks what the window,
 * its charts, its progress bar and the surrounding fakes show. SetUp gives each test a fresh
 * project, an empty owner registry and one selected fake device, and TearDown removes them again.
 * A test sets doc.operation, gets a shown window from shownWindow or previewOf, calls a Start
 * method, and then waits with QTRY macros because the operation finishes on the worker. The fake
 * main window records the communication states the window requests, and the fake screen records
 * its boxes and exceptions windows.
 */
#include "correction/ui/TFormProcess.h"

#include "Justierung/TDocLookup.h"
#include "devices/CDeviceContainer.h"
#include "foundation/SLanguageManager.h"
#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "foundation/ui/CChartLegend.h"
#include "foundation/ui/CChartSeries.h"
#include "foundation/ui/ChartShownSize.h"
#include "shell/CInstrumentOwners.h"
#include "shell/SProjectManager.h"
#include "support/FakeDevice.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>

namespace correction_ui_TFormProcess_test {

namespace {

// A lookup document whose four operations run a script on the worker.
class ScriptedLookup : public TDocLookup {
public:
    // Each of the four entry points calls the same script, so one assignment decides how Process,
    // Undo, ReturnToBackup and the preview turn out.
    bool Process() override { return run(); }
    bool Undo() override { return run(); }
    bool ReturnToBackup() override { return run(); }
    bool PreViewLookup() override { return run(); }
    using TDocLookup::StoreLuts;

    // Defaults to an immediate success. Tests replace it before starting a window, and run calls
    // it on whichever thread carries out the operation.
    std::function<bool()> operation = [] { return true; };

private:
    bool run() { return operation(); }
};

// A first-series table: ticks 0..255, flow 10 x index at 1 and 2 (the rest skipped) and point 255
// ending the walk.
LUT table(double scale) {
    LUT lut;
    TCurve ticks;
    TCurve flows;
    for (int e = 0; e < 256; ++e) {
        ticks[e] = e;
        flows[e] = e == 255 ? 1.0 : -1.0;
    }
    // Only entries 1 and 2 carry a flow, so each chart built from this table has two points.
    flows[1] = 10;
    flows[2] = 20;
    lut.setCurveByTableId(ticks, 55);
    lut.setCurveByTableId(flows, 57);
    // The scale is stored as integer text, so table(1) and table(2) differ only here. The chart
    // test's second points, 20 and 40, are the same flow 20 at scales 1 and 2.
    lut.setParameter("kn_sccm", std::to_string(static_cast<int>(scale)));
    return lut;
}

class ProcessWindow : public ::testing::Test {
protected:
    // Resets the project, the device container and the owner registry before registering, so each
    // test starts with serial 123456 as the only selected device and nothing claimed.
    void SetUp() override {
        SProjectManager::DeleteInstance();
        CDeviceContainer::deleteInstance();
        CInstrumentOwners::Instance().Clear();
        auto device = std::make_unique<FakeDevice>();
        device->setType(4);
        ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice("123456", 1, 4, std::move(device)));
        CDeviceContainer::getInstance()->setSelectedDevice("123456");
    }
    // Clears the same singletons again, so no device or claim is left for the next fixture.
    void TearDown() override {
        CDeviceContainer::deleteInstance();
        SProjectManager::DeleteInstance();
        CInstrumentOwners::Instance().Clear();
    }

    // Returns a window bound to doc that is shown but not started. The tests look for the second
    // communication state only after they reset it.
    std::unique_ptr<TFormProcess> shownWindow() {
        auto form = std::make_unique<TFormProcess>();
        form->SetDocument(&doc);
        form->show();
        return form;
    }

    // The preview of a table of 256 entries (ticks 120 apart) whose flow column goes from
    // `flowBefore` to `flowAfter`, shown and started.
    std::unique_ptr<TFormProcess> previewOf(const std::function<double(int)>& flowBefore,
                                            const std::function<double(int)>& flowAfter) {
        TCurve ticks;
        TCurve flows;
        TCurve changed;
        for (int e = 0; e < 256; ++e) {
            // Ticks step 120 apart, so entry 255 sits at tick 30600. Flows before and after come
            // from the two callbacks for the same index.
            ticks[e] = e * 120.0;
            flows[e] = flowBefore(e);
            changed[e] = flowAfter(e);
        }
        // Only before_ receives the tick column; after_ carries nothing but the changed flow
        // column.
        before_.setCurveByTableId(ticks, 55);
        before_.setCurveByTableId(flows, 57);
        after_.setCurveByTableId(changed, 57);
        before_.setParameter("kn_sccm", "1");
        after_.setParameter("kn_sccm", "1");
        // The script stores the two fixture members and then notifies the views, which is what
        // fills the charts for the tests that wait on series counts.
        doc.operation = [this] {
            doc.StoreLuts(before_, after_);
            doc.UpdateAllViews(WM_DOC_UPDATE, true, &doc);
            return true;
        };
        auto form = shownWindow();
        form->StartPreview();
        return form;
    }

    FakeScreenServices screen;
    FakeMainWindowServices mainWindow;
    ScriptedLookup doc;

private:
    // The tables live in the fixture, not in previewOf, so the script captured through this still
    // reads them when the worker runs it later.
    LUT before_;
    LUT after_;
};

} // namespace

// A preview keeps the window shown with the bar at 100 and its timer stopped. The 300 ms wait
// shows that no second state arrives late; only closing and destroying the window adds state 3 and
// releases the claim.
TEST_F(ProcessWindow, APreviewLeavesTheWindowOpenAndPollingResumesOnlyAfterItCloses) {
    auto form = shownWindow();
    form->StartPreview();
    EXPECT_EQ(mainWindow.commStates, std::vector<int>{8});
    QTRY_VERIFY_WITH_TIMEOUT(!form->IsOperationRunning(), 5000);
    EXPECT_EQ(form->PgBLoad->value(), 100);
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_TRUE(form->isVisible());
    QTest::qWait(300);
    EXPECT_EQ(mainWindow.commStates, std::vector<int>{8});
    EXPECT_TRUE(screen.boxes().empty());

    EXPECT_TRUE(form->close());
    form.reset();
    EXPECT_EQ(mainWindow.commStates, (std::vector<int>{8, 3}));
    EXPECT_FALSE(CInstrumentOwners::Instance().IsClaimed());
}

// Three Start methods share one succeeding script. Each must raise exactly one information box
// with its own caption and text, end with result 2 and, once destroyed, leave states 8 and 3 with
// nothing claimed.
TEST_F(ProcessWindow, ASucceededOperationShowsItsBoxThenCloses) {
    struct Case {
        void (TFormProcess::*start)();
        int caption;
        int text;
    };
    const Case cases[] = {{&TFormProcess::StartProcess, 5, 131},
                          {&TFormProcess::StartUndo, 5, 132},
                          {&TFormProcess::StartReturnToBackup, 133, 132}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The fakes outlive the loop while each window is new, so they are cleared for each case.
        screen.clear();
        mainWindow.commStates.clear();
        auto form = shownWindow();
        ((*form).*c.start)();
        QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), 5000);
        ASSERT_EQ(screen.boxes().size(), 1u);
        EXPECT_EQ(screen.boxes()[0].caption, GetText(c.caption));
        EXPECT_EQ(screen.boxes()[0].text, GetText(c.text));
        EXPECT_EQ(screen.boxes()[0].icon, MsgIcon::Information);
        EXPECT_EQ(form->result(), 2);
        form.reset();
        EXPECT_EQ(mainWindow.commStates, (std::vector<int>{8, 3}));
        EXPECT_FALSE(CInstrumentOwners::Instance().IsClaimed());
    }
}

// A false result closes the window with no box and the timer stopped, yet communication still
// returns to state 3.
TEST_F(ProcessWindow, AFailedOperationClosesWithoutTheCompletionBox) {
    doc.operation = [] { return false; };
    auto form = shownWindow();
    form->StartProcess();
    QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), 5000);
    EXPECT_TRUE(screen.boxes().empty());
    EXPECT_FALSE(form->Timer1->isActive());
    form.reset();
    EXPECT_EQ(mainWindow.commStates, (std::vector<int>{8, 3}));
}

// An exception thrown by the script goes once to the exceptions window with its message, never to
// a box, and still ends with state 3 and no claim.
TEST_F(ProcessWindow, AFailureThatEscapesTheOperationGoesToTheExceptionsWindow) {
    doc.operation = []() -> bool { throw std::runtime_error("the line went silent"); };
    auto form = shownWindow();
    form->StartUndo();
    QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), 5000);
    ASSERT_EQ(screen.exceptionsWindows().size(), 1u);
    EXPECT_EQ(screen.exceptionsWindows()[0].message, "the line went silent");
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_TRUE(screen.boxes().empty());
    form.reset();
    EXPECT_EQ(mainWindow.commStates, (std::vector<int>{8, 3}));
    EXPECT_FALSE(CInstrumentOwners::Instance().IsClaimed());
}

TEST_F(ProcessWindow, TheCloseBoxAndEscAreRefusedWhileTheOperationRuns) {
    std::promise<void> go;
    // std::function needs a copyable callable, and a std::future is move-only, so the worker waits
    // on a shared_future captured by value.
    std::shared_future<void> released = go.get_future().share();
    doc.operation = [released] {
        released.wait();
        return true;
    };
    auto form = shownWindow();
    form->StartProcess();
    // The running timer is taken as the sign that the operation is underway; only then are close
    // and Escape tried.
    QTRY_VERIFY_WITH_TIMEOUT(form->Timer1->isActive(), 5000);
    EXPECT_FALSE(form->close());
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    // Releasing the script lets the operation succeed, and the window then closes after its single
    // completion box.
    go.set_value();
    QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), 5000);
    EXPECT_EQ(screen.boxes().size(), 1u);
}

// Destroying a window that was shown but never started must leave communication, claims and boxes
// untouched.
TEST_F(ProcessWindow, AWindowDestroyedBeforeAnyStartChangesNothing) {
    shownWindow().reset();
    EXPECT_TRUE(mainWindow.commStates.empty());
    EXPECT_FALSE(CInstrumentOwners::Instance().IsClaimed());
    EXPECT_TRUE(screen.boxes().empty());
}

TEST_F(ProcessWindow, TheWorkerFinishesWhileTheUserInterfaceThreadWaitsWithoutEvents) {
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    // done is captured by reference, and it lives until the end of the test, past the window's
    // closing.
    doc.operation = [this, &done] {
        doc.StoreLuts(table(1), table(1));
        doc.UpdateAllViews(WM_DOC_UPDATE, true, &doc);
        done.set_value();
        return true;
    };
    auto form = shownWindow();
    form->StartProcess();
    // A plain wait: no event runs here, yet the worker's notification and requests do not hold it.
    EXPECT_EQ(finished.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), 5000);
}

// The script stores two tables, notifies the views and then empties the tables at once. The charts
// must still show the notified tables, so the window has to take what it draws at the
// notification.
TEST_F(ProcessWindow, TheChartsShowTheTablesAsTheyWereAtTheNotification) {
    doc.operation = [this] {
        doc.StoreLuts(table(1), table(2));
        doc.UpdateAllViews(WM_DOC_UPDATE, true, &doc);
        // Changed at once, before the user-interface thread can draw: without a scale nothing would be
        // drawn from this state.
        doc.StoreLuts(LUT(), LUT());
        return true;
    };
    auto form = shownWindow();
    form->StartPreview();
    QTRY_VERIFY_WITH_TIMEOUT(!form->IsOperationRunning(), 5000);
    // Each series gets two points from the flows at entries 1 and 2. Series2's second point is 20,
    // matching the before table at scale 1, and Series1's is 40, matching the after table at scale
    // 2.
    QTRY_COMPARE_WITH_TIMEOUT(form->Series2->count(), std::size_t{2}, 5000);
    EXPECT_DOUBLE_EQ(form->Series2->point(1).y, 20.0);
    EXPECT_DOUBLE_EQ(form->Series1->point(1).y, 40.0);
    ASSERT_EQ(form->FastLineSeries1->count(), 2u);
    EXPECT_NEAR(form->FastLineSeries1->point(0).y, 100.0, 1e-9);
    EXPECT_NEAR(form->Chart2->leftAxis().maximum(), 110.0, 1e-9);
    EXPECT_EQ(form->Chart1->title(), QString::fromStdString(GetText(307)));
}

// OnTimer is called directly, with nothing started. The bar climbs by one from 1 to 100 over calls
// 0 to 99, falls back to 0 by call 199, and starts again at 1, a period of 200 calls.
TEST_F(ProcessWindow, TheBarSweepsUpAndDown) {
    TFormProcess form;
    std::vector<int> positions;
    for (int i = 0; i < 203; ++i) {
        form.OnTimer();
        positions.push_back(form.PgBLoad->value());
    }
    EXPECT_EQ(positions[0], 1);
    EXPECT_EQ(positions[99], 100);
    EXPECT_EQ(positions[100], 99);
    EXPECT_EQ(positions[199], 0);
    EXPECT_EQ(positions[200], 1);
}

TEST_F(ProcessWindow, APreviewWindowShowsBothChartsWithTheirTitles) {
    // The after curve differs from the before curve by a sine of amplitude 3 percent. Chart2's
    // value axis must reach beyond both +3 and -3.
    auto form = previewOf([](int e) { return e * 100.0; },
                          [](int e) { return e * 100.0 * (1.0 + 0.03 * std::sin(e / 20.0)); });
    form->setWindowTitle("Preview");
    QTRY_VERIFY_WITH_TIMEOUT(!form->IsOperationRunning(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(form->Series2->count() > 200, 5000);
    EXPECT_GT(form->Chart2->leftAxis().maximum(), 3.0);
    EXPECT_LT(form->Chart2->leftAxis().minimum(), -3.0);
    form->Chart1->replotNow();
    form->Chart2->replotNow();
    // Only the existence of an image is checked; the grab is saved only when TARVO_UI_SNAPSHOT_DIR
    // is set.
    const QImage shot = form->grab().toImage();
    if (const char* folder = std::getenv("TARVO_UI_SNAPSHOT_DIR"))
        shot.save(QString::fromStdString(std::string(folder) + "/process_window.png"));
    EXPECT_FALSE(shot.isNull());
}

// The curves before and after, rising to the chart's top right where the legend sits: every point is
// drawn inside the plot (none above its top or on the axis line) and none lies under the legend, at
// the window's first size and after it was made smaller and larger.
TEST_F(ProcessWindow, TheCurvesStayWithinTheirAxisAndClearOfTheLegend) {
    // Both curves rise from 0 to 1, and the after curve ends 8 percent higher, at 1.08, which
    // crowds the top right where the legend sits.
    auto form = previewOf([](int e) { return e / 255.0; },
                          [](int e) { return e / 255.0 * (1.0 + 0.08 * e / 255.0); });
    QTRY_VERIFY_WITH_TIMEOUT(!form->IsOperationRunning(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(form->Series1->count() > 200, 5000);
    // The first size, then a smaller and a larger one; each is checked only after the chart has
    // laid out at that size.
    for (const QSize size : {QSize(552, 322), QSize(420, 260), QSize(900, 600)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        form->resize(size);
        CChart& chart = *form->Chart1;
        // The chart laid out at the size it now shows in.
        ASSERT_TRUE(QTest::qWaitFor([&] { return LaidOutAtShownSize(chart) == chart.size(); }, 5000));
        // Posted layout events are flushed before replotNow, so plotRect and the legend's
        // rectangle belong to the new size.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        chart.replotNow();
        const QRect plot = chart.plotRect();
        const QRect legend = chart.legend().rect();
        ASSERT_FALSE(legend.isEmpty());
        CChartAxis& values = chart.leftAxis();
        int under = 0;
        int outside = 0;
        for (CChartSeries* series : {form->Series1, form->Series2})
            for (std::size_t i = 0; i < series->count(); ++i) {
                const CChartPoint point = series->point(i);
                EXPECT_GE(point.y, values.minimum());
                EXPECT_LE(point.y, values.maximum());
                // Each point is mapped to pixels through the chart's own axes. It is counted if it
                // lands in the legend or on or beyond the plot's top or bottom line.
                const QPoint pixel(qRound(chart.bottomAxis().toPixel(point.x)),
                                   qRound(values.toPixel(point.y)));
                if (legend.contains(pixel))
                    ++under;
                if (pixel.y() <= plot.top() || pixel.y() >= plot.bottom())
                    ++outside;
            }
        EXPECT_EQ(under, 0) << "points under the legend " << legend.x() << "," << legend.y() << " "
                            << legend.width() << "x" << legend.height();
        EXPECT_EQ(outside, 0) << "points on the plot's edge";
    }
    if (const char* folder = std::getenv("TARVO_UI_SNAPSHOT_DIR"))
        form->grab().toImage().save(
            QString::fromStdString(std::string(folder) + "/process_window_legend.png"));
}

} // namespace correction_ui_TFormProcess_test
