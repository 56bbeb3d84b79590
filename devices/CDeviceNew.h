#pragma once
// The abstract base of every instrument driver and the one device type the rest of the program talks
// to. It owns the device's serial port, its parameter cache and the register set of its firmware
// version (loaded from the register file, or from the device database which then writes the file);
// the drivers fill in the virtual operations.
//
// Threads: none of its own. A device is used from the thread that calls it; callers keep two threads
// from working one device at once (the port's transaction lock only keeps their frames apart).

#include "comm/CInterface.h"
#include "comm/CInterfaceSettings.h"
#include "comm/IInterfaceOwner.h"
#include "comm/enumOrderID.h"
#include "devices/TCastSetMb.h"
#include "devices/TDocParamDump.h"
#include "devices/TLutRecord.h"
#include "devices/TPidSet.h"
#include "comm/enumCastType.h"
#include "devices/TRegisterSetMb.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CProtocol;

// What became of one write, as far as the program can know it.
enum class TWriteOutcome {
    Unchanged,   // not sent: the cache showed the instrument holding that value already
    NotSent,     // the request never went out whole (the line gone before it)
    Refused,     // the instrument answered, but not with the write's confirmation
    Unconfirmed, // sent, and no valid reply came: the instrument may have carried it out
    Confirmed,   // the instrument confirmed it
};

struct TWriteNote {
    int orderId = 0;
    TWriteOutcome outcome = TWriteOutcome::NotSent;
};

class CDeviceNew : public IInterfaceOwner {
public:
    // A serial driver's base: creates the port by the settings (interface type 0 only: protocol 0 the
    // second-series port, any other the first-series port) and the parameter cache. The address is
    // not stored; the driver sets it. Throws the plain text "Error while initiating Interface" when
    // the port cannot be created.
    CDeviceNew(int slaveAddress, const CInterfaceSettings& settings);
    // The external instrument's base: no port, no key-name list, no parameter cache.
    CDeviceNew();
    ~CDeviceNew() override;
    CDeviceNew(const CDeviceNew&) = delete;
    CDeviceNew& operator=(const CDeviceNew&) = delete;

    // ---- virtual operations, in slot order
    virtual int setModbusAddress(int address);
    virtual bool changeModbusAddress(int address) = 0;
    virtual bool setValue(int orderId, const std::string& value, bool throwOnError) = 0;
    virtual bool setValueAtAddress(const std::string& value, std::uint16_t address, int castType,
                                   bool throwOnError);
    virtual bool setValueAsFloat(int orderId, double value, bool throwOnError) = 0;
    // "%d.%d.%02d" of bits 8 to 15, 4 to 7 and 0 to 3; higher bits are ignored (0x44C: "4.4.12").
    virtual std::string formatVersion(int version);
    virtual void showMultiSample() = 0;
    virtual bool isFunctionAvailable(int function) = 0;
    virtual int getValueAsInt(int orderId, bool throwOnError) = 0;
    virtual double getValueAsFloat(int orderId, bool throwOnError) = 0;
    // From the instrument (SerialNumber, the stored text unchanged) or the stored text.
    virtual std::string getSerialNumber(bool fromDevice);
    virtual void setSerialNumber(const std::string& serialNumber, bool toDevice);
    virtual void syncLutSelect();
    // The smallest order ID whose register starts at the address; 0 when none does.
    virtual int getOrderIdByAddress(std::uint16_t address);
    virtual std::string getValueAsString(int orderId, bool throwOnError);
    virtual std::string getValueAtAddress(std::uint16_t address, int castType, bool throwOnError);
    // Read from the instrument past the cache, which then holds what came back; a failure is raised.
    // A driver without a cache answers getValueAsString.
    virtual std::string getValueFromDevice(int orderId);
    virtual std::vector<std::string> getValueList(int orderId, bool throwOnError) = 0;
    // The port's settings section; nothing without a port.
    virtual void saveSettings();
    virtual TLutRecord readLUT(int tableOrderId, int tableIndex) = 0;
    virtual bool writeValue(int orderId, const std::string& value, bool throwOnError) = 0;
    virtual bool writeRegister(const std::string& value, std::uint16_t address, int castType,
                               bool throwOnError) = 0;
    virtual void receiveLUT(int tableOrderId, const TLutRecord& record, int tableIndex) = 0;
    // 256 values, each followed by ";".
    virtual void receiveLUTFromText(int tableOrderId, const std::string& values, int tableIndex);
    virtual void writePidSets(TPidSets flowSets, TPidSets pressureSets);
    virtual void applyParamDump(const TDocParamDump& dump);
    virtual bool softReset() = 0;
    virtual int getDeviceType() = 0;
    bool unlock() override;

