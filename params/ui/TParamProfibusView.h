#pragma once
// The "Profibus" page (page 6): slave address and its lock, the acyclic access's slots and indices,
// and the values for a silent bus in expert mode. A thin form over CParamProfibusViewLogic; its own
// save button replaces the base's Apply and Undo.

#include "params/CParamProfibusViewLogic.h"
#include "params/ui/TParamBaseOption.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TParamProfibusView : public TParamBaseOption {
    Q_OBJECT
public:
    explicit TParamProfibusView(QWidget* owner = nullptr);
    ~TParamProfibusView() override;

    void ShowPage();
    void UpdateLanguage() override;
    void ApplyChanges() override {}
    void UpdateView() override {}

    CParamProfibusViewLogic& logic() { return static_cast<CParamProfibusViewLogic&>(Logic()); }

    QGroupBox* gpbProfibus = nullptr;
    QLabel* lblProfibusAdr = nullptr;
    QLineEdit* txtProfibusAdr = nullptr;
    QCheckBox* chkChangeDisable = nullptr;
    QGroupBox* gpbAzCom = nullptr;
    QCheckBox* chkIndexedAccess = nullptr;
    QLabel* lblAddress = nullptr;
    QLabel* lblData = nullptr;
    QLabel* lblAddressSlot = nullptr;
    QLabel* lblAddressIndex = nullptr;
    QLabel* lblDataSlot = nullptr;
    QLabel* lblDataIndex = nullptr;
    QLineEdit* txtAddressSlot = nullptr;
    QLineEdit* txtAddressIndex = nullptr;
    QLineEdit* txtDataSlot = nullptr;
    QLineEdit* txtDataIndex = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* CheckBoxProfiKeepLastValue = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* EditProfiSetDefault = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* btnProfibusSave = nullptr;
    QLabel* lblProfibusNotActive = nullptr;

protected:
    void SyncFromModel() override;

private:
    // The fourteen controls of the slots and indices.
    QList<QWidget*> indexControls_;
};
