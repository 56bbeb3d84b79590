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

#include "foundation/ui/TView.h"
#include "logger/CLoggerContainerLogic.h"

#include <QPointer>

#include <string>
#include <vector>

class IAlarmSound;
class QLabel;
class QScrollArea;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class TAlarmSound;
class TImageSwitch;
class TViewChannel;

class TViewLoggerContainer : public TView {
    Q_OBJECT
public:
    explicit TViewLoggerContainer(QWidget* owner = nullptr);
    ~TViewLoggerContainer() override;

    void SetDocument(TDocument* document) override;
    // The project's "RunState"; 2 without a project.
    int GetRunState() const;
    // Hands a set-point write from the main window to the recording.
    void QueueDeviceWrite(const std::string& serial, const std::string& value, int orderId);

    void UpdateLanguage() override;
    void HandleUpdate(const TDocNotification& notification) override;
    void UpdateView() override;
    // Every channel view made anew, laid out, refilled and refreshed.
    virtual void RebuildChannelViews();

    // ---- handlers
    void BtnStartClick();
    void BtnPauseClick();
    void BtnStopClick();
    void OnHuge();
    // The refresh of 2036.
    void TickRefresh();

    // Tests use a sound that counts; the default one plays through Qt.
    void SetAlarmSound(IAlarmSound* sound);

    CLoggerContainerLogic& Logic() { return logic_; }
    const std::vector<TViewChannel*>& ChannelViews() const { return channelViews_; }
    const std::vector<TImageSwitch*>& AlarmLamps() const { return alarmLamps_; }
    int VisibleCount() const { return visibleCount_; }
    QWidget* ZoomWindow() const { return zoomWindow_; }
    TViewLoggerContainer* ZoomContainer() const { return zoomContainer_; }
    bool IsZoomShown() const { return zoomShown_; }

    QWidget* Panel1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label4 = nullptr;
    // The channel views' area, scrolling when they do not fit; Panel2 holds the views.
    QScrollArea* ScrollBox = nullptr;
    QWidget* Panel2 = nullptr;
    QWidget* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QWidget* Panel3 = nullptr;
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
    void LayoutChannelViews();
    void ApplyButtons();
    void FollowColumns();
    int LampPanelLeft(TViewChannel* view);

    CLoggerContainerLogic logic_;
    TAlarmSound* ownSound_ = nullptr;
    std::vector<TViewChannel*> channelViews_;
    std::vector<TImageSwitch*> alarmLamps_;
    QPointer<QWidget> zoomWindow_;
    QPointer<TViewLoggerContainer> zoomContainer_;
    int visibleCount_ = 0;
    bool zoomShown_ = false;
    int panel3Left_ = 60;
    int label1Left_ = 4;
};
