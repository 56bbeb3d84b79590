#include "shell/CatchPattern.h"

#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/ConversionMessage.h"
#include "platform/Trace.h"

#include <atomic>
#include <mutex>
#include <set>
#include <typeinfo>
#include <utility>

namespace {

// Touched on the user-interface thread; atomic because a worker's catch site reads it too.
std::atomic<int> openCount{0};

std::string describe(const CExceptions& chain) {
    std::string text;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        text += " | " + it->getMessage() + " (" + it->getClassName() + ", " + it->getFile() + ":" +
                std::to_string(it->getLine()) + ")";
    return text;
}

// The user messages on the screen (shown or queued, not yet closed), by caption and text. Written
// from workers and from the user-interface thread.
std::mutex userMessagesMutex;
std::set<std::pair<std::string, std::string>>& UserMessagesOnScreen() {
    static std::set<std::pair<std::string, std::string>> onScreen;
    return onScreen;
}

} // namespace

int ExceptionsWindowOpenCount() {
    return openCount.load();
}
void ExceptionsWindowCreated() {
    ++openCount;
}
void ExceptionsWindowDestroyed() {
    --openCount;
}

bool ShowInExceptionsWindow(const CExceptions& chain) {
    if (ExceptionsWindowOpenCount() >= 1) {
        platform::trace("error not shown, an exceptions window is open:" + describe(chain));
        return false;
    }
    Screen().showExceptionsWindow(chain);
    return true;
}

bool ShowInExceptionsWindow(const std::string& exceptionMessage) {
    if (ExceptionsWindowOpenCount() >= 1) {
        platform::trace("error not shown, an exceptions window is open: " + exceptionMessage);
        return false;
    }
    Screen().showExceptionsWindow(exceptionMessage);
    return true;
}

bool ShowUserMessage(const std::string& text, const std::string& caption) {
    const auto key = std::make_pair(caption, text);
    bool onScreen = false;
    {
        std::lock_guard lock(userMessagesMutex);
        onScreen = !UserMessagesOnScreen().insert(key).second;
    }
    if (onScreen) {
        platform::trace("message still on the screen, not shown again: " + caption + ": " + text);
        return false;
    }
    // Not under the lock: a screen without windows closes the notice at once.
    Screen().showNotice(text, caption, [key] {
        std::lock_guard lock(userMessagesMutex);
        UserMessagesOnScreen().erase(key);
    });
    return true;
}

void ShowCaughtException(std::exception_ptr caught, const std::string& handlerClass, const std::string& file,
                         int line) {
    try {
        try {
            std::rethrow_exception(caught);
        } catch (const CExceptions& chain) {
            ShowInExceptionsWindow(chain);
        } catch (const EConvertError& e) {
            ShowInExceptionsWindow(ConversionMessage(e));
        } catch (const std::exception& e) {
            ShowInExceptionsWindow(std::string(e.what()));
        } catch (...) {
            ShowInExceptionsWindow(CExceptions(GetText(481), handlerClass, file, line, 0));
        }
    } catch (...) {
        // Showing the error failed as well (no memory, the text table): nothing is left to show it with.
        platform::trace("an error could not be shown in " + handlerClass);
    }
}

std::string AppExceptionText(const std::string& exceptionClass, const std::string& message,
                             const std::string& senderClass) {
    return GetText(123) + exceptionClass + "->" + GetText(124) + message +
           "->Stack-Trace:" + "Sender:" + senderClass;
}
