/*
 * Runs the settings dialog apart from its controls and reaches the main window only through the
 * host's callbacks. The constructor reads the stored language index and the destructor writes the
 * chosen one back. FormShow must run before the other handlers, because it fills the language list
 * and copies the main window's values. OK checks and hands over every field, Apply stores only its
 * page's fields, and Cancel reapplies the starting language.
 */
#include "shell/CProgramSettingsDialogLogic.h"

#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"

namespace {
constexpr const char* kSection = "Programm";
constexpr const char* kCodes[] = {"DE", "EN", "FR", "IT", "KR"};
constexpr int kUnknownName = 1368;
constexpr int kFirstName = 1363;
} // namespace

CProgramSettingsDialogLogic::CProgramSettingsDialogLogic(platform::IniFile& store, TProgramSettingsHost host)
    : store_(store), host_(std::move(host)) {
    selected_ = initial_ = store_.readInteger(kSection, "Language", 0);
}

CProgramSettingsDialogLogic::~CProgramSettingsDialogLogic() {
    // Runs on every close, so after Cancel has restored the language, the initial index is what
    // gets stored; nothing is flushed here.
    store_.writeInteger(kSection, "Language", selected_);
}

void CProgramSettingsDialogLogic::FormShow() {
    languages_.clear();
    for (const auto& [column, code] : GetLanguageList())
        languages_.push_back({code, PictureOf(code), NameTextOf(code)});
    if (host_.mainWindowValues)
        values_ = host_.mainWindowValues();
}

int CProgramSettingsDialogLogic::HeaderText() const {
    switch (page_) {
    case 0:
        return 632;
    case 1:
        return 633;
    case 2:
        return 634;
    default:
        // Any page past 2 gets the same header text.
        return 638;
    }
}

void CProgramSettingsDialogLogic::ListBoxLanguagesClick(int index) {
    // A click outside the list, such as -1 for no selection, changes nothing.
    if (index < 0 || index >= static_cast<int>(languages_.size()))
        return;
    chooseLanguage(index);
}

void CProgramSettingsDialogLogic::chooseLanguage(int index) {
    selected_ = index;
    // The code is taken back from the picture, so an entry whose code is not in the table (picture
    // 0) sets the table's first code.
    host_.setLanguage(CodeOf(languages_[index].picture));
    if (host_.applyMainWindowTexts)
        host_.applyMainWindowTexts();
    if (host_.applyDialogTexts)
        host_.applyDialogTexts();
}

int CProgramSettingsDialogLogic::Spin(TSettingField field, int direction) {
    int v = values_[field] + (direction > 0 ? 1 : -1);
    if (field == sfHysteresis)
        return values_[field]; // the hysteresis has no spin button
    // The factor stays within 0..10: spinning down from 0 gives -1, which becomes 1, so 0 is
    // reached only from 1. Other fields stay within 1..100: 1 down stays 1, and 100 up stays 100.
    if (field == sfSamplePointFactor) {
        if (v >= 10)
            v = 10;
        if (v < 0)
            v = 1;
    } else {
        if (v <= 0)
            v = 1;
        if (v > 100)
            v = 100;
    }
    values_[field] = v;
    return v;
}

bool CProgramSettingsDialogLogic::fieldHolds(int field, const std::string& text) {
    // Only the first faulty field raises a balloon: text 728 for an empty field, 96 for a
    // non-integer, each with 103.
    if (text.empty()) {
        host_.balloon(kFieldNames[field], 103, 728);
        return false;
    }
    if (!IsInteger(text)) {
        host_.balloon(kFieldNames[field], 103, 96);
        return false;
    }
    return true;
}

bool CProgramSettingsDialogLogic::ButtonOkClick(const std::array<std::string, sfCount>& fieldTexts) {
    // Every field is checked, the adjusting page's too: an unchecked one would be stored as 0.
    for (int f = 0; f < sfCount; ++f)
        if (!fieldHolds(f, fieldTexts[f]))
            return false;
    // Reached only when every field passed, so a failed check leaves values_ unchanged.
    for (int f = 0; f < sfCount; ++f)
        values_[f] = TextToInt(fieldTexts[f]);
    host_.setMainWindowValues(values_);
    store_.flush();
    return true;
}

std::vector<std::pair<TSettingField, const char*>> CProgramSettingsDialogLogic::AppliedFields() const {
    if (page_ == 1)
        return {{sfMixerLegendSize, "MixerLegendSize"},
                {sfGraphLegendSize, "GraphLegendSize"},
                {sfDiagrammBorderWidth, "DiagrammBorderWidth"}};
    if (page_ == 2)
        return {{sfFlowStabilizationTime, "FlowStabilizationTime"},
                {sfSamplePointFactor, "AdjustmentSamplePointFaktorExternalDevice"}};
    // Page 0 and any other page have nothing to apply, so Apply returns false without touching the
    // store.
    return {};
}

bool CProgramSettingsDialogLogic::ButtonApplyClick(const std::array<std::string, sfCount>& fieldTexts) {
    const auto applied = AppliedFields();
    if (applied.empty())
        return false;
    // The fields are checked in the dialog's field order, as OK checks them.
    for (int f = 0; f < sfCount; ++f)
        for (const auto& [field, key] : applied)
            if (field == f && !fieldHolds(f, fieldTexts[f]))
                return false;
    for (const auto& [field, key] : applied) {
        values_[field] = TextToInt(fieldTexts[field]);
        store_.writeInteger(kSection, key, values_[field]);
    }
    store_.flush();
    // In use at once, and kept: the main window writes its own values at the program's close.
    TSettingValues inUse = host_.mainWindowValues ? host_.mainWindowValues() : values_;
    for (const auto& [field, key] : applied)
        inUse[field] = values_[field];
    host_.setMainWindowValues(inUse);
    return true;
}

void CProgramSettingsDialogLogic::ButtonCancelClick() {
    // Only a changed language whose initial index still lies in the list is reverted.
    if (selected_ != initial_ && initial_ >= 0 && initial_ < static_cast<int>(languages_.size()))
        chooseLanguage(initial_);
}

int CProgramSettingsDialogLogic::PictureOf(const std::string& code) {
    for (int i = 0; i < 5; ++i)
        if (code == kCodes[i])
            return i;
    return 0;
}

int CProgramSettingsDialogLogic::NameTextOf(const std::string& code) {
    for (int i = 0; i < 5; ++i)
        if (code == kCodes[i])
            return kFirstName + i;
    return kUnknownName;
}

std::string CProgramSettingsDialogLogic::CodeOf(int picture) {
    return picture >= 0 && picture < 5 ? kCodes[picture] : "ERROR";
}
