#pragma once
// What a lookup document needs of the adjustment engine: one adjustment of a table in place, from the
// document's points, through the input file named by the path. The document asks its factory for a
// fresh engine for every processing and preview run, on the thread that runs them.

#include <functional>
#include <memory>
#include <string>

class LUT;
class TDocLookup;

class IAdjustmentEngine {
public:
    virtual ~IAdjustmentEngine() = default;

    // Adjusts the target table in place. Every failure is a throw (a CExceptions chain, or another
    // exception); the caller then writes nothing to the instrument.
    virtual void Adjust(LUT& target, const std::string& inputFile) = 0;
};

// Makes the engine for one run of the document's processing or preview.
using TAdjustmentEngineFactory = std::function<std::unique_ptr<IAdjustmentEngine>(TDocLookup& document)>;
