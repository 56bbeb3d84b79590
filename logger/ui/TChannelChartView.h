#pragma once
// What every view of one logger channel as a live chart has: the chart (one line per signal over a
// sliding time window) and the table that can lie over it, the column of buttons beside them (zoom,
// chart, table, time window), the popup menu that copies and exports, the zoom window with a second
// view, the refill (2024), the samples after those drawn (2035) and the value scales written back
// (2046). The stacked channel view and the embedded logger channel view derive from it and keep what
// they do differently: their panels, their buttons' size, the samples' conversion and the zoom view.
//
// The chart rules are CChannelChartModel's. Samples arrive queued, so the view draws the samples after
// the count it has drawn; a refill draws a snapshot and takes its count.
//
// The table holds the view's one copy of the numbers: the chart's series draw its columns, and the
// zoom view draws the table of the view that opened it (it reads no samples into a table of its own,
// only moves its time window and axes with them).
//
// A view built in place of another (a container rebuilds its views on a failure, a re-arm or a set-up
// change) takes the rows the other held of the same channel, when it reads the same signals: its refill
// then reads nothing where the channel's samples did not change.
//
// A channel has one zoom window of a kind of view at most. A view built anew on a channel whose zoom
// window is open (a container rebuilds its views) takes the window over and fills it again with the
// channel's signals of now, in the language of now; a zoom button of another view of the channel
// shows and hides that window instead of opening a second one.

#include "foundation/ui/TView.h"
#include "logger/CChannelChartModel.h"
#include "logger/CChannelTable.h"

#include <QColor>
#include <QIcon>
#include <QPointer>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CChart;
class CChartAxis;
class CChartSeries;
class QAction;
class CRowTableView;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;
class TChannelTableModel;
class TDocLoggerChannel;

class TChannelChartView : public TView {
    Q_OBJECT
public:
    ~TChannelChartView() override;
    void SetDocument(TDocument* document) override;
    TDocument* GetDocument() override;
    void UpdateLanguage() override;
    // The samples after those drawn (2035).
    void OnNewValues();
    // The value scales into the signals (2046).
    void ApplyChanges() override;

    // The table over the chart: its size and left edge.
    void FitGridToChart();
    // Widens the table's time column to its heading and its texts (never narrows it).
    void FitTimeColumn();
    // The table's headings in the language of now, the rows kept.
    void RenameTableColumns();
    void ShowChannel();
    // The channel is gone: the view's zoom window closes, and a zoom view closes the window it sits
    // in, so no window stays open on a channel the project deleted.
    void DocumentDestroyed(TDocument& document) override;
    void CopyChartToClipboard();
    // The time window a chart without samples shows: from now, the width given (else a minute). The
    // axis's own range over no points would count from the zero time, 30 December 1899.
    void ShowTimeWindowFromNow(double width);

    // ---- handlers
    void SpeedZoomClick();
    void SpeedDiagramClick();
    void SpeedListeClick();
    void SpeedButtonOldVisioModeClick();
    void MessdatenindieZwischenablagespeichern1Click();
    void DiagramminBildexportieren1Click();
    void mnuCopyDiagrammToClipboardClick();

    bool IsChannelOn() const { return channelOn_; }
    // Whether the time axis shows every sample (the button beside the chart) instead of a window.
    bool ShowsWholeTime() const { return automaticTimeAxis_; }
    // Whether the chart draws a point: a shown series and a row in the table.
    bool DrawsPoints() const;
    QWidget* ZoomWindow() const { return zoomWindow_; }
    bool IsZoomWindowShown() const { return zoomShown_; }
    bool IsOwnerless() const { return ownerless_; }
    std::size_t DrawnCount() const { return drawn_; }
    // Refills that read the channel's samples into this view's own table, and the samples they read.
    std::size_t RefillCount() const { return refills_; }
    std::size_t RowsRead() const { return rowsRead_; }

