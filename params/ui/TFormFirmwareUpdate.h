#pragma once
// The firmware update dialog: lists the images of the update folder, shows the selected instrument,
// and loads the Express or the Expert choice through the instrument's bootloader, with the steps in
// its status memo. What it does is CFirmwareUpdateLogic's; the form shows and forwards.
//
// Created for one use and shown modally; its result is 1 (no update tried), 3 (the last update
// succeeded) or 4 (it failed). After 3 or 4 the device list is empty and the caller searches the bus.

#include "params/CFirmwareUpdateLogic.h"
#include "params/IFirmwareUpdateView.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;
class QWidget;

class TFormFirmwareUpdate : public QDialog, public IFirmwareUpdateView {
    Q_OBJECT
public:
    // updateLocation: the folder of the images (TfrmMain::GetUpdateLocation). showConnectionTab
    // shows the main window's connection tab once the sequence has removed the instruments.
    TFormFirmwareUpdate(QWidget* owner, std::string updateLocation,
                        std::function<void()> showConnectionTab = {},
                        CFirmwareUpdateLogic::Options options = {});

    void UpdateLanguage();
    CFirmwareUpdateLogic& Logic() { return logic_; }

    // Closes through FormCloseQuery: refused while an update runs, else with the update state as
    // the result whatever asked to close.
    void done(int result) override;

    // ---- IFirmwareUpdateView
    void ClearStatusLines() override;
    void AddStatusLine(const std::string& line) override;
    void SetProgressMaximum(int maximum) override;
    void SetProgressPosition(int position) override;
    void RepaintProgress() override;
    void SetExpressButtonEnabled(bool enabled) override;
    void SetExpertButtonEnabled(bool enabled) override;
    void BringToView() override;
    void Repaint() override;
    void ShowInstrument(const std::string& address, const std::string& serialNumber,
                        const std::string& firmwareVersion) override;
    void ShowConnectionTab() override;
    // Opened window-modal over the dialog and returned from at once (the sequence goes on under it).
    void ShowUpdateRunning(const std::string& text, const std::string& caption) override;

    QGroupBox* GroupBoxFirmware = nullptr;
    QStackedWidget* PageList = nullptr;
    QWidget* Page1 = nullptr;
    QWidget* Page2 = nullptr;
    QLabel* LabelHeaderLine = nullptr;
    QPlainTextEdit* mmoUpdateInfo = nullptr;
    QLabel* lblExAktSW = nullptr;
    QLabel* lblExAktSW2 = nullptr;
    QLabel* lblSNr2 = nullptr;
    QLabel* lblSNr = nullptr;
    QLabel* lblModBusAdr2 = nullptr;
    QLabel* lblModBusAdr = nullptr;
    QLabel* lblExSWTarvo = nullptr;
    QLabel* lblSWTarvo = nullptr;
    QLabel* Label1 = nullptr;
    QPlainTextEdit* JvMemo1 = nullptr;
    QTableWidget* StringGridUpdateList = nullptr;
    QLabel* LabelSNPage2 = nullptr;
    QLabel* LabelSNContentPage2 = nullptr;
    QLabel* LabelModbusAddressPage2 = nullptr;
    QLabel* LabelModbusAddrContentPage2 = nullptr;
    QLabel* LabelFWPage2 = nullptr;
    QLabel* LabelFWContentPage2 = nullptr;
    QGroupBox* GroupBoxStatus = nullptr;
    QPlainTextEdit* mmoUpdate = nullptr;
    QProgressBar* PgbUpdate = nullptr;
    QPushButton* btnExUpdate = nullptr;
    QPushButton* btnExpertUpdate = nullptr;
    QGroupBox* rgpModus = nullptr;
    QRadioButton* rgpModusExpress = nullptr;
    QRadioButton* rgpModusExpert = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void rgpModusClick();
    void PageListChanging(int newIndex);
    void btnExUpdateClick();
    void btnExpertUpdateClick();
    // The grid row selected (1 the first image), 0 when none is.
    int SelectedGridRow() const;

    std::string updateLocation_;
    std::function<void()> showConnectionTab_;
    CFirmwareUpdateLogic logic_;
};

// Opens the dialog modally over the owner, destroys it and returns its result (1, 3 or 4); searchPorts
// (when given) receives the ports its updates took instruments from (CFirmwareUpdateLogic::
// PortsToSearch). The main menu's firmware entry calls this with the communication timer off, and
// shows its connection tab and searches those ports after 3 or 4.
int ShowFirmwareUpdateDialog(QWidget* owner, const std::string& updateLocation,
                             std::function<void()> showConnectionTab = {},
                             std::vector<CInterfaceSettings>* searchPorts = nullptr);
