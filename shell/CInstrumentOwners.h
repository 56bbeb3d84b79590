#pragma once
// Who holds the instruments besides the main window's polling. A recording claims them before its
// thread touches an instrument and releases them once it has acknowledged a pause or stop at a pass
// boundary; while any claim stands the main window keeps its polling timer off. Any thread may claim
// and release; the main window asks on the user-interface thread.

#include <mutex>
#include <vector>

enum class EInstrumentHolder { DataLogger, Mix, PressureLogger, TableProcessing };

class CInstrumentOwners {
public:
    // The one registry of the program.
    static CInstrumentOwners& Instance();

    // A holder may claim more than once (nested work); each claim needs its release.
    void Claim(EInstrumentHolder holder);
    // False when the holder held no claim.
    bool Release(EInstrumentHolder holder);

    bool IsClaimed() const;
    bool IsClaimedBy(EInstrumentHolder holder) const;
    // Whether a holder other than the data logger has a claim (set-point entry is refused then).
    bool IsClaimedByOtherThan(EInstrumentHolder holder) const;
    // The standing claims in claim order.
    std::vector<EInstrumentHolder> Holders() const;
    // Drops every claim (tests, shut-down).
    void Clear();

private:
    mutable std::mutex mutex_; // claims_
    std::vector<EInstrumentHolder> claims_;
};
