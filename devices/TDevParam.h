#pragma once
// One entry of a parameter set: a register of the instrument and its value as text. A plain value,
// copied freely; it is also the record of the undo snapshot file.

#include "comm/enumCastType.h"
#include "comm/enumOrderID.h"

#include <cstdint>
#include <string>
#include <utility>

class TDevParam {
public:
    TDevParam() = default;
    TDevParam(enumOrderID orderId, std::string name, std::int32_t address, enumCastType castType,
              std::string value, bool readOnly, std::int32_t index, std::int32_t subIndex)
        : orderId(orderId), name(std::move(name)), address(address), castType(castType),
          value(std::move(value)), readOnly(readOnly), index(index), subIndex(subIndex) {}

    bool operator==(const TDevParam&) const = default;

    enumOrderID orderId = enumOrderID{0};
    // As the register set spells it, a leading "#" or "##" included.
    std::string name = "None";
    // The register's 16-bit address, widened.
    std::int32_t address = 0;
    enumCastType castType = enumCastType{0};
    // In a device's cache: "" not read yet, "-999999" invalidated after a whole-set write; in sets
    // read for the backup page also "N/A" (not compare-relevant) and "Error" (the read failed).
    std::string value;
    // Never written to an instrument.
    bool readOnly = false;
    // Lookup-table number (1 to the table count) of a per-table value, -1 none; a cache holds 0.
    std::int32_t index = -1;
    // PID-set number (0 to 4) of a per-set value, -1 none; a cache holds 0.
    std::int32_t subIndex = -1;
};
