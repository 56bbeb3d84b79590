/*
 * Saves and loads a parameter set as one text section. Saving writes DeviceType, then one
 * key=value line per parameter, with keys built by KeyOf. Loading parses that section, records the
 * file's device type and, only when the selected instrument has the same type from 3 to 6, builds
 * one parameter per register of the instrument's register set, repeated per table and per PID set,
 * with each value looked up in the file by the same key. Both passes report progress through the
 * parent document's Progress property and WM_DOC_PROGRESS. The path is kept here under a mutex.
 */
#include "params/TDocParamDumpFile.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "devices/TRegisterSetMb.h"
#include "foundation/IScreenServices.h"
#include "foundation/LetEventsRun.h"
#include "foundation/NumberRoutines.h"
#include "foundation/TextConversions.h"
#include "params/CParamDumpSection.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace {

// PID-set registers repeat for five sets, with sub-indices 0 to 4.
constexpr int kPidSets = 5;
constexpr const char* kTableCountKey = "LUT_Count";

bool isGeneration4To6(int type) {
    return type >= 4 && type <= 6;
}

// Lowers ASCII letters only, so keys that differ just in case, such as LUT_Count and lut_count,
// count as one key.
std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A value's line break would start a line of its own in the file.
std::string oneLine(std::string value) {
    std::replace(value.begin(), value.end(), '\n', ' ');
    std::replace(value.begin(), value.end(), '\r', ' ');
    return value;
}

