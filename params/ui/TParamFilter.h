#pragma once
// The "Filter" page (page 2): the measured-value and display filter track bars, the six values in
// expert mode, the two live graphs and, for controllers, the two step set-points. Its 50 ms timer
// drives CParamFilterLogic's tick while the page is shown; polling stays off meanwhile.

#include "params/CParamFilterLogic.h"
#include "params/ui/TParamBaseOption.h"

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QTimer;
class TPerformanceGraph;

class TParamFilter : public TParamBaseOption {
    Q_OBJECT
public:
    explicit TParamFilter(QWidget* owner = nullptr);
    ~TParamFilter() override;

    void ShowPage();
    void HidePage();
    void UpdateLanguage() override;
    void ApplyChanges() override {}
    void UpdateView() override {}

    CParamFilterLogic& logic() { return static_cast<CParamFilterLogic&>(Logic()); }

    QSlider* TrackMesswertFilter = nullptr;
    QSlider* TrackAnzeigefilter = nullptr;
    std::array<QLabel*, 5> MesswertLabels{};
    std::array<QLabel*, 6> AnzeigeLabels{};
    QLabel* Label4 = nullptr;
    QLabel* Label7 = nullptr;
    TPerformanceGraph* PerformanceGraph1 = nullptr;
    TPerformanceGraph* PerformanceGraph2 = nullptr;
    QLineEdit* EditSimulation = nullptr;
    QLineEdit* EditFilter2 = nullptr;
    QGroupBox* GroupMessung = nullptr;
    QLabel* Label1 = nullptr;
    QRadioButton* RadioLevel1 = nullptr;
    QRadioButton* RadioLevel2 = nullptr;
    QLineEdit* EditLevel1 = nullptr;
    QLineEdit* EditLevel2 = nullptr;
    QLabel* PanelFilterNotSupportedByDravo3 = nullptr;
    // The expert edits and their labels, in the order of parameters 119 to 124, on their panel.
    QWidget* ExpertPanel = nullptr;
    std::array<QLineEdit*, 6> ExpertEdits{};
    std::array<QLabel*, 6> ExpertLabels{};
    QTimer* Timer1 = nullptr;

protected:
    void SyncFromModel() override;

private:
    static constexpr int kExpertEditWidth = 64;
    // Where the track bars, graphs and expert values stand, in normal or in expert mode.
    void placeControls(bool expert);
    // The model's position on the track bar; kNoPosition shows no handle.
    static void showPosition(QSlider* track, int position);
};
