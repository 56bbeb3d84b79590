#include "params/ParamDumpRows.h"

#include "devices/TDocParamDump.h"
#include "devices/TIDTransformer.h"
#include "foundation/NumberRoutines.h"

#include <algorithm>
#include <cstdint>
#include <variant>

namespace {

constexpr int kPidSets = 5;
// As many tables as a dump file may name.
constexpr int kMaxTables = 255;

int deviceType(const TDocParamDump& dump) {
    TPropertyValue value = std::int32_t{0};
    dump.GetProperty(TDocParamDump::PropDeviceType, value);
    const auto* type = std::get_if<std::int32_t>(&value);
    return type ? *type : 0;
}

bool hasGroups(int type) {
    return type >= 3 && type <= 6;
}

// The first entry of the order ID whose index and sub-index match where they are not negative; the
// default entry ("None", empty) when there is none. Both numbers count: a per-table PID value is found
// by its table and its set together.
TDevParam entryOf(const std::vector<TDevParam>& entries, int orderId, int index, int subIndex) {
    for (const TDevParam& entry : entries)
        if (entry.orderId == orderId && (index < 0 || entry.index == index) &&
            (subIndex < 0 || entry.subIndex == subIndex))
            return entry;
    return TDevParam();
}

} // namespace

std::string ParamDumpRootText(const TDocParamDump& dump) {
    try {
        return dump.getValue(SerialNumber);
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<std::string> ParamDumpGroups(const TDocParamDump& dump) {
    const int type = deviceType(dump);
    if (!hasGroups(type))
        return {};
    return IDTransformer().GetGroups(type);
}

std::vector<ParamDumpRow> ParamDumpGroupRows(const TDocParamDump& dump, const std::string& groupLabel) {
    const int type = deviceType(dump);
    std::vector<ParamDumpRow> rows;
    if (!hasGroups(type))
        return rows;
    // Silently: a set read with failures may hold "Error" here, and a view shows no conversion box.
    std::int64_t tableCount = 0;
    if (!TryStrToInt64(dump.getValue(LutCount), tableCount))
        tableCount = 0;
    const int tables = static_cast<int>(std::clamp<std::int64_t>(tableCount, 0, kMaxTables));
    const std::vector<TDevParam> entries = dump.getParams();
    auto add = [&](int id, int index, int subIndex, const std::string& suffix) {
        const TDevParam entry = entryOf(entries, id, index, subIndex);
        rows.push_back({entry.name + suffix, entry.value});
    };
    for (const std::string& name : IDTransformer().GetGroupParameters(groupLabel, type)) {
        const int id = IDTransformer().GetOrderID(name);
        // Order ID 0 is a name the dictionary does not know.
        const TDevParam first = id == 0 ? TDevParam() : entryOf(entries, id, -1, -1);
        if (first.orderId == 0) {
            rows.push_back({first.name, first.value});
            continue;
        }
        if (type == 3) {
            if (first.subIndex >= 0) {
                for (int m = 1; m <= kPidSets; ++m)
                    add(id, -1, m - 1, "_" + std::to_string(m));
            } else if (first.index < 0) {
                rows.push_back({first.name, first.value});
            } else {
                for (int n = 1; n <= tables; ++n)
                    add(id, n, -1, "_" + std::to_string(n));
            }
        } else if (first.index < 0) {
            rows.push_back({first.name, first.value});
        } else if (first.subIndex < 0) {
            for (int j = 1; j <= tables; ++j)
                add(id, j, -1, "_" + std::to_string(j));
        } else {
            for (int j = 1; j <= tables; ++j)
                for (int k = 1; k <= kPidSets; ++k)
                    add(id, j, k - 1, "_" + std::to_string(j) + "_" + std::to_string(k));
        }
    }
    return rows;
}
