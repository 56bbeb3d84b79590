#pragma once
// One register of one firmware version as the register file or the device database describes it;
// a device's register map files these under their order ID. A plain value, copied freely.

#include "comm/enumCastType.h"
#include "comm/enumOrderID.h"

#include <cstdint>
#include <string>

struct TRegisterSetMb {
    // Equals the key the record is filed under.
    enumOrderID orderId = enumOrderID{0};
    // The parameter's key name exactly as the file or database spells it.
    std::string registerName;
    // The first holding register.
    std::uint16_t registerAddress = 0;
    // As the file or database states it, even where it differs from the cast type's own count:
    // nothing derives or corrects it.
    std::uint16_t registerCount = 0;
    enumCastType castType = enumCastType{0};
    // Read when a whole parameter set is read from the instrument; otherwise the set holds "N/A".
    bool compareRelevant = false;
    // A parameter set never writes it to the instrument.
    bool readOnly = false;
};
