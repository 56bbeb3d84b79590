#pragma once
// One lookup table ("gas curve set") of one instrument slot, held in memory between the instrument,
// the lookup-table files and the adjustment: its curves, the raw table records exactly as the
// instruments exchange them, the slot's gas and calibration parameters as texts by key, the table's
// identity (ident, info word, date, time) and the controller's ten PID sets. A plain value: copying
// it copies everything; `assign` copies what a table taken over from another one carries.
//
// Tables are addressed by table id: 55 the tick axis, 56 and 57 the first series' flow-tick curves
// at the temperature points 0x4000 and 0xC000, 229 to 236 the second series' eight tables at 0x0000
// to 0xE000 (231 and 235 being the same tables as 56 and 57). The records are kept in layout 4,
// except record 0 (the tick axis), which stays as the instrument sends it.
//
// Threads: none of its own and no lock. A table is used by one thread at a time; reading and writing
// run on the caller's thread, which has the instrument to itself (polling stopped).

#include "Justierung/Stelle.h"
#include "devices/TLutRecord.h"
#include "devices/TPidSet.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <set>
#include <string>

class CExceptions;
class CDeviceNew;
class ILutProgress;
namespace platform {
class ProfileFile;
}

class LUT {
public:
    static constexpr int kRecordCount = 9;

    // The five flow-controller sets and the five pressure-controller sets, as writePidSets takes them.
    struct TPidRecord {
        TPidSets flow{};
        TPidSets pressure{};
        bool operator==(const TPidRecord&) const = default;
    };

    // Empty curves and parameters, numbers 0, PID sets zero, use-instrument-curves flag 1.
    LUT();
    virtual ~LUT() = default;
    LUT(const LUT&) = default;
    LUT& operator=(const LUT&) = default;

    // Everything of the other table except the table number, the PID sets and the six second-series
    // file curves, which keep their values.
    void assign(const LUT& other);

    // ---- parameters (keys compared byte-wise)
    // The value; "0" when it is empty. An absent key is added with an empty value.
    std::string getParameter(const std::string& key);
    void setParameter(const std::string& key, const std::string& value);
    // "key=value", split at the first "="; a line without "=" sets the empty key to the whole line.
    void setParameterFromLine(const std::string& line);
    // Clears the parameters and declares the keys of the device type, each empty.
    void initParameters(int deviceType);
    // Whether the key's value came from where the table was read: false for a key the file section
    // did not hold (it reads "-1" and is never sent to an instrument).
    bool holdsParameter(const std::string& key) const { return !m_absentKeys.contains(key); }
    const std::map<std::string, std::string>& getParameters() const { return m_parameters; }

    // ---- numbers and identity
    // The section number of the table's lookup-file section.
    void setNumber(int number) { m_sectionNumber = number; }
    int getNumber() const { return m_sectionNumber; }
    int getTableNumber() const { return m_tableNumber; }
    void setTableNumber(int number) { m_tableNumber = number; }
    // Stamps the table with a new ident made now (ident, Date, Time); returns the ident as text.
    std::string newId();
    std::uint32_t getIdent() const { return m_ident; }
    void setIdent(std::uint32_t ident) { m_ident = ident; }
    std::uint16_t getInfoWord() const { return m_infoWord; }
    void setInfoWord(std::uint16_t word) { m_infoWord = word; }
    const std::string& getDate() const { return m_date; }
    const std::string& getTime() const { return m_time; }
    // The type of the instrument the table was last read from (2 second series, 3 to 6 generations).
    int getDeviceType() const { return m_deviceType; }
    int getUseInstrumentCurves() const { return m_useInstrumentCurves; }
    // Points of the curve last produced by getNamedCurve (257 after getCurveByTableId).
    int getPointCount() const { return m_pointCount; }

