#pragma once
// The tag name dialog without its widgets: the selected instrument's tag name, editable from
// firmware 4.3.15 on, written, read back into the overview and the grid refreshed, with polling
// stopped meanwhile. User-interface thread.

#include <functional>
#include <string>

class CDeviceNew;

class CChangeTagNameLogic {
public:
    static constexpr int kMaxLength = 51;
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
    // a refusal in the exceptions window.
    void BtnApplyClick(const std::string& text);

private:
    CDeviceNew* device_ = nullptr;
};
