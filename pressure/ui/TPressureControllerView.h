#pragma once
// The "Druckregler" page (parameter page 7): a pressure controller's live pressure, flow and valve,
// its pressure set-point with spin buttons, tag, flow limit, start-up set-point and control behaviour,
// Save, and the buttons of the set-up and tuning windows. A thin form over
// CPressureControllerViewLogic; the base's Apply, Undo and expert box stay hidden, and Timer2 (500 ms)
// runs the page's live-value cycle instead of the base's handler.

#include "foundation/ui/TKeyPressPairing.h"
#include "params/ui/TParamBaseOption.h"
#include "pressure/CPressureControllerViewLogic.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

class TPressureControllerView : public TParamBaseOption {
    Q_OBJECT
public:
    explicit TPressureControllerView(QWidget* owner = nullptr);
    ~TPressureControllerView() override;

    void ShowPage();
    void HidePage();
    void UpdateLanguage() override;
    void ApplyChanges() override {}
    void UpdateView() override {}
    void Timer2Timer();

    CPressureControllerViewLogic& logic() { return static_cast<CPressureControllerViewLogic&>(Logic()); }

    QGroupBox* GroupBox1 = nullptr;
    QLabel* lblMessstellenbezeichnung = nullptr;
    QLineEdit* txtPControlPTagName = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* EditSollWert = nullptr;
    QWidget* CSpinButtonSollwert = nullptr;
    QToolButton* SpinUp = nullptr;
    QToolButton* SpinDown = nullptr;
    QLabel* lblPControlSUnit = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* lblPControlPLabel = nullptr;
    QLineEdit* EditPressure = nullptr;
    QLabel* lblPressureUnit = nullptr;
    QLabel* lblPControlFLabel = nullptr;
    QLineEdit* EditFlow = nullptr;
    QLabel* lblFlowUnit = nullptr;
    QLabel* lblPControlVLabel = nullptr;
    QLineEdit* EditValveUtil = nullptr;
    QLabel* lblValveLoadUnit = nullptr;
    QCheckBox* chkPControlFLimit = nullptr;
    QLabel* LabelWertDurchflussbegrenzung = nullptr;
    QLineEdit* txtPControlFLimit = nullptr;
    QLabel* lblPControlFLimit = nullptr;
    QCheckBox* CheckBoxDruckAufstartSollwertAktiv = nullptr;
    QLabel* LabelDruckAufstartSollwert = nullptr;
    QLineEdit* EditDruckaufstartSollwertWert = nullptr;
    QLabel* LabelDruckAufstartSollwertEinheit = nullptr;
    QGroupBox* RadioGroupReglerVerhalten = nullptr;
    QButtonGroup* RadioItems = nullptr;
    QPushButton* btnSavePress = nullptr;
    QPushButton* btnPressSettings = nullptr;
    QPushButton* ButtonGraphTool = nullptr;

protected:
    void SyncFromModel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class Handler> void run(Handler&& handler);
    // Which key releases in the set-point field belong to presses typed in it.
    TKeyPressPairing setpointKeys_;
};
