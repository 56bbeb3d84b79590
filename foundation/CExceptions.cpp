/*
 * Builds exception chains: a constructor starts a chain with its cause record, and AddException
 * appends each later layer's record after it.
 */
#include "foundation/CExceptions.h"

CExceptions::CExceptions(const std::string& message, const std::string& className, const std::string& file,
                         int line, int code) {
    AddException(message, className, file, line, code);
}

void CExceptions::AddException(const std::string& message, const std::string& className,
                               const std::string& file, int line, int code) {
    emplace_back(message, className, file, line, code);
}

CExceptions CExceptions::LineFault(const std::string& message, const std::string& className,
                                   const std::string& file, int line) {
    CExceptions e(message, className, file, line, 2);
    // The mark goes on the chain's only record, its cause, which isLineFault reads.
    e.front().setLineFault(true);
    return e;
}
