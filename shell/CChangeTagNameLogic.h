#pragma once
// The tag name dialog without its widgets: the selected instrument's tag name, editable from
// firmware 4.3.15 on, written, read back into the overview and the grid refreshed, with polling
// stopped meanwhile. User-interface thread.

#include "comm/enumCastType.h"

#include <cstddef>
#include <functional>
#include <string>

class CDeviceNew;

class CChangeTagNameLogic {
public:
    // The field takes a little more than the instrument's text gives back whole (kLongestTag), so
    // that a longer tag gets its message.
    static constexpr int kMaxLength = 51;
    static constexpr auto kLongestTag = static_cast<std::size_t>(kText50Characters);
    static constexpr const char* kFieldName = "txtMessstellenbezeichnung";
    static constexpr const char* kFirstEditableVersion = "4.3.15";

    // The overview's txtTagName takes the tag read back after a write.
    std::function<void(const std::string&)> SetOverviewTagName;

    // The device (not owned): its tag and whether its firmware may change it.
    void FormShow(CDeviceNew* device);
    std::string tagText;
    std::string versionText;
    bool editEnabled = false;

    // Writes the tag; the dialog closes afterwards whatever happened. Polling resumes and the cursor
    // returns before a failure is shown: a lost line in one message of what the instrument confirmed,
    // a refusal in the exceptions window. A tag longer than the instrument gives back whole is refused
    // at the field before anything is sent, and the dialog stays open: false then. An instrument
    // switched off while the dialog was open (polling met its line lost) is sent nothing: a box says
    // it is off.
    bool BtnApplyClick(const std::string& text);

private:
    bool tagFits(const std::string& text);
    CDeviceNew* device_ = nullptr;
};
