#pragma once
// The program's own keys in the settings file: section "Programm" and the selected language. The
// window keeps the values here; the file is written only by Save.

#include "platform/IniFile.h"

#include <string>
#include <vector>

struct TWindowPlacement {
    bool centred = false;
    int left = 0;
    int top = 0;
};

class CProgramSettings {
public:
    int Top = 0;
    int Left = 0;
    int interfaceIndex = -1;   // the port box item; -1 none
    std::string interfacePort; // the selected port's path: the box's items change between runs
    int FilterMode = 0;        // 0 off, 1 medium, 2 slow
    int Monitor = 0;           // check mark of the serial monitor entry
    std::string FirmwareUpdatePath;
    std::string UpdateLocation;
    int Hysteresis = 10;
    int DiagrammBorderWidth = 1;
    int MixerLegendSize = 12;
    int GraphLegendSize = 8;
    int FlowStabilizationTime = 10;
    int AdjustmentSamplePointFaktorExternalDevice = 1;
    std::string ExternalReferenceFile = "ml_one.mcf";

    // Reads every key; a missing key (or a number that isn't one) keeps the value held, for Top and
    // Left the window's position of the moment, for the rest the table's defaults.
    void Load(const platform::IniFile& store);
    // Writes "Programm" in its fixed order, interfacePort last, and the text table's language.
    void Save(platform::IniFile& store) const;

    // The whole save: Save, flush the file, then every device writes its section into the store
    // (those reach the file at the next flush). Throws std::runtime_error when the file can't be written.
    void WriteSettingsFile(platform::IniFile& store) const;

    // UpdateLocation, defaulting an empty one to the working folder's SWUpdate/.
    std::string GetUpdateLocation(const platform::IniFile& store);

    // Where the window goes: centred when Left or Top is negative or when its centre would lie right
    // of or below the screen, else at (Left, Top).
    static TWindowPlacement PlaceWindow(int left, int top, int width, int height, int screenWidth,
                                        int screenHeight);
    // The port box item to select: the stored path wins (and is appended to the ports when the system
    // no longer lists it), else the stored index when it lies in the box, else -1.
    static int SelectPort(std::vector<std::string>& ports, int interfaceIndex,
                          const std::string& interfacePort);
};
