/*
 * Builds what the channel set-up frames show and applies what they chose. DeviceEntries turns the
 * connected instruments into entry texts, and EntrySerial reads a serial number back out of one.
 * Fill joins these with the project tree: it drops entries whose serial another channel already
 * uses and finds the selected channel's entry. Apply and Cancel write the choice to the channel
 * documents and notify every view. The entry forms built in DeviceEntries and the parse in
 * EntrySerial must stay matched, or Fill finds no entry.
 */
#include "logger/CChannelSetupLogic.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "devices/TIDTransformer.h"
#include "foundation/DocumentMessages.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocument.h"
#include "foundation/TextHelpers.h"
#include "logger/CProjectTreeNodes.h"
#include "logger/TDocChannelProject.h"
#include "logger/TDocLoggerChannel.h"
#include "shell/InstrumentOff.h"

#include <algorithm>
#include <stdexcept>

namespace {

// An instrument that is off is listed as the program knows it and sent nothing.
std::string ReadText(CDeviceNew& device, int orderId) {
    try {
        return TextUnlessOff(device, orderId);
    } catch (...) {
        // Any failure of the read gives an empty text, so the instrument still gets an entry
        // (logger form "A1: ").
        return {};
    }
}

} // namespace

std::vector<std::string> CChannelSetupLogic::DeviceEntries(bool gas, int mixMode) {
    std::vector<std::string> entries;
    CDeviceContainer* list = CDeviceContainer::getInstance();
    // Looked up only when an entry needs it: the frames are filled before the dictionary exists.
    const auto tagId = [] {
        try {
            return static_cast<int>(IDTransformer().GetOrderID("TagName"));
        } catch (const std::logic_error&) {
            return -1; // no dictionary yet: no tag
        }
    };
    for (const TDeviceListEntry& listed : list->getDeviceList()) {
        const std::string serial = listed.name;
        const int type = listed.deviceType;
        std::shared_ptr<CDeviceNew> device = list->getDeviceByName(serial);
        // Skips types outside 2 to 6 and names the container no longer resolves to a device, so
        // there can be fewer entries than listed devices.
        if (type < 2 || type > 6 || !device)
            continue;
        if (!gas) {
            // For the logger, type 2 gives "A1:" with no tag read and other types give "A1: " plus
            // the tag. EntrySerial cuts both at the first ':' and gets "A1".
            entries.push_back(type == 2 ? serial + ":" : serial + ": " + ReadText(*device, tagId()));
            continue;
        }
        if (type == 2) {
            entries.push_back(" (" + serial + ":)");
            continue;
        }
        const std::string tag = ReadText(*device, tagId());
        // With text 34 "X" and serial "A1", the entry is "X (A1: T)" for tag "T" and "X (A1:)"
        // without a tag. The gas rule reads "A1" between "(" and ":".
        std::string entry = ReadText(*device, 34) + " (" + serial + (tag.empty() ? ":)" : ": " + tag + ")");
        if (mixMode == 1 && !FunctionUnlessOff(*device, 2))
            entry += " - " + GetText(1038);
        entries.push_back(entry);
    }
    return entries;
}

std::string CChannelSetupLogic::EntrySerial(const std::string& entry, bool gas) {
    if (gas)
        return TextBetweenParenAndColon(entry);
    // Without any ':', find gives npos and the whole entry counts as the serial.
    return entry.substr(0, entry.find(':'));
}

std::string CChannelSetupLogic::SerialOf(const TDocument* channel) {
    return channel ? channel->GetPropertyText("SerialNumber") : std::string();
}

bool CChannelSetupLogic::OnOffOf(const TDocument* channel) {
    if (!channel)
        return false;
    TPropertyValue value;
    const int number = channel->FindProperty("ChannelOnOff");
    // A missing property, a failed read and a non-bool value all read as off.
    if (number < 0 || channel->GetProperty(number, value) < 0)
        return false;
    const bool* flag = std::get_if<bool>(&value);
    return flag && *flag;
}

std::vector<std::string> CChannelSetupLogic::AssignedSerials(const CProjectTreeNodes& nodes,
                                                             const std::string& setupCaption) {
    std::vector<std::string> serials;
    for (int index : nodes.LevelOne()) {
        const auto& node = nodes.At(static_cast<std::size_t>(index));
        // Skips the set-up node by its caption and nodes without a document.
        if (node.text != setupCaption && node.data)
            serials.push_back(SerialOf(node.data));
    }
    return serials;
}

CChannelSetupLogic::Filled CChannelSetupLogic::Fill(const CProjectTreeNodes& nodes,
                                                    const std::string& setupCaption, bool gas, int mixMode) {
    Filled filled;
    filled.entries = DeviceEntries(gas, mixMode);
    const CProjectTreeNodes::Node* selected = nodes.SelectedNode();
    // With no selected level-1 node holding data, the entries stay unfiltered, selected stays -1
    // and haveChannel stays false.
    if (!selected || !selected->data || selected->level != 1)
        return filled;
    filled.haveChannel = true;
    filled.currentSerial = SerialOf(selected->data);
    const std::vector<std::string> used = AssignedSerials(nodes, setupCaption);
    // The selected node is level 1 itself, so its serial is in used, and the currentSerial test
    // keeps its own entry. With used {A1, B2} and current A1, B2 goes and A1 stays.
    std::erase_if(filled.entries, [&](const std::string& entry) {
        const std::string serial = EntrySerial(entry, gas);
        return serial != filled.currentSerial && std::find(used.begin(), used.end(), serial) != used.end();
    });
    // Stays -1 when the current serial's instrument is not among the entries.
    for (std::size_t i = 0; i < filled.entries.size(); ++i)
        if (EntrySerial(filled.entries[i], gas) == filled.currentSerial) {
            filled.selected = static_cast<int>(i);
            break;
        }
    filled.visible = OnOffOf(selected->data);
    return filled;
}

void CChannelSetupLogic::Apply(TDocument& project, TDocLoggerChannel* channel, const std::string& entrySerial,
                               bool visible) {
    project.SetModified(true);
    if (channel) {
        // Calls the setter only for a real change of serial.
        if (entrySerial != channel->GetSerialNumber()) {
            try {
                channel->SetSerialNumber(entrySerial);
            } catch (...) {
                // The channel keeps what it had; visibility and the notification still follow.
            }
        }
        channel->SetPropertyByName("ChannelOnOff", visible);
    }
    // Sent even without a channel, so the views still refresh after the modified flag is set.
    project.UpdateAllViews(WM_DOC_SETUP_CHANGED, false, nullptr);
}

void CChannelSetupLogic::Cancel(TDocChannelProject& project) {
    if (project.HasChannel(kNewChannel))
        project.DeleteChannel(kNewChannel);
    project.UpdateAllViews(WM_DOC_UPDATE, false, nullptr);
}
