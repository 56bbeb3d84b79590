#include "devices/TDocParamDumpDev.h"
#include "devices/TLutWalk.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "devices/TRegisterSetMb.h"
#include "foundation/CExceptions.h"
#include "foundation/IScreenServices.h"
#include "foundation/LetEventsRun.h"
#include "foundation/TextConversions.h"
#include "foundation/WaitAndAverage.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <variant>

namespace {

constexpr int kPidSets = 5;
// The code of a failure record whose bytes the port could not move (foundation/CException.h).
constexpr int kTransferFailed = 3;
// A generation-3 instrument holds its tables in slots 0 to 4; the transfers use slots 1 to 4, since
// its LutCount ("5") would put table 5 at +298 x 5, past the last slot.
constexpr int kGeneration3LastTable = 4;

bool isGeneration4To6(int type) {
    return type >= 4 && type <= 6;
}

// Values that are whole lookup tables, exchanged as 256 ";"-separated values.
bool isTableValue(int orderId) {
    return orderId == LookupTicks || orderId == FlowTicks_0x4000 || orderId == FlowTicks_0xC000;
}

// Entries whose write sends a lookup table's blocks into their slot (generation 3's one table too).
bool sendsTable(int orderId) {
    return isTableValue(orderId) || orderId == FlowValues;
}

// How many entries of the set send a table into each slot, whether they will be written or not: a
// slot holds a whole table again only once every one of them went through.
std::map<int, std::size_t> tablesBySlot(const std::vector<TDevParam>& entries, int lastSlot) {
    std::map<int, std::size_t> tables;
    for (const TDevParam& entry : entries)
        if (sendsTable(entry.orderId) && entry.index > 0 && entry.index <= lastSlot)
            ++tables[entry.index];
    return tables;
}

// Texts that carry no value for the instrument: the invalidation marker, and the empty text, which a
// numeric cast would send as 0 (for the text casts it is a real, empty text).
bool carriesNoValue(const TDevParam& entry) {
    if (entry.value == "-999999")
        return true;
    return entry.value.empty() && entry.castType != ctText8 && entry.castType != ctText50;
}

double stepFor(double divisor) {
    return divisor > 0 ? 100.0 / divisor : 0.0;
}

// A write that the instrument did not confirm (a wrong echo) ends the write like an error does.
struct WriteNotConfirmed {};
void confirm(bool written) {
    if (!written)
        throw WriteNotConfirmed{};
}

// The instruments a transfer is running on. A handler that runs while a transfer lets events run may
// start another transfer; for the same instrument it is refused instead of interleaving the two.
class TransferClaim {
public:
    explicit TransferClaim(const CDeviceNew* device) : device_(device) {
        std::lock_guard lock(mutex());
        claimed_ = busy().insert(device).second;
    }
    ~TransferClaim() {
        if (!claimed_)
            return;
        std::lock_guard lock(mutex());
        busy().erase(device_);
    }
    TransferClaim(const TransferClaim&) = delete;
    TransferClaim& operator=(const TransferClaim&) = delete;
    explicit operator bool() const { return claimed_; }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::set<const CDeviceNew*>& busy() {
        static std::set<const CDeviceNew*> devices;
        return devices;
    }
    const CDeviceNew* device_;
    bool claimed_ = false;
};

} // namespace

struct TDocParamDumpDev::RegisterLists {
    std::vector<TRegisterSetMb> plain;
    std::vector<TRegisterSetMb> perTable;
    std::vector<TRegisterSetMb> perPidSet;
};

TDocParamDumpDev::TDocParamDumpDev(TDocument* parent, const std::string& deviceName)
    : TDocParamDump(parent, deviceName) {
    SetProperty(PropDumpType, std::int32_t{0});
}

TDocParamDumpDev::~TDocParamDumpDev() = default;

bool TDocParamDumpDev::ReadFromDevice(const std::string& /*unused*/) {
    std::istringstream none;
    ReadData(none);
    return false;
}

void TDocParamDumpDev::Commit() {
    if (!IsModified())
        return;
    platform::trace("TDocParamDumpDev::Commit()");
    std::ostringstream none;
    WriteData(none);
}

bool TDocParamDumpDev::QuerySave(bool /*ask*/) {
    return false;
}

// ---------------------------------------------------------------- helpers

