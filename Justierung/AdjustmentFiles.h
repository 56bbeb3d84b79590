#pragma once
// The two files the engine exchanges with the adjustment library. The input file ("Adjustment_Input")
// is 8-bit text (CP1252, declared "ISO-8859-1", CR LF, TAB indentation) written from the engine's
// target table, working curves and the document's points; attribute values are escaped. The output
// file ("Adjustment_Output") gives the three curves back: "FlowTicks_0x4000" returns into flow curve
// A and "FlowTicks_0xC000" into flow curve B (the names the writer sent them under), "LookupTicks"
// into the axis curve.

#include <optional>
#include <string>

class CJustierung;

// Writes the input file through a replacement file: true when it was committed.
bool WriteAdjustmentInput(CJustierung& engine, const std::string& path);
// Takes the curves of the output file into the engine's working curves; throws nothing. True only
// when the reading ran to its end and took all three curves; curves taken before an early end stay.
bool ReadAdjustmentOutput(CJustierung& engine, const std::string& path);
// Puts the values of a value list ("v;v;...;") into the working curve of the element name, from
// point 0, the final character included; a character other than letters, digits, ".", "-", blanks,
// TAB and LF ends it, the points set so far staying. Points after the list keep their values.
void ParseAdjustmentCurve(CJustierung& engine, const std::string& list, const std::string& name);
// Whether the optional text equals the text: an absent text equals only another absent one.
bool VariantEqualsText(const std::optional<std::string>& variant, const std::optional<std::string>& text);
