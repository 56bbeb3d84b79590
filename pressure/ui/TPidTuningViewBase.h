#pragma once
// What the flow and the pressure PID tuning views share: the recorder project they own, the chart
// panel (Panel2) above the controls (Panel1), the step list, the four PID bars with their edit fields
// and the PID set list. Each view adds its set-point controls, its kind of chart and its logic, and
// wires the shared controls to that logic.
//
// Lifetime: the base creates the project. The view's destructor calls ReleaseChartAndProject first,
// so that the chart has gone and the recording has been stopped and joined before the view's logic
// goes.

#include "foundation/ui/TView.h"
#include "pressure/IPidSetView.h"

#include <memory>

class CDeviceNew;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QToolButton;
class QVBoxLayout;
class TDocDataPresureLogger;
class TTuningChartFrame;

class TPidTuningViewBase : public TView, protected virtual IPidSetView {
    Q_OBJECT
public:
    void UpdateView() override {}

    // Offers to save the project, stops the recording and hides the view.
    void CloseView();

    TDocDataPresureLogger* Project() const { return project_.get(); }

    QWidget* Panel2 = nullptr;
    QWidget* Panel1 = nullptr;
    QListWidget* SetList = nullptr;
    QSlider* TrackBar[4] = {};
    QLineEdit* PidEdit[4] = {};
    QLabel* PidLabel[4] = {};
    QLabel* PidMinText[4] = {};
    QLabel* PidMaxText[4] = {};
    QComboBox* PIDBox = nullptr;

protected:
    // Opens an empty project, attaches the view to it and takes the selected instrument.
    explicit TPidTuningViewBase(QWidget* owner);
    ~TPidTuningViewBase() override;

    // The chart leaves the project first; the project's destructor then stops and joins the recording
    // before the channels go.
    void ReleaseChartAndProject();

    // The view at 800 x 500: Panel2 over the whole width, stretching, with an empty column layout for
    // the chart, and Panel1 below it, laid out by the view.
    QVBoxLayout* CreatePanels();
    // The step list in the box: bold Tahoma 8, at most 150 high.
    void CreateSetList(QWidget* box, int minimumWidth);
    // The up and down buttons of a set-point field, name + "Up" and name + "Down", one over the other.
    QVBoxLayout* CreateSpinButtons(QWidget* box, const QString& name, QToolButton*& up, QToolButton*& down);
    // Rows 0 to 3 of the grid: caption, minimum, bar, maximum and edit field of P, I, D and N, the
    // fields taking what the pattern allows. Row 4: the caption, PIDBox and the button that writes
    // the set.
    void CreatePidControls(QGridLayout* grid, QWidget* box, const QString& pattern, QLabel*& caption,
                           QPushButton*& apply, const QString& applyName);
    // PIDBox's entries in the user's language, the choice kept.
    void FillPidBox();

    // The chart goes into Panel2 and is attached to the project before the view itself, so that the
    // recording's end (2039, to the first view) reaches the chart.
    void AttachChart(TTuningChartFrame* chart);
    // Shows the view in the user's language and empties the project; throws without an instrument.
    void BeginLoad();

    // ---- IPidSetView
    void ShowStepRows(const std::vector<std::string>& rows) override;
    void ShowBarRanges(const TPidBarRanges& ranges) override;
    void ShowPidText(int field, const std::string& text) override;
    void ShowPidBars(int p, int i, int d, int n) override;
    int PidBoxIndex() const override;
    void SetPidBoxIndex(int index) override;

    std::unique_ptr<TDocDataPresureLogger> project_;
    std::shared_ptr<CDeviceNew> device_;
    TTuningChartFrame* chart_ = nullptr;
};
