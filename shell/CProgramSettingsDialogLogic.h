#pragma once
// The program settings dialog without its widgets: the page, the language list and its choice, the
// six working values with their spin rules, and what OK, Apply, Cancel and the dialog's end write.
//
// Apply stores what the shown page's fields show, checked as OK checks them, and hands those values to
// the main window as OK does, without closing the dialog: a value typed and applied is in use at once
// and stays in the file after the program's close (which writes the main window's values).

#include "platform/IniFile.h"

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The six numeric settings in the dialog's field order.
enum TSettingField {
    sfHysteresis,
    sfDiagrammBorderWidth,
    sfMixerLegendSize,
    sfGraphLegendSize,
    sfFlowStabilizationTime,
    sfSamplePointFactor,
    sfCount
};

using TSettingValues = std::array<int, sfCount>;

struct TLanguageItem {
    std::string code;
    int picture;
    int nameText; // text number of the shown name
};

struct TProgramSettingsHost {
    std::function<void(const std::string&)> setLanguage;
    std::function<void()> applyMainWindowTexts;
    std::function<void()> applyDialogTexts;
    std::function<void(const std::string& field, int heading, int body)> balloon;
    std::function<TSettingValues()> mainWindowValues;
    std::function<void(const TSettingValues&)> setMainWindowValues;
};

class CProgramSettingsDialogLogic {
public:
    static constexpr const char* kFieldNames[sfCount] = {
        "EditUebersichtHyst",        "EditDiagramm",         "EditMixerLegendSize", "EditLoggerLegendSize",
        "EditFlowStabilizationTime", "EditFactorForExternal"};

    CProgramSettingsDialogLogic(platform::IniFile& store, TProgramSettingsHost host);
    // Writes the chosen list index to "Programm"/"Language" (into the store only).
    ~CProgramSettingsDialogLogic();
    CProgramSettingsDialogLogic(const CProgramSettingsDialogLogic&) = delete;
    CProgramSettingsDialogLogic& operator=(const CProgramSettingsDialogLogic&) = delete;

    // The dialog shows: the list from the text table, the working values from the main window.
    void FormShow();
    int PageIndex() const { return page_; }
    void SetPage(int page) { page_ = page; }
    // Header text of the page: 632, 633, 634, else 638.
    int HeaderText() const;
    bool ApplyEnabled() const { return page_ == 1 || page_ == 2; }

    const std::vector<TLanguageItem>& Languages() const { return languages_; }
    int SelectedLanguage() const { return selected_; }
    int InitialLanguage() const { return initial_; }
    // A click on list item `index`; -1 (beside the items) changes nothing.
    void ListBoxLanguagesClick(int index);

    int Value(TSettingField field) const { return values_[field]; }
    // One spin step (+1 or -1) of the working value, bounded by the field's rule; the new value.
    int Spin(TSettingField field, int direction);

    // Checks the fields' texts; true when the dialog may close (values set and the store flushed).
    bool ButtonOkClick(const std::array<std::string, sfCount>& fieldTexts);
    // The shown page's fields that Apply writes, with their keys in "Programm": the three chart sizes on
    // page 1, the stabilisation time and the sample-point factor on page 2 (the hysteresis is OK's only).
    std::vector<std::pair<TSettingField, const char*>> AppliedFields() const;
    // Checks the shown page's applied fields (balloons as OK); when they hold, writes them to the store,
    // flushes it and sets them in the main window. True when stored.
    bool ButtonApplyClick(const std::array<std::string, sfCount>& fieldTexts);
    // Takes back a changed language.
    void ButtonCancelClick();

    static int PictureOf(const std::string& code);
    static int NameTextOf(const std::string& code);
    static std::string CodeOf(int picture);

private:
    void chooseLanguage(int index);
    // Empty: balloon 728 at the field; not a whole number: balloon 96. True when the text holds.
    bool fieldHolds(int field, const std::string& text);

    platform::IniFile& store_;
    TProgramSettingsHost host_;
    int page_ = 0;
    int selected_ = 0;
    int initial_ = 0;
    std::vector<TLanguageItem> languages_;
    TSettingValues values_{};
};
