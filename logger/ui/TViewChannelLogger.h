#pragma once
// One logger channel drawn live, one line per signal over a sliding time window, or listed in a
// table. A full refill on 2024, the new samples on 2035, the value scales written back on 2046. The
// pressure tuning charts embed it, and it opens a second instance of itself in its zoom window.
//
// The rules (axes, ranges, table, time window) are CChannelChartModel's; this view applies them to
// its chart and table. Samples arrive queued, so the view draws the samples after the count it has
// drawn; a refill draws a snapshot and takes its count. The table is a model over numbers: a cell's
// text is made when it is painted or copied.

#include "foundation/ui/TView.h"
#include "logger/CChannelChartModel.h"

#include <QPointer>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CChart;
class CChartAxis;
class CChartSeries;
class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QTableView;
class QToolButton;
class TChannelTableModel;
class TDocLoggerChannel;

class TViewChannelLogger : public TView {
    Q_OBJECT
public:
    // A view without an owner (the logger container's) stands still while the project is paused.
    explicit TViewChannelLogger(QWidget* owner = nullptr);
    // The pressure tuning charts' form: the frame owns the view; the frame and kind are kept only.
    TViewChannelLogger(QWidget* ownerFrame, int kind);
    // Deletes the zoom window (with its view) unless the parent control took it along already.
    ~TViewChannelLogger() override;

    void SetDocument(TDocument* document) override;
    TDocument* GetDocument() override;
    void UpdateLanguage() override;
    // Builds chart and table from the channel and attaches the view to it. Once per view.
    void BuildChart();
    // The refill (2024).
    void UpdateView() override;
    // The samples after those drawn (2035).
    void OnNewValues();
    // The value scales into the signals (2046).
    void ApplyChanges() override;

    // The table over the chart: its size and left edge.
    void FitGridToChart();
    void ShowChannel();
    void SetupZoomView();
    // The channel is gone: the view's zoom window closes, and a zoom view closes the window it sits
    // in, so no window stays open on a channel the project deleted.
    void DocumentDestroyed(TDocument& document) override;
    void CopyChartToClipboard();

    // ---- handlers
    void SpeedZoomClick();
    void SpeedDiagramClick();
    void SpeedListeClick();
    void SpeedButtonOldVisioModeClick();
    void MessdatenindieZwischenablagespeichern1Click();
    void DiagramminBildexportieren1Click();
    void mnuCopyDiagrammToClipboardClick();

    // The time-window width in days, one value for every view of this class: 0.0001 before any
    // view exists, 0.001 after each constructor, the project's "MaxXAxis" after each refill.
    static double WindowWidth() { return windowWidth_; }

    // What tests and the embedding charts look at.
    TViewChannelLogger* ZoomView() const { return zoomView_; }
    QWidget* ZoomWindow() const { return zoomWindow_; }
    bool IsZoomWindowShown() const { return zoomShown_; }
    bool IsAutomaticTimeAxis() const { return automaticTimeAxis_; }
    bool IsOwnerless() const { return ownerless_; }
    int Kind() const { return kind_; }
    std::size_t DrawnCount() const { return drawn_; }
    TChannelTableModel* TableModel() const { return tableModel_; }
    const CChannelChartModel::ChartPlan& Plan() const { return plan_; }

    QGroupBox* GroupBox2 = nullptr;
    CChart* Chart2 = nullptr;
    QLabel* LabelShowSeriesData = nullptr;
    QWidget* FlowPanel2 = nullptr;
    QToolButton* SpeedZoom = nullptr;
    QToolButton* SpeedDiagram = nullptr;
    QToolButton* SpeedListe = nullptr;
    QToolButton* SpeedButtonOldVisioMode = nullptr;
    QTableView* StringGrid1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* MessdatenindieZwischenablagespeichern1 = nullptr;
    QAction* DiagramminBildexportieren1 = nullptr;
    QAction* mnuCopyDiagrammToClipboard = nullptr;

protected:
    // 2024, 2035 and 2046; every other message goes to the default handler.
    void Dispatch(const TDocNotification& notification) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void CreateComponents();
    TDocLoggerChannel* Channel();
    void ApplyPlan();
    void DrawNewSamples();
    void Series1MouseEnter(CChartSeries* series, std::size_t pointIndex);
    void Series1MouseLeave(CChartSeries* series);
    void ShowBox(int text);

    static double windowWidth_;

    CChannelChartModel model_;
    TChannelTableModel* tableModel_ = nullptr;
    CChannelChartModel::ChartPlan plan_;
    std::vector<std::string> signalNames_; // series i draws signal i of the build
    std::vector<CChartAxis*> axes_;        // as plan_.axes

    // Owned by the parent control; either side may delete it first.
    QPointer<QWidget> zoomWindow_;
    QPointer<TViewChannelLogger> zoomView_;
    QWidget* ownerFrame_ = nullptr;
    int kind_ = 0;
    bool ownerless_ = true;
    bool channelOn_ = false;
    bool automaticTimeAxis_ = false;
    bool zoomShown_ = false;
    bool isZoomView_ = false;

    // Samples drawn so far, and a counter of what was drawn: a handler that finds it changed after
    // its conversion box was open (another notification was handled meanwhile) starts over.
    std::size_t drawn_ = 0;
    std::uint64_t epoch_ = 0;
};
