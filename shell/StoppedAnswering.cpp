/*
 * Switches off instruments that stopped answering and builds the text of the one box that tells
 * the user. A single silent instrument goes off alone unless its port reports the line gone; then
 * every instrument still on that is listed on the same path goes with it. Rows are marked through
 * ShowOffInTheGrid and everything is traced. Only the caller that wins
 * CInterface::claimLineLossTelling for a gone path gets a box; later callers get an empty one.
 */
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

// Rows are scanned from 1 until the first empty serial cell, and every matching row gets "off" and
// "timeout"; without a window nothing is marked.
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

// Joins with ", ": {"A", "B"} gives "A, B", and an empty list gives an empty string.
std::string Names(const std::vector<std::string>& serials) {
    std::string names;
    for (const std::string& name : serials)
        names += (names.empty() ? "" : ", ") + name;
    return names;
}

// The box: why (`reason`), on a gone line its port, the instruments switched off, the port's words.
std::string BoxText(int reason, const std::string& goneLinePath, const std::vector<std::string>& off,
                    const std::string& portFailure) {
    std::string box = GetText(reason) + "\n";
    // One instrument switched off takes texts 2141 and 25, two or more take 2142 and 2143.
    const bool several = off.size() > 1;
    if (!goneLinePath.empty())
        box +=
            FormatIntegers(GetText(several ? kTextLineLostSeveral : kTextLineLostOne), {goneLinePath}) + "\n";
    box += GetText(several ? kTextSerials : kTextSerial) + " " + Names(off);
    if (!portFailure.empty())
        box += "\n" + portFailure;
    return box;
}

// Every listed instrument on `path` that is still on goes off, in the order of the list; the one
// listed as `serial` (or being `device`) counts as on it whatever its flag. Appends their names.
bool SwitchOffTheLine(const std::string& path, const CDeviceNew* device, const std::string& serial,
                      const std::vector<TDeviceListEntry>& listed, std::vector<std::string>& off) {
    bool listedHere = false;
    for (const TDeviceListEntry& entry : listed) {
        if (!entry.device)
            continue;
        // The instrument the caller handles is only named, not switched again, whatever its flag
        // or port. With a null device and an empty serial, as SwitchOffGoneLine passes, this
        // branch never matches.
        if (entry.device.get() == device || (!serial.empty() && entry.name == serial)) {
            listedHere = true;
            off.push_back(entry.name);
            continue;
        }
        // Instruments already off or on another port are neither switched nor named.
        if (!entry.device->getDeviceIsOn() || PortOf(*entry.device) != path)
            continue;
        entry.device->setDeviceIsOn(false);
        off.push_back(entry.name);
    }
    return listedHere;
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
    // Without a port name the other instruments cannot be matched, so only this one goes off.
    const bool lineGone = port && port->isLineGone() && !path.empty();
    // One path is one line: the instruments on it answer no more than this one. They are named in
    // the order of the list (the grid's).
    const bool listedHere = lineGone && SwitchOffTheLine(path, &device, serial, listed, result.off);
    // Off a gone line, or when it is not in the list, the instrument is named first, ahead of any
    // others.
    if (!listedHere)
        result.off.insert(result.off.begin(), serial);
    ShowOffInTheGrid(window, result.off);
    platform::trace("switched off, no longer answering: " + Names(result.off) +
                    (lineGone ? " (the line on " + path + " has gone)" : ""));
    // A silent instrument on a line still present is told every time; a gone line is told only by
    // the first claimer.
    if (lineGone && !CInterface::claimLineLossTelling(path)) {
        platform::trace("the loss of the line on " + path + " was told already");
        return result;
    }
    // Code 10000 from a device of type 2 selects text 739, every other case text 638.
    const int reason =
        integerCode == 10000 && device.getDeviceType() == 2 ? kTextNoAnswerCheckCable : kTextNoAnswer;
    result.box = BoxText(reason, lineGone ? path : std::string(), result.off, portFailure);
    return result;
}

TStoppedAnswering SwitchOffGoneLine(const std::string& path, const std::string& portFailure,
                                    const std::vector<TDeviceListEntry>& listed,
                                    IMainWindowServices* window) {
    TStoppedAnswering result;
    if (path.empty())
        return result;
    SwitchOffTheLine(path, nullptr, {}, listed, result.off);
    // When no instrument was on, nothing is marked, traced or claimed, so the claim stays free for
    // a later caller.
    if (result.off.empty())
        return result;
    ShowOffInTheGrid(window, result.off);
    platform::trace("switched off with the line on " + path + ", which has gone: " + Names(result.off));
    if (!CInterface::claimLineLossTelling(path)) {
        platform::trace("the loss of the line on " + path + " was told already");
        return result;
    }
    result.box = BoxText(kTextNoAnswer, path, result.off, portFailure);
    return result;
}

std::vector<std::string> SwitchOffToldLine(const std::string& path,
                                           const std::vector<TDeviceListEntry>& listed,
                                           IMainWindowServices* window) {
    std::vector<std::string> off;
    for (const TDeviceListEntry& entry : listed) {
        if (!entry.device || !entry.device->getDeviceIsOn() || PortOf(*entry.device) != path)
            continue;
        // A line opened afresh on the path since the notice was queued is not the one that went.
        const CInterface* port = entry.device->getInterface();
        if (!port || !port->isLineGone())
            continue;
        entry.device->setDeviceIsOn(false);
        off.push_back(entry.name);
    }
    // An empty result leaves the grid unrepainted and nothing traced.
    if (off.empty())
        return off;
    ShowOffInTheGrid(window, off);
    platform::trace("switched off with the line on " + path + ", whose loss a run told: " + Names(off));
    return off;
}
