#pragma once
// The tag name dialog: edits the selected instrument's tag name (measuring-point name). The reads,
// the firmware gate and the write live in CChangeTagNameLogic.

#include "shell/CChangeTagNameLogic.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TFormChangeTagName : public QDialog {
    Q_OBJECT
public:
    // setOverviewTagName shows the tag read back after a write in the overview.
    TFormChangeTagName(QWidget* owner, std::function<void(const std::string&)> setOverviewTagName);

    CChangeTagNameLogic& Logic() { return logic_; }
    void BtnApplyClick();

    QLabel* lblMessstellenbezeichnung = nullptr;
    QLineEdit* txtMessstellenbezeichnung = nullptr;
    QPushButton* BtnApply = nullptr;
    QPushButton* ButtonClose = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CChangeTagNameLogic logic_;
    bool shown_ = false;
};
