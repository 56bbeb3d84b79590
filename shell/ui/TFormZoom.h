#pragma once
// The zoom window: one instrument's value in large letters, watched against limits, for reading from
// a distance. Non-modal; it copies the device grid every 500 ms and is destroyed when closed. What it
// draws and watches lives in CFormZoomLogic.

#include "shell/CFormZoomLogic.h"

#include <QWidget>

#include <memory>

class CDeviceGridModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class TFormZoom : public QWidget {
    Q_OBJECT
public:
    TFormZoom(QWidget* owner, const CDeviceGridModel& grid, bool setpointWatchPossible,
              const std::string& unit, const std::string& serial, const std::string& tag);

    CFormZoomLogic& Logic() { return *logic_; }
    const TZoomFrame& LastFrame() const { return frame_; }
    void TimerSollwertTimer();
    void ButtonApplyClick();
    // The texts of the labels, the check box and the button in the current language.
    void UpdateLanguage();

    QWidget* Panel1 = nullptr;
    QLabel* LabelGrenzwertHoch = nullptr;
    QLineEdit* EditGrenzwertHoch = nullptr;
    QLabel* LabelGrenzwertTief = nullptr;
    QLineEdit* EditGrenzwertTief = nullptr;
    QLabel* LabelSollwert = nullptr;
    QLineEdit* EditSollwert = nullptr;
    QCheckBox* CheckBoxSignalisierung = nullptr;
    QPushButton* ButtonApply = nullptr;
    QTimer* TimerSollwert = nullptr;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showFields();

    std::unique_ptr<CFormZoomLogic> logic_;
    TZoomFrame frame_;
};
