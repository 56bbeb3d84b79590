#pragma once
// The parameter dictionary: what the program knows about a parameter by its name, whatever the
// instrument. The order ID of every key name, the display label, unit and range of the few
// parameters that can be plotted as signals, and the parameter groups in which the parameter pages
// and the backup grids show an instrument's parameters (one grouping for generation 3, one for
// generations 4 to 6).
//
// Names and labels are UTF-8 and compared byte by byte, exactly: blanks, "/" and umlauts count.
// For the names in here that is also the order of their UTF-16 code units, so every listing comes
// out in the order the users of the dictionary have always seen.
//
// The program holds one dictionary, reached through IDTransformer(). Meant for the user-interface
// thread; the order-ID, unit and range tables never change after construction, so a worker may
// look up order IDs, and the labels are guarded for the language switch.

#include "comm/enumOrderID.h"
#include "devices/TCustomMinMax.h"
#include "devices/TMinMax.h"
#include "devices/TUnit.h"

#include <map>
#include <shared_mutex>
#include <string>
#include <vector>

class TIDTransformer {
public:
    // Fills every table; the labels come from the text table's current language.
    TIDTransformer();
    TIDTransformer(const TIDTransformer&) = delete;
    TIDTransformer& operator=(const TIDTransformer&) = delete;

    // Refetches the display labels in the current language. Nothing else changes.
    void UpdateLabels();

    // 0 for a name the table lacks (0 is also "SensorTestMode").
    enumOrderID GetOrderID(const std::string& name) const;
    // Every name of the order-ID table, in table order.
    std::vector<std::string> GetOrderIDNames() const;

    // Neutral answers for a name without a row: kind 0 with empty texts; kind 0 from 0 to 0; two
    // empty names.
    TUnit GetUnit(const std::string& name) const;
    TMinMax GetMinMax(const std::string& name) const;
    TCustomMinMax GetCustomMinMax(const std::string& name) const;

    // "" for a name without a label.
    std::string GetLabel(const std::string& name) const;
    // The first name, in table order, with that label; "0" when none has it.
    std::string GetNameByLabel(const std::string& label) const;
    // Every name with a label, in table order, the placeholder "Neues Signal" included.
    std::vector<std::string> GetParameterNames() const;
    // The number of signals: the labelled names without the placeholder.
    int GetSignalNameCount() const;

    // The group labels in the current language: generation 3 five groups, generations 4 to 6 six,
    // any other device type none.
    std::vector<std::string> GetGroups(int deviceType) const;
    // The names of the groups whose current label is groupLabel, in the order the groups present
    // them. Device type 0 (no device) tells the user with a box; other types without groups give an
    // empty list silently.
    std::vector<std::string> GetGroupParameters(const std::string& groupLabel, int deviceType) const;

private:
    // A group entry keeps the group's text number, not its label, so groups are found in whatever
    // language the user has switched to since.
    struct GroupEntry {
        int groupText;
        std::string name;
    };

    mutable std::shared_mutex labelMutex_; // labels_
    std::map<std::string, std::string> labels_;
    std::map<std::string, enumOrderID> orderIds_;
    std::map<std::string, TUnit> units_;
    std::map<std::string, TMinMax> ranges_;
    std::map<std::string, TCustomMinMax> customRanges_;
    std::vector<GroupEntry> groupsGen4to6_;
    std::vector<GroupEntry> groupsGen3_;
};

// The program's one dictionary. Built explicitly at start-up once the text table has its language
// (a static object could be built before the text table can answer), destroyed at exit.
// Creating it again while it exists keeps the one there.
TIDTransformer& CreateIDTransformer();
void DestroyIDTransformer();
// Throws std::logic_error when the dictionary has not been built.
TIDTransformer& IDTransformer();
