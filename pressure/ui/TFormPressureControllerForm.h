#pragma once
// The pressure controller's set-up window (556 x 306, a sizeable tool window centred on the main
// window): the sensor's scale and unit, inversion, control mode, filter width, k0 and k1, and the five
// PID sets, each on its own panel of which the set list shows one; it opens the tuning and zero-point
// shift windows. A thin form over CPressureControllerFormLogic. The pressure page creates one per use,
// shows it modally and deletes it afterwards. The program also makes one without a device at
// start-up, which is never shown.

#include "pressure/CPressureControllerFormLogic.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class CDeviceNew;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TPressContSetup;

class TFormPressureControllerForm : public QDialog {
    Q_OBJECT
public:
    // The start-up instance: no device, never shown.
    explicit TFormPressureControllerForm(QWidget* owner = nullptr);
    TFormPressureControllerForm(QWidget* owner, std::shared_ptr<CDeviceNew> device);
    ~TFormPressureControllerForm() override;

    CPressureControllerFormLogic* logic() { return logic_.get(); }

    // Opens the tuning window modally, centred on the main window (TFormPressureGraph::OpenModal); the
    // page and the set-up window both open it through here, and tests may replace it.
    static std::function<void(QWidget* owner)>& TuningWindowOpener();

    void FormShow();
    void ButtonShowPressureGraphClick();
    void ButtonNullpunktVerschiebungClick();

    QGroupBox* gbxPControlPMRange = nullptr;
    QLabel* lblPControlMiScale = nullptr;
    QLineEdit* txtPControlScaleMin = nullptr;
    QLabel* LabelUnitNullpunkt = nullptr;
    QLabel* lblPControlMaScale = nullptr;
    QLineEdit* txtPControlScaleMax = nullptr;
    QLabel* LabelUnitEndwert = nullptr;
    QLabel* lblPControlPUnit = nullptr;
    QLineEdit* txtPControlPUnit = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* cmbControlMode = nullptr;
    QLabel* Label5 = nullptr;
    QCheckBox* chkPControlFInvert = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* EditAnalogFilterIn = nullptr;
    QLabel* Label1 = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    QLabel* lblk0Pressure = nullptr;
    QLineEdit* txtk0Pressure = nullptr;
    QLabel* lblk1Pressure = nullptr;
    QLineEdit* txtk1Pressure = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* Label9 = nullptr;
    QComboBox* ComboBoxReglerPara = nullptr;
    QGroupBox* GroupBoxControllerSets = nullptr;
    QLabel* LabelGraph = nullptr;
    QPushButton* ButtonShowPressureGraph = nullptr;
    QLabel* LabelAnalogEingangKalib = nullptr;
    QPushButton* ButtonNullpunktVerschiebung = nullptr;
    QGroupBox* gbxPControlPFunctions = nullptr;
    QPushButton* btnSave = nullptr;
    QTimer* Timer1 = nullptr;
    // The set panels, index = set (the panel widgets that hold them are named "PanelSet1" to 5).
    std::vector<TPressContSetup*> Sets;

    static constexpr int kWidth = 556;
    static constexpr int kHeight = 306;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void SyncFromModel();
    void rebuildSets();
    void centreOnMainWindow();

    std::unique_ptr<CPressureControllerFormLogic> logic_;
    bool shown_ = false;
};