TDocParamDumpDev::RegisterLists
TDocParamDumpDev::splitRegisters(std::vector<TRegisterSetMb> registers) const {
    // std::string compares bytes as unsigned values: UTF-8 order, which for these names is the order
    // of their code units.
    std::stable_sort(
        registers.begin(), registers.end(),
        [](const TRegisterSetMb& a, const TRegisterSetMb& b) { return a.registerName < b.registerName; });
    RegisterLists lists;
    for (TRegisterSetMb& reg : registers) {
        const std::string& name = reg.registerName;
        if (name.rfind("##", 0) == 0)
            lists.perPidSet.push_back(std::move(reg));
        else if (name.rfind('#', 0) == 0)
            lists.perTable.push_back(std::move(reg));
        else
            lists.plain.push_back(std::move(reg));
    }
    return lists;
}

void TDocParamDumpDev::reportProgress(double total, bool letEventsRun) {
    if (TDocument* parent = GetParent()) {
        parent->SetProperty(FindProperty("Progress"), static_cast<std::int32_t>(total));
        parent->UpdateAllViews(WM_DOC_PROGRESS, false, this);
    }
    if (letEventsRun)
        LetEventsRun();
}

std::int32_t TDocParamDumpDev::deviceType() const {
    TPropertyValue value = std::int32_t{0};
    GetProperty(PropDeviceType, value);
    const auto* type = std::get_if<std::int32_t>(&value);
    return type ? *type : 0;
}

// ---------------------------------------------------------------- reading

void TDocParamDumpDev::ReadData(std::istream& in) {
    TDocParamDump::ReadData(in);
    const std::shared_ptr<CDeviceNew> device =
        CDeviceContainer::getInstance()->getDeviceByName(GetPropertyText("Device"));
    if (!device)
        return;
    TransferClaim claim(device.get());
    if (!claim)
        return;

    const int type = device->getType();
    SetProperty(PropDeviceType, std::int32_t{type});
    UpdateAllViews(WM_DOC_DUMP_RELOADED, false, nullptr);

    const RegisterLists lists = splitRegisters(device->getRegisterSet());
    for (const TRegisterSetMb& reg : lists.perPidSet) {
        platform::trace(reg.registerName);
        platform::trace(std::to_string(static_cast<int>(reg.orderId)));
    }

    {
        // The walk leaves LutAccess on the last table; what is held afterwards is the selected one's.
        TLutWalk walk(*device);
        if (isGeneration4To6(type))
            readGeneration4To6(*device, lists);
        else if (type == 3)
            readGeneration3(*device, lists);
        else
            return;
    }

    reportProgress(100, false);
    UpdateAllViews(WM_DOC_UPDATE, false, nullptr);
}

void TDocParamDumpDev::readRegister(CDeviceNew& device, const TRegisterSetMb& reg, int index, int subIndex,
                                    bool tablesAsText, double& total, double step) {
    std::string value;
    if (!reg.compareRelevant) {
        value = "N/A";
    } else {
        try {
            value = tablesAsText && isTableValue(reg.orderId) ? device.getLutAsText(reg.orderId, index)
                                                              : device.getValueAsString(reg.orderId, true);
        } catch (const CExceptions& chain) {
            // Bytes the port could not move at all (code 3: the line itself failed, a USB adapter
            // pulled) end the read here: nothing later can come, and listing every entry left as
            // "Error" would pass an empty set off as read.
            if (!chain.empty() && chain.getFirst().getCode() == kTransferFailed)
                throw;
            value = "Error";
        } catch (...) {
            value = "Error";
        }
    }
    addParam(TDevParam(reg.orderId, reg.registerName, reg.registerAddress, reg.castType, value, reg.readOnly,
                       index, subIndex));
    total += step;
    reportProgress(total, true);
}

