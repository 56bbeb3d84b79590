#pragma once
// The run set-up frame of a mix project: the logger twin's fields and checks, plus the mixer's
// operating mode. Apply first checks the mode (CGasSetupLogic::CheckMixMode), then writes the fields
// and the mode, hides the frame and lets the mixer tree update its mode controls.

#include "logger/ui/TViewXSetup.h"

class IMixerTree;
class QComboBox;
class QGroupBox;
class QLabel;
class QToolButton;

class TXViewOperationModeSetup : public TViewXSetup {
    Q_OBJECT
public:
    explicit TXViewOperationModeSetup(QWidget* owner = nullptr);
    ~TXViewOperationModeSetup() override;

    void SetDocument(TDocument* project, IMixerTree* tree);
    void UpdateLanguage() override;
    void UpdateView() override;
    void btnSaveXClick() override;
    void ImgHintClick();

    QGroupBox* GroupBoxBetriebsModi = nullptr;
    QLabel* LabelMischerTyp = nullptr;
    QComboBox* ComboBoxTyp = nullptr;
    QToolButton* ImgHint = nullptr;

private:
    using TViewXSetup::SetDocument;
    IMixerTree* tree_ = nullptr;
};
