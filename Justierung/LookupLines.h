#pragma once
// The TAB-separated one-line forms that lookup points and column definitions take in the by-hand
// document file: a whole line read, split into fields, and texts kept within their field.

#include <istream>
#include <string>
#include <vector>

namespace justierung {

// The next line whole, whatever its length, without its line end (LF, or CR LF).
std::string ReadWholeLine(std::istream& in);
// The fields between TABs, from the left; a line ending in a TAB ends with an empty field.
std::vector<std::string> SplitAtTabs(const std::string& line);
// A text as one field: a TAB or line break inside it becomes a blank, so it can't shift the fields
// after it or start a line of its own.
std::string FieldText(std::string text);

} // namespace justierung
