#pragma once
// The overview pages tsDevice and tsDeviceTrelvan: the shown instrument's fields and the controller
// group with the set-point entry. Thin: polling (CPollScheduler) says what the fields show and the
// set-point entry (CSetpointEntry) what a click or key does; this class only shows and forwards.

#include "shell/CSetpointEntry.h"
#include "shell/IPollView.h"

#include <QObject>

#include <map>
#include <memory>
#include <string>

class CDeviceNew;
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
    CAlarmLedState* alarmPage() override { return nullptr; }
    void showPage(int page) override;

    // ---- ISetpointField
    std::string text() const override;
    void setText(const std::string& text) override;
    void focusAndSelectAll() override;

    // The controller group shows for an instrument with the controller function; the entries follow
    // the instrument claims.
    void SelectionChanged(CDeviceNew* device);
    void UpdateEnabled();

    QLineEdit* EditSollwert = nullptr;
    QGroupBox* GroupBoxRegler = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* field(QWidget* sheet, const char* name);

    QTabWidget* pages_;
    TParameterFrame* parameterFrame_;
    CSetpointEntry* setpoints_ = nullptr;
    std::map<std::string, QLabel*> fields_;
    QToolButton* spinUp_ = nullptr;
    QToolButton* spinDown_ = nullptr;
    QPushButton* ButtonSollOk = nullptr;
    QPushButton* ButtonAlleSoll_Zero = nullptr;
    QPushButton* ButtonTotal_Zero = nullptr;
    int pollingTag_ = 0;
};
