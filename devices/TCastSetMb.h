#pragma once
// One row of the cast-type table: how many 16-bit registers a cast type takes. The table is fixed
// in code; every device installs its own copy when it loads a register set.

#include "comm/enumCastType.h"

#include <cstdint>
#include <map>

struct TCastSetMb {
    enumCastType castType = enumCastType{0};
    std::uint16_t registerCount = 0;
};

// The register count of cast types 1 to 18; 0 for anything else, the list forms included (their
// count is the request's).
std::uint16_t CastRegisterCount(enumCastType castType);

// The whole table, cast types 1 to 18, as a device holds it.
std::map<enumCastType, TCastSetMb> CastTypeTable();
