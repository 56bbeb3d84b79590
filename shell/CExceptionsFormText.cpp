/*
 * Builds the exceptions window's texts for three cases, a program chain, a bare library message or
 * no error, filling summary and detail lines once; ClipboardText only joins the details.
 */
#include "shell/CExceptionsFormText.h"

#include "foundation/SLanguageManager.h"

CExceptionsFormText CExceptionsFormText::ForChain(const CExceptions& chain) {
    CExceptionsFormText text;
    if (chain.empty()) {
        text.summary = GetText(218);
        return text;
    }
    // The chain's back is its newest record.
    text.summary = chain.back().getMessage() + " (" + chain.back().getClassName() + ")";
    const int n = static_cast<int>(chain.size());
    // Walking from the back numbers the newest record 1: with three records the front one is 3.
    for (int i = n - 1; i >= 0; --i) {
        const CException& record = chain[static_cast<std::size_t>(i)];
        text.detailLines.push_back(std::to_string(n - i) + ". Exception:");
        text.detailLines.push_back("Message: " + record.getMessage());
        text.detailLines.push_back("Class: " + record.getClassName());
        text.detailLines.push_back("File: " + record.getFile());
        text.detailLines.push_back("Line: " + std::to_string(record.getLine()));
        text.detailLines.push_back(std::string(24, '-'));
    }
    return text;
}

CExceptionsFormText CExceptionsFormText::ForMessage(const std::string& exceptionMessage) {
    CExceptionsFormText text;
    text.summary = exceptionMessage;
    text.detailLines.push_back(GetText(219));
    return text;
}

CExceptionsFormText CExceptionsFormText::ForNothing() {
    CExceptionsFormText text;
    text.summary = GetText(220);
    return text;
}

std::string CExceptionsFormText::ClipboardText() const {
    std::string clip;
    for (const std::string& line : detailLines)
        clip += line + "\r\n";
    return clip;
}
