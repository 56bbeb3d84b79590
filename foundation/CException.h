#pragma once
// One error record of a CExceptions chain: what failed, who reported it, where, and its code
// (0 general, 2 reception incomplete or a Modbus exception reply, 3 sending incomplete,
// 8 a lookup table not confirmed by the instrument). A code-2 record may also be marked as a line
// fault: the reply was missing, short or corrupt, as opposed to the instrument refusing the request.
// Callers that scan or restore take a line fault for "nothing answers here", polling for a missed poll.

#include <string>

class CException {
public:
    CException(std::string message, std::string className, std::string file, int line, int code);
    virtual ~CException() = default;
    CException(const CException&) = default;
    CException& operator=(const CException&) = default;
    CException(CException&&) = default;
    CException& operator=(CException&&) = default;

    std::string getMessage() const { return message_; }
    std::string getClassName() const { return className_; }
    std::string getFile() const { return file_; }
    int getLine() const { return line_; }
    int getCode() const { return code_; }
    bool isLineFault() const { return lineFault_; }
    void setLineFault(bool lineFault) { lineFault_ = lineFault; }

private:
    std::string message_;
    std::string className_;
    std::string file_;
    int line_;
    int code_;
    bool lineFault_ = false;
};
