#pragma once
// What the firmware update uses of its dialog: the status memo, the progress bar, the two update
// buttons, the dialog itself, its refusal of a close and the main window's connection tab. TFormFirmwareUpdate implements it;
// tests record it.

#include <string>

class IFirmwareUpdateView {
public:
    virtual ~IFirmwareUpdateView() = default;

    // mmoUpdate
    virtual void ClearStatusLines() = 0;
    virtual void AddStatusLine(const std::string& line) = 0;
    // PgbUpdate; its minimum stays 0.
    virtual void SetProgressMaximum(int maximum) = 0;
    virtual void SetProgressPosition(int position) = 0;
    virtual void RepaintProgress() = 0;
    // btnExUpdate and btnExpertUpdate.
    virtual void SetExpressButtonEnabled(bool enabled) = 0;
    virtual void SetExpertButtonEnabled(bool enabled) = 0;
    virtual void BringToView() = 0;
    virtual void Repaint() = 0;
    // The instrument's address, serial number and firmware version in the header of both pages.
    virtual void ShowInstrument(const std::string& address, const std::string& serialNumber,
                                const std::string& firmwareVersion) = 0;
    // The main window shows its connection tab (the instruments are gone from the device list).
    virtual void ShowConnectionTab() = 0;
    // The box that refuses a close while the update runs. It opens over the dialog without holding
    // its caller: the sequence under it goes on while the box is shown.
    virtual void ShowUpdateRunning(const std::string& text, const std::string& caption) = 0;
};
