#pragma once
// What the first-series port and protocol need of the device that owns them: an instrument that
// refuses a register with exception 128 wants its access code again, and the live-value record is
// decoded by the cast types of the device's own register map. Only the device knows either. The
// device base implements this; tests use a fake.

#include "comm/enumCastType.h"
#include "comm/enumOrderID.h"

class IInterfaceOwner {
public:
    virtual ~IInterfaceOwner() = default;

    // Writes the access code to the instrument through the owner's own port; true on success.
    virtual bool unlock() = 0;
    // The cast type of the order ID's register in the device's register map; 0 when it has none.
    virtual enumCastType getCastType(enumOrderID id) = 0;
};
