#pragma once
// The modal PID tuning window: when shown it hosts the flow-loop tuning view, or the pressure-loop
// view for a pressure controller in pressure control, and has the view load from the selected
// instrument (which starts its recording); on closing the view ends the recording and goes. It
// refuses while another recording holds the instruments. Every opener creates it without an owner,
// shows it modally and deletes it: OpenModal.

#include "foundation/CShownDocument.h"

#include <QDialog>

#include <functional>

class QShowEvent;
class TDocRunProject;
class TPidSettingsView;
class TPressureControllerPIDSettings;

class TFormPressureGraph : public QDialog {
    Q_OBJECT
public:
    explicit TFormPressureGraph(QWidget* owner = nullptr);
    ~TFormPressureGraph() override;

    // Creates the window without an owner, centred on `centreOn` (when given), shows it modally and
    // deletes it.
    static void OpenModal(QWidget* centreOn);
    // What the main window gives for the selected instrument that a tuning window, opened from
    // anywhere, left switched off: a tab click's balloon and the connection page. Set by the main
    // window while it lives; empty without one.
    static std::function<void()>& InstrumentLeftOff();

    TPidSettingsView* FlowView() const { return flowView_; }
    TPressureControllerPIDSettings* PressureView() const { return pressureView_; }
    bool PressureMode() const { return pressureMode_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    // CloseView of the hosted view, then the view is deleted.
    void FormClose();
    void CloseLater();
    // The hosted view's project, if any.
    const TDocRunProject* ShownProject() const;

    TPidSettingsView* flowView_ = nullptr;
    TPressureControllerPIDSettings* pressureView_ = nullptr;
    bool pressureMode_ = false;
    bool opened_ = false; // a view was built for this opening
    // done() closes the view through it: its save question may stand meanwhile.
    CShownDocument shown_;
};
