#pragma once
// The zero-point shift window of a pressure controller's analog input (315 x 225, a sizeable tool
// window): the raw input and the pressure live, the zero coefficient on a slider and in an edit. A
// thin form over CAnalogZeroShiftLogic; the set-up window opens it modally and deletes it afterwards.

#include "foundation/ui/TKeyPressPairing.h"
#include "pressure/CAnalogZeroShiftLogic.h"

#include <QDialog>

#include <memory>

class CDeviceNew;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;

class TFormAnalogNullpunktVerschiebung : public QDialog {
    Q_OBJECT
public:
    TFormAnalogNullpunktVerschiebung(QWidget* owner, std::shared_ptr<CDeviceNew> device);
    ~TFormAnalogNullpunktVerschiebung() override;

    CAnalogZeroShiftLogic& logic() { return logic_; }

    QLabel* LabelAnalogEingang = nullptr;
    QLineEdit* EditAnalogEingang = nullptr;
    QLabel* LabelNullpunktverschiebung = nullptr;
    QLineEdit* EditAnalogNullpunktVerschiebung = nullptr;
    QLabel* lblPControlPLabel = nullptr;
    QLineEdit* EditPressure = nullptr;
    QLabel* lblPressureUnit = nullptr;
    QSlider* JvxSliderNullPunkt = nullptr;
    QLabel* LabelMin = nullptr;
    QLabel* LabelMax = nullptr;
    QGroupBox* gbxPControlPFunctions = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QTimer* TimerNullpunktVerschiebung = nullptr;

    static constexpr int kWidth = 315;
    static constexpr int kHeight = 225;

public slots:
    // Every way out but Save restores the coefficient.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SyncFromModel();

    CAnalogZeroShiftLogic logic_;
    // Enter saves on its release; only a Return typed in the field is one.
    TKeyPressPairing editKeys_;
};
