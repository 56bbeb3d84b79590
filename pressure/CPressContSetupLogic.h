#pragma once
// One pressure PID set (0 to 4) of a pressure controller without the screen: its three gains as
// typed, loaded from and saved to the instrument. The instrument shows a set after two selector
// writes (LutAccess 52 := the table in use 87, then Press_PIDAccess 195 := the set), so both always
// come before the gains. The N gain is neither read nor written. The Qt panel
// (pressure/ui/TPressContSetup) shows the texts and forwards its edits. User-interface thread.

#include <memory>
#include <string>

class CDeviceNew;

class CPressContSetupLogic {
public:
    // The device must exist and the set lie in 0 to 4 (the caller's precondition).
    CPressContSetupLogic(std::shared_ptr<CDeviceNew> device, int pidSet);

    // Reads the set into the three texts; the panel is loaded and not modified then.
    void Load();
    void LoadIfNeeded();
    // Writes the selectors and the three texts, only when edited since the last load or save and none
    // of them is empty. The set-up window's check has made each text the number it took before its
    // first request. A write the instrument does not confirm stops the sequence.
    void Save();
    // A change of any gain's text.
    void Edited() { modified_ = true; }

    int PidSet() const { return pidSet_; }
    bool Modified() const { return modified_; }
    bool Loaded() const { return loaded_; }
    // Whether Save would write now.
    bool WillSave() const;

    std::string EditKp;
    std::string EditKi;
    std::string EditKd;

private:
    void selectSet();

    int pidSet_;
    bool modified_ = true;
    bool loaded_ = false;
    std::shared_ptr<CDeviceNew> device_;
};
