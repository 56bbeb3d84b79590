#pragma once
// What every container of channel chart views has: the headings above the views, the cream bar
// below them with Start, Pause and Stop, the time of the latest sample, the progress from start to
// stop time and the zoom button, and the zoom window holding a second container of the same project.
// A set-up change (2044) comes while the sender's handlers still run, so the rebuild it asks for,
// which destroys every channel view, runs from the event loop, once.
//
// The stacked charts show one time range: after a refill from the earliest to the newest sample of
// them all, while recording the window of the newest sample on every chart (a chart that shows its
// whole time keeps to itself). A channel switched on or off (a failure, the re-arm at Start) is
// stacked or left out at the next update, as a set-up change would. A rebuild reads again only the
// channels whose samples changed: each new view takes the rows the view before it held.
//
// The run control, the layout arithmetic and the zoom steps are CLoggerContainerLogic's (or a logic
// derived from it). The logger's container and the mixer's derive from it and keep what lies
// between: their channel views and the bar's own controls (the alarm lamps, the set-point entry).

#include "foundation/ui/TView.h"
#include "logger/ui/TChannelChartView.h"

#include <QPointer>

#include <cstdint>
#include <vector>

class CChartAxis;
class CLoggerContainerLogic;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class TViewChannel;

class TChannelContainerView : public TView {
    Q_OBJECT
public:
    void SetDocument(TDocument* document) override;
    // The texts every container has, its own controls' and those of its zoom window's container.
    void UpdateLanguage() final;
    // The project's "RunState"; 2 without a project.
    int GetRunState() const;

    // Every channel view made anew, laid out, refilled and refreshed.
    virtual void RebuildChannelViews() = 0;

    // ---- handlers
    void BtnStartClick();
    void BtnPauseClick();
    virtual void BtnStopClick() = 0;
    void OnHuge();
    // The refresh of 2036.
    virtual void TickRefresh() = 0;

    int VisibleCount() const { return visibleCount_; }
    QWidget* ZoomWindow() const { return zoomWindow_; }
    bool IsZoomShown() const { return zoomShown_; }

    QWidget* Panel1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label4 = nullptr;
    QWidget* GroupBox1 = nullptr;
    QPushButton* BtnStart = nullptr;
    QPushButton* BtnPause = nullptr;
    QPushButton* BtnStop = nullptr;
    QLabel* LabeledEdit1Label = nullptr;
    QLineEdit* LabeledEdit1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;

protected:
    // The logic is the derived container's, made after this part: it is used only once built.
    TChannelContainerView(QWidget* owner, CLoggerContainerLogic& logic);

    // The parts, made in the order the derived container lays its own between them: the headings
    // (gives the column the views' area and the bar go into), the bar, and the run controls on it.
    QVBoxLayout* CreateHeadings();
    void CreateBottomBar(QVBoxLayout* column);
    void CreateRunControls();
    // The zoom button, time and progress at the bar's right end; gives the left edge of the time's
    // label, left of which the run buttons go.
    int PlaceRunControls();
    virtual void PlaceBottomBar() = 0;
    // The function heading at the top bar's right end.
    void PlaceFunctionHeading();
    // The texts every container has, in the current language.
    void NameRunControls();
    // The derived container's own texts, after those every container has.
    virtual void NameOwnControls() = 0;

    // A view that goes: detached from its channel, which deletes it, or deleted.
    static void RetireView(TView* view);
    // The views of a rebuild go; the rows they held of their channels stay for the new views.
    static std::vector<TChannelChartView::THeldRows> RetireViews(const std::vector<TViewChannel*>& views);
    // A new view of the channel in the stack: built (taking the channel's rows from `held`, when a view
    // that went held them), then shown and tagged with its index (and counted) when its channel is on,
    // hidden when off; as wide as given.
    void AddChannelView(TViewChannel& view, TDocument* channel, std::int32_t index, QWidget* stack, int width,
                        std::vector<TChannelChartView::THeldRows>& held);
    // Until its first sample a chart shows the time window that starts now: the axis has no range
    // of its own yet, and its labels would pile up.
    void OpenEmptyTimeWindow(TViewChannel& view, CChartAxis& bottom);
    // The channel views in stack order.
    virtual std::vector<TViewChannel*> StackedViews() const = 0;
    // The rebuild from the event loop, once however often it is asked for meanwhile.
    void QueueRebuild();
    // A 2024 to the stack: rebuilt when the channel count changed, or from the event loop when a
    // channel was switched on or off (a failure, or a re-arm at Start), which ends with the refill;
    // else every view refilled, then their one time range. A project's 2024 reaches its channels'
    // views before this one: a view that took it already holds its samples and reads none again.
    // True when it rebuilt or will.
    bool RebuildOrRefillStack();
    // The end of a rebuild that shows no chart, and so refills none: a view that took its channel's
    // zoom window over fills the table that window draws (it holds the channel's rows until then).
    void FillHeldZoomWindows();
    // Whether a view shows its channel switched on or off as the channel no longer is.
    bool SwitchedOnChanged() const;
    // The stacked charts' time range: that of all their samples after a refill, else the window from
    // now; and the newest window after new samples.
    void AlignToSamples();
    void AlignToNewestWindow();

    virtual void ApplyButtons() = 0;
    // 2039: the recording has ended.
    virtual void RunFinished() = 0;
    virtual TChannelContainerView* MakeZoomContainer(QWidget* window) = 0;
    TChannelContainerView* ZoomContainerView() const { return zoomContainer_; }

    // The title only: the views stay as they are.
    void HandleFileName(const TDocNotification& notification) override;
    // 2024, 2036, 2039 and 2044; the rest as TView.
    void Dispatch(const TDocNotification& notification) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    int visibleCount_ = 0;

private:
    CLoggerContainerLogic& runLogic_;
    QPointer<QWidget> zoomWindow_;
    QPointer<TChannelContainerView> zoomContainer_;
    bool zoomShown_ = false;
    // While every view refills, their time range is aligned once, after the last.
    bool refillingViews_ = false;
};
