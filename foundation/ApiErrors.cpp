/*
 * Formats and shows the reports of failed system calls through the screen and main-window
 * services. ReportApiError switches off the communication timer around its message box.
 * CheckApiResult builds a text from errno and its system text, traces it, and asks whether to
 * continue, where No ends the process.
 */
#include "foundation/ApiErrors.h"

#include "foundation/IScreenServices.h"
#include "platform/Trace.h"
#include "foundation/IMainWindowServices.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// printf into a string of the size the text needs.
std::string format(const char* fmt, ...) {
    // vsnprintf runs twice, first to measure and then to write, and va_copy is needed because the
    // first pass uses up its argument list. A negative or zero size gives "".
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    int size = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out;
    if (size > 0) {
        std::vector<char> buf(static_cast<std::size_t>(size) + 1);
        std::vsnprintf(buf.data(), buf.size(), fmt, args);
        out.assign(buf.data(), static_cast<std::size_t>(size));
    }
    va_end(args);
    return out;
}

// Breaks lines at blanks so that none is longer than `width` (a longer word keeps its own line).
std::string wrap(const std::string& text, std::size_t width) {
    std::string out;
    std::size_t lineLength = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(' ', pos);
        std::string word = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (lineLength > 0 && lineLength + 1 + word.size() > width) {
            out += '\n';
            lineLength = 0;
        } else if (lineLength > 0) {
            out += ' ';
            ++lineLength;
        }
        out += word;
        lineLength += word.size();
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    return out;
}

} // namespace

std::string SystemErrorText(int errorCode) {
    char buf[256] = {};
    // The GNU strerror_r returns its text, in buf or elsewhere.
    const char* text = strerror_r(errorCode, buf, sizeof buf);
    std::string result = text ? text : "";
    // An "Unknown error" text counts as none, which makes CheckApiResult take its fallback text.
    if (result.rfind("Unknown error", 0) == 0)
        return {};
    if (auto cut = result.find_first_of("\r\n"); cut != std::string::npos)
        result.erase(cut);
    return result;
}

void ReportApiError(const std::string& operation, int errorCode) {
    // The timer switch is queued by the main window when it comes from a worker.
    IMainWindowServices* window = MainWindow();
    // The timer is switched back on only when it was on before the box.
    bool timerWasOn = window && window->isCommTimerEnabled();
    if (window)
        window->setCommTimerEnabled(false);
    std::string text = format("WARNING:  %s Failed with the following error: \n%s", operation.c_str(),
                              SystemErrorText(errorCode).c_str());
    Screen().messageBox(text, "Application Error", MsgButtons::Ok, MsgIcon::Error);
    if (window && timerWasOn)
        window->setCommTimerEnabled(true);
}

bool CheckApiResult(bool ok, const std::string& operation) {
    if (ok)
        return true;
    // errno is read first, before the formatting and tracing calls that follow can change it.
    int error = errno;
    std::string text =
        format("%s: Error %d from %s on line %d:\n", "GlobalFunctions", error, operation.c_str(), 1189);
    std::string systemText = SystemErrorText(error);
    if (!systemText.empty())
        text += wrap(systemText, 40);
    else
        text += format("Unable to obtain error message text! \n%s: Error %d from %s on line %d",
                       "GlobalFunctions", error, "FormatMessage", 1168);
    text += "\n\nContinue execution?";
    platform::trace("Console API Error: " + text);
    MsgResult answer =
        Screen().messageBox(text, "Console API Error", MsgButtons::YesNo, MsgIcon::Warning, MsgResult::Yes);
    if (answer == MsgResult::No) {
        // std::_Exit runs no destructors or atexit handlers, so the output streams are flushed by
        // hand first.
        std::fflush(nullptr);
        std::_Exit(1);
    }
    return false;
}
