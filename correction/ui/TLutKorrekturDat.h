#pragma once
// The correction frame of the adjust tab's production-file mode: its document is the selected
// instrument's production data file (TDocLookupVonDat). The frame lists the file's flow data sets;
// choosing one loads its points for preview and processing, the first entry starts a new verification
// whose points are saved into the file as a new data set. Undo and Default are never enabled here.
// The choice, the save and the button word are CVerifyChoiceLogic's.

#include "correction/CVerifyChoiceLogic.h"
#include "correction/IVerifyChoiceView.h"
#include "correction/ui/TLutKorrektur.h"

class QComboBox;
class QLabel;
class QPushButton;
class TDocLookupVonDat;

class TLutKorrekturDat : public TLutKorrektur, public IVerifyChoiceView {
    Q_OBJECT
public:
    explicit TLutKorrekturDat(QWidget* owner = nullptr);
    ~TLutKorrekturDat() override;

    // Only while hidden: the base's showing (file located and opened), the editor's display mode
    // again, the next numbers and the choice box from the file with its first entry chosen, the menu.
    void ShowFrame() override;
    // Only while shown.
    void HideFrame() override;
    void UpdateLanguage() override;

    void FillVerifyChoice(int selection) { verify_.FillVerifyChoice(selection); }
    // On 2032 and 2033.
    virtual void VerifyChoiceChanged();
    virtual void ModifiedChanged();
    // The user's choice in the box: 2032 to every view of the document, this frame included.
    void cboVerifyChoiceChange();
    void btnSaveVerifyClick();

    TDocLookupVonDat* DatDocument() const { return datDocument_; }
    CVerifyChoiceLogic& Verify() { return verify_; }

    // ---- IVerifyChoiceView
    void ChoiceChanged() override;
    void SetDate(const std::string& text) override;
    std::string OperatorName() const override;
    void ApplyButtonState(int state) override;
    void SetSaveVisible(bool visible) override;

    QComboBox* cboVerifyChoice = nullptr;
    QPushButton* btnSaveVerify = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;

protected:
    // 2032 to VerifyChoiceChanged and 2033 to ModifiedChanged besides the base's.
    void Dispatch(const TDocNotification& notification) override;

private:
    static QString ShownItem(const std::string& item);

    TDocLookupVonDat* datDocument_ = nullptr;
    CVerifyChoiceLogic verify_;
};
