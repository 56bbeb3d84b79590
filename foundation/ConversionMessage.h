#pragma once
// What a failed number conversion says to the user: the integer and floating-point refusals in the
// user's language with the offending text filled in; any other conversion error as its message says.

#include <string>

class EConvertError;

std::string ConversionMessage(const EConvertError& error);
