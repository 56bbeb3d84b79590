/*
 * Keeps a mutex-guarded list with one entry per Claim, so a holder may appear several times;
 * Release removes one entry, and every query reads the list under the same lock.
 */
#include "shell/CInstrumentOwners.h"

#include <algorithm>

CInstrumentOwners& CInstrumentOwners::Instance() {
    static CInstrumentOwners owners;
    return owners;
}

void CInstrumentOwners::Claim(EInstrumentHolder holder) {
    std::lock_guard lock(mutex_);
    claims_.push_back(holder);
}

bool CInstrumentOwners::Release(EInstrumentHolder holder) {
    std::lock_guard lock(mutex_);
    // Searches from the back so the latest claim of that holder goes: releasing Mix from [Mix,
    // DataLogger, Mix] leaves [Mix, DataLogger].
    auto it = std::find(claims_.rbegin(), claims_.rend(), holder);
    if (it == claims_.rend())
        return false;
    // std::next(it).base() is the forward iterator to the element the reverse iterator points at.
    claims_.erase(std::next(it).base());
    return true;
}

bool CInstrumentOwners::IsClaimed() const {
    std::lock_guard lock(mutex_);
    return !claims_.empty();
}

bool CInstrumentOwners::IsClaimedBy(EInstrumentHolder holder) const {
    std::lock_guard lock(mutex_);
    return std::find(claims_.begin(), claims_.end(), holder) != claims_.end();
}

bool CInstrumentOwners::IsClaimedByOtherThan(EInstrumentHolder holder) const {
    std::lock_guard lock(mutex_);
    return std::any_of(claims_.begin(), claims_.end(), [holder](EInstrumentHolder h) { return h != holder; });
}

std::vector<EInstrumentHolder> CInstrumentOwners::Holders() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, which the caller reads without the lock.
    return claims_;
}

void CInstrumentOwners::Clear() {
    std::lock_guard lock(mutex_);
    claims_.clear();
}
