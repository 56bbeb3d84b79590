#include "foundation/CExceptions.h"

CExceptions::CExceptions(const std::string& message, const std::string& className, const std::string& file,
                         int line, int code) {
    AddException(message, className, file, line, code);
}

void CExceptions::AddException(const std::string& message, const std::string& className,
                               const std::string& file, int line, int code) {
    emplace_back(message, className, file, line, code);
}
