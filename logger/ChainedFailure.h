#pragma once
// How the logger's operations that "turn every failure into a CExceptions" throw on what they caught:
// a CExceptions gets the operation's record appended, a library exception becomes a new chain whose
// message is the operation's message, a blank and the exception's own message, and anything else a
// new chain with the message for unknown failures. Call it inside a catch block.

#include <exception>
#include <string>

struct TFailureRecord {
    std::string message;        // the record's message, and the head of a library exception's
    std::string unknownMessage; // the message for a failure that is neither
    std::string className;
    std::string file;
    int line = 0;
};

[[noreturn]] void ThrowOnAsChain(std::exception_ptr caught, const TFailureRecord& record);
