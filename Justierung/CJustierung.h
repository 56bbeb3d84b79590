#pragma once
// The adjustment engine: adjusts one lookup table from a lookup document's measurement points
// through the adjustment library. It writes the library's input file from the table, its working
// curves and the points, runs the library, reads the curves of the output file back and stores them
// into the table. The first series (device types 3 to 6) sends the tick axis and both flow-tick
// curves in one run; the second series (type 2) sends its eight temperature tables in four pairs,
// one run per pair, each run sending the axis the previous one read back.
//
// Every failure reaches the caller as a CExceptions chain (library refusals and codes, an input file
// not written, an output file missing or incomplete); the table's curves, section number and ident
// then stay as they were (in the second series, pairs stored before the failure stay stored).
//
// Threads: runs on the caller's thread (the process window's worker) and calls the library
// synchronously; no lock.

#include "Justierung/IAdjustmentEngine.h"
#include "Justierung/Stelle.h"

#include <map>
#include <memory>
#include <string>

class IAdjustmentLibrary;

class CJustierung : public IAdjustmentEngine {
public:
    // The table after adjustment of the document becomes the target; the points' pressures are taken
    // now. Without a library the program's own is used, configured with the settings' password.
    explicit CJustierung(TDocLookup& document, std::shared_ptr<IAdjustmentLibrary> library = nullptr);
    ~CJustierung() override;

    void Adjust(LUT& target, const std::string& inputFile) override;
    // As Adjust; a null target is a chain of one record (text 487) and nothing else happens.
    void AdjustTable(LUT* target, const std::string& inputFile);

    // The output file of an input path: its extension (from the last "." of the file name) replaced
    // by "fromDLL.xml", or "fromDLL.xml" appended to a name without one.
    static std::string OutputPath(const std::string& inputPath);

    // ---- what the input writer and the output reader work on
    TDocLookup& document() { return *document_; }
    LUT* target() { return target_; }
    TCurve& flowCurveA() { return flowA_; }
    TCurve& flowCurveB() { return flowB_; }
    TCurve& axisCurve() { return axis_; }
    const std::map<int, float>& pointPressures() const { return pressures_; }

private:
    void FirstSeries(const std::string& path);
    void SecondSeries(const std::string& path);
    void PrepareParameters();
    // Input file, library calls, output file; throws on every failure.
    void RunAdjustment(const std::string& path);

    TDocLookup* document_;
    std::map<int, float> pressures_;
    std::map<int, TCurve> secondSeries_;
    TCurve flowA_;
    TCurve flowB_;
    TCurve axis_;
    LUT* target_;
    int sourceNumber_ = 0;
    std::shared_ptr<IAdjustmentLibrary> library_;
};
