#pragma once
// One pressure PID set's panel: Kp, Ki and Kd (N hidden, never read or written), a thin form over a
// CPressContSetupLogic that the set-up window's logic keeps in its list of five.

#include <QFrame>

class CPressContSetupLogic;
class QLabel;
class QLineEdit;

class TPressContSetup : public QFrame {
    Q_OBJECT
public:
    TPressContSetup(QWidget* owner, CPressContSetupLogic& logic);
    ~TPressContSetup() override;

    // The texts from the logic, without counting as an edit.
    void SyncFromModel();
    CPressContSetupLogic& logic() { return logic_; }

    QLabel* Label1 = nullptr;
    QLineEdit* EditKp = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* EditKi = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* EditKd = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* EditN = nullptr;

private:
    void EditChange(QLineEdit* edit, std::string& text);

    CPressContSetupLogic& logic_;
};
