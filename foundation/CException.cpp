/*
 * Stores the record's fields; the line-fault mark starts false until setLineFault sets it.
 */
#include "foundation/CException.h"

#include <utility>

CException::CException(std::string message, std::string className, std::string file, int line, int code)
    : message_(std::move(message)), className_(std::move(className)), file_(std::move(file)), line_(line),
      code_(code) {}
