#pragma once
// The signal set-up frame of a mix project: the logger twin with the signal's share of the mix in
// percent (shown or hidden by the mix mode and the signal's state), the share still missing to 100 %
// and a help balloon. Save stores "FlowSoll" (state 1) for a share above 0, else "FlowIst" (state 2).

#include "logger/ui/TViewSetupSignal.h"

class IMixerTree;
class QToolButton;

class TViewSetupGasSignal : public TViewSetupSignal {
    Q_OBJECT
public:
    explicit TViewSetupGasSignal(QWidget* owner = nullptr);
    ~TViewSetupGasSignal() override;

    void SetMixerTree(IMixerTree* tree);
    void UpdateLanguage() override;
    void UpdateView() override;
    void ApplyChanges() override;
    void btnSaveClick() override;
    void cboSignalsChange() override;
    void EditProzentEnter();
    void ImgHintClick();
    bool PercentageShown() const;

    QLabel* LabelProz = nullptr;
    QLineEdit* EditProzent = nullptr;
    QLabel* LabelProzent = nullptr;
    QToolButton* ImgHint = nullptr;
    QLabel* LabelSum = nullptr; // Label4 of the form: "missing to 100 %"
    QLineEdit* EditSumTo100 = nullptr;
    QLabel* Label6 = nullptr;

protected:
    bool IsGas() const override { return true; }
    Fields SignalFields() const override;
    std::vector<std::string> UsedNames() const override;
    void StoreSetpoints(std::vector<float> setpoints) override;
    std::vector<float> StoredSetpoints() const override;
    void DropNewSignal() override;

private:
    void ApplyPercentControls(bool refresh);
    void ShowPercentControls(bool shown);
    int Mode();
    IMixerTree* mixerTree_ = nullptr;
    bool percentShown_ = false;
};
