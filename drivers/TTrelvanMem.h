#pragma once
// One entry of the second-series memory map: where a parameter lies in the instrument's EEPROM image
// and how its bytes are decoded. The driver decodes the bulk-read image by these entries.

#include "comm/enumCastType.h"
#include "comm/enumOrderID.h"

#include <cstdint>

struct TTrelvanMem {
    TTrelvanMem(enumOrderID orderId, enumCastType castType, std::int32_t eepromAddress)
        : orderId(orderId), castType(castType), eepromAddress(eepromAddress) {}

    enumOrderID orderId;
    enumCastType castType;
    // Byte offset in the image.
    std::int32_t eepromAddress;
};
