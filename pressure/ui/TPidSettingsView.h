#pragma once
// The flow-PID tuning view: records the flow loop's step response live (a TPressureView over its own
// recorder project) while the user clicks step set-points, types a set-point or valve value, and
// reads and writes the PID sets and the control mode. A meter only records its flow. What is read,
// refused and written, and in which order, is CFlowPidTuning's; this form shows and forwards.
//
// Lifetime: the view creates the project and deletes it in its destructor, after the chart has gone
// and the recording has been stopped and joined.

#include "foundation/ui/TKeyPressPairing.h"
#include "pressure/CFlowPidTuning.h"
#include "pressure/IFlowPidTuningView.h"
#include "pressure/ui/TPidTuningViewBase.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TPressureView;

class TPidSettingsView : public TPidTuningViewBase, private IFlowPidTuningView {
    Q_OBJECT
public:
    explicit TPidSettingsView(QWidget* owner = nullptr);
    ~TPidSettingsView() override;

    void UpdateLanguage() override;
    // Creates the chart frame once and attaches it to the project before the view itself, so that
    // the recording's end (2039, to the first view) reaches the chart.
    virtual void CreateChart();

    // Fills the view from the instrument and, for a controller, starts the recording.
    void LoadFromDevice();

    CFlowPidTuning& Logic() { return logic_; }
    TPressureView* Chart() const;

    QGroupBox* ReglerBox = nullptr;
    QLabel* LabelSetpointSetting = nullptr;
    QLabel* LabelSollwert = nullptr;
    QLabel* lbUnit = nullptr;
    QLineEdit* EditSollwert = nullptr;
    QToolButton* CSpinButtonSollwertUp = nullptr;
    QToolButton* CSpinButtonSollwertDown = nullptr;
    QPushButton* ButtonSollOk = nullptr;
    QPushButton* ButtonChangePID = nullptr;
    QComboBox* ComboBoxRegelModus = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateComponents();
    template <class Handler> void Run(Handler&& handler);

    // ---- IFlowPidTuningView
    std::string SetpointText() const override;
    void SetSetpointText(const std::string& text) override;
    void FocusSetpoint() override;
    void SetUnitText(const std::string& text) override;
    int ModeIndex() const override;
    void SetModeIndex(int index) override;
    void MarkModeChosen() override;
    void ShowSetpointControls(const TSetpointControls& controls) override;

    QWidget* ownerWindow_ = nullptr;
    CFlowPidTuning logic_;
    // Which key releases in the set-point field belong to presses typed in it.
    TKeyPressPairing setpointKeys_;
};
