#pragma once
// What the measuring correction frames (by hand, against reference devices) share: the progress
// panel (Panel1 with Label4) over the lower part of the editor's grid, the set-point device group
// for a meter under test below the actions, the editor's "* Spot" and Stop buttons, and the texts of
// the frame. Each frame adds its measurement, its timer and what a measured point does to the grid.

#include "correction/IMeasurementPanel.h"
#include "correction/ui/TLutKorrektur.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class TMeasurementPanel;
class TSetpointGroup;

class TLutKorrekturMeasuring : public TLutKorrektur, public IMeasurementPanel {
    Q_OBJECT
public:
    // The base's, then Undo and Default follow the document's last and backup files.
    void HandleUpdate() override;
    void HideFrame() override;

    void CheckBoxSollwertvorgabeClick();

    // ---- IMeasurementPanel
    void setPanelVisible(bool visible) override;
    void setPanelCaption(const std::string& caption) override;
    std::string sampleLabel() const override;
    void setSampleLabel(const std::string& text) override;

    TMeasurementPanel* Panel1 = nullptr;
    QLabel* Label4 = nullptr;
    TSetpointGroup* GroupBoxSollwertVorgbeTrelvan = nullptr;
    QCheckBox* CheckBoxSollwertvorgabe = nullptr;
    QLineEdit* EditSNSollwertvorgabe = nullptr;

protected:
    // The editor's grid keeps that many columns fixed.
    TLutKorrekturMeasuring(QWidget* owner, int fixedColumns);

    // The progress panel (of that width) with Label4's first text, the set-point group above the
    // last entry of the side column, and the editor's Spot button shown and captioned "* Spot", its
    // Stop button captioned "Stop".
    void CreateMeasuringControls(int panelWidth, const char* sampleText, bool againstReference);
    // The set-point group as new and the process, undo and backup buttons shown.
    void ResetMeasuringControls();
    // The frame's texts in the user's language; Label4 gets the sample-number template unless a
    // measurement runs; the merged menu follows.
    void UpdateMeasuringTexts(int sampleTemplate);

private:
    int fixedColumns_;
};
