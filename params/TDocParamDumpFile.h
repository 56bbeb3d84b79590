#pragma once
// A parameter set kept in a parameter dump file (".bprm"): one ini section "ParamDump" with the
// device type and one key per entry, named after the register and, where it exists per lookup table
// or PID set, their numbers. The backup page saves sets into such files (Commit) and opens them
// (Open); the selected instrument's register set decides which keys are read, and only when the
// file's device type is the instrument's.
//
// The base frames the file: Commit writes what WriteData produces as CP1252 with CR LF through a
// replacement file (a failed save leaves the old file), Open checks the first line and hands the text
// to ReadData. Progress goes to the parent document's "Progress" with WM_DOC_PROGRESS.

#include "devices/TDocParamDump.h"

#include <istream>
#include <mutex>
#include <ostream>
#include <string>

class TDocParamDumpFile : public TDocParamDump {
public:
    enum : int {
        PropPath = 18, // text: the dump file, the same as "File"
    };
    // Above this many lookup tables a file is not read: no instrument has them, and the entries
    // they would make could exhaust the memory.
    static constexpr int kMaxTables = 255;

    // "DumpType" 1; "Path" and "File" the path; "Device" the device text.
    TDocParamDumpFile(TDocument* parent, const std::string& path, const std::string& deviceName);
    ~TDocParamDumpFile() override;

    // The base's question (and save), then false whatever happened.
    bool QuerySave(bool ask) override;
    bool Open(const std::string& path) override;
    // The section line, "DeviceType", then one "key=value" line per entry (device types 3 to 6); a
    // key already written (letters compared without case) takes the later value where it stands.
    void WriteData(std::ostream& out) override;
    // Appends the entries that the selected instrument's register set asks for (see the class
    // comment); a missing key of a compare-relevant register reads "Error", a register that is not
    // compare-relevant "N/A".
    void ReadData(std::istream& in) override;

    int FindProperty(const std::string& name) const override;
    int GetProperty(int number, TPropertyValue& value) const override;
    bool SetProperty(int number, const TPropertyValue& value) override;

    // The key under which a dump of that device type stores the entry.
    static std::string KeyOf(const TDevParam& entry, int deviceType);

private:
    std::int32_t intProperty(int number) const;
    // The parent's "Progress" := total cut toward zero, WM_DOC_PROGRESS, then pending events run.
    void reportProgress(double total);

    mutable std::mutex pathMutex_;
    std::string path_;
};
