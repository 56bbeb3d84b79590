#pragma once
// An instrument's production data file (".dat"): an ini text file whose sections "DATA" + number
// hold measurement data sets and whose sections "LOOKUP" + number hold lookup tables (the keys of the
// lookup files, kept as texts). Read takes the whole file into data sets and tables by number; the
// next-number calls say which section a new set or table goes into; GetDataSetList lists the flow
// data sets for a choice box, reading the file on its own.
//
// Section names compare without regard to case, as in every profile file. A data section is "DATA"
// followed by decimal digits only, any number of them ("DATA" alone is data set 0); its number must
// fit an int. A table section is any name beginning with "LOOKUP". Other sections are skipped.
//
// Threads: none of its own; one object is used by one thread at a time.

#include "Justierung/DATA.h"
#include "Justierung/LUT.h"

#include <map>
#include <string>
#include <vector>

class DatFile {
public:
    explicit DatFile(std::string fileName);
    virtual ~DatFile() = default;
    DatFile(const DatFile&) = delete;
    DatFile& operator=(const DatFile&) = delete;

    // Reads the file. A missing file shows box 479 (caption 518) and changes nothing else. Otherwise
    // the sets and tables held so far go, and each section read replaces one of the same number read
    // before it. "DATA" alone becomes set 0 after the conversion box of an empty number; a "LOOKUP"
    // whose rest is no number likewise becomes table 0. A file without any section throws
    // CExceptions (text 490 followed by the file name, class DatFile); the file then counts as not
    // read, like a missing one.
    void Read();
    // "DATA3  2009-03-15  102 ln/min" for each flow data set ("Mode" is "Flow", letter case
    // included), in file order: the name, "Date", and the first three characters of the first
    // "FlowDevice" item (none when the list has no ";"). A missing file gives an empty list, no box.
    std::vector<std::string> GetDataSetList() const;
    // The number for a new "LOOKUP" or "DATA" section: the highest read + 1, -1 when the file has
    // none. Reads the file first while it has not been read (with Read's boxes and exception).
    int GetNextLutNumber();
    int GetNextDataNumber();
    // The set of that number; nullptr when the file has none.
    DATA* GetDataSet(int number);
    // The tables by number, for the users that take them over.
    std::map<int, LUT>& GetLuts() { return luts_; }
    const std::map<int, DATA>& GetDataSets() const { return dataSets_; }
    const std::string& GetFileName() const { return fileName_; }
    bool NeedsReading() const { return needsReading_; }

    // The number of a data section's name: true for "DATA" and decimal digits that fit an int. "DATA"
    // alone is 0 (without the box that Read shows for it).
    static bool DataSectionNumber(const std::string& name, int& number);

private:
    std::vector<std::string> sections_;
    // The "key=value" lines of the section being read.
    std::vector<std::string> values_;
    bool needsReading_ = true;
    std::map<int, DATA> dataSets_;
    std::map<int, LUT> luts_;
    std::string fileName_;
};