    // ---- non-virtual operations
    int getType() const { return m_deviceType; }
    int getModbusAddress() const { return m_slaveAddress; }
    CInterface* getInterface() const { return m_interface.get(); }
    CInterfaceSettings* getInterfaceSettings() const;
    bool getDeviceIsOn() const { return m_deviceIsOn.load(); }
    void setDeviceIsOn(bool on) { m_deviceIsOn.store(on); }
    bool getAlarmActive() const { return m_alarmActive; }
    void setAlarmActive(bool active) { m_alarmActive = active; }
    int getNegFlowCounter() const { return m_negFlowCounter; }
    void setNegFlowCounter(int count) { m_negFlowCounter = count; }
    int getNegThresholdCounter() const { return m_negThresholdCounter; }
    void setNegThresholdCounter(int count) { m_negThresholdCounter = count; }
    // False when the first-series port failed to open; the bus scan reads it.
    bool isInterfaceOpen() const { return m_interfaceOpen; }
    TDocParamDump* getParamDump() const { return m_docParamDump.get(); }

    // 0 for an order ID without a register; the map is left as it was.
    std::uint16_t getRegisterAddress(int orderId) const;

    // ---- raw writes: a value of a cast type written by register address, past the register set
    // (the register tool's address mode). Such a write is judged by every named register it reaches,
    // wherever it starts.
    // The registers the drivers' raw write sends for the cast type (at least 1).
    int rawWriteCount(int castType) const;
    // The one answer to which named registers a raw write reaches: every register of the set that
    // shares a register with start .. start + rawWriteCount - 1, in address order.
    std::vector<TRegisterSetMb> registersReachedBy(std::uint16_t start, int castType) const;
    // The text a raw write of `value` leaves in the named register, decoded by the register's own cast
    // type; nothing when the write covers it only in part, not at all, or cannot be built (then
    // nothing goes out).
    std::optional<std::string> rawWriteLeaves(const std::string& value, std::uint16_t start, int castType,
                                              int orderId) const;
    // Why a raw write may not go out; nothing when it may. The drivers' raw write refuses it before
    // anything is sent (rawWriteRefused); a caller asks first, to refuse it in its own words before
    // the unlock, as it refuses the same write by key name.
    struct TRawWriteRefusal {
        enum class Kind {
            SlaveAddress,    // only the address change writes it: it moves the driver and the list too
            IncompleteTable, // LutSelect would name a slot that may hold a half-written table
            TableStart,      // the first register of a table, which only the table transfers write
        };
        Kind kind = Kind::SlaveAddress;
        TRegisterSetMb reg;
        // IncompleteTable: the number the write leaves in LutSelect.
        long long table = 0;
    };
    std::optional<TRawWriteRefusal> rawWriteRefusal(const std::string& value, std::uint16_t start,
                                                    int castType) const;
    // Whether the id is one of the tables kept in blocks of registers (the tick tables), whose first
    // register the register tool never writes.
    static bool isTableBlock(int orderId);
    // 0 for an order ID without a register; the map is left as it was. The Modbus protocol decodes
    // the live-value record's fields by it.
    enumCastType getCastType(enumOrderID orderId) override;
    // Copies of all register records in ascending order-ID order.
    std::vector<TRegisterSetMb> getRegisterSet() const;
    std::map<std::string, std::uint16_t> getKeyNames() const { return m_keyNames; }
    const std::map<enumCastType, TCastSetMb>& getCastTypes() const { return m_castTypes; }
    std::vector<std::string> getKeyNameList() const;

