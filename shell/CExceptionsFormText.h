#pragma once
// What the exceptions window shows: a one-line summary and the chain, record by record, newest
// first, six lines per record. The record's code is not shown.

#include "foundation/CExceptions.h"

#include <string>
#include <vector>

class CExceptionsFormText {
public:
    // The program's chain: the newest record's message and class as summary (text 218 when empty).
    static CExceptionsFormText ForChain(const CExceptions& chain);
    // A library exception: its message as summary, text 219 as details.
    static CExceptionsFormText ForMessage(const std::string& exceptionMessage);
    // No error given at all: text 220.
    static CExceptionsFormText ForNothing();

    std::string summary;
    std::vector<std::string> detailLines;

    // The detail lines for the clipboard, each ended by CR LF.
    std::string ClipboardText() const;
};
