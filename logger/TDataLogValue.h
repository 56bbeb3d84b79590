#pragma once
// One recorded sample of a channel: when it was taken and, by name, the value texts of the channel's
// signals and action results ("xActionNo" + column). A plain value, copied freely; a channel hands
// it to its views by copy and never changes it once it is in the channel's list.
//
// Names order byte-wise (UTF-8): capitals before small letters, and "xActionNo10" before
// "xActionNo2".

#include "foundation/DateTimes.h"

#include <map>
#include <string>
#include <vector>

using TDataLogMap = std::map<std::string, std::string>;

class TDataLogValue {
public:
    TDataLogValue() = default;

    TDateTime GetX() const { return x_; }
    void SetX(TDateTime x);
    // Stores the text under the name unless the name holds a text already, which then stays; the
    // last value becomes the given text either way.
    void SetY(const std::string& name, const std::string& value);
    void SetY(const std::string& name, std::string&& value);
    // The text under the name; an absent name is added with an empty text.
    std::string GetValueAsString(const std::string& name);
    // The text under the name, false (value untouched) when absent. Never adds.
    bool FindValue(const std::string& name, std::string& value) const;
    // The text under the name, "0" when it is absent or empty. Never adds.
    std::string GetValueOrZero(const std::string& name) const;
    // Every pair in name order.
    const TDataLogMap& GetValues() const { return values_; }
    // The text most recently given to SetY.
    const std::string& GetLastValue() const { return lastValue_; }

private:
    friend class CSampleStore; // a channel's compact store rebuilds samples directly
    TDateTime x_ = 0.0;
    TDataLogMap values_;
    std::string lastValue_;
};

using TDataLogValues = std::vector<TDataLogValue>;