    // Fills register map, cast-type table, key-name list and map and the cache's entries for the
    // firmware version: from its register file, or from the device database, which then writes that
    // file. A later load adds to the maps an earlier one left (an instrument with an unknown newer
    // firmware is still served by the default map); the cache holds exactly this version's registers.
    // The program state is 2 (busy) meanwhile and 0 again on every way out. Throws CExceptions.
    void loadRegisterSet(const std::string& version);
    // Empties the cached values that depend on the selected lookup table, so the drivers read them
    // again after LutAccess or LutSelect changed. The one place that forgets them: the drivers call it
    // after every write of either selector, whichever way it went out.
    void clearLutDependentValues();
    // Whether the id is one of those values (the selectors LutAccess, PidAccess and PidSelect among them).
    static bool isLutDependent(int orderId);
    // ---- table walks
    // The instrument answers its table-bound registers for the table LutAccess points at, and
    // measures with the one LutSelect names. The driver keeps the two together itself: an operation
    // that moves LutAccess to walk other tables opens a walk for its whole length (TLutWalk), and
    // when the outermost walk ends, however it ended, the driver puts LutAccess back on LutSelect.
    // Outside any walk, a read or write of a table-bound value first puts back an access left astray
    // (a put-back the instrument did not confirm). Walks nest; a walk opened while the access is
    // astray puts it back first.
    void beginLutWalk() noexcept;
    // Ends the innermost walk. Never raises. True when LutAccess is on the selected table afterwards
    // (or the walk never moved it, or an outer walk is still open); false when the put-back went
    // unconfirmed: the access is astray until the next table-bound read or write puts it back.
    bool endLutWalk() noexcept;
    // Puts LutAccess back on the table the instrument measures with (syncLutSelect) now, as
    // "LutAccess := LutSelect": true when the instrument confirmed it; what the line raised passes.
    bool putBackLutAccess();
    // The same, never raising: false for an unconfirmed or failed put-back.
    bool restoreLutAccess() noexcept;
    // A put-back went unconfirmed (or failed): LutAccess may point at another table than LutSelect
    // until the next table-bound access outside a walk, or the next walk, puts it back.
    bool lutAccessAstray() const { return m_lutAccessAstray.load(); }
    // ---- the PID set in use
    // Where one register both selects the PID set whose values the instrument answers and names the
    // set its controller uses (PidSelect on generation 3), a walk that moves it to read or write the
    // other sets puts the set in use back when the outermost walk ends, on every way out, before
    // LutAccess. A put-back the instrument did not confirm is made before the next request that
    // reaches the instrument, whoever sends it, and told once when it is made.
    // Whether a set in use waits to be put back.
    bool pidSetAstray() const { return m_pidSetAstray.load(); }
    // The set a walk holds to put back; -1 when no walk moved the selection.
    int heldPidSet() const { return m_pidSetHeld.load(); }

    // Every cached value becomes "-999999"; nothing without a cache.
    void invalidateParamDump();
    // Empties every cached value when the instrument comes back (switched on again, found again by
    // a search): it may have changed meanwhile, so every read asks it again and a write is skipped
    // as unchanged only against what was read from it since. Nothing without a cache.
    void forgetInstrumentValues();
    // The table's 256 values, each in the general format (15 significant digits) and followed by ";".
    std::string getLutAsText(int tableOrderId, int tableIndex);