    // ---- curves
    // The instrument curve of the table id refreshed from its raw record, all 257 cells (point 256 is
    // the layout word's bits read as a float); a copy. Any other id gives an empty curve.
    TCurve getCurveByTableId(int tableId);
    // Sets the instrument curve of the table id point by point, and cells 0 to 255 of its raw record.
    // Points from 256 on go into the curve only: cell 256 is the record's layout word.
    void setCurveByTableId(const TCurve& curve, int tableId);
    // Parses the parameter text of "FlowValues", "LookupTicks", "FlowTicks_0x4000" or
    // "FlowTicks_0xC000" (a ";" list) into the curve of that name; a copy. Other names: empty.
    TCurve getNamedCurve(const std::string& name);
    // With the use-instrument-curves flag the instrument curves of 55, 56 and 57, otherwise the
    // curves parsed from the parameter texts.
    TCurve getLookupTicks();
    TCurve getFlowTicks4000();
    TCurve getFlowTicksC000();

    // The file curve of a table id (55, 56/231, 57/235, 229, 230, 232 to 234, 236), as the file
    // reader left it; empty for any other id.
    TCurve getFileCurve(int tableId) const;

    // Record 0 to 8 (see the .cpp for which table each holds).
    const TLutRecord& getRecord(int index) const { return m_records.at(static_cast<std::size_t>(index)); }
    // The record of a table id, -1 for an id that is no table.
    static int recordIndexOf(int tableId);

    // ---- the instrument
    // Reads the table of the instrument's selected slot by its device type; keys not read keep their
    // values. Stores the table number. Every failure arrives as a CExceptions of class LUT; what was
    // read before it stays in the table. Always 0.
    int getLUT(CDeviceNew& device, int tableNumber);
    // initParameters of the instrument's type, getLUT, readPidSets.
    void loadFromDevice(CDeviceNew& device, int tableNumber);
    // The ten PID sets; each selector gets its value back.
    void readPidSets(CDeviceNew& device);
    TPidRecord getPidSets() const { return m_pidSets; }

    // Writes the table into slot tableNumber: the tables from the instrument curves (flag 1) or the
    // file curves (flag 0), the parameters, the info word and, with flag 1, the ident. Stores the flag.
    // The progress, when given, advances by one per table sent and once at the end. Every failure
    // arrives as a CExceptions whose last record names the instrument and the slot as the pages list
    // it (table n is entry n - 1): that it may now hold an incomplete table (text 1699) once a block
    // went out, or that nothing was written and why (text 1756) when a table was refused before its
    // first block. Below it, what the driver raised, or for a write the instrument did not confirm a
    // record of class LUT (text 1340 and the parameter), a line fault when its write was cut by a lost
    // line. The driver marks the slot as possibly half-written once a table goes into it; once the
    // identity after the last block is confirmed, the slot is whole again.
    void setLUT(CDeviceNew& device, int tableNumber, int useInstrumentCurves, ILutProgress* progress);
    // Whether the last setLUT sent any block of a table (after it returned or failed).
    bool sendStarted() const { return m_sendStarted; }

    // ---- files (ini text in profile-file form, one section "LOOKUP" + the section number per table)
    // "LOOKUP" and the section number, two digits below 10: "LOOKUP07", "LOOKUP12".
    std::string sectionName() const;
    // Writes the table's section with the keys of the device type (2, 3, 4 to 6; others write
    // nothing) from the instrument curves, whatever the flag says; other sections and lines of the
    // file stay as they were, and the file is created when missing. The table's info word is marked
    // as written to a file ((word AND 0x3FFF) OR 0x3C00) and stays so. Throws std::runtime_error when
    // the file can't be read or written.
    void writeToIni(const std::string& fileName, int deviceType);
    // The list of one instrument curve as the second series' files hold it: points 255 down to 1 in
    // the integer form, each followed by ";". Ids 56/231, 57/235, 229, 230, 232 to 234, 236; any other
    // id gives "".
    std::string getCurveText(int tableId) const;
    // Reads the section of the table's section number: the declared parameters of the device type
    // ("-1" when absent), the curves and records of the type, Date, Time, info word and ident. A
    // missing file reads like an empty one. List items read "." and "," alike.
    void readFromIni(const std::string& fileName, int deviceType);
    // One "FlowTicksTemp" key of a second-series section into the file curve and the record of the
    // table id (229 to 236; others read nothing); the record is turned back into layout 4's order.
    void readTemperatureCurve(int tableId, const platform::ProfileFile& ini, const std::string& section);
    // The plain-text report: parameters, records 0, 1 and 5 point by point, the PID sets; 8-bit with
    // CR LF, replacing the file. Throws std::runtime_error when it can't be written.
    void writeAdjustmentReport(const std::string& fileName) const;

private:
    void readGeneration4To6(CDeviceNew& device);
    void readGeneration3(CDeviceNew& device);
    void readSecondSeries(CDeviceNew& device);
    void readIdentity(CDeviceNew& device);
    void fillCurvesFromRecords(std::initializer_list<int> records);