// The integer of a key's text; nothing when the key is missing or its text is no integer.
std::optional<std::int32_t> integerOf(const CParamDumpSection& section, const std::string& key) {
    const std::optional<std::string> text = section.Value(key);
    std::int64_t value = 0;
    // Text containing NaN, text that is no integer, and values outside 32 bits all count as
    // missing: 70000000000 gives nothing.
    if (!text || text->find("NaN") != std::string::npos || !TryStrToInt64(*text, value) ||
        value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

struct RegisterLists {
    std::vector<TRegisterSetMb> plain;
    std::vector<TRegisterSetMb> perTable;
    std::vector<TRegisterSetMb> perPidSet;
};

RegisterLists splitRegisters(std::vector<TRegisterSetMb> registers) {
    // Bytes compare as unsigned values: the order of the names' code units.
    std::stable_sort(
        registers.begin(), registers.end(),
        [](const TRegisterSetMb& a, const TRegisterSetMb& b) { return a.registerName < b.registerName; });
    RegisterLists lists;
    for (TRegisterSetMb& reg : registers) {
        // The ## prefix is tested before #, because every ## name also starts with #.
        if (reg.registerName.rfind("##", 0) == 0)
            lists.perPidSet.push_back(std::move(reg));
        else if (reg.registerName.rfind('#', 0) == 0)
            lists.perTable.push_back(std::move(reg));
        else
            lists.plain.push_back(std::move(reg));
    }
    return lists;
}

} // namespace

TDocParamDumpFile::TDocParamDumpFile(TDocument* parent, const std::string& path,
                                     const std::string& deviceName)
    : TDocParamDump(parent, deviceName) {
    SetProperty(FindProperty("DumpType"), std::int32_t{1});
    SetProperty(FindProperty("Path"), path);
    SetProperty(FindProperty("File"), path);
}

TDocParamDumpFile::~TDocParamDumpFile() = default;

// The base document's save query still runs, but the caller always gets false, whatever was
// answered.
bool TDocParamDumpFile::QuerySave(bool ask) {
    TDocument::QuerySave(ask);
    return false;
}

bool TDocParamDumpFile::Open(const std::string& path) {
    return TDocument::Open(path);
}

// Type 3 uses one suffix, and an index wins over a sub-index: Gain with index 2 gives Gain_2, and
// with only sub-index 0 gives Gain_0. Other types append the index and then any sub-index, as in
// Gain_2_0. With no index they give the bare name.
std::string TDocParamDumpFile::KeyOf(const TDevParam& entry, int deviceType) {
    if (deviceType == 3) {
        if (entry.index != -1)
            return entry.name + "_" + std::to_string(entry.index);
        if (entry.subIndex != -1)
            return entry.name + "_" + std::to_string(entry.subIndex);
        return entry.name;
    }
    if (entry.index == -1)
        return entry.name;
    if (entry.subIndex == -1)
        return entry.name + "_" + std::to_string(entry.index);
    return entry.name + "_" + std::to_string(entry.index) + "_" + std::to_string(entry.subIndex);
}

void TDocParamDumpFile::WriteData(std::ostream& out) {
    TDocParamDump::WriteData(out);
    const std::int32_t type = intProperty(PropDeviceType);
    // DeviceType is always the first line, even for types outside 3 to 6, which write nothing
    // else.
    std::vector<std::pair<std::string, std::string>> lines{{"DeviceType", std::to_string(type)}};
    // Maps each lower-cased key to its line. A later entry whose key differs only in case
    // overwrites the earlier value in place instead of adding a line.
    std::map<std::string, std::size_t> lineOfKey{{lower("DeviceType"), 0}};
    if (type >= 3 && type <= 6) {
        const std::vector<TDevParam> entries = getParams();
        // With 400 entries each step is 0.25 percent, and the total reaches 100 at the last entry.
        const double step = entries.empty() ? 0.0 : 100.0 / static_cast<double>(entries.size());
        double total = 0;
        for (const TDevParam& entry : entries) {
            std::string key = KeyOf(entry, type);
            const auto [it, added] = lineOfKey.emplace(lower(key), lines.size());
            if (added)
                lines.emplace_back(std::move(key), oneLine(entry.value));
            else
                lines[it->second].second = oneLine(entry.value);
            total += step;
            reportProgress(total);
        }
        // A pass with nothing to count still ends.
        if (entries.empty())
            reportProgress(100);
    }
    out << '[' << CParamDumpSection::kSection << "]\n";
    for (const auto& [key, value] : lines)
        out << key << '=' << value << '\n';
    // The flag is cleared by Commit once the file is on disk: the text is still in memory here.
}

void TDocParamDumpFile::ReadData(std::istream& in) {
    TDocParamDump::ReadData(in);
    const CParamDumpSection section = CParamDumpSection::Parse(in);
    // The views hear of the reload before any check. A file rejected below therefore gets no
    // WM_DOC_UPDATE and no final 100 percent.
    UpdateAllViews(WM_DOC_DUMP_RELOADED, false, nullptr);

    const std::optional<std::int32_t> fileType = integerOf(section, "DeviceType");
    if (!fileType)
        return;
    // The file's type is recorded even when the selected instrument differs; in that case no
    // parameters are built.
    SetProperty(PropDeviceType, *fileType);
    const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    // The register layout comes from the selected instrument. With no instrument selected, or one
    // of another type, only DeviceType is set.
    if (!device || device->getType() != *fileType)
        return;
    const int type = *fileType;
    if (type != 3 && !isGeneration4To6(type))
        return;
    const RegisterLists lists = splitRegisters(device->getRegisterSet());

    const std::optional<std::int32_t> tables = integerOf(section, kTableCountKey);
    // A missing or non-integer LUT_Count, or one above kMaxTables, stops the read. A negative
    // count is treated as zero tables below.
    if (!tables || *tables > kMaxTables)
        return;
    const int count = std::max(*tables, 0);

    double total = 0;
    double step = 0;
    // A register not relevant to comparison gets N/A without any lookup. A relevant key that the
    // file lacks gets Error. The probe carries only the fields KeyOf reads.
    auto add = [&](const TRegisterSetMb& reg, int index, int subIndex) {
        std::string value = "N/A";
        if (reg.compareRelevant) {
            TDevParam probe(reg.orderId, reg.registerName, 0, reg.castType, "", false, index, subIndex);
            value = section.Value(KeyOf(probe, type)).value_or("Error");
        }
        addParam(TDevParam(reg.orderId, reg.registerName, reg.registerAddress, reg.castType, value,
                           reg.readOnly, index, subIndex));
        total += step;
        reportProgress(total);
    };
    // An empty register list gives a step of 0, which avoids a division by zero; the closing
    // reportProgress(100) still fills the bar.
    auto divisor = [](double n) { return n > 0 ? 100.0 / n : 0.0; };
    const double plain = static_cast<double>(lists.plain.size());
    const double perTable = static_cast<double>(lists.perTable.size());
    const double perPidSet = static_cast<double>(lists.perPidSet.size());

    if (isGeneration4To6(type)) {
        // PID-set registers repeat inside each table. With 10 plain, 3 tables, 4 per-table and 2
        // per-PID-set registers, the pass has 10 + 3*(4 + 5*2) = 52 steps.
        step = divisor(plain + count * (perTable + kPidSets * perPidSet));
        for (const TRegisterSetMb& reg : lists.plain)
            add(reg, -1, -1);
        for (int table = 1; table <= count; ++table) {
            for (const TRegisterSetMb& reg : lists.perTable)
                add(reg, table, -1);
            for (int pid = 0; pid < kPidSets; ++pid)
                for (const TRegisterSetMb& reg : lists.perPidSet)
                    add(reg, table, pid);
        }
    } else {
        // Only type 3 stores the file's LUT_Count value as a read-only parameter, ahead of the
        // registers.
        addParam(TDevParam(LutCount, kTableCountKey, 0, ctUInt16, std::to_string(*tables), true, -1, -1));
        // Here the PID sets are not per table. The same 10 plain, 3 tables, 4 per-table and 2
        // per-PID-set registers give 10 + 12 + 10 = 32 steps.
        step = divisor(plain + count * perTable + kPidSets * perPidSet);
        for (const TRegisterSetMb& reg : lists.plain)
            add(reg, -1, -1);
        for (int table = 1; table <= count; ++table)
            for (const TRegisterSetMb& reg : lists.perTable)
                add(reg, table, -1);
        for (int pid = 0; pid < kPidSets; ++pid)
            for (const TRegisterSetMb& reg : lists.perPidSet)
                add(reg, -1, pid);
    }
    reportProgress(100);
    UpdateAllViews(WM_DOC_UPDATE, false, nullptr);
}

// Stores the truncated percentage in the parent's Progress and tells the parent's views, passing
// this set. LetEventsRun is called on every step, even when there is no parent.
void TDocParamDumpFile::reportProgress(double total) {
    if (TDocument* parent = GetParent()) {
        parent->SetProperty(parent->FindProperty("Progress"), static_cast<std::int32_t>(total));
        parent->UpdateAllViews(WM_DOC_PROGRESS, false, this);
    }
    LetEventsRun();
}

// A missing or non-integer value reads as 0.
std::int32_t TDocParamDumpFile::intProperty(int number) const {
    TPropertyValue value = std::int32_t{0};
    GetProperty(number, value);
    const auto* integer = std::get_if<std::int32_t>(&value);
    return integer ? *integer : 0;
}

int TDocParamDumpFile::FindProperty(const std::string& name) const {
    if (name == "Path")
        return PropPath;
    return TDocParamDump::FindProperty(name);
}

int TDocParamDumpFile::GetProperty(int number, TPropertyValue& value) const {
    if (number != PropPath)
        return TDocParamDump::GetProperty(number, value);
    // Path is held in this class rather than the base, under the mutex, so reads and writes from
    // different threads do not overlap.
    std::lock_guard lock(pathMutex_);
    value = path_;
    return PropPath;
}

bool TDocParamDumpFile::SetProperty(int number, const TPropertyValue& value) {
    if (number != PropPath)
        return TDocParamDump::SetProperty(number, value);
    // A value that is not a string is refused with false, and the stored path stays unchanged.
    const auto* text = std::get_if<std::string>(&value);
    if (!text)
        return false;
    std::lock_guard lock(pathMutex_);
    path_ = *text;
    return true;
}
