#pragma once
// The overview pages tsDevice and tsDeviceTrelvan: the shown instrument's fields and the controller
// group with the set-point entry. Thin: polling (CPollScheduler) says what the live fields show, the
// page routine (COverviewPanel) what the rest of the page shows, and the set-point entry
// (CSetpointEntry) what a click or key does; this class only shows and forwards. The first-series page
// places its parts at fixed positions, since the flow row moves up in pressure mode.

#include "foundation/ui/TKeyPressPairing.h"
#include "shell/CSetpointEntry.h"
#include "shell/IPollView.h"

#include <QObject>

#include <map>
#include <memory>
#include <string>

class CDeviceNew;
struct TOverviewValue;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TParameterFrame;

class TDeviceOverview : public QObject, public IPollView, public ISetpointField {
    Q_OBJECT
public:
    // Builds its parts on the two sheets; the tab widget and the parameter frame are the window's.
    TDeviceOverview(QWidget* deviceSheet, QWidget* trelvanSheet, QTabWidget* pages,
                    TParameterFrame* parameterFrame);
    // The entry the controller group forwards to (made after this view, which is its field).
    void SetSetpointEntry(CSetpointEntry* setpoints);

    // ---- IPollView
    void setOverviewText(const std::string& field, const std::string& text) override;
    std::string setpointFieldText() const override { return text(); }
    void setPollingImageTag(int row) override { pollingTag_ = row; }
    bool alarmImageShown() const override;
    void showAlarmImage(bool shown) override;
    void setParameterTabImage(int index) override;
    CAlarmLedState* alarmPage() override;
    void showPage(int page) override;
    void setpointPolled(const std::string& setpoint) override;
    bool setpointUnconfirmed() const override { return setpointUnconfirmed_; }

    // ---- ISetpointField
    std::string text() const override;
    void setText(const std::string& text) override;
    void focusAndSelectAll() override;
    void markUnconfirmed(bool unconfirmed) override;

    // What the page routine read for the selected instrument (without one: only the pressure rows).
    void ShowOverview(const TOverviewValue& value);
    // After the window's language texts: the unit and the control mode of the instrument shown
    // replace the design texts those put there, the mode in the new language.
    void UpdateLanguage();
    // The set-point controls follow the control mode and the instrument claims.
    void UpdateEnabled();
    // The flow value's text colour (the hysteresis band).
    void SetFlowRed(bool red);
    bool FlowRed() const { return flowRed_; }

    QLineEdit* EditSollwert = nullptr;
    QGroupBox* GroupBoxRegler = nullptr;
    QLabel* txtTagName = nullptr;
    QLabel* txtDeviceInformationFlow = nullptr;
    QLabel* LabelReferenceValue = nullptr;
    QLabel* LabelIstWertDruck = nullptr;
    QLabel* MemoDruckIstwert = nullptr;
    QLabel* txtDeviceInformationSetpoint = nullptr;
    QLabel* edSoftware = nullptr;
    QLabel* edHardware = nullptr;
    QLabel* LabelPressCont = nullptr;
    QLabel* LabelControllModeWarning = nullptr;
    QLabel* LabelSollwert = nullptr;
    QLabel* lbUnit = nullptr;
    QPushButton* ButtonSollOk = nullptr;
    QPushButton* ButtonGraphModus = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* field(QWidget* sheet, const char* name);
    QLabel* label(QWidget* parent, const char* name, int x, int y, int width);
    void styleFlow();

    QTabWidget* pages_;
    TParameterFrame* parameterFrame_;
    CSetpointEntry* setpoints_ = nullptr;
    std::map<std::string, QLabel*> fields_;
    QToolButton* spinUp_ = nullptr;
    QToolButton* spinDown_ = nullptr;
    QPushButton* ButtonAlleSoll_Zero = nullptr;
    QPushButton* ButtonTotal_Zero = nullptr;
    int pollingTag_ = 0;
    // The set-point field shows a write that went out without a reply (markUnconfirmed).
    bool setpointUnconfirmed_ = false;
    // The control mode allows entering a set-point (the claims may still refuse it).
    bool modeAllowsEntry_ = true;
    // What the instrument shown last put into lbUnit and LabelPressCont (empty and 0: nothing yet).
    std::string shownUnit_;
    int shownModeText_ = 0;
    bool flowRed_ = false;
    // Which of the set-point field's key releases belong to presses typed in it.
    TKeyPressPairing keys_;
};
