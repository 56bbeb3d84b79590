#pragma once
// The "Backup" page (page 0): read the instrument's parameter set, open and save ".bprm" files, write
// the active set into the instrument, and on generation 6 the instrument's own factory setting. A thin
// form over CParamBackupCompareLogic; each set's view (TParamBackupCompareGridView) lies hidden in the
// page until its set becomes active. The base's Apply, Undo and expert box have no use here.

#include "params/CParamBackupCompareLogic.h"
#include "params/ui/TParamBaseOption.h"

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class TParameterFrame;

class TParamBackupCompare : public TParamBaseOption {
    Q_OBJECT
public:
    explicit TParamBackupCompare(QWidget* owner = nullptr);
    ~TParamBackupCompare() override;

    void ShowPage();
    void UpdateLanguage() override;
    void ApplyChanges() override {}
    void UpdateView() override {}

    CParamBackupCompareLogic& logic() { return static_cast<CParamBackupCompareLogic&>(Logic()); }

    QPushButton* ButtAuslesen = nullptr;
    QPushButton* ButtSpeichern = nullptr;
    QPushButton* btnOpen = nullptr;
    QPushButton* ButtSchreiben = nullptr;
    QProgressBar* AdvSmoothProgressBar1 = nullptr;
    QLabel* lblTask = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label7 = nullptr;
    // Names the instrument of the set shown.
    QLabel* LabelSet = nullptr;
    QGroupBox* GroupBoxDravo6Backup = nullptr;
    QPushButton* ButtonBackup = nullptr;
    QPushButton* ButtonRestore = nullptr;
    QPushButton* ButtonBackupDelete = nullptr;

    // Where each set's view lies, hidden until its set is shown.
    static constexpr int kViewLeft = 8;
    static constexpr int kViewTop = 45;
    static constexpr int kViewWidth = 284;
    static constexpr int kViewHeight = 110;
    // The object name of the main window's tab widget.
    static constexpr const char* kMainTabsName = "pcCtrl";

protected:
    void SyncFromModel() override;

private:
    TParameterFrame* frame() const;
    void run(void (CParamBackupCompareLogic::*handler)());
};
