#pragma once
// The "Messbereich" page (page 1): gas table, flow unit, measuring and dynamic range, the unit
// scaling values and the reference conditions. A thin form over CParamAdjustRangeLogic; Apply opens
// the reference-conditions popup for a standard unit.

#include "params/CParamAdjustRangeLogic.h"
#include "params/ui/TParamBaseOption.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class TParamAdjustRange : public TParamBaseOption {
    Q_OBJECT
public:
    explicit TParamAdjustRange(QWidget* owner = nullptr);
    ~TParamAdjustRange() override;

    void ShowPage();
    void HidePage();
    void UpdateLanguage() override;
    // The logic writes and reloads (its ApplyChanges and UpdateView handlers); the form has no part.
    void ApplyChanges() override {}
    void UpdateView() override {}

    CParamAdjustRangeLogic& logic() { return static_cast<CParamAdjustRangeLogic&>(Logic()); }

    QLabel* Label2 = nullptr;
    QComboBox* ComboGasart = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cbEinheit = nullptr;
    QLineEdit* LEditBereich = nullptr;
    QLineEdit* LEditDynamic = nullptr;
    QLineEdit* LEditMin = nullptr;
    QLineEdit* LEditkn_sccm = nullptr;
    QLineEdit* LEditkn_scale = nullptr;
    QLineEdit* LEditkn_unit = nullptr;
    QLineEdit* LEditDensity = nullptr;
    QLineEdit* LabeledEditCaliMaxRange = nullptr;
    QLabel* LblUnit = nullptr;
    QLabel* LblUnit1 = nullptr;
    QGroupBox* GroupBoxStandardConditions = nullptr;
    // The conditions' caption, wrapped on the box's first lines.
    QLabel* LabelConditions = nullptr;
    QLabel* LabelTemp = nullptr;
    QLineEdit* EditTemp = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* LabelDruck = nullptr;
    QLineEdit* EditDruck = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* LabelDichte = nullptr;
    QLineEdit* EditDichte = nullptr;
    QLabel* LabelDichteUnit = nullptr;
    QLabel* LabelEnter = nullptr;

protected:
    void SyncFromModel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* labelledEdit(const char* name, const QString& label, int x, int y,
                            QLabel** labelOut = nullptr);
    void syncField(QLineEdit* edit, const CParamAdjustRangeLogic::Field& field);
    CParamAdjustRangeLogic::Field* fieldOf(QObject* edit);
    void showConditionsCaption();
    // The Enter hint at the foot of the help strip, the description above it.
    void placeEnterHint();

    std::vector<std::pair<QLineEdit*, QLabel*>> labelled_;
};
