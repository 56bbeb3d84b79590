#pragma once
// One measurement data set of an instrument's production data file, the ini section "DATA" + its
// number: eleven columns of values by point, the reference instrument used at each point, and the
// further keys of the section (date, operator, gas, "Mode", ...). The correction workbench builds a
// set point by point with the setters and writes it with WriteIni; DatFile reads a file's sections
// line by line (ReadLine), and the getters parse the columns out of those lines.
//
// Lists in the section are ";"-separated. Pressures and humidity are written in fixed form with two
// decimals, the other columns in the general form, both with the user's decimal separator; the
// getters read "." and "," alike, exponent texts included. A plain value; no lock.

#include "Justierung/Stelle.h"

#include <array>
#include <map>
#include <string>

class DATA {
public:
    // The columns in their order; the column's key in the section has the same name.
    static constexpr std::array<const char*, 11> ColumnNames = {
        "SetFlow", "FlowRef",    "FlowDevice",  "TempDevice",  "TempIn",  "TempOut",
        "TempAmb", "PressureIn", "PressureOut", "PressureAmb", "Humidity"};
    // "DATA" and the number in decimal: "DATA0", "DATA12".
    static std::string SectionName(int number);

    DATA() = default;
    virtual ~DATA() = default;
    DATA(const DATA&) = default;
    DATA& operator=(const DATA&) = default;

    // SetFlow point i; the point count becomes i + 1 (the only setter that moves it).
    void SetSetFlow(int point, double value);
    void SetFlowRef(int point, double value);
    void SetFlowDevice(int point, double value);
    void SetTempDevice(int point, double value);
    void SetPressureIn(int point, double value);
    void SetPressureOut(int point, double value);
    void SetPressureAmb(int point, double value);
    void SetHumidity(int point, double value);
    void SetRefUsed(int point, const std::string& text);
    void SetNumber(int number) { number_ = number; }
    // The flag only: "Mode" is written from the further keys.
    void SetFlowMode(bool flow) { flow_ = flow; }
    void SetParameter(const std::string& key, const std::string& value);

    // Writes section DATA<number> into the file (created when missing; other sections and lines stay):
    // the four always-written columns, TempIn to Humidity when they have points (otherwise their keys
    // are deleted), the three sigma lists of zeros, "RefUsed", "Samples" and the further keys in
    // ascending order. Points 0 to point count - 1, at least one (a missing point is 0). A further key
    // that a section line could not hold as a key (empty, with "=" or a line break, or starting with
    // "[" or ";") is not written. Throws std::runtime_error, the file unchanged, when it can't be read
    // or written.
    void WriteIni(const std::string& fileName) const;
    // "key=value" split at the first "=" (blanks around both dropped; no "=": the whole line is the
    // key); stored as a further key. "Mode" also sets the flow flag: its value equals "Flow" exactly.
    void ReadLine(const std::string& line);

    // Parses the further key of the column's name (added empty when absent) as a ";" list into that
    // column, which holds exactly its items from then on; the point count becomes the number of
    // items. A copy of the column; an empty curve, nothing parsed, for a name that is no column.
    TCurve GetColumn(const std::string& name);
    TCurve GetSetFlow() { return GetColumn("SetFlow"); }
    TCurve GetFlowRef() { return GetColumn("FlowRef"); }
    TCurve GetFlowDevice() { return GetColumn("FlowDevice"); }
    TCurve GetTempDevice() { return GetColumn("TempDevice"); }
    TCurve GetPressureIn() { return GetColumn("PressureIn"); }
    TCurve GetPressureOut() { return GetColumn("PressureOut"); }
    TCurve GetPressureAmb() { return GetColumn("PressureAmb"); }
    TCurve GetHumidity() { return GetColumn("Humidity"); }
    // The further key "RefUsed" parsed the same way, texts as they stand.
    std::map<int, std::string> GetRefUsed();
    // The further key's value; an absent key is added empty.
    std::string GetParameter(const std::string& key);

    int GetNumber() const { return number_; }
    int GetPointCount() const { return pointCount_; }
    bool IsFlowMode() const { return flow_; }
    const std::map<std::string, std::string>& GetParameters() const { return parameters_; }

private:
    // The column of that name, -1 for any other name.
    static int ColumnIndex(const std::string& name);
    void SetPoint(int column, int point, double value);

    std::array<TCurve, 11> columns_{};
    std::map<int, std::string> refUsed_;
    int number_ = 0;
    int pointCount_ = 0;
    bool flow_ = false;
    std::map<std::string, std::string> parameters_;
};
