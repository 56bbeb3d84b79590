#pragma once
// The run set-up frame of the logger tab: endless or timed recording with an optional start and stop,
// the sample interval with its unit and the span the charts show. It writes the project only on
// Apply, which judges the number fields (not each key) and refuses a field that holds no number, or
// an interval of 0 or below, with a balloon at the field. The rules are
// CRunSetupLogic's; the mix twin (mixer/ui/TXViewOperationModeSetup) adds the operating mode.

#include "foundation/DateTimes.h"
#include "foundation/ui/TView.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTimeEdit;

class TViewXSetup : public TView {
    Q_OBJECT
public:
    explicit TViewXSetup(QWidget* owner = nullptr);
    ~TViewXSetup() override;

    void SetDocument(TDocument* document) override;
    void UpdateLanguage() override;
    void UpdateView() override;
    // Writes the fields into the project and sends 2024; false (balloon shown, nothing written) when
    // a number field holds no number.
    bool ApplyFields();
    void ApplyChanges() override { ApplyFields(); }

    // ---- handlers
    virtual void btnSaveXClick();
    void rgpLogTimeTypeClick();
    void chkStartDateTimeClick();
    void chkEndDateTimeClick();
    void SetDirty();
    void JetztStartClick();
    void JetztStopClick();

    // 0 endless, 1 timed.
    int LogTimeType() const;
    void SetLogTimeType(int type);

    QGroupBox* gbxDataLogXSettings = nullptr;
    QGroupBox* rgpLogTimeType = nullptr;
    QRadioButton* rbEndless = nullptr;
    QRadioButton* rbTimed = nullptr;
    QGroupBox* gbxLogTimed = nullptr;
    QCheckBox* chkStartDateTime = nullptr;
    QCheckBox* chkEndDateTime = nullptr;
    QDateEdit* dtpStartDate = nullptr;
    QDateEdit* dtpEndDate = nullptr;
    QTimeEdit* dtpStartTime = nullptr;
    QTimeEdit* dtpEndTime = nullptr;
    QMenu* Jetzt1 = nullptr;
    QMenu* Jetzt2 = nullptr;
    QAction* JetztStart = nullptr;
    QAction* JetztStop = nullptr;
    QGroupBox* gbxSampleRate = nullptr;
    QLineEdit* txtSampleRate = nullptr;
    QComboBox* cboSampleRateUnit = nullptr;
    QGroupBox* gbxVisual = nullptr;
    QGroupBox* gbxGraphXSettings = nullptr;
    QLabel* lblMaxX = nullptr;
    QLineEdit* txtMaxX = nullptr;
    QComboBox* cboMaxXUnit = nullptr;
    QPushButton* btnSaveX = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void EnableTimeControls();
    // Shows the error balloon at the field (header 103, 5000 ms), which turns red and takes the focus.
    void ShowFieldError(QWidget* field, int text);

    static void SetPickers(QDateEdit* date, QTimeEdit* time, TDateTime value);
    static TDateTime DateOf(const QDateEdit* date);
    static TDateTime TimeOf(const QTimeEdit* time);

private:
    static void FillList(QComboBox* box, int text);
};
