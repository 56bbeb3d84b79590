#pragma once
// The reference-conditions popup: the instrument's reference temperature and pressure, checked on
// Apply and handed back (logic().Temperature(), Pressure()); the caller writes them. Modal result 1
// after an accepted apply, 2 after Cancel or the close box (a refused entry keeps the popup open until
// the user cancels or applies again). A thin dialog over correction/CRefConditionsLogic.

#include "correction/CRefConditionsLogic.h"

#include <QDialog>

#include <memory>
#include <string>

class CDeviceNew;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFormRefConditions : public QDialog {
    Q_OBJECT
public:
    TFormRefConditions(std::shared_ptr<CDeviceNew> device, const std::string& temperature,
                       const std::string& pressure, QWidget* parent = nullptr);
    ~TFormRefConditions() override;

    void SetTexts();
    void BtnApplyClick();
    void Button2Click();
    void ImgHintClick();

    CRefConditionsLogic& logic() { return logic_; }

    QGroupBox* GroupBoxStandardConditions = nullptr;
    QLabel* LabelTemp = nullptr;
    QLineEdit* EditTemp = nullptr;
    QLabel* LabelDruck = nullptr;
    QLineEdit* EditDruck = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* LabelHeaderLine = nullptr;
    QPushButton* ImgHint = nullptr;
    QPlainTextEdit* Memo = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void sync();

    CRefConditionsLogic logic_;
};
