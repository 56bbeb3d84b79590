#pragma once
// The "LUT Daten" page (pages 8 and 9): the instrument's gas tables as a check list with the active
// one checked, the buttons that activate, delete, rename and copy them, and the tables of the
// production data file with their transfer. A thin form over CParamLutDatenLogic; the copy target
// comes from TLUTCopyForm, placed beside the main window.

#include "params/CParamLutDatenLogic.h"
#include "params/ui/TParamBaseOption.h"

class QGroupBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QToolButton;

class TParamLutDaten : public TParamBaseOption {
    Q_OBJECT
public:
    explicit TParamLutDaten(QWidget* owner = nullptr);
    ~TParamLutDaten() override;

    void ShowPage();
    void UpdateLanguage() override;
    void ApplyChanges() override {}
    void UpdateView() override {}

    CParamLutDatenLogic& logic() { return static_cast<CParamLutDatenLogic&>(Logic()); }

    QGroupBox* gboLookupActivate = nullptr;
    QListWidget* clbLookupActivateDeviceLUT = nullptr;
    QPushButton* btnLookupActivate = nullptr;
    QPushButton* btnLookupDelete = nullptr;
    QPushButton* btnCopie = nullptr;
    QPushButton* btnRename = nullptr;
    QGroupBox* gpbCalibDat = nullptr;
    QLineEdit* JvFilenameEdit1 = nullptr;
    QToolButton* JvFilenameButton = nullptr;
    QListWidget* lstCalibDat = nullptr;
    QPushButton* btnUpload = nullptr;
    QProgressBar* AdvSmoothProgressBar1 = nullptr;

protected:
    void SyncFromModel() override;

private:
    void run(void (CParamLutDatenLogic::*handler)());
};
