#pragma once
// What a caught failure says of itself, for a page's memo or the trace: a chain's cause, a library
// exception's what(); empty for anything else.

#include <exception>
#include <string>

std::string CaughtMessage(std::exception_ptr caught);
