#pragma once
// Text is UTF-8 inside the program; instrument bytes and 8-bit files are Windows-1252.

#include <string>
#include <string_view>

namespace platform {

std::string cp1252ToUtf8(std::string_view bytes);
// Characters that Windows-1252 lacks become the replacement byte.
std::string utf8ToCp1252(std::string_view text, char replacement = '?');

} // namespace platform
