#pragma once
// The right-hand half of the mixer tab: one mix channel view per gas channel, stacked in a scroll
// box (each at least 111 pixels high, the switched-off ones hidden), Start, Pause and Stop, the time
// of the latest sample, the progress from start to stop time, the total set-point entry of the mix
// and a zoom window holding a second container of the same project.
//
// Run control, the mix check, the set-point entry and the layout arithmetic are CMixContainerLogic's;
// this view applies them. A set-up change (2044) comes while the sender's handlers still run, so the
// rebuild it asks for runs from the event loop, once.

#include "logger/ui/TChannelContainerView.h"
#include "mixer/CMixContainerLogic.h"

#include <vector>

class QScrollArea;
class TViewGasChannel;

class TViewGasLoggerContainer : public TChannelContainerView {
    Q_OBJECT
public:
    explicit TViewGasLoggerContainer(QWidget* owner = nullptr);
    ~TViewGasLoggerContainer() override;

    void NameOwnControls() override;
    void UpdateView() override;
    // Every channel view made anew, laid out, refilled and refreshed.
    void RebuildChannelViews() override;

    // ---- handlers
    void BtnStopClick() override;
    void ButtonSollOkClick();
    // The refresh of 2036.
    void TickRefresh() override;

    CMixContainerLogic& Logic() { return logic_; }
    const std::vector<TViewGasChannel*>& ChannelViews() const { return channelViews_; }
    TViewGasLoggerContainer* ZoomContainer() const {
        return static_cast<TViewGasLoggerContainer*>(ZoomContainerView());
    }
    // Whether the four set-point controls are shown (they go together).
    bool IsSetpointGroupShown() const;

    QScrollArea* ScrollBoxViewContainer = nullptr;
    QLabel* LabelSollwert = nullptr;
    QLineEdit* EditSollwert = nullptr;
    QPushButton* ButtonSollOk = nullptr;
    QLabel* LabelUnit = nullptr;

protected:
    void PlaceBottomBar() override;
    // The set-point label, entry field, Apply and the unit from the left edge; the right end of the
    // group with a gap (0 while the group is hidden).
    int PlaceSetpointGroup(int editWidth, int applyWidth);
    void ApplyButtons() override;
    // 2039: the mix ends as its logic says.
    void RunFinished() override { logic_.Finished(); }
    TChannelContainerView* MakeZoomContainer(QWidget* window) override;
    std::vector<TViewChannel*> StackedViews() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateComponents();
    void LayoutChannelViews(int boxHeight);
    void ShowSetpointGroup();
    QWidget* Stack() const;

    CMixContainerLogic logic_;
    std::vector<TViewGasChannel*> channelViews_;
};
