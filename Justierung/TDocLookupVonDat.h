#pragma once
// The lookup document whose points come from one measurement data set of the instrument's production
// data file (DatFile) and whose adjusted table goes back into that file as a new LOOKUP section. The
// workbench's production-data frame locates the file, chooses a data set (DataIndex), shows and edits
// the points, saves edited points as a data set (WriteData) and runs the process operations.
//
// The production data file is changed only through its ini sections: saving writes the section
// DATA<DataIndex>, Process adds LOOKUP<NextLutIndex>, and no save ever rewrites the file as a whole.
// Without a production data file the document's file is its LastFile, "lookup/<serial>_last.dat".
// The document offers neither undo nor backup (HasLastFile and HasBackupFile stay false).
//
// Threads: as TDocLookup. DataIndex, NextDataIndex and NextLutIndex may be read from any thread.

#include "Justierung/TDocLookup.h"

#include <atomic>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

class TDocLookupVonDat : public TDocLookup {
public:
    // Answered before the base's; each set stores without marking the document modified.
    enum : int {
        PropDatSerialNumber = 23, // the same value as property 10
        PropDataIndex = 24,
        PropNextDataIndex = 25,
        PropNextLutIndex = 26,
    };

    // The folder of the LastFile, relative to the working folder.
    static constexpr const char* LookupFolder = "lookup/";
    // The single "RefInstr" choice while the main window's reference-device list has no device.
    static constexpr const char* NoReferenceDevices = "Keine Referenzger\u00e4te";

    // DefaultFileExt "dat", DefaultFilePath LookupFolder, which is created when missing.
    explicit TDocLookupVonDat(TDocument* parent = nullptr);
    ~TDocLookupVonDat() override;

    // When modified: the default document name asks the views for a name (SaveAs ""); otherwise
    // WM_DOC_UPDATE and, with a file name, the data set is written. The modified mark is cleared only
    // when it was.
    void Commit() override;
    // Sets File (an empty path or the default name asks the views first) and writes the data set
    // there as a section; the file keeps every other section. Whether it was written.
    bool SaveAs(const std::string& path) override;
    // Neither uses the stream: the data set goes into, or comes from, the file named by File.
    void WriteData(std::ostream& out) override;
    void ReadData(std::istream& in) override;
    // The points as section DATA<DataIndex> of File: DUT as SetFlow and FlowDevice, the climate
    // columns converted back to the file's units, the further keys (calibration pressure and
    // temperature as means over the values above 0, date, time, operator, range = the first point's
    // reference or "0", unit, gas, gain and heat power of the selected instrument). A negative
    // DataIndex shows box 92 (caption 93) and writes nothing. Throws what the instrument's reads and
    // the ini writing throw, nothing written then.
    void WriteData();
    // The data set DATA<DataIndex> of File as points (nothing for a negative DataIndex), with identity and
    // range from the selected instrument and Media, OperatorsName and CreationDate from the set.
    // ShowRangeAs keeps its value; not modified afterwards. A number the file does not hold gives the
    // definitions and no points. The file reader's boxes and exception reach the caller.
    void ReadData();

    int FindProperty(const std::string& name) const override;
    int GetProperty(int number, TPropertyValue& value) const override;
    bool SetProperty(int number, const TPropertyValue& value) override;

    // Reads the data set when the file opens for reading and DataIndex is not 0 (true); otherwise
    // sets the document up from the selected instrument with the default definitions and points,
    // not modified (false).
    bool OpenFile(const std::string& path) override;
    // SerialNumber from the selected instrument; File := its production data file when that exists,
    // otherwise LastFile; DataIndex := 0. Nothing without a selected instrument.
    void LocateFile() override;
    // TDocLookup's; once the adjusted table went to the instrument, whatever followed, table after is
    // stored in File as LOOKUP<NextLutIndex> (LOOKUP00 while that is negative) with "User" =
    // OperatorsName. A section that could not be written shows its own box and fails Process.
    bool Process() override;
    // Saves the document to the program's folder + "lookup/" + name + ".lookup" with table before as
    // its LOOKUP00, once; File stays. A name that is not all decimal digits forms no path: false.
    bool SaveBackup(const std::string& name) override;
    // ClearTable, the eleven definitions and, unless left out, the ten default points (100 % down to
    // 0 %), after which the document is not modified and the views get WM_DOC_UPDATE.
    void BuildColumns(bool leaveOutDefaultPoints) override;

    std::int32_t GetDataIndex() const { return dataIndex_; }
    std::int32_t GetNextDataIndex() const { return nextDataIndex_; }
    std::int32_t GetNextLutIndex() const { return nextLutIndex_; }

private:
    // The "RefInstr" choices: the key texts of the main window's reference-device list.
    static std::vector<std::string> ReferenceChoices();
    // Writes the data set; false when nothing was written (negative DataIndex).
    bool WriteDataSet();
    void EnsureLookupFolder() const;

    std::atomic<std::int32_t> dataIndex_{0};
    std::atomic<std::int32_t> nextDataIndex_{0};
    std::atomic<std::int32_t> nextLutIndex_{0};
};
