#pragma once
// A parameter set bound to one instrument, found by its "Device" name in the device list at the start
// of every transfer: ReadData reads the instrument's whole parameter set into the entries, WriteData
// (through Commit) writes the entries back, per lookup table and PID set. Both report their progress
// to the parent document and let pending events run after every entry. A device's own cache is one
// of these with no parent and the empty name, which no listed device has, so its transfers do nothing.
//
// Threads: the transfers run on the user-interface thread. While one runs on an instrument, another
// transfer for the same instrument (from a handler that runs meanwhile) is refused at once.

#include "devices/TDocParamDump.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class CDeviceNew;
struct TRegisterSetMb;

class TDocParamDumpDev : public TDocParamDump {
public:
    // "DumpType" 0.
    TDocParamDumpDev(TDocument* parent, const std::string& deviceName);
    ~TDocParamDumpDev() override;

    // Reads the instrument's set into the entries (ReadData) and answers false, as the backup page
    // expects. The text is not used.
    virtual bool ReadFromDevice(const std::string& unused);

    // Appends the instrument's parameters: plain ones, then per lookup table and PID set (generations
    // 4 to 6); on generation 3 the table count, the per-table ones of the existing slots, the plain
    // ones, then per PID set with the selected set restored. A failing read stores "Error" and reading
    // goes on; a failing selection ends the read and propagates.
    void ReadData(std::istream& in) override;
    // Writes the entries into the instrument after unlocking it, selecting table and PID set as the
    // entries change them, then resets it, waits and clears the modified flag. A failure ends the
    // write: no reset, the set stays modified.
    void WriteData(std::ostream& out) override;
    // WriteData when the set is modified.
    void Commit() override;
    // False, without asking and without writing.
    bool QuerySave(bool ask) override;

    // The wait after the soft reset, 3000 ms; tests shorten it.
    void setResetWaitMs(std::uint32_t milliseconds) { resetWaitMs_ = milliseconds; }
    // The entries the last write sent and the instrument confirmed (a failure stops the count there).
    std::size_t WrittenEntries() const { return written_; }
    // The entry whose write went out without a valid reply when the last write stopped: the
    // instrument may hold it. None when the write stopped elsewhere or went through.
    const std::optional<TDevParam>& UnconfirmedEntry() const { return unconfirmed_; }
    // The last write stopped at the closing restart, which went out without a valid reply.
    bool ResetUnconfirmed() const { return resetUnconfirmed_; }
    // Whether a write of these entries, once confirmed, leaves a whole table in the slot again: they
    // hold the slot's tables, and each carries a value that is written.
    static bool WritesWholeTableInto(const std::vector<TDevParam>& entries, int slot);

private:
    struct RegisterLists;
    RegisterLists splitRegisters(std::vector<TRegisterSetMb> registers) const;
    void readRegister(CDeviceNew& device, const TRegisterSetMb& reg, int index, int subIndex,
                      bool tablesAsText, double& total, double step);
    void readGeneration4To6(CDeviceNew& device, const RegisterLists& lists);
    void readGeneration3(CDeviceNew& device, const RegisterLists& lists);
    void writeGeneration4To6(CDeviceNew& device, const std::vector<TDevParam>& entries, std::size_t& position,
                             double step);
    void writeGeneration3(CDeviceNew& device, const std::vector<TDevParam>& entries, std::size_t& position,
                          double step);
    // The parent's "Progress" := total cut toward zero and WM_DOC_PROGRESS (nothing without a parent);
    // then pending events run when asked.
    void reportProgress(double total, bool letEventsRun);
    std::int32_t deviceType() const;

    // Runs one write of the set; when it fails after its request went out and no valid reply came,
    // notes it as unconfirmed (`entry`, or the restart without one).
    // After an entry went out confirmed: once the last of the set's tables for its slot has, the slot
    // holds a whole table again (CDeviceNew::noteTableWhole). `tablesLeft`: per slot, the set's table
    // entries not yet written.
    void noteTableSent(CDeviceNew& device, const TDevParam& entry, std::map<int, std::size_t>& tablesLeft);
    void noteUnconfirmedOnFailure(CDeviceNew& device, const TDevParam* entry,
                                  const std::function<void()>& write);

    std::uint32_t resetWaitMs_ = 3000;
    std::size_t written_ = 0;
    std::optional<TDevParam> unconfirmed_;
    bool resetUnconfirmed_ = false;
};
