#pragma once
// The gas-slot copy dialog: the instrument's slots as a list, the line saying what goes where, and
// OK. ShowModal fills it from the selected instrument and runs it; its result is 1 only for a slot
// that may be copied into (GetSelectedSlot, read before the dialog goes). A thin dialog over
// correction/CLUTCopyFormLogic.

#include "correction/CLUTCopyFormLogic.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

class TLUTCopyForm : public QDialog {
    Q_OBJECT
public:
    explicit TLUTCopyForm(QWidget* owner = nullptr);
    ~TLUTCopyForm() override;

    // Fills the list from the selected instrument, then shows the dialog modally; its result.
    // Device failures reach the caller before the dialog shows.
    virtual int ShowModal();
    virtual void UpdateLanguage();
    int GetSelectedSlot() const { return logic_.GetSelectedSlot(); }
    void OnClick();
    void OnBtnOk();

    CLUTCopyFormLogic& logic() { return logic_; }

    QListWidget* ListBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* BtnOk = nullptr;

    // Fills the dialog as ShowModal does, without running it (tests and ShowModal).
    void Prepare();

private:
    void sync();
    void showCaption();

    CLUTCopyFormLogic logic_;
};
