#pragma once
// The connection settings dialog: the series and serial settings of the port chosen in the main
// window. What it decides is CConnectionSettingsLogic's; the form shows the boxes and forwards.
// Created once after the main window; each opening makes a new settings object, which the caller
// takes afterwards (none after Cancel).

#include "shell/CConnectionSettingsLogic.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class TfConnection : public QDialog {
    Q_OBJECT
public:
    explicit TfConnection(QWidget* owner = nullptr);

    void UpdateLanguage();
    // The settings of the last opening; none after Cancel. The caller owns them.
    std::unique_ptr<CInterfaceSettings> GetSettings() { return logic_.TakeSettings(); }
    CConnectionSettingsLogic& Logic() { return logic_; }

    QRadioButton* rdbDravo = nullptr;
    QRadioButton* rdbTrelvan = nullptr;
    QGroupBox* GroupBoxSerial = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label16 = nullptr;
    QComboBox* cbBaud = nullptr;
    QComboBox* cbByteSize = nullptr;
    QComboBox* cbParity = nullptr;
    QComboBox* cbStopBits = nullptr;
    QComboBox* cbPort = nullptr;
    QPushButton* btnSaveSettings = nullptr;
    QPushButton* btnAbortSettings = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void btnSaveSettingsClick();
    void btnAbortSettingsClick();
    void showBoxes();

    CConnectionSettingsLogic logic_;
    bool syncing_ = false;
};
