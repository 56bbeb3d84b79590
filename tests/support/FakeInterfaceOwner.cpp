/*
 * Counts each unlock and runs its optional hook; an unmapped order ID yields cast type 0.
 */
#include "support/FakeInterfaceOwner.h"

bool FakeInterfaceOwner::unlock() {
    ++unlocks;
    if (onUnlock)
        onUnlock();
    return true;
}

enumCastType FakeInterfaceOwner::getCastType(enumOrderID id) {
    const auto it = castTypes.find(id);
    return it == castTypes.end() ? enumCastType{0} : it->second;
}
