#pragma once
// The small modal dialog in which the user edits one comparison action of a logger channel: the
// action, the signal, the operator, the reference and whether it is active. What it shows and takes
// is CBoolSigActionLogic's; the dialog keeps its own German labels and sets no language texts on
// them. Calling order: create, SetAction, Fill, show modally; on OK the caller runs Take and marks
// the project modified. OK refuses texts the project file cannot keep (the dialog stays open).

#include "logger/CBoolSigActionLogic.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TDocLoggerChannel;

class TDlgBoolSigAction : public QDialog {
    Q_OBJECT
public:
    explicit TDlgBoolSigAction(QWidget* owner = nullptr);

    // Keeps the channel (not owned) and the action number (from 1) and sets the caption.
    void SetAction(TDocLoggerChannel* channel, int actionNumber);
    void Fill();
    // The controls into the action; false when nothing was written.
    bool Take();
    // What the controls show now.
    CBoolSigActionLogic::Controls Shown() const;

    QCheckBox* CheckStatus = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QComboBox* ComboBox3 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* EditReference = nullptr;
    QFrame* Bevel1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    void OKBtnClick();

    CBoolSigActionLogic logic_;
};
