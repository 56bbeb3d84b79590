/*
 * Reads and writes the program's own settings in an ini-style store, and gives the window two
 * helpers for start-up: where to place it and which port to select. Load and Save go over the same
 * keys independently. WriteSettingsFile chains Save, a flush and the device list's save.
 * GetUpdateLocation rereads one key each time it is called.
 */
#include "shell/CProgramSettings.h"

#include "foundation/SLanguageManager.h"
#include "platform/Folders.h"
#include "foundation/IShellDeviceList.h"

#include <algorithm>

namespace {
const char* const kSection = "Programm";
}

// Top, Left and FirmwareUpdatePath fall back to what is held, but every other key falls back to a
// literal, so a missing key resets a value that was changed since the last load.
void CProgramSettings::Load(const platform::IniFile& store) {
    Top = store.readInteger(kSection, "Top", Top);
    Left = store.readInteger(kSection, "Left", Left);
    FirmwareUpdatePath = store.readString(kSection, "FirmwareUpdatePath", FirmwareUpdatePath);
    UpdateLocation = store.readString(kSection, "UpdateLocation", "");
    Hysteresis = store.readInteger(kSection, "Hysteresis", 10);
    DiagrammBorderWidth = store.readInteger(kSection, "DiagrammBorderWidth", 1);
    MixerLegendSize = store.readInteger(kSection, "MixerLegendSize", 12);
    GraphLegendSize = store.readInteger(kSection, "GraphLegendSize", 8);
    FlowStabilizationTime = store.readInteger(kSection, "FlowStabilizationTime", 10);
    AdjustmentSamplePointFaktorExternalDevice =
        store.readInteger(kSection, "AdjustmentSamplePointFaktorExternalDevice", 1);
    ExternalReferenceFile = store.readString(kSection, "ExternalReferenceFile", "ml_one.mcf");
    interfaceIndex = store.readInteger(kSection, "interfaceIndex", -1);
    Monitor = store.readInteger(kSection, "Monitor", 0);
    FilterMode = store.readInteger(kSection, "FilterMode", 0);
    interfacePort = store.readString(kSection, "interfacePort", "");
}

void CProgramSettings::Save(platform::IniFile& store) const {
    store.writeInteger(kSection, "Top", Top);
    store.writeInteger(kSection, "Left", Left);
    store.writeInteger(kSection, "interfaceIndex", interfaceIndex);
    store.writeInteger(kSection, "FilterMode", FilterMode);
    store.writeInteger(kSection, "Monitor", Monitor);
    store.writeString(kSection, "FirmwareUpdatePath", FirmwareUpdatePath);
    store.writeString(kSection, "UpdateLocation", UpdateLocation);
    store.writeInteger(kSection, "Hysteresis", Hysteresis);
    store.writeInteger(kSection, "DiagrammBorderWidth", DiagrammBorderWidth);
    store.writeInteger(kSection, "MixerLegendSize", MixerLegendSize);
    store.writeInteger(kSection, "GraphLegendSize", GraphLegendSize);
    store.writeInteger(kSection, "FlowStabilizationTime", FlowStabilizationTime);
    store.writeInteger(kSection, "AdjustmentSamplePointFaktorExternalDevice",
                       AdjustmentSamplePointFaktorExternalDevice);
    store.writeString(kSection, "ExternalReferenceFile", ExternalReferenceFile);
    store.writeString(kSection, "interfacePort", interfacePort);
    SLanguageManager::GetInstance();
    // The language goes to its own section, LanguageSelected, not to Programm.
    store.writeString("LanguageSelected", "Language", SLanguageManager::GetLanguage());
}

void CProgramSettings::WriteSettingsFile(platform::IniFile& store) const {
    Save(store);
    // The flush comes before the devices write, so their sections stay in the store until a later
    // flush; with no device list, nothing more is saved.
    store.flush();
    if (IShellDeviceList* devices = ShellDeviceList())
        devices->saveAllDevices();
}

std::string CProgramSettings::GetUpdateLocation(const platform::IniFile& store) {
    // Overwrites the held value on every call, so the result follows the store rather than what
    // Load read; an empty key gives the working folder plus SWUpdate with a trailing slash.
    UpdateLocation = store.readString(kSection, "UpdateLocation", "");
    if (UpdateLocation.empty())
        UpdateLocation = (platform::workingFolder() / "SWUpdate").string() + "/";
    return UpdateLocation;
}

TWindowPlacement CProgramSettings::PlaceWindow(int left, int top, int width, int height, int screenWidth,
                                               int screenHeight) {
    // Integer halves: an 800x600 window on a 1920x1080 screen is centred at (560, 240).
    const TWindowPlacement centred{true, (screenWidth - width) / 2, (screenHeight - height) / 2};
    if (left < 0 || top < 0)
        return centred;
    // Only the window's centre must lie on the screen: with width 800, left 1500 gives 1900 < 1920
    // and is kept, while left 1600 gives 2000 and is centred.
    if (left + width / 2 < screenWidth && top + height / 2 < screenHeight)
        return {false, left, top};
    return centred;
}

int CProgramSettings::SelectPort(std::vector<std::string>& ports, int interfaceIndex,
                                 const std::string& interfacePort) {
    if (!interfacePort.empty()) {
        auto it = std::find(ports.begin(), ports.end(), interfacePort);
        if (it == ports.end()) {
            // The list is changed in place: with ports {A, B} and path C it becomes {A, B, C} and
            // 2 is returned, so the caller must show the updated list.
            ports.push_back(interfacePort);
            return static_cast<int>(ports.size()) - 1;
        }
        return static_cast<int>(it - ports.begin());
    }
    // With no stored path, the index counts only inside the list; -1 or any index past the end
    // gives -1.
    return interfaceIndex >= 0 && interfaceIndex < static_cast<int>(ports.size()) ? interfaceIndex : -1;
}
