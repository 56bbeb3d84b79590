#pragma once
// The live chart of a tuning recording: the Start, Pause and Stop buttons, the latest recorded values
// and the chart of the project's first channel. One implementation for both tuning loops; the flow
// frame (TPressureView) and the pressure frame (TPressurePIDControllerView) differ in their layout,
// their captions, the pressure field and what ShowChart reads. The project is not owned.

#include "foundation/ui/TDocFrame.h"
#include "logger/ui/TViewChannelLogger.h"
#include "pressure/CTuningChartControl.h"

#include <QPointer>

#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;
class TDocument;

class TTuningChartFrame : public TDocFrame {
    Q_OBJECT
public:
    enum class Kind { Flow, Pressure };

    // Stores the project and puts it into RunState 2; the detached window's frame leaves it running.
    TTuningChartFrame(QWidget* owner, TDocument* project, Kind kind, bool stopProject = true);
    ~TTuningChartFrame() override;

    // ---- the frames' own operations
    virtual void HandleFileName(const TDocNotification& notification);
    virtual void ApplyChanges();
    virtual void UpdateView();
    virtual void HandleUpdate(const TDocNotification& notification);
    virtual void SetDocument(TDocument* document);
    // A new channel view of channel 0 in place of the previous one.
    virtual void RebuildChart();
    virtual void UpdateLanguage();

    // Once parented and attached to the project: reads the units and builds the chart.
    void ShowChart();
    // Hides the frame and presses Stop.
    void CloseChart();

    void BtnStartClick();
    void BtnPauseClick();
    void BtnStopClick();
    void RefreshValues();
    void UpdateButtons();
    void SpeedButton1Click();

    // The project is gone: the frame forgets it.
    void DocumentDestroyed(TDocument& document) override;

    Kind FrameKind() const { return kind_; }
    CTuningChartControl& Control() { return control_; }
    TViewChannelLogger* ChannelView() const { return channelView_; }
    QWidget* DetachedWindow() const { return detachedWindow_; }

    QPushButton* BtnStart = nullptr;
    QPushButton* BtnPause = nullptr;
    QPushButton* BtnStop = nullptr;
    QLineEdit* LabeledEditGasFlow = nullptr;
    QLineEdit* PWMEdit = nullptr;
    QLineEdit* PressureEdit = nullptr; // the pressure frame's only
    QLineEdit* LabeledEdit1 = nullptr;
    QLabel* LabelGasFlow = nullptr;
    QLabel* LabelPWM = nullptr;
    QLabel* LabelPressure = nullptr;
    QLabel* LabelTime = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QWidget* Panel2 = nullptr;

protected:
    // 2024, 2030, 2036, 2039 and 2044; the rest to the default handler.
    void Dispatch(const TDocNotification& notification) override;
    // The detached window's frame, of the same class.
    virtual TTuningChartFrame* CreateTwin(QWidget* owner) = 0;

private:
    void CreateComponents();
    QLineEdit* AddField(QWidget* box, QLabel*& label, const char* name, const QColor& color, bool bold);

    CTuningChartControl control_;
    const Kind kind_;
    std::string flowUnit_;
    std::string pressureUnit_;
    QPointer<TViewChannelLogger> channelView_;
    QPointer<QWidget> detachedWindow_;
};
