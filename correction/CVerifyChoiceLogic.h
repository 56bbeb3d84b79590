#pragma once
// The verification against the production data file without the screen: the choice box of the file's
// flow data sets (a new verification first), taking a choice (a new verification with the default
// points, or a data set read as points), saving the points (over the chosen set, or as a new set
// numbered after the file's highest), the button word of each state and the save button, visible
// exactly while the document is modified. The Qt frame (correction/ui/TLutKorrekturDat) shows the
// model and forwards its events and its document's messages 2032 and 2033. Main thread only.
//
// The choice is signalled through the document (WM_DOC_VERIFY_CHANGED to every view, the frame
// included), which answers with VerifyChoiceChanged.

#include "correction/IVerifyChoiceView.h"

#include <string>
#include <vector>

class TDocLookupVonDat;

class CVerifyChoiceLogic {
public:
    // Button words: a new verification enables none of the four actions, a data set preview and
    // process.
    static constexpr int kButtonsNewVerification = 0;
    static constexpr int kButtonsDataSet = 3;
    // FillVerifyChoice's selection that keeps the box's index without signalling a change.
    static constexpr int kKeepSelection = -2;
    static constexpr int kTextNewVerification = 531;
    static constexpr int kTextNoDataSet = 530;

    explicit CVerifyChoiceLogic(IVerifyChoiceView& view);

    void SetDocument(TDocLookupVonDat* document) { document_ = document; }

    // After the frame's file was located and opened: the next numbers from the file, then the box
    // filled with the first entry chosen.
    void FileOpened();
    // The box from the file: the new-verification entry and the flow data sets; the entry at the
    // selection chosen (and signalled), or with kKeepSelection the former index kept silently. Without
    // a flow data set the box is disabled and shows kTextNoDataSet.
    void FillVerifyChoice(int selection);
    // The user chose an entry (or the frame re-chooses the current one): WM_DOC_VERIFY_CHANGED to the
    // document's views.
    void cboVerifyChoiceChange(int index);
    // On WM_DOC_VERIFY_CHANGED: takes the entry at the box's index; no entry selected chooses nothing.
    void VerifyChoiceChanged();
    // On WM_DOC_MODIFIED.
    void ModifiedChanged();
    // Saves the points: over the chosen listed set, read back afterwards; otherwise (a new
    // verification, or no set chosen at all) as the file's next set, which is then selected.
    void btnSaveVerifyClick();

    // ---- the model
    const std::vector<std::string>& Items() const { return items_; }
    int ItemIndex() const { return itemIndex_; }
    bool ChoiceEnabled() const { return enabled_; }
    // What the box shows while disabled.
    const std::string& ChoiceText() const { return text_; }
    int ButtonState() const { return buttonState_; }

    // The data-set number of an entry: its section name up to the first blank ("DATA12" is 12); -1
    // for none.
    static int DataSetNumber(const std::string& entry);

private:
    // The box filled again, the entry of that data set number chosen (none when it is not listed).
    void fillSelectingSet(int number);
    void fill();
    bool chosenSetListed() const;

    IVerifyChoiceView& view_;
    TDocLookupVonDat* document_ = nullptr;
    std::vector<std::string> items_;
    int itemIndex_ = -1;
    bool enabled_ = false;
    std::string text_;
    int buttonState_ = 1;
};