    void writeGeneration4To6(CDeviceNew& device, int tableNumber, ILutProgress* progress);
    void writeGeneration3(CDeviceNew& device, int tableNumber);
    void writeSecondSeries(CDeviceNew& device);
    // Records 0, 1 and 5 from the instrument curves or the file curves, by the flag.
    void fillFirstSeriesRecords();
    void sendParameters(CDeviceNew& device, bool generation3);
    void writeIdentity(CDeviceNew& device, ILutProgress* progress);
    // Inside setLUT's catch: the caught failure as a chain (a CExceptions as it is, anything else
    // under text 503).
    static CExceptions writeFailureChain();
    static std::string incompleteTableText(CDeviceNew& device, int tableNumber);
    static std::string nothingWrittenText(CDeviceNew& device, int tableNumber, const std::string& reason);
    // Every value the first series' tables would send goes into one 16-bit register as a whole
    // number: otherwise the table is refused (text 498 with the point and its value) before anything
    // is sent. The driver keeps the same rule per table; here it covers all of them at once.
    void refuseUnsendableTables(int type);
    static void refuseUnsendable(std::initializer_list<const TLutRecord*> records);
    // Points 254 and 255 of the three first-series records.
    void markTableEnds();

    // The curve a name parses into; nullptr for any other name.
    TCurve* namedCurve(const std::string& name);

    void writeSection(platform::ProfileFile& ini, int deviceType);
    void writeParameterKeys(platform::ProfileFile& ini, const std::string& section) const;
    // The table's info word once marked as written, in decimal.
    std::string markInfoWord();
    // The layout-3 cells 0 to 128 of instrument curve 56, generation 3's "FlowValues".
    std::string flowValuesText() const;
    // Items of a list key into a file curve and, for points 0 to 255, a record; false when the key
    // is absent.
    bool readList(const platform::ProfileFile& ini, const std::string& section, const std::string& key,
                  TCurve& curve, TLutRecord* record);
    void readGeneration3Lists(const platform::ProfileFile& ini, const std::string& section);

    TCurve m_flowValues;
    int m_deviceType = 0;
    // LookupTicks, FlowTicks_0xC000, FlowTicks_0x4000.
    std::array<TCurve, 3> m_fileCurves;
    // Tables 229, 230, 232, 233, 234 and 236 (231 and 235 use the file curves above).
    std::map<int, TCurve> m_secondSeriesFileCurves;
    // By record index, like the records.
    std::array<TCurve, kRecordCount> m_curves;
    std::array<TLutRecord, kRecordCount> m_records{};
    int m_tableNumber = 0;
    int m_sectionNumber = 0;
    int m_pointCount = 0;
    int m_useInstrumentCurves = 1;
    bool m_sendStarted = false;
    std::uint32_t m_ident = 0;
    std::uint16_t m_infoWord = 0;
    std::string m_date;
    std::string m_time;
    TPidRecord m_pidSets;
    std::map<std::string, std::string> m_parameters;
    // The declared keys that the file section read last did not hold.
    std::set<std::string> m_absentKeys;
};
