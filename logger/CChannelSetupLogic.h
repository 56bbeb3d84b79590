#pragma once
// What the channel set-up frames (the logger's and the gas twin) decide without a screen: the entries
// of the connected instruments, the serial number an entry stands for, the serial numbers other
// channels use, filling the frame from the selected tree node, Apply and Cancel.
//
// The gas twin lists a second-series instrument as " (" + serial + ":)", the form of a first-series
// entry with neither gas text nor tag, so its serial number reads back by the gas rule.

#include <string>
#include <vector>

class CProjectTreeNodes;
class TDocChannelProject;
class TDocLoggerChannel;
class TDocument;

class CChannelSetupLogic {
public:
    static constexpr const char* kNewChannel = "Neuer Kanal";

    // Every connected instrument of device types 2 to 6, in list order. mixMode matters to the gas
    // twin alone (mode 1 marks an instrument without the controller function with text 1038).
    static std::vector<std::string> DeviceEntries(bool gas, int mixMode);
    // The logger's: the text before the first ":"; the gas twin's: between the first "(" and ":".
    static std::string EntrySerial(const std::string& entry, bool gas);
    // The "SerialNumber" of every channel node (a level-1 node with data whose text is not the
    // set-up node's caption), in tree order.
    static std::vector<std::string> AssignedSerials(const CProjectTreeNodes& nodes,
                                                    const std::string& setupCaption);

    struct Filled {
        std::vector<std::string> entries;
        int selected = -1;
        std::string currentSerial;
        bool visible = true;
        bool haveChannel = false; // a channel node was selected
    };
    static Filled Fill(const CProjectTreeNodes& nodes, const std::string& setupCaption, bool gas,
                       int mixMode);

    // Marks the project modified, gives the channel (the one of the current serial number, found by
    // the caller; none: only the rest) the entry's serial number when it differs (a failure there is
    // swallowed), sets "ChannelOnOff", then 2044 to every view.
    static void Apply(TDocument& project, TDocLoggerChannel* channel, const std::string& entrySerial,
                      bool visible);
    // Deletes a channel "Neuer Kanal" when the logger project has one, then 2024 to every view.
    static void Cancel(TDocChannelProject& project);

    // A channel document's "SerialNumber" and "ChannelOnOff".
    static std::string SerialOf(const TDocument* channel);
    static bool OnOffOf(const TDocument* channel);
};
