#pragma once
// The register tool: one register of one instrument read or written by key name or by address.
// What it reads, writes and refuses lives in CRegisterToolLogic; the form mirrors its state.

#include "shell/CRegisterToolLogic.h"

#include <QDialog>

class CDeviceNew;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TfRegisterTool : public QDialog {
    Q_OBJECT
public:
    // The device is not owned; without one the key-name choice stays off.
    TfRegisterTool(QWidget* owner, CDeviceNew* device);

    CRegisterToolLogic& Logic() { return logic_; }

    QGroupBox* gbSlaveAdr = nullptr;
    QLineEdit* eSlaveAdr = nullptr;
    QGroupBox* gbRegAdresse = nullptr;
    QCheckBox* rbCmdCode = nullptr;
    QComboBox* cbCmdCode = nullptr;
    QLineEdit* eRegAdr = nullptr;
    QLineEdit* eRegAdrDec = nullptr;
    QGroupBox* rgDatatypes = nullptr;
    QButtonGroup* dataTypeButtons = nullptr;
    QLineEdit* eValue = nullptr;
    QPushButton* bRead = nullptr;
    QPushButton* bWrite = nullptr;
    QPushButton* bCloseWindow = nullptr;

    void bReadClick();
    void bWriteClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs a handler of the logic, then shows its state; a failure goes to the exceptions window.
    void run(const std::function<void()>& handler);
    void showState();

    CRegisterToolLogic logic_;
};
