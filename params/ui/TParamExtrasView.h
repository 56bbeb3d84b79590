#pragma once
// The "Extra" page (page 5): the long gas name and tag name, the device functions as check boxes,
// the second totaliser and the request to reset the non-resettable totaliser. A thin form over
// CParamExtrasViewLogic; its Apply takes no undo snapshot.

#include "params/CParamExtrasViewLogic.h"
#include "params/ui/TParamBaseOption.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class TParamExtrasView : public TParamBaseOption {
    Q_OBJECT
public:
    explicit TParamExtrasView(QWidget* owner = nullptr);
    ~TParamExtrasView() override;

    void ShowPage();
    void UpdateLanguage() override;
    void ApplyChanges() override {}
    void UpdateView() override {}

    CParamExtrasViewLogic& logic() { return static_cast<CParamExtrasViewLogic&>(Logic()); }

    QGroupBox* gpbLongNames = nullptr;
    QLabel* lblLongGas = nullptr;
    QLineEdit* txtLongGas = nullptr;
    QLabel* lblMessstellenbezeichnung = nullptr;
    QLineEdit* txtMessstellenbezeichnung = nullptr;
    QGroupBox* gpbFunctions = nullptr;
    QCheckBox* chkFRegler = nullptr;
    QCheckBox* chkFTot = nullptr;
    QCheckBox* chkFNegDet = nullptr;
    QCheckBox* chkFNegFlow = nullptr;
    QCheckBox* chkFProfibus = nullptr;
    QCheckBox* chkFPControl = nullptr;
    QCheckBox* CheckBoxDisplay = nullptr;
    QGroupBox* gpbTotalisator = nullptr;
    QLabel* lbl2ndTot = nullptr;
    QLineEdit* txt2ndTot = nullptr;
    QLabel* LabelUnit = nullptr;
    QCheckBox* CheckBoxTotalisatorRueckstellbar = nullptr;

protected:
    void SyncFromModel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Selects the whole name of the field whose click asked for it, once.
    void takeWholeName();
    // The name field clicked whose whole name is not selected yet.
    QLineEdit* pendingSelection_ = nullptr;
};
