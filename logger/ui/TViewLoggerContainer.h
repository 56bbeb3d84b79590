#pragma once
// The right-hand half of the logger tab: one channel chart view per channel of the project, stacked
// (the switched-off ones hidden), one alarm lamp per action column, Start, Pause and Stop, the time
// of the latest sample and the progress from start to stop time, and a zoom window holding a second
// container of the same project.
//
// The run control, the lamps and their sound, the layout arithmetic and the zoom steps are
// CLoggerContainerLogic's; this view applies them. A set-up change (2044) comes while the channel
// view that sent it is still in its handlers, so the rebuild it asks for, which destroys every
// channel view, runs from the event loop, once.

#include "logger/CLoggerContainerLogic.h"
#include "logger/ui/TChannelContainerView.h"

#include <string>
#include <vector>

class IAlarmSound;
class QScrollArea;
class TAlarmSound;
class TImageSwitch;

class TViewLoggerContainer : public TChannelContainerView {
    Q_OBJECT
public:
    explicit TViewLoggerContainer(QWidget* owner = nullptr);
    ~TViewLoggerContainer() override;

    // Hands a set-point write from the main window to the recording.
    void QueueDeviceWrite(const std::string& serial, const std::string& value, int orderId);

    void NameOwnControls() override;
    void HandleUpdate(const TDocNotification& notification) override;
    void UpdateView() override;
    // Every channel view made anew, laid out, refilled and refreshed.
    void RebuildChannelViews() override;

    // ---- handlers
    void BtnStopClick() override;
    // The refresh of 2036.
    void TickRefresh() override;

    // Tests use a sound that counts; the default one plays through Qt.
    void SetAlarmSound(IAlarmSound* sound);

    CLoggerContainerLogic& Logic() { return logic_; }
    const std::vector<TViewChannel*>& ChannelViews() const { return channelViews_; }
    const std::vector<TImageSwitch*>& AlarmLamps() const { return alarmLamps_; }
    TViewLoggerContainer* ZoomContainer() const {
        return static_cast<TViewLoggerContainer*>(ZoomContainerView());
    }

    // The channel views' area, scrolling when they do not fit; Panel2 holds the views.
    QScrollArea* ScrollBox = nullptr;
    QWidget* Panel2 = nullptr;
    QLabel* Label1 = nullptr;
    QWidget* Panel3 = nullptr;

protected:
    void PlaceBottomBar() override;
    void ApplyButtons() override;
    // 2039 stops as Stop does.
    void RunFinished() override { BtnStopClick(); }
    TChannelContainerView* MakeZoomContainer(QWidget* window) override;
    std::vector<TViewChannel*> StackedViews() const override { return channelViews_; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateComponents();
    void LayoutChannelViews();
    void FollowColumns();
    int LampPanelLeft(TViewChannel* view);

    CLoggerContainerLogic logic_;
    TAlarmSound* ownSound_ = nullptr;
    std::vector<TViewChannel*> channelViews_;
    std::vector<TImageSwitch*> alarmLamps_;
    int panel3Left_ = 60;
    int label1Left_ = 4;
};
