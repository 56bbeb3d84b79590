#pragma once
// The access code that unlocks a first-series instrument for writes. It lives in the settings store
// (section "Programm", key "DeviceAccessCode"), is never written by the program and is a secret:
// frames carrying it are masked in the monitor, and no trace line, error text or cache entry holds it.

#include <cstdint>

namespace drivers {

inline constexpr std::int32_t kDefaultDeviceAccessCode = 746190253;

// The stored code, or the default when there is no main window, no such key or no number there.
std::int32_t DeviceAccessCode();

} // namespace drivers