    // The rows a view holds of its channel, as a view built anew in its place takes them.
    struct THeldRows {
        std::uint64_t channel = 0; // TDocLoggerChannel::InstanceId
        std::vector<std::string> signalNames;
        std::vector<bool> actions;
        CChannelTable table;
        std::size_t samples = 0;
        bool firstRowOpensWindow = false;
        double lastTime = 0;
        // What each series' plot derived from its column (series i draws column i): the new view's
        // plots adopt it and read none of the rows again.
        std::vector<std::shared_ptr<void>> derived;
    };
    // The rows this view holds of its channel, every sample it has taken, given away (the view is
    // about to go); none when it holds no rows of its own or has left samples out.
    std::optional<THeldRows> GiveRows();
    // Rows of the view this one replaces, before BuildChart: the build takes them when they are of
    // the view's channel and of the signals it reads, else lets them go.
    void OfferRows(std::optional<THeldRows> rows) { offeredRows_ = std::move(rows); }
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
    CRowTableView* StringGrid1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* MessdatenindieZwischenablagespeichern1 = nullptr;
    QAction* DiagramminBildexportieren1 = nullptr;
    QAction* mnuCopyDiagrammToClipboard = nullptr;

signals:
    // The table was refilled (2024), and the time window moved on for new samples: a container
    // that stacks its charts gives them one time range.
    void Refilled();
    void TimeWindowMoved();

protected:
    // A view without an owner (the logger container's) stands still while the project is paused.
    TChannelChartView(QWidget* owner, const CChannelChartModel::Options& options);

    // The parts, made in the order the derived view lays its own between them: the white frame
    // (gives the row the panels, the chart and the buttons go into), the chart, the series data
    // label on it, the button column (begun, then ended after any buttons of the derived view), and
    // the table with the popup menu.
    QHBoxLayout* CreateFrame();
    void CreateChart(QHBoxLayout* row);
    void CreateSeriesLabel();
    void BeginButtonPanel(int width, QSize buttonSize, QSize iconSize);
    QToolButton* AddPanelButton(const char* name);
    void EndButtonPanel(QHBoxLayout* row);
    void CreateTableAndMenu();

    // The signals' series, axes and table columns from the plan; the value axes beyond the chart's
    // two are the custom axes a former build made, or new ones.
    void TakePlan(CChannelChartModel::ChartPlan plan, const TSetupSignals& setups);
    // The zoom view's bottom axis, drawn with its labels.
    void BecomeZoomView();
    // Diagram or table as the channel stored it, and the view attached to the channel.
    void ShowStoredViewMode(TDocLoggerChannel& channel);
    // The end of a build: the channel's open zoom window, when no other living view holds it, is
    // this view's from now on and is filled again.
    void TakeOverZoomWindow();

    // The refill's start: an empty table, the project's time-window width and an automatic time axis.
    // A table that holds every sample of the channel already, as this build reads them with these
    // action columns (read or drawn since the build, none added or emptied since), is kept: the
    // refill then reads nothing.
    void BeginRefill(TDocLoggerChannel& channel, const std::vector<bool>& actions = {});
    // Every sample of the channel into chart and table; read fills the table and gives the count read.
    void RefillFrom(const std::function<std::size_t(CChannelTable&)>& read);
    // The samples after those drawn, into the table the chart draws: convert makes the rows; each row
    // goes through RowDrawn, then the time window moves on. Gives the samples drawn.
    using SampleConverter = std::function<void(const TDataLogValues&, CChannelTable&)>;
    TDataLogValues DrawSamplesAfterDrawn(TDocLoggerChannel& channel, const SampleConverter& convert);
    // A new row's values, before the time window moves on for it (a derived view widens its axes).
    virtual void RowDrawn(const CChannelTable& rows, std::size_t row);
    virtual void DrawNewSamples() = 0;

    // The time-window width the view shares with its kind, and the view its zoom window holds, which
    // the derived view then fills.
    virtual double& SharedWindowWidth() = 0;
    virtual TChannelChartView* MakeZoomView(QWidget* window) = 0;
    virtual void FillZoomView() = 0;
    TChannelChartView* ZoomChartView() const { return zoomView_; }

