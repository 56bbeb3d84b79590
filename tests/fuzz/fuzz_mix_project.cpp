// The mix project file (TMixDocProject::ReadXmlFile): a ".mix" file as anyone may hand it over, read
// with instruments 100001 and 100002 in the device list. What a whole read gives must be written and
// read back as the same channels, signals and settings.

#include "FuzzProgramFolder.h"
#include "devices/CDeviceContainer.h"
#include "mixer/TMixDocProject.h"
#include "support/ScriptedDevice.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {
// Set once by LLVMFuzzerInitialize and shared by every input, so each run overwrites the same
// "input.mix" and "written.mix" in that folder.
FuzzProgramFolder* folder = nullptr;

// Two projects count as the same when their channel count, mix mode and, channel by channel,
// serial number and signals in order (name, color, ShowInView, SignalState) agree; other fields
// are not compared.
bool sameProject(const TMixDocProject& a, const TMixDocProject& b) {
    if (a.GetChannelCount() != b.GetChannelCount() || a.GetMixMode() != b.GetMixMode())
        return false;
    // Indexing b by a's count is only reached once both counts were found equal.
    for (std::int32_t i = 0; i < a.GetChannelCount(); ++i) {
        const TGasMixSetups left = a.GetChannel(i)->GetSignals();
        const TGasMixSetups right = b.GetChannel(i)->GetSignals();
        if (a.GetChannel(i)->GetSerialNumber() != b.GetChannel(i)->GetSerialNumber() ||
            left.size() != right.size())
            return false;
        for (std::size_t k = 0; k < left.size(); ++k)
            if (left[k].SignalName != right[k].SignalName || left[k].Color != right[k].Color ||
                left[k].ShowInView != right[k].ShowInView || left[k].SignalState != right[k].SignalState)
                return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static FuzzProgramFolder programFolder;
    folder = &programFolder;
    for (int a = 1; a <= 2; ++a) {
        // Builds "100001" for a = 1 and "100002" for a = 2, each registered with type 6 and a as
        // its second argument.
        const std::string serial = "10000" + std::to_string(a);
        CDeviceContainer::getInstance()->appendDevice(serial, a, 6,
                                                      std::make_unique<ScriptedDevice>(serial, a, 6));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    folder->writeBytes("input.mix", data, size);
    TMixDocProject project;
    // A nonzero result is a refused read; such input ends the run without further checks.
    if (project.ReadXmlFile((folder->folder() / "input.mix").string()) != 0)
        return 0;
    const std::string written = (folder->folder() / "written.mix").string();
    // A project that was read whole must also write; a failing write aborts.
    if (project.WriteXmlFile(written, "fuzz") != 0)
        std::abort();
    TMixDocProject again;
    if (again.ReadXmlFile(written) != 0 || !sameProject(project, again))
        std::abort();
    return 0;
}
