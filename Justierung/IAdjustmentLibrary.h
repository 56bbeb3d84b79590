#pragma once
// The adjustment library as the engine reaches it: two calls, each taking one zero-terminated 8-bit
// text and answering 0 for success. After a successful adjust the library has left its output file
// beside the input file (the input path with its extension replaced by "fromDLL.xml"). Tests put in
// libraries that refuse or fail.

class IAdjustmentLibrary {
public:
    virtual ~IAdjustmentLibrary() = default;
    // 0: the password is accepted and the next adjust may run.
    virtual int setPassword(const char* password) = 0;
    // 0: the output file was written. The path is the input file's, 8-bit.
    virtual int adjust(const char* inputPath) = 0;
};
