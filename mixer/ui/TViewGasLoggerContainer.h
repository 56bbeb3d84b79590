#pragma once
// The right-hand half of the mixer tab: one mix channel view per gas channel, stacked in a scroll
// box (each at least 111 pixels high, the switched-off ones hidden), Start, Pause and Stop, the time
// of the latest sample, the progress from start to stop time, the total set-point entry of the mix
// and a zoom window holding a second container of the same project.
//
// Run control, the mix check, the set-point entry and the layout arithmetic are CMixContainerLogic's;
// this view applies them. A set-up change (2044) comes while the sender's handlers still run, so the
// rebuild it asks for runs from the event loop, once.

#include "foundation/ui/TView.h"
#include "mixer/CMixContainerLogic.h"

#include <QPointer>

#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;
class TViewGasChannel;

class TViewGasLoggerContainer : public TView {
    Q_OBJECT
public:
    explicit TViewGasLoggerContainer(QWidget* owner = nullptr);
    ~TViewGasLoggerContainer() override;

    void SetDocument(TDocument* document) override;
    // The project's "RunState"; 2 without a project.
    int GetRunState() const;

    void UpdateLanguage() override;
    void UpdateView() override;
    // Every channel view made anew, laid out, refilled and refreshed.
    void RebuildChannelViews();

    // ---- handlers
    void BtnStartClick();
    void BtnPauseClick();
    void BtnStopClick();
    void ButtonSollOkClick();
    void OnHuge();
    // The refresh of 2036.
    void TickRefresh();

    CMixContainerLogic& Logic() { return logic_; }
    const std::vector<TViewGasChannel*>& ChannelViews() const { return channelViews_; }
    int VisibleCount() const { return visibleCount_; }
    QWidget* ZoomWindow() const { return zoomWindow_; }
    TViewGasLoggerContainer* ZoomContainer() const { return zoomContainer_; }
    bool IsZoomShown() const { return zoomShown_; }
    // Whether the four set-point controls are shown (they go together).
    bool IsSetpointGroupShown() const;

    QWidget* Panel1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label4 = nullptr;
    QScrollArea* ScrollBoxViewContainer = nullptr;
    QWidget* GroupBox1 = nullptr;
    QLabel* LabelSollwert = nullptr;
    QLineEdit* EditSollwert = nullptr;
    QPushButton* ButtonSollOk = nullptr;
    QLabel* LabelUnit = nullptr;
    QPushButton* BtnStart = nullptr;
    QPushButton* BtnPause = nullptr;
    QPushButton* BtnStop = nullptr;
    QLabel* LabeledEdit1Label = nullptr;
    QLineEdit* LabeledEdit1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;

protected:
    // 2024, 2036, 2039 and 2044; the rest as TView.
    void Dispatch(const TDocNotification& notification) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateComponents();
    void PlaceBottomBar();
    void LayoutChannelViews(int boxHeight);
    void ApplyButtons();
    void ShowSetpointGroup();
    QWidget* Stack() const;

    CMixContainerLogic logic_;
    std::vector<TViewGasChannel*> channelViews_;
    QPointer<QWidget> zoomWindow_;
    QPointer<TViewGasLoggerContainer> zoomContainer_;
    int visibleCount_ = 0;
    bool zoomShown_ = false;
};