void TDocParamDumpDev::readGeneration4To6(CDeviceNew& device, const RegisterLists& lists) {
    const int planned = device.getValueAsInt(LutCount, true);
    const double step =
        stepFor(static_cast<double>(lists.plain.size()) +
                static_cast<double>(lists.perTable.size() + kPidSets * lists.perPidSet.size()) * planned);
    double total = 0;
    for (const TRegisterSetMb& reg : lists.plain)
        readRegister(device, reg, -1, -1, false, total, step);

    const int tables = TextToInt(getValue(LutCount));
    for (int table = 1; table <= tables; ++table) {
        device.setValueAsFloat(LutAccess, table, true);
        for (const TRegisterSetMb& reg : lists.perTable)
            readRegister(device, reg, table, -1, true, total, step);
        for (int pid = 0; pid < kPidSets; ++pid) {
            device.setValueAsFloat(PidAccess, pid, true);
            for (const TRegisterSetMb& reg : lists.perPidSet)
                readRegister(device, reg, table, pid, false, total, step);
        }
    }
}

void TDocParamDumpDev::readGeneration3(CDeviceNew& device, const RegisterLists& lists) {
    const int count = device.getValueAsInt(LutCount, true);
    addParam(TDevParam(LutCount, "LUT_Count", 0, ctUInt16, std::to_string(count), true, -1, -1));
    const int tables = std::clamp(count, 0, kGeneration3LastTable);
    const double step = stepFor(static_cast<double>(lists.perTable.size()) * tables +
                                static_cast<double>(lists.plain.size()) +
                                static_cast<double>(kPidSets * lists.perPidSet.size()));
    double total = 0;
    for (int table = 1; table <= tables; ++table) {
        device.setValueAsFloat(LutAccess, table, true);
        for (const TRegisterSetMb& reg : lists.perTable)
            readRegister(device, reg, table, -1, false, total, step);
    }
    for (const TRegisterSetMb& reg : lists.plain)
        readRegister(device, reg, -1, -1, false, total, step);

    // PidSelect is also the set the controller uses: the driver holds the set selected now at the
    // first move and the walk puts it back when it ends, however it ends.
    for (int pid = 0; pid < kPidSets; ++pid) {
        device.setValueAsFloat(PidSelect, pid, true);
        for (const TRegisterSetMb& reg : lists.perPidSet)
            readRegister(device, reg, -1, pid, false, total, step);
    }
}

// ---------------------------------------------------------------- writing

void TDocParamDumpDev::WriteData(std::ostream& out) {
    TDocParamDump::WriteData(out);
    platform::trace("TDocParamDumpDev::WriteData");
    const std::shared_ptr<CDeviceNew> device =
        CDeviceContainer::getInstance()->getDeviceByName(GetPropertyText("Device"));
    if (!device)
        return;
    TransferClaim claim(device.get());
    if (!claim)
        return;

    const std::vector<TDevParam> entries = getParams();
    std::size_t position = 0;
    written_ = 0;
    unconfirmed_.reset();
    resetUnconfirmed_ = false;
    try {
        const double step = stepFor(static_cast<double>(entries.size()));
        device->unlock();
        const int type = deviceType();
        {
            TLutWalk walk(*device);
            if (isGeneration4To6(type))
                writeGeneration4To6(*device, entries, position, step);
            else if (type == 3)
                writeGeneration3(*device, entries, position, step);
            walk.end();
            // The set in use not confirmed back: no reset, and the set stays modified.
            if (device->pidSetAstray())
                throw WriteNotConfirmed{};
        }
        noteUnconfirmedOnFailure(*device, nullptr, [&] { device->setValueAsFloat(Softreset, 1.0, true); });
        // The instrument restarts; it answers again after about three seconds.
        WaitMs(resetWaitMs_, true);
        SetModified(false);
    } catch (...) {
        char line[128];
        std::snprintf(line, sizeof line, "Ein Fehler bei count: %d ist beim senden der Parameter aufgetrete!",
                      static_cast<int>(position));
        platform::trace(line);
        reportProgress(100, true);
    }
}

bool TDocParamDumpDev::WritesWholeTableInto(const std::vector<TDevParam>& entries, int slot) {
    std::size_t tables = 0;
    for (const TDevParam& entry : entries) {
        if (!sendsTable(entry.orderId) || entry.index != slot)
            continue;
        // Skipped by the write, the table stays as the cut left it.
        if (entry.readOnly || entry.value == "N/A" || entry.value == "Error" || carriesNoValue(entry))
            return false;
        ++tables;
    }
    return tables > 0;
}

