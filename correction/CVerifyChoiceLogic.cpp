#include "correction/CVerifyChoiceLogic.h"

#include "Justierung/DatFile.h"
#include "Justierung/TDocLookupVonDat.h"
#include "foundation/DateTimes.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TVersion.h"

#include <cstdint>

CVerifyChoiceLogic::CVerifyChoiceLogic(IVerifyChoiceView& view) : view_(view) {}

int CVerifyChoiceLogic::DataSetNumber(const std::string& entry) {
    // The entry begins with the section's name as the file writes it; the file reader decides what
    // number that name stands for.
    int number = -1;
    return DatFile::DataSectionNumber(entry.substr(0, entry.find(' ')), number) ? number : -1;
}

void CVerifyChoiceLogic::FileOpened() {
    if (!document_)
        return;
    DatFile file(document_->GetPropertyText("File"));
    document_->SetPropertyByName("NextDataIndex", std::int32_t{file.GetNextDataNumber()});
    document_->SetPropertyByName("NextLutIndex", std::int32_t{file.GetNextLutNumber()});
    FillVerifyChoice(0);
}

void CVerifyChoiceLogic::fill() {
    const std::vector<std::string> sets =
        document_ ? DatFile(document_->GetPropertyText("File")).GetDataSetList() : std::vector<std::string>{};
    items_.clear();
    if (sets.empty()) {
        itemIndex_ = -1;
        enabled_ = false;
        text_ = GetText(kTextNoDataSet);
        return;
    }
    enabled_ = true;
    text_.clear();
    items_.push_back(GetText(kTextNewVerification));
    items_.insert(items_.end(), sets.begin(), sets.end());
}

void CVerifyChoiceLogic::FillVerifyChoice(int selection) {
    const int kept = itemIndex_;
    fill();
    if (!enabled_) {
        view_.ChoiceChanged();
        return;
    }
    if (selection == kKeepSelection) {
        itemIndex_ = kept < static_cast<int>(items_.size()) ? kept : -1;
        view_.ChoiceChanged();
        return;
    }
    itemIndex_ = selection >= 0 && selection < static_cast<int>(items_.size()) ? selection : -1;
    view_.ChoiceChanged();
    cboVerifyChoiceChange(itemIndex_);
}

void CVerifyChoiceLogic::fillSelectingSet(int number) {
    fill();
    int index = -1;
    for (std::size_t i = 1; i < items_.size(); ++i)
        if (DataSetNumber(items_[i]) == number)
            index = static_cast<int>(i);
    if (!enabled_) {
        view_.ChoiceChanged();
        return;
    }
    itemIndex_ = index;
    view_.ChoiceChanged();
    cboVerifyChoiceChange(itemIndex_);
}

void CVerifyChoiceLogic::cboVerifyChoiceChange(int index) {
    itemIndex_ = index >= 0 && index < static_cast<int>(items_.size()) ? index : -1;
    if (document_)
        document_->UpdateAllViews(WM_DOC_VERIFY_CHANGED, true, nullptr);
}

void CVerifyChoiceLogic::VerifyChoiceChanged() {
    if (!document_ || itemIndex_ < 0)
        return;
    if (itemIndex_ == 0) {
        document_->SetPropertyByName("DataIndex", std::int32_t{-1});
        // The set shown before keeps its operator: a new verification is nobody's until named, so
        // that it is not saved under the name of whoever measured that set.
        document_->SetPropertyByName("OperatorsName", std::string(TDocLookup::NoOperatorName));
        document_->BuildColumns(false);
        view_.SetDate(DateToStr(Now()));
        buttonState_ = kButtonsNewVerification;
        view_.ApplyButtonState(buttonState_);
        return;
    }
    const int number = DataSetNumber(items_[static_cast<std::size_t>(itemIndex_)]);
    if (number < 0)
        return;
    document_->SetPropertyByName("DataIndex", std::int32_t{number});
    document_->ReadData();
    document_->UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
    buttonState_ = kButtonsDataSet;
    view_.ApplyButtonState(buttonState_);
}

void CVerifyChoiceLogic::ModifiedChanged() {
    view_.SetSaveVisible(document_ && document_->IsModified());
}

bool CVerifyChoiceLogic::chosenSetListed() const {
    // DataIndex keeps LocateFile's 0 while the file lists no flow set: that is no choice, and writing
    // DATA0 would replace whatever set 0 the file holds.
    if (!document_ || itemIndex_ < 1 || itemIndex_ >= static_cast<int>(items_.size()))
        return false;
    const int number = DataSetNumber(items_[static_cast<std::size_t>(itemIndex_)]);
    return number >= 0 && number == document_->GetDataIndex();
}

void CVerifyChoiceLogic::btnSaveVerifyClick() {
    if (!document_)
        return;
    if (chosenSetListed()) {
        document_->WriteData();
        cboVerifyChoiceChange(itemIndex_);
        return;
    }
    // A file without data sets answers -1 for the next number: the first set is then DATA0.
    const int number = document_->GetNextDataIndex() < 0 ? 0 : document_->GetNextDataIndex();
    document_->SetPropertyByName("DataIndex", std::int32_t{number});
    document_->SetPropertyByName("NextDataIndex", std::int32_t{number + 1});
    std::string operatorName = view_.OperatorName();
    if (operatorName == TDocLookup::NoOperatorName)
        operatorName = TVersion().GetFileVersion();
    document_->SetPropertyByName("OperatorsName", operatorName);
    document_->WriteData();
    fillSelectingSet(number);
}
