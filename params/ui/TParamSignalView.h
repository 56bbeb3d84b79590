#pragma once
// The "Signale" page (page 4): the set-point source and the measured-value output as two radio
// groups, the user-defined output range, the control mode, the power-up set-point and the cut-off.
// A thin form over CParamSignalViewLogic; its Apply asks first and takes no undo snapshot.

#include "params/CParamSignalViewLogic.h"
#include "params/ui/TParamBaseOption.h"

#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class TParamSignalView : public TParamBaseOption {
    Q_OBJECT
public:
    explicit TParamSignalView(QWidget* owner = nullptr);
    ~TParamSignalView() override;

    void ShowPage();
    void UpdateLanguage() override;
    void ApplyChanges() override {}
    void UpdateView() override {}

    CParamSignalViewLogic& logic() { return static_cast<CParamSignalViewLogic&>(Logic()); }
    // The radio buttons of a group, in entry order.
    std::vector<QRadioButton*> Entries(QButtonGroup* group) const;

    QGroupBox* Sollwertvorgabe = nullptr;
    QButtonGroup* SollwertButtons = nullptr;
    QGroupBox* Messwertausgabe = nullptr;
    QButtonGroup* MesswertButtons = nullptr;
    QGroupBox* ModusGroup = nullptr;
    QComboBox* ModusBox = nullptr;
    QGroupBox* Aufstartwert = nullptr;
    QCheckBox* PowerUpSet = nullptr;
    QLineEdit* PowerUpVal = nullptr;
    QLabel* SUpLabel = nullptr;
    QLabel* PowerUpLabel = nullptr;
    QGroupBox* Schleichmenge = nullptr;
    QLineEdit* CutOff = nullptr;
    QLabel* CutLabel = nullptr;
    QGroupBox* GroupBoxUserDefined = nullptr;
    QLineEdit* EditSetPointMin = nullptr;
    QLineEdit* EditSetPointMax = nullptr;
    QLabel* LabelMinFlow = nullptr;
    QLabel* LabelMaxFlow = nullptr;

protected:
    void SyncFromModel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillGroup(QGroupBox* box, QButtonGroup* group, const std::vector<std::string>& items, int selected);
    void fillModes();
};
