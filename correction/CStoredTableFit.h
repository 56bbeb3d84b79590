#pragma once
// Opening a correction frame's by-hand table for the selected instrument. The table keeps its flows
// (DUT, Reference) in the unit and its Nominal in percent of the range the instrument had when the
// table was made; the document takes the instrument's unit and range when it opens. A table made for
// another unit or range would then show a rescaled Nominal beside flows of the old unit under the new
// heading: such a table no longer fits, the user is told so (text 1726) and a fresh one is started
// for the instrument as it is now. Converting the flows is no way out: between units such as SLPM
// and ln/min lie the reference conditions, which the table does not hold.
// The measured reference values are the user's data: before the fresh table replaces the stored one,
// the stored file is copied beside it under a name saying the range and unit it was made for, and
// the notice names that copy. Where no copy can be made, the stored file is left as it is.

#include <string>

class TDocLookup;
class TDocLookupVonHand;

class CStoredTableFit {
public:
    // The document's OpenFile, a by-hand file read once; for a by-hand table that no longer fits, the
    // notice and a fresh table
    // (default columns and points, saved at once, the file's adjustment tables kept behind them).
    // Answers what OpenFile answered, false after a fresh start.
    static bool OpenFile(TDocLookup& document, const std::string& file);
    // Reads the by-hand file into read, once: true when it was read whole. The boxes of its bad
    // numbers show then, each once; a file not read whole (missing, cut short, malformed) shows none.
    static bool ReadWhole(TDocLookupVonHand& read, const std::string& file);
    // For a by-hand table the user chose to open, read whole into read: whether it may open. One made
    // for another unit or range than the instrument's (the document's, which took them when it
    // opened) is refused with a box naming both (text 1881): its Nominal points would land at other
    // flows and a correction from it would be written at the wrong places. Nothing else is touched.
    // True for other documents and while the document knows no unit.
    static bool MayOpenByHand(const TDocLookup& document, TDocLookupVonHand& read, const std::string& file);
    // Whether a table stored for that unit and range fits the instrument's (the unit as written, the
    // range to float precision).
    static bool Fits(const std::string& storedUnit, double storedRange, const std::string& unit, double range);
    // Where a table stored in that file for that range and unit is kept: "<serial>_<range>_<unit>"
    // (the unit in letters, digits and dashes) in the file's folder, with "_2", "_3", ... when a name
    // is taken. It matches none of the names the program finds by pattern in that folder
    // ("<serial>_last.*", "<serial>_backup.*", "<serial>.lookup").
    static std::string KeptName(const std::string& file, double range, const std::string& unit, int number);
};
