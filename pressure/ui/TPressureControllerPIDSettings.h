#pragma once
// The pressure-PID tuning view: records the pressure loop's step response live (a
// TPressurePIDControllerView over its own recorder project) while the user clicks pressure steps,
// types set-points in two fields, and reads and writes the five pressure PID sets. What is read,
// refused and written, and in which order, is CPressurePidTuning's; this form shows and forwards.
//
// Lifetime: the view creates the project and deletes it in its destructor, after the chart has gone
// and the recording has been stopped and joined.

#include "foundation/ui/TKeyPressPairing.h"
#include "pressure/CPressurePidTuning.h"
#include "pressure/IPressurePidTuningView.h"
#include "pressure/ui/TPidTuningViewBase.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TPressurePIDControllerView;

class TPressureControllerPIDSettings : public TPidTuningViewBase, private IPressurePidTuningView {
    Q_OBJECT
public:
    explicit TPressureControllerPIDSettings(QWidget* owner = nullptr);
    ~TPressureControllerPIDSettings() override;

    void UpdateLanguage() override;
    // Creates the chart frame once and attaches it to the project before the view itself, so that
    // the recording's end (2039, to the first view) reaches the chart.
    virtual void CreateChart();

    // Fills the view from the instrument and starts the recording.
    void LoadFromDevice();

    CPressurePidTuning& Logic() { return logic_; }
    TPressurePIDControllerView* Chart() const;

    QGroupBox* GroupBox4 = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* EditSollwert = nullptr;
    QLineEdit* EditSollwert2 = nullptr;
    QLabel* lblPControlSUnit = nullptr;
    QLabel* lblPControlS2Unit = nullptr;
    // CSpinButton1 and CSpinButton2: an up and a down button each.
    QToolButton* CSpinButton1Up = nullptr;
    QToolButton* CSpinButton1Down = nullptr;
    QToolButton* CSpinButton2Up = nullptr;
    QToolButton* CSpinButton2Down = nullptr;
    QPushButton* ButtonSetpoint1 = nullptr;
    QPushButton* ButtonSetpoint2 = nullptr;
    QPushButton* ButtonJumpBetweenUserSetpoints = nullptr;
    // The base's PID bars: P, I, D and the hidden N (TrackBarN, txtN).
    QLabel* Label7 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QCheckBox* chkFRegler = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateComponents();
    QWidget* CreateField(int field, QLabel*& caption, QLineEdit*& edit, QLabel*& unit, QToolButton*& up,
                         QToolButton*& down, QPushButton*& apply);
    template <class Handler> void Run(Handler&& handler);

    // ---- IPressurePidTuningView
    std::string FieldText(int field) const override;
    void SetFieldText(int field, const std::string& text) override;
    void FocusField(int field) override;
    void SetUnitText(const std::string& text) override;

    QLineEdit* Field(int field) const { return field == 0 ? EditSollwert : EditSollwert2; }

    CPressurePidTuning logic_;
    // Which key releases in the two set-point fields belong to presses typed in them.
    TKeyPressPairing setpointKeys_[2];
};
