#pragma once
// The password the adjustment library is opened with. It lives in the settings store (section
// "Just", key "AdjustPassword"), is never written by the program and is a secret: no trace line,
// error text, file or screen holds it.

#include <string>

namespace justierung {

inline constexpr const char* kDefaultAdjustPassword = "prul5093";

// The stored password, or the default when there is no main window or no such key.
std::string AdjustmentPassword();

} // namespace justierung
