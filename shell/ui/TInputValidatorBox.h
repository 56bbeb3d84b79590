#pragma once
// The slave address dialog: gives the instrument selected in the device grid a new Modbus slave
// address. The check and the change live in CInputValidatorBoxLogic.

#include "shell/CInputValidatorBoxLogic.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TInputValidatorBox : public QDialog {
    Q_OBJECT
public:
    explicit TInputValidatorBox(QWidget* owner);

    CInputValidatorBoxLogic& Logic() { return logic_; }
    void ButtonApplyClick();

    QLabel* LabelDevice = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* EditLabel = nullptr;
    QLineEdit* LabeledEdit1 = nullptr;
    QPushButton* ButtonApply = nullptr;
    QPushButton* ButtonCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setEditRed(bool red);

    CInputValidatorBoxLogic logic_;
    bool shown_ = false;
};
