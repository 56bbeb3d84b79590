#pragma once
// One channel of a logger project in the logger container's stack: a live chart (one line per
// signal over a sliding time window) or a table, a large channel number, a row of action lamps (one
// per action column, each with its alarm line on the chart at the action's reference), a legend
// button that steps through series, last values and hidden, and a zoom window with a second view.
//
// The chart rules are CChannelChartModel's with the channel view's options, the lamps CActionLamps'.
// Samples arrive queued, so the view draws the samples after the count it has drawn.

#include "foundation/ui/TView.h"
#include "logger/CActionLamps.h"
#include "logger/CChannelChartModel.h"

#include <QPointer>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CChart;
class CChartAxis;
class CChartColorLine;
class CChartSeries;
class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QTableView;
class QToolButton;
class TChannelTableModel;
class TDocLoggerChannel;
class TImageSwitch;

class TViewChannel : public TView {
    Q_OBJECT
public:
    // The container makes its views without an owner: they stand still while the project is paused.
    explicit TViewChannel(QWidget* owner = nullptr);
    // Leaves the zoom window to its owner, the parent control.
    ~TViewChannel() override;

    void SetDocument(TDocument* document) override;
    TDocument* GetDocument() override;
    void UpdateLanguage() override;
    // Builds chart, table and lamps from the channel and attaches the view to it.
    void BuildChart();
    // The refill (2024), then the lamps follow the action columns by one and the project fits them.
    void UpdateView() override;
    // The samples after those drawn (2035).
    void OnNewValues();
    // The next legend step (2045, the legend button).
    void CycleLegend();
    // The value scales into the signals (2046).
    void ApplyChanges() override;

    bool IsChannelOn() const { return channelOn_; }
    void ShowChannel();
    void HideChannel();
    void FitGridToChart();
    void AddActionLamp();
    void RemoveLastActionLamp();
    void RemoveAllActionLamps();
    // The value axis and colour of the signal's series; none and black without one.
    CChartAxis* AxisOfSignal(const std::string& name);
    std::int32_t ColourOfSignal(const std::string& name) const;
    void SetupZoomView();
    // The channel is gone: the view's zoom window closes, and a zoom view closes the window it sits
    // in, so no window stays open on a channel the project deleted.
    void DocumentDestroyed(TDocument& document) override;
    void CopyChartToClipboard();

    // ---- handlers
    void SpeedZoomClick();
    void SpeedDiagramClick();
    void SpeedListeClick();
    void SpeedButtonShowLegendClick() { CycleLegend(); }
    void SpeedButtonOldVisioModeClick();
    void MessdatenindieZwischenablagespeichern1Click();
    void DiagramminBildexportieren1Click();
    void mnuCopyDiagrammToClipboardClick();
    // A lamp: its action in the dialog; then the lamp follows the action and the project announces
    // the set-up change (2044), on which the container rebuilds.
    void ButtonClick(TImageSwitch* lamp);

    // The time-window width in days, one value for every view of this class.
    static double WindowWidth() { return windowWidth_; }

    // What the container, tests and the benchmark look at.
    TViewChannel* ZoomView() const { return zoomView_; }
    QWidget* ZoomWindow() const { return zoomWindow_; }
    bool IsZoomWindowShown() const { return zoomShown_; }
    bool IsOwnerless() const { return ownerless_; }
    int LegendStep() const { return legendStep_; }
    std::size_t DrawnCount() const { return drawn_; }
    TChannelTableModel* TableModel() const { return tableModel_; }
    const CChannelChartModel::ChartPlan& Plan() const { return plan_; }
    const CActionLamps& LampModel() const { return lampModel_; }
    const std::vector<TImageSwitch*>& ActionLamps() const { return lamps_; }
    const std::vector<CChartColorLine*>& ColourLines() const { return lines_; }

    QGroupBox* GroupBox2 = nullptr;
    QLabel* Panel1 = nullptr;  // the channel number
    QWidget* Panel2 = nullptr; // the lamp panel
    CChart* Chart2 = nullptr;
    QLabel* LabelShowSeriesData = nullptr;
    QWidget* FlowPanel2 = nullptr;
    QToolButton* SpeedZoom = nullptr;
    QToolButton* SpeedDiagram = nullptr;
    QToolButton* SpeedListe = nullptr;
    QToolButton* SpeedButtonShowLegend = nullptr;
    QToolButton* SpeedButtonOldVisioMode = nullptr;
    QTableView* StringGrid1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* MessdatenindieZwischenablagespeichern1 = nullptr;
    QAction* DiagramminBildexportieren1 = nullptr;
    QAction* mnuCopyDiagrammToClipboard = nullptr;

protected:
    // A view of another kind of channel: its own chart options; the time-window width stays this
    // class's.
    TViewChannel(QWidget* owner, const CChannelChartModel::Options& options);

    // What a view of another kind of channel changes: the signals the chart is built from, the
    // plan, the legend's place and font, the time-window width it shares with its kind, and the
    // view its zoom window holds.
    virtual TSetupSignals ChartSignals(TDocLoggerChannel& channel);
    virtual CChannelChartModel::ChartPlan BuildPlan(TDocLoggerChannel& channel, int lineWidth);
    virtual void PlaceLegend();
    virtual double& SharedWindowWidth() { return windowWidth_; }
    virtual TViewChannel* MakeZoomView(QWidget* window);
    void SetLegendStep(int step) { legendStep_ = step; }
    CChannelChartModel& Model() { return model_; }

    // 2024, 2035, 2045 and 2046; every other message goes to the default handler.
    void Dispatch(const TDocNotification& notification) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void CreateComponents();
    TDocLoggerChannel* Channel();
    void ApplyPlan();
    void PlaceLamp(std::size_t index);
    void ShowLamp(std::size_t index);
    void DrawNewSamples();
    std::vector<bool> ActionsEnabled();
    void Series1MouseEnter(CChartSeries* series, std::size_t pointIndex);
    void Series1MouseLeave(CChartSeries* series);
    void ShowBox(int text);

    static double windowWidth_;

    CChannelChartModel model_;
    CActionLamps lampModel_;
    TChannelTableModel* tableModel_ = nullptr;
    CChannelChartModel::ChartPlan plan_;
    std::vector<std::string> signalNames_;
    std::vector<CChartAxis*> axes_;
    std::vector<TImageSwitch*> lamps_;
    std::vector<CChartColorLine*> lines_;

    QPointer<QWidget> zoomWindow_;
    QPointer<TViewChannel> zoomView_;
    bool ownerless_ = true;
    bool channelOn_ = false;
    bool zoomShown_ = false;
    bool isZoomView_ = false;
    bool automaticTimeAxis_ = false;
    int legendStep_ = 0;

    std::size_t drawn_ = 0;
    std::uint64_t epoch_ = 0;
};
