#pragma once
// A device as the first-series port and protocol see it: a register map's cast types by order ID
// and an unlock that is counted and, when a test gives it one, runs an exchange of its own.

#include "comm/IInterfaceOwner.h"

#include <functional>
#include <map>

class FakeInterfaceOwner : public IInterfaceOwner {
public:
    bool unlock() override;
    enumCastType getCastType(enumOrderID id) override;

    std::map<enumOrderID, enumCastType> castTypes;
    // Runs inside unlock(), e.g. writing the access code through the port.
    std::function<void()> onUnlock;
    int unlocks = 0;
};