    // Colours as the signals keep them (0x00BBGGRR); "none" and system colours draw black.
    static QColor ChartColour(std::int32_t colour);
    // A picture of the program's images folder.
    static QIcon Picture(const char* name);
    // The main window's width of the chart lines; 1 without a main window.
    static int LineWidth();

    // Each series' value axis as it stands: range and title.
    std::vector<CChannelChartModel::AxisValues> SeriesScales();

    CChannelChartModel& Model() { return model_; }
    TDocLoggerChannel* Channel();
    bool IsZoomView() const { return isZoomView_; }
    void SetChannelOn(bool on) { channelOn_ = on; }
    const std::vector<std::string>& SignalNames() const { return signalNames_; }
    const std::vector<CChartAxis*>& Axes() const { return axes_; }

    // 2024, 2035 and 2046; every other message goes to the default handler.
    void Dispatch(const TDocNotification& notification) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ApplyPlan();
    bool DrawsAnActiveSeries() const;
    bool HoldsSamplesOf(TDocLoggerChannel& channel, const std::vector<bool>& actions) const;
    // The rows offered, into the table of a build that reads what they hold.
    void TakeOfferedRows();
    void ConnectTableModel();
    // The zoom view draws and shows the opening view's table instead of one of its own, from its
    // next build on, as long as the builds give both the same columns (ChooseTable).
    void ShareTableOf(TChannelChartView& owner);
    void ChooseTable();
    // The opening view goes: the shared table becomes this view's own.
    void TakeOverTable();
    // The opening view refilled the shared table: the rows it holds now are followed as they are.
    void FollowRefilledTable();
    // The zoom view this kind of view has open on the channel, whichever view opened it; none.
    TChannelChartView* ChannelZoomView();
    // The zoom window becomes this view's: it draws this view's table, built from the channel anew.
    void HoldZoomWindow(TChannelChartView& zoom);
    void ShowZoomButtonState();
    void Series1MouseEnter(CChartSeries* series, std::size_t pointIndex);
    void Series1MouseLeave(CChartSeries* series);
    void ShowBox(int text);

    CChannelChartModel model_;
    TChannelTableModel* tableModel_ = nullptr; // ownTable_ or the opening view's
    TChannelTableModel* ownTable_ = nullptr;
    QPointer<TChannelChartView> tableOwner_;
    CChannelChartModel::ChartPlan plan_;
    std::vector<std::string> signalNames_; // series i draws signal i of the build
    std::vector<CChartAxis*> axes_;        // as plan_.axes

    QVBoxLayout* buttons_ = nullptr;
    QSize buttonSize_;
    QSize iconSize_;

    // Owned by the parent control; either side may delete it first.
    QPointer<QWidget> zoomWindow_;
    QPointer<TChannelChartView> zoomView_;
    bool ownerless_ = true;
    bool channelOn_ = false;
    bool automaticTimeAxis_ = false;
    bool zoomShown_ = false;
    bool isZoomView_ = false;
    bool sharesTable_ = false; // tableModel_ is the opening view's

    // Samples drawn so far, and a counter of what was drawn: a handler that finds it changed after
    // its conversion box was open (another notification was handled meanwhile) starts over.
    std::size_t drawn_ = 0;
    std::uint64_t epoch_ = 0;
    std::size_t refills_ = 0;
    std::size_t rowsRead_ = 0;
    // What the table holds of which channel (its InstanceId, 0 for none): read or drawn for these
    // action columns, up to the sample of that time; and whether the refill begun keeps it.
    std::uint64_t heldChannel_ = 0;
    std::vector<bool> heldActions_;
    double heldLastTime_ = 0;
    bool keepRows_ = false;
    std::optional<THeldRows> offeredRows_;
    // The taken rows' derived plot data, for the plots ApplyPlan makes next.
    std::vector<std::shared_ptr<void>> adoptedDerived_;
    // The table rows this view's time window has followed, in the table of that revision.
    std::size_t followedRows_ = 0;
    std::uint64_t followedRevision_ = 0;
};
