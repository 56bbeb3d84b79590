#pragma once
// The program's exception type, thrown by value: the records of every layer a failure passed, the
// cause at index 0 and the outermost layer that handled it last. A layer that catches one appends
// its own record with code 0 and throws a copy on.

#include "foundation/CException.h"
#include "foundation/ErrorOrigin.h"

#include <string>
#include <vector>

class CExceptions : public std::vector<CException> {
public:
    CExceptions(const std::string& message, const std::string& className, const std::string& file, int line,
                int code);
    CExceptions(const CExceptions&) = default;
    CExceptions& operator=(const CExceptions&) = default;
    CExceptions(CExceptions&&) = default;
    CExceptions& operator=(CExceptions&&) = default;
    virtual ~CExceptions() = default;

    void AddException(const std::string& message, const std::string& className, const std::string& file,
                      int line, int code);
    // The cause: the record of the layer that raised the failure.
    const CException& getFirst() const { return front(); }
    // Whether the cause is a line fault (a reply missing, short or failing its check).
    bool isLineFault() const { return !empty() && front().isLineFault(); }
    // A code-2 chain whose cause is marked as a line fault.
    static CExceptions LineFault(const std::string& message, const std::string& className,
                                 const std::string& file, int line);
};