void TDocParamDumpDev::noteTableSent(CDeviceNew& device, const TDevParam& entry,
                                     std::map<int, std::size_t>& tablesLeft) {
    if (!sendsTable(entry.orderId))
        return;
    // The driver marked the slot as its first block went out; the slot's last table of the set
    // confirmed, block by block, makes it whole again.
    const auto left = tablesLeft.find(entry.index);
    if (left != tablesLeft.end() && left->second > 0 && --left->second == 0)
        device.noteTableWhole();
}

void TDocParamDumpDev::noteUnconfirmedOnFailure(CDeviceNew& device, const TDevParam* entry,
                                                const std::function<void()>& write) {
    // The write's own notes: a write may put the table access back first, and that write's fate is
    // not the entry's.
    device.openWriteNotes();
    try {
        write();
    } catch (...) {
        const std::vector<TWriteNote> notes = device.closeWriteNotes();
        const int orderId = entry ? entry->orderId : static_cast<int>(Softreset);
        // Its request went out whole and no valid reply came: the instrument may hold it.
        if (!notes.empty() && notes.back().orderId == orderId &&
            notes.back().outcome == TWriteOutcome::Unconfirmed) {
            if (entry)
                unconfirmed_ = *entry;
            else
                resetUnconfirmed_ = true;
        }
        throw;
    }
    device.closeWriteNotes();
}

void TDocParamDumpDev::writeGeneration4To6(CDeviceNew& device, const std::vector<TDevParam>& entries,
                                           std::size_t& position, double step) {
    int lastTable = -1;
    int lastPid = -1;
    double total = 0;
    std::map<int, std::size_t> tablesLeft = tablesBySlot(entries, std::numeric_limits<int>::max());
    for (position = 0; position < entries.size(); ++position) {
        const TDevParam& entry = entries[position];
        if (entry.value == "N/A")
            continue;
        if (entry.index != -1) {
            if (entry.index != lastTable) {
                confirm(device.setValueAsFloat(LutAccess, entry.index, true));
                lastTable = entry.index;
            }
            if (entry.subIndex != -1 && entry.subIndex != lastPid) {
                confirm(device.setValueAsFloat(PidAccess, entry.subIndex, true));
                lastPid = entry.subIndex;
            }
        }
        if (!entry.readOnly && entry.orderId != Baudrate && entry.value != "Error" &&
            !carriesNoValue(entry)) {
            noteUnconfirmedOnFailure(device, &entry, [&] {
                if (isTableValue(entry.orderId))
                    device.receiveLUTFromText(entry.orderId, entry.value, entry.index);
                else
                    confirm(device.setValue(entry.orderId, entry.value, true));
            });
            ++written_;
            noteTableSent(device, entry, tablesLeft);
        }
        total += step;
        reportProgress(total, true);
    }
}

void TDocParamDumpDev::writeGeneration3(CDeviceNew& device, const std::vector<TDevParam>& entries,
                                        std::size_t& position, double step) {
    // The set the controller uses comes back when the walk ends, on success and failure alike (the
    // driver holds it at the first move of PidSelect).
    int lastTable = -1;
    int lastPid = -1;
    double total = 0;
    std::map<int, std::size_t> tablesLeft = tablesBySlot(entries, kGeneration3LastTable);
    for (position = 0; position < entries.size(); ++position) {
        const TDevParam& entry = entries[position];
        if (entry.value == "N/A")
            continue;
        if (entry.index <= kGeneration3LastTable) {
            if (entry.index != -1 && entry.index != lastTable) {
                confirm(device.setValueAsFloat(LutAccess, entry.index, true));
                lastTable = entry.index;
            }
            if (entry.subIndex != -1 && entry.subIndex != lastPid) {
                confirm(device.setValueAsFloat(PidSelect, entry.subIndex, true));
                lastPid = entry.subIndex;
            }
            // "Error" would reach the instrument as 0.
            if (!entry.readOnly && entry.value != "Error" && !carriesNoValue(entry)) {
                std::string line = "Schreibe: " + entry.name + " | Wert: " + entry.value;
                if (position + 1 < entries.size())
                    line += " | Next: " + entries[position + 1].name;
                platform::trace(line);
                noteUnconfirmedOnFailure(device, &entry,
                                         [&] { confirm(device.setValue(entry.orderId, entry.value, true)); });
                ++written_;
                noteTableSent(device, entry, tablesLeft);
            }
        }
        total += step;
        reportProgress(total, true);
    }
    reportProgress(100, true);
}
