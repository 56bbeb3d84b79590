/*
 * Holds the main window's text table. Each entry names a component, the part of it to set, the
 * text numbers to fetch and the sheet it sits on. Entries builds the list on its first call and
 * returns the same vector afterwards. Text and MemoText turn an entry into language text through
 * GetText at the time of the call, so the strings follow the language active then.
 */
#include "shell/CMainWindowTexts.h"

#include "foundation/SLanguageManager.h"

namespace {

using T = TTextTarget;

// Entries run in the order the window writes them. A component appears more than once when
// different targets each get their own text, as with the caption and hint of btnSearchStart or
// MenuItemDatei_Neu.
std::vector<TMainWindowText> build() {
    // Sheet -1 marks the window's own tab captions, menus, grid and status bar, and sheets 0 to 3
    // match tsStartUp to tsDeviceTrelvan. The grid header's thirteen numbers fill columns 0 to 12
    // in order, so a repeated number such as 40 gives several columns the same heading.
    std::vector<TMainWindowText> e{
        {"tsStartUp", T::TabCaption, {1}, -1},
        {"tsConnection", T::TabCaption, {2}, -1},
        {"tsDevice", T::TabCaption, {3}, -1},
        {"tsDeviceTrelvan", T::TabCaption, {4}, -1},
        {"tsJustieren", T::TabCaption, {5}, -1},
        {"tsDataLogger", T::TabCaption, {6}, -1},
        {"tsMixer", T::TabCaption, {1058}, -1},
        {"tsParameter", T::TabCaption, {7}, -1},
        {"lbSprache", T::Caption, {8}, 0},
        {"Label1", T::Caption, {9}, 0},
        {"bnConnectDB", T::Caption, {10}, 0},
        {"lblSearchDeviceOnCom", T::Caption, {11}, 1},
        {"Memo1", T::MemoLines, {12}, 1},
        {"Label2", T::Caption, {13}, 1},
        {"ImgHint", T::Hint, {14}, 1},
        {"btnSearchStart", T::Caption, {15}, 1},
        {"btnSearchEnd", T::Caption, {16}, 1},
        {"btnConfigCom", T::Caption, {17}, 1},
        {"gboDeviceInformation", T::Caption, {18}, 2},
        {"GroupBoxRegler", T::Caption, {19}, 2},
        {"LabelÜbersicht", T::Caption, {20}, 2},
        {"LabelPressCont", T::Caption, {955}, 2},
        {"LabelUebersichtTrelvan", T::Caption, {20}, 3},
        {"MemoÜbersicht", T::MemoLines, {21, 402, 403}, 2},
        {"txtDeviceInformationFlow", T::Hint, {764}, 2},
        {"LabelReferenceValue", T::Caption, {22}, 2},
        {"lblDeviceInformationSetpoint", T::Caption, {23}, 2},
        {"lblDeviceInformationTotal", T::Caption, {24}, 2},
        {"lblDevTrelvanSerialNumber", T::Caption, {25}, 3},
        {"lblDeviceInformationSerialNumber", T::Caption, {25}, 2},
        {"LabelSW", T::Caption, {26}, 2},
        {"LabelHWVersion", T::Caption, {27}, 2},
        {"LabelShowManuel", T::Caption, {968}, 2},
        {"lblDeviceInformationSetpoint", T::Caption, {23}, 2},
        {"LabelSollwert", T::Caption, {672}, 2},
        {"lbUnit", T::Caption, {28}, 2},
        {"ButtonSollOk", T::Caption, {29}, 2},
        {"ButtonAlleSoll_Zero", T::Caption, {30}, 2},
        {"ButtonTotal_Zero", T::Caption, {31}, 2},
        {"ButtonGraphModus", T::Caption, {851}, 2},
        {"GroupBoxDeviceInformation", T::Caption, {18}, 3},
        {"lblDevTrelvanFlow", T::Caption, {22}, 3},
        {"lblDevTrelvanSetpoint", T::Caption, {23}, 3},
        {"lblDevTrelvanTotal", T::Caption, {24}, 3},
        {"lblDevTrelvanSerialNumber", T::Caption, {25}, 3},
        {"lblDevTrelvanSWVer", T::Caption, {26}, 3},
        {"lblDevTrelvanHWVer", T::Caption, {27}, 3},
        {"MemoÜbersicht2", T::MemoLines, {32}, 3},
        {"StringGridDeviceConnections",
         T::GridHeader,
         {33, 34, 35, 36, 37, 38, 39, 40, 41, 40, 42, 40, 43},
         -1},
        {"MenuItemDatei", T::Caption, {44}, -1},
        {"MenuItemDatei_Neu", T::Caption, {45}, -1},
        {"MenuItemDatei_Öffnen", T::Caption, {46}, -1},
        {"MenuItemDatei_Speichern", T::Caption, {47}, -1},
        {"MenuItemDatei_SpeichernUnter", T::Caption, {48}, -1},
        {"MenuItemDatei_Drucken", T::Caption, {49}, -1},
        {"MenuItemDatei_Druckereinrichtung", T::Caption, {450}, -1},
        {"MenuItemDatei_Geräte", T::Caption, {51}, -1},
        {"MenuItemDatei_Beenden", T::Caption, {52}, -1},
        {"MenuItemGraph", T::Caption, {851}, -1},
        {"mnuTagNameChange", T::Caption, {920}, -1},
        {"MenuItem_System", T::Caption, {54}, -1},
        {"MenuItemExtras", T::Caption, {55}, -1},
        {"MenuItemExtras_RegisterTool", T::Caption, {56}, -1},
        {"MenuItemExtras_ShowSerialMonitor", T::Caption, {57}, -1},
        {"MenuItemExtras_ReferenceDeviceList", T::Caption, {58}, -1},
        {"MenuItemExtras_Errorreporting", T::Caption, {993}, -1},
        {"MenuItemExtras_UserFeedback", T::Caption, {994}, -1},
        {"LabelIstWertDruck", T::Caption, {609}, 2},
        {"MenuItemHelp", T::Caption, {59}, -1},
        {"MenuItemHelpHandbuch", T::Caption, {60}, -1},
        {"MenuItemHelpKontakt", T::Caption, {61}, -1},
        {"MenuItemHelp_Info", T::Caption, {64}, -1},
        {"mnuProgrammSettings", T::Caption, {1062}, -1},
        {"MenuItemDatei_Neu", T::Hint, {71}, -1},
        {"MenuItemDatei_Beenden", T::Hint, {72}, -1},
        {"MenuItemHelp", T::Hint, {74}, -1},
        {"MenuItemHelp_Info", T::Hint, {73}, -1},
        {"popupMnuRegisterTool", T::Caption, {77}, -1},
        {"popupMnuRemoveDevice", T::Caption, {79}, -1},
        {"popupMnuChangeModbusAddress", T::Caption, {80}, -1},
        {"popupMnuAddToReferenceList", T::Caption, {81}, -1},
        {"MenuItem1", T::Caption, {82}, -1},
        {"Optionen1", T::Caption, {83}, -1},
        {"CancelSearch1", T::Caption, {84}, -1},
        {"Optionen2", T::Caption, {85}, -1},
        {"Optionen3", T::Caption, {86}, -1},
        {"popupMnuFilterMedium", T::Caption, {87}, -1},
        {"popupMnuFilterSlow", T::Caption, {88}, -1},
        {"popupMnuFilterOff", T::Caption, {89}, -1},
        {"StatusPanel1", T::StatusPanel, {75}, -1},
        {"btnSearchStart", T::Hint, {557}, 1},
    };
    return e;
}

} // namespace

const std::vector<TMainWindowText>& CMainWindowTexts::Entries() {
    // A function-local static, so build runs once on the first call (C++11 initialises it once
    // even with concurrent first calls), and every call returns a reference to the same vector,
    // which lives until the program ends.
    static const std::vector<TMainWindowText> entries = build();
    return entries;
}

std::string CMainWindowTexts::MemoText(const TMainWindowText& entry) {
    std::string text;
    // With no texts the result is empty, and with one it is just that text with no separator.
    for (std::size_t i = 0; i < entry.texts.size(); ++i) {
        if (i > 0)
            text += (i + 1 == entry.texts.size() && entry.texts.size() > 2) ? "\r\n\r\n" : "\r\n";
        // Looked up at call time, so a call after a language change yields the new language's
        // text.
        text += GetText(entry.texts[i]);
    }
    return text;
}

std::string CMainWindowTexts::Text(const TMainWindowText& entry) {
    // Only the first number counts, and an entry with no numbers gives an empty string without any
    // lookup.
    return entry.texts.empty() ? std::string() : GetText(entry.texts.front());
}
