#pragma once
// What the connection settings dialog decides: the series defaults of its radio buttons, the settings
// object of one opening, which baud texts are refused and the eight keys its OK writes to the port's
// section. The Qt dialog TfConnection shows the boxes and forwards. User-interface thread.

#include "comm/CInterfaceSettings.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class IniFile;
}

class CConnectionSettingsLogic {
public:
    // The boxes as the dialog shows them.
    struct Boxes {
        std::string baud;
        bool baudEnabled = true;
        std::string byteSize = "8";
        std::string parity;
        std::string stopBits = "2";
    };

    // Opening: a new settings object reading the port's section, then the series of that section's
    // protocol (its radio handler runs, so the first series always shows "9600").
    void Open(const std::string& portBoxText);

    // The radio buttons: the handler runs only when the button becomes checked. True when it ran.
    bool CheckDravo();
    bool CheckTrelvan();
    void rdbDravoClick();
    void rdbTrelvanClick();

    // OK. A baud text that is no number, or a rate the serial line cannot be set to, is refused with a
    // balloon at cbBaud: false, nothing written, the dialog stays open. Otherwise the eight keys go to
    // the section of the port box's port, the file is written and true is answered.
    bool btnSaveSettingsClick(const Boxes& shown, const std::string& portBoxText, platform::IniFile& store);
    // Cancel: the settings object goes; nothing is written.
    void btnAbortSettingsClick();

    // The parity items from text 443, and which one to select again after a language change.
    static std::vector<std::string> ParityItems();
    static int KeepParityIndex(int previousIndex, int itemCount);

    // Hands the current settings object over (none after Cancel).
    std::unique_ptr<CInterfaceSettings> TakeSettings() { return std::move(settings_); }
    const CInterfaceSettings* Settings() const { return settings_.get(); }

    bool DravoChecked() const { return dravoChecked_; }
    bool TrelvanChecked() const { return trelvanChecked_; }
    const Boxes& Shown() const { return boxes_; }
    const std::string& PortName() const { return portName_; }

private:
    std::unique_ptr<CInterfaceSettings> settings_;
    Boxes boxes_;
    std::string portName_;
    // The series buttons keep their state between openings.
    bool dravoChecked_ = false;
    bool trelvanChecked_ = false;
};
