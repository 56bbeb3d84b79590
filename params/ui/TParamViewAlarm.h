#pragma once
// The "Alarm" page (page 3): the instrument's alarm sources as LEDs that polling paints while the
// page exists, the alarm delay, the detector behaviour of controllers, the reverse-flow threshold of
// meters with that function, the LED switch of newer generation-6 instruments, the two flow-alarm
// counters and the hardware-error reset on the undo button. A thin form over CParamViewAlarmLogic.

#include "params/CParamViewAlarmLogic.h"
#include "params/ui/TParamBaseOption.h"

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TParamViewAlarm : public TParamBaseOption {
    Q_OBJECT
public:
    explicit TParamViewAlarm(QWidget* owner = nullptr);
    ~TParamViewAlarm() override;

    void ShowPage();
    void UpdateLanguage() override;
    void ApplyChanges() override {}
    void UpdateView() override {}
    // The hardware-error reset in place of the base's undo.
    void BtnUndoClick() override;

    CParamViewAlarmLogic& logic() { return static_cast<CParamViewAlarmLogic&>(Logic()); }
    // The picture an LED shows (1 alarm, 2 clear), as the image's tag.
    int LedPicture(EAlarmLed led) const;

    QGroupBox* GroupBoxSensorAlarm = nullptr;
    QGroupBox* GroupBoxMeterAlarm = nullptr;
    QGroupBox* GroupBoxReverseFlow = nullptr;
    QGroupBox* GroupBoxControllerAlarms = nullptr;
    QGroupBox* GroupBoxDetektorVerhalten = nullptr;
    QGroupBox* GroupBoxAlarmLEDOff = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QCheckBox* CheckboxDectorSet = nullptr;
    QLabel* LabelDetektorVerhalten = nullptr;
    QCheckBox* CheckBoxAlarmLed = nullptr;
    QLineEdit* Verzug = nullptr;
    QLabel* LabelVerzug = nullptr;
    QLineEdit* ReverseFlowEdit = nullptr;
    QLineEdit* EditNegFlowCounter = nullptr;
    QLineEdit* EditNegThresholdCounter = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* ImageDiagramm = nullptr;
    QLabel* ImageHelpAlarmLED = nullptr;
    // By EAlarmLed: the LED image and its label.
    std::array<QLabel*, kAlarmLedCount> LedImages{};
    std::array<QLabel*, kAlarmLedCount> LedLabels{};
    // By EAlarmLed: the text number of the LED's label.
    std::array<int, kAlarmLedCount> LedTexts{};

protected:
    void SyncFromModel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintLed(EAlarmLed led, int state);
};