    // ---- what became of the writes
    // Every write path of the drivers notes each write it makes, on every way out. An operation that
    // must tell the user what it wrote opens the notes before its writes and closes them after;
    // opens nest, and the outermost one starts an empty list. A write the list lacks was not sent.
    void openWriteNotes();
    // Ends one open and returns the notes since the outermost open began.
    std::vector<TWriteNote> closeWriteNotes();
    // The notes so far of the open list.
    std::vector<TWriteNote> writeNotes() const;
    // The outcome of the last write noted (NotSent before any).
    TWriteOutcome lastWriteOutcome() const;
    // Whether the last write of `orderId` went out without a valid reply and nothing has read the value
    // since: the instrument holds the new value or the old one, and what shows it without a request
    // (the grid's tag column) must ask first.
    bool valueInDoubt(int orderId) const;

    // ---- half-written table slots (IncompleteTables, by the instrument's serial number)
    // Whether the slot may hold a table that a cut write left half-written: a table started going
    // into it, and since then neither the whole table nor a delete of it was confirmed. Such a slot is
    // neither chosen as the one to measure with, nor copied, nor renamed.
    bool tableMayBeIncomplete(int slot) const;
    // The slot the last table write went into (a write into the selected table by the slot it
    // named); -1 before any.
    int tableSlotWritten() const { return tableSlotWritten_.load(); }
    // The writer has confirmed the whole table that the driver last sent into a slot (every block,
    // and what the writer sends after them to make it whole): the slot is whole again.
    void noteTableWhole();

protected:
    // A read or write of a table-bound value outside any walk, while the access is astray, puts it
    // back first.
    void restoreLutAccessBeforeReading(int orderId);
    // The drivers' write paths tell every write of LutAccess or LutSelect, sent or not, confirmed or
    // not: the walk that holds it puts the access back when it ends, and nothing held of the
    // table-bound values stands. A LutAccess the instrument confirmed names its table: inside a walk,
    // on the selected table, or while no table is selected, it is not astray; outside any walk on
    // another table it is, whoever wrote it, and the next table-bound access puts it back. The
    // put-back itself (syncLutSelect) says whether it was confirmed.
    void noteSelectorWritten();
    void noteLutAccessConfirmed(bool onSelectedTable) {
        m_lutAccessAstray = m_lutWalkDepth.load() == 0 && !onSelectedTable;
    }
    void notePutBack(bool confirmed) {
        m_lutAccessAstray = !confirmed;
        if (confirmed)
            m_lutAccessMoved = false;
    }

    // Whether a walk is open now.
    bool lutWalkOpen() const { return m_lutWalkDepth.load() > 0; }
    // The drivers' write paths tell every write of the PID set in use before it goes out: inside a
    // walk, the first one holds the set in use (inUse, as the instrument answered it) for the put-back;
    // outside any walk it is the user's choice, and a pending put-back is given up for it.
    void notePidSetMoving(int inUse);
    void notePidSetChosen();
    // Writes the held set back to the instrument (the driver's part of the put-back): true when the
    // instrument confirmed it. The base has no such selector.
    virtual bool writePidSetInUse(int set);
    // The put-back of the held set: at the end of the outermost walk, or (astray) before the next
    // request. Never raises; true when nothing is held any more. A put-back made after one that
    // failed is told in one notice.
    bool putBackPidSet() noexcept;
    // The drivers call it before every request they send: a pending put-back goes first.
    void putBackPidSetBeforeRequest() noexcept;
    // Runs the exchanges of one write of `orderId` and notes what became of it, whichever way it
    // ends: confirmed when `exchange` says so; else not sent when no request went out whole on the
    // port meanwhile, refused when the instrument's reply was a valid one, unconfirmed otherwise.
    // `outcome` (when given) gets the note before the call returns or raises.
    // Every write path of the drivers passes here, so this is where the cache learns of a write sent
    // without a valid reply: the instrument may hold the new value or the old one, so the cache holds
    // neither (the entry is emptied) and the next showing of the value asks the instrument. A write the
    // instrument refused, or that never went out, leaves the instrument as it was: the driver keeps
    // (or puts back) the text it held.
    bool noteWriteOf(int orderId, const std::function<bool()>& exchange, TWriteOutcome* outcome = nullptr);
    // The same for a raw write: one note for every named register it reached (one of id 0 when it
    // reached none). A raw write that went out, confirmed or not, leaves no cached text of those
    // registers standing: what it put there is no value the cache holds, and the next showing asks the
    // instrument.
    bool noteRawWriteOf(const std::vector<TRegisterSetMb>& reached, const std::function<bool()>& exchange,
                        TWriteOutcome* outcome = nullptr);
    // The drivers' raw write asks it first: raises what rawWriteRefusal names, before anything is sent.
    void rawWriteRefused(const std::string& value, std::uint16_t start, int castType) const;
    void noteWrite(int orderId, TWriteOutcome outcome);
    // A read of `orderId` came: what the instrument holds is known again.
    void noteValueRead(int orderId);
    // The drivers' table writes call it as a table starts going into a slot, before anything of it
    // goes out, and again before each block: from then on the slot may hold part of a table, also
    // after a crash.
    void noteTableGoingInto(int slot);
    // A confirmed delete of the slot's table (its ident written 0): an empty slot holds no part of one.
    void noteTableDeleted(int slot);

