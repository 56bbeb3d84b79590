#pragma once
// One measurement point of a lookup document: nominal flow, the flows of the device under test and
// of the reference, their deviation, the climate of the point, the reference instrument and a note.
// A plain value; copies keep the document they refer to. The document (not owned) decides through
// its properties "ShowRangeAs" (1 percent, 0 absolute flow) and "Range" how Nominal is shown and
// entered. The point's text forms are those of the workbench grid and of the by-hand document file.
//
// Columns are numbered from 1 in one fixed order: Nominal, DUT, Reference, Error, Pressure,
// PressureOut, PressureAmb, Temperature, Humidity, RefInstr, Note.

#include <cmath>
#include <istream>
#include <ostream>
#include <string>

class TDocument;

class TListElement {
public:
    // What a column outside 1 to 11 shows; files store it as it stands.
    static constexpr const char* NoValueFound = "no value found";

    // No document, every number 0, RefInstr and Note empty.
    TListElement() = default;
    TListElement(TDocument* document, double nominal);
    TListElement(TDocument* document, double nominal, float reference, float dut);
    // Error starts at 0.
    TListElement(std::string refInstr, std::string note, double nominal, float reference, float dut,
                 float pressure, float pressureOut, float pressureAmb, float temperature, float humidity,
                 TDocument* document);

    // 1 to 11 for a column name (exact and case-sensitive), -1 for any other text.
    static int GetColumnIndex(const std::string& name);

    // Columns 1 to 9 (Nominal in single precision, as its line is written); 0 for any other number.
    float GetValue(int column) const;
    // The column's text: Nominal in percent without decimals, or as absolute flow (Nominal x Range
    // / 100) with 3 decimals; DUT and Reference 3 decimals, Error 1, the climate values 2; RefInstr and
    // Note as stored; NoValueFound for any other column. Fixed-point, the user's separator.
    std::string GetValueAsString(int column) const;
    // Sets a column from its text (an empty number counts as 0; TextToDouble, with its box for a text
    // that is no number). An absolute Nominal is stored in percent of Range, and as 0 while Range is 0.
    // A number beyond single precision, or a DUT or Reference that would leave the point without a
    // finite deviation, is refused the same way: the box, and 0.
    // DUT and Reference recompute Error. False, and nothing changed, for a column outside 1 to 11.
    bool SetValueFromString(int column, const std::string& text);
    // Error = Reference / DUT x 100 - 100 (0 while DUT is 0); its text with 3 decimals ("0" for 0 DUT).
    std::string ComputeError();
    // False while DUT or Reference is 0, or while the deviation is one single precision cannot hold
    // (infinite): the point has no deviation, the grid shows none and its line leaves the Error field
    // empty.
    bool HasDeviation() const { return DUT != 0 && Reference != 0 && std::isfinite(Error); }

    // The point line without the leading index and the line end: the nine numbers in column order in
    // the general form (Error empty for a point without a deviation), then RefInstr and Note, each
    // followed by a TAB. A TAB or line break inside a text is written as a blank.
    void WriteLine(std::ostream& out) const;
    // Reads one whole line written with its index in front: the eleven columns, Error as stored (an
    // empty Error field is 0, without a box). Numbers read "." and "," alike; one beyond single
    // precision ("INF") is no number, with its box and 0. The document stays as it is.
    void ReadLine(std::istream& in);

    // In percent of the range, kept in double precision: flows are formed from it and the range.
    double GetNominal() const { return Nominal; }
    float GetReference() const { return Reference; }
    float GetDUT() const { return DUT; }
    float GetPressure() const { return Pressure; }
    float GetPressureOut() const { return PressureOut; }
    float GetPressureAmb() const { return PressureAmb; }
    float GetTemperature() const { return Temperature; }
    float GetHumidity() const { return Humidity; }
    const std::string& GetRefInstr() const { return RefInstr; }
    const std::string& GetNote() const { return Note; }
    // The document the point refers to from now on (a copy moved into another document).
    void SetDocument(TDocument* owner) { document = owner; }
    // Store the field only; Error is not recomputed. A measured flow is held as a typed one is: one
    // single precision cannot hold (infinite, or no number) as 0.
    void SetReference(float value);
    void SetDUT(float value);
    void SetError(float value) { Error = value; }

private:
    // "ShowRangeAs" of the document; 1 without one.
    int showRangeAs() const;
    // "Range" of the document; 0 without one.
    double range() const;

    TDocument* document = nullptr;
    double Nominal = 0;
    float Error = 0;
    float Pressure = 0;
    float PressureOut = 0;
    float PressureAmb = 0;
    float Temperature = 0;
    float Humidity = 0;
    std::string RefInstr;
    std::string Note;
    float Reference = 0;
    float DUT = 0;
};
