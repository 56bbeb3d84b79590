#include "shell/CatchPattern.h"

#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/ConversionMessage.h"
#include "platform/Trace.h"

#include <atomic>
#include <typeinfo>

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
