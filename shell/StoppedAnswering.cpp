#include "shell/StoppedAnswering.h"

#include "comm/CInterface.h"
#include "devices/CDeviceNew.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "platform/Trace.h"

namespace {

constexpr int kColOn = 0;
constexpr int kColSerial = 2;
constexpr int kColFlow = 5;
constexpr int kTextNoAnswer = 638;
constexpr int kTextNoAnswerCheckCable = 739;
constexpr int kTextSerial = 25;
// "%s": the port whose line has gone, with the one instrument on it, or with several.
constexpr int kTextLineLostOne = 2141;
constexpr int kTextLineLostSeveral = 2142;
constexpr int kTextSerials = 2143;

void ShowOffInTheGrid(IMainWindowServices* window, const std::vector<std::string>& serials) {
    if (!window)
        return;
    window->repaintDeviceGrid();
    for (int row = 1; !window->deviceGridCell(kColSerial, row).empty(); ++row)
        for (const std::string& serial : serials)
            if (window->deviceGridCell(kColSerial, row) == serial) {
                window->setDeviceGridCell(kColOn, row, "off");
                window->setDeviceGridCell(kColFlow, row, "timeout");
            }
}

std::string PortOf(const CDeviceNew& device) {
    const CInterfaceSettings* settings = device.getInterfaceSettings();
    return settings ? settings->getPortName() : std::string();
}

} // namespace

TStoppedAnswering SwitchOffStoppedInstrument(CDeviceNew& device, const std::string& serial, int integerCode,
                                             const std::string& portFailure,
                                             const std::vector<TDeviceListEntry>& listed,
                                             IMainWindowServices* window) {
    TStoppedAnswering result;
    device.setDeviceIsOn(false);
    const CInterface* port = device.getInterface();
    const std::string path = PortOf(device);
    const bool lineGone = port && port->isLineGone() && !path.empty();
    bool listedHere = false;
    if (lineGone) {
        // One path is one line: the instruments on it answer no more than this one. They are named in
        // the order of the list (the grid's).
        for (const TDeviceListEntry& entry : listed) {
            if (!entry.device)
                continue;
            if (entry.device.get() == &device || entry.name == serial) {
                listedHere = true;
                result.off.push_back(serial);
                continue;
            }
            if (!entry.device->getDeviceIsOn() || PortOf(*entry.device) != path)
                continue;
            entry.device->setDeviceIsOn(false);
            result.off.push_back(entry.name);
        }
    }
    if (!listedHere)
        result.off.insert(result.off.begin(), serial);
    ShowOffInTheGrid(window, result.off);
    std::string names;
    for (const std::string& name : result.off)
        names += (names.empty() ? "" : ", ") + name;
    platform::trace("switched off, no longer answering: " + names +
                    (lineGone ? " (the line on " + path + " has gone)" : ""));
    if (lineGone) {
        if (CInterface::lineLossTold(path)) {
            platform::trace("the loss of the line on " + path + " was told already");
            return result;
        }
        CInterface::noteLineLossTold(path);
    }
    const int reason =
        integerCode == 10000 && device.getDeviceType() == 2 ? kTextNoAnswerCheckCable : kTextNoAnswer;
    result.box = GetText(reason) + "\n";
    const bool several = result.off.size() > 1;
    if (lineGone)
        result.box +=
            FormatIntegers(GetText(several ? kTextLineLostSeveral : kTextLineLostOne), {path}) + "\n";
    result.box += GetText(several ? kTextSerials : kTextSerial) + " " + names;
    if (!portFailure.empty())
        result.box += "\n" + portFailure;
    return result;
}
