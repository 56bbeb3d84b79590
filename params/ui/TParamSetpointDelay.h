#pragma once
// The "Set-point delay" page (page 10): the delay switched on or off and its length in milliseconds.
// A thin form over CParamSetpointDelayLogic.

#include "params/CParamSetpointDelayLogic.h"
#include "params/ui/TParamBaseOption.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class TParamSetpointDelay : public TParamBaseOption {
    Q_OBJECT
public:
    explicit TParamSetpointDelay(QWidget* owner = nullptr);
    ~TParamSetpointDelay() override;

    void ShowPage();
    void HidePage();
    void UpdateLanguage() override;
    // Nothing on this page: the apply button writes the delay itself.
    void ApplyChanges() override {}
    void UpdateView() override {}

    CParamSetpointDelayLogic& logic() { return static_cast<CParamSetpointDelayLogic&>(Logic()); }

    QGroupBox* GroupBoxSetpointDelay = nullptr;
    QCheckBox* CheckboxSetpointDelayActive = nullptr;
    QLabel* LabelSetpointDelay = nullptr;
    QLineEdit* EditSetpointDelay = nullptr;
    QLabel* LabelUnit = nullptr;

protected:
    void SyncFromModel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
