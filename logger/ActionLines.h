#pragma once
// The line form that action and major-action lines share: a key, then fields each ended by ":".

#include <istream>
#include <string>
#include <vector>

// Reads one line and returns its pieces between colons after the first colon (the key before it is
// dropped); a text that holds a colon itself shifts the fields after it.
std::vector<std::string> ReadActionLineFields(std::istream& in);
// A flag field: any integer other than 0 is true; a missing field is false.
bool ActionLineFlag(const std::vector<std::string>& fields, std::size_t index);
