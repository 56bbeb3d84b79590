/*
 * Guards replacing, closing and leaving the shown document. Free refuses while a command is under
 * way or the document's question is open. Open and Settle raise busy_ for their whole run, so any
 * second command started from a nested event loop is refused.
 */
#include "foundation/CShownDocument.h"

#include "foundation/ScopeExit.h"
#include "foundation/TDocument.h"
#include "platform/Trace.h"

bool CShownDocument::Free(const TDocument* shown) const {
    if (busy_) {
        platform::trace(
            "CShownDocument: a command while another one on the shown document is under way is refused");
        return false;
    }
    if (shown && shown->QuestionOpen()) {
        platform::trace("CShownDocument: a question about the shown document is open: replacing or closing "
                        "it is refused");
        return false;
    }
    return true;
}

bool CShownDocument::Open(const TDocument* shown, const TOpenSteps& steps) {
    if (!Free(shown))
        return false;
    // Raised before any step, since the save question or the file dialog may run an event loop
    // that starts another command.
    const FlagScope busy(busy_);
    if (steps.mayGo && !steps.mayGo())
        return false;
    const std::optional<std::string> file = steps.chooseFile();
    if (!file)
        return false;
    return steps.take(*file);
}

bool CShownDocument::Settle(const TDocument* shown, const std::function<bool()>& settle) {
    if (!Free(shown))
        return false;
    const FlagScope busy(busy_);
    return settle();
}