    // Files the working record under the name in the key-name map, the register map and the cache.
    void fileRegister(const std::string& name, const TRegisterSetMb& record);

    // Atomic: a run's worker asks which instruments on its gone line are still on, to name them.
    std::atomic<bool> m_deviceIsOn{false};
    std::string m_serialNumber;
    std::string m_softwareVersion;
    std::map<enumOrderID, TRegisterSetMb> m_registerMap;
    std::map<enumCastType, TCastSetMb> m_castTypes;
    std::unique_ptr<std::vector<std::string>> m_keyNameList;
    int m_slaveAddress = 0;
    // 2 second series, 3 to 6 first-series generation, 7 external instrument.
    int m_deviceType = 0;
    std::map<std::string, std::uint16_t> m_keyNames;
    // Generation 3 only: the table slot its per-table parameters are read and written on.
    int m_activeLutIndex = 0;
    std::unique_ptr<TDocParamDump> m_docParamDump;
    std::unique_ptr<CInterface> m_interface;
    // Created, set and deleted by the drivers; the base never touches it.
    CProtocol* m_protocol = nullptr;
    bool m_alarmActive = false;
    int m_negFlowCounter = 0;
    int m_negThresholdCounter = 0;
    bool m_interfaceOpen = true;
    // Atomics: a lookup-table worker walks while the user-interface thread may ask. Moved: a selector
    // was written since the outermost walk began (or the last put-back).
    std::atomic<bool> m_lutAccessAstray{false};
    std::atomic<bool> m_lutAccessMoved{false};
    std::atomic<int> m_lutWalkDepth{0};
    std::atomic<int> m_pidSetHeld{-1};
    std::atomic<bool> m_pidSetAstray{false};
    // A put-back is being written: its own request does not wait for itself.
    std::atomic<bool> m_pidSetPuttingBack{false};
    std::atomic<bool> m_pidSetUntold{false};

private:
    TWriteOutcome outcomeAfter(bool confirmed, std::uint64_t sentBefore) const;
    // noteWriteOf for one or more order ids; a raw write's confirmation empties their entries too.
    bool noteWritesOf(const std::vector<int>& orderIds, bool raw, const std::function<bool()>& exchange,
                      TWriteOutcome* outcome);

    // The slot the last table write went into; -1 before any.
    std::atomic<int> tableSlotWritten_{-1};

    mutable std::mutex writeNotesMutex_; // the write notes, the last outcome and the values in doubt
    std::set<int> valuesInDoubt_;
    std::vector<TWriteNote> writeNotes_;
    int writeNotesOpen_ = 0;
    TWriteOutcome lastWriteOutcome_ = TWriteOutcome::NotSent;

    void loadFromRegisterFile(const std::string& path, TRegisterSetMb& work);
};
