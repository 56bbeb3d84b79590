/*
 * Lets pending events run, wrapped in the installed rule when on the user-interface thread.
 */
#include "foundation/LetEventsRun.h"

#include "foundation/IScreenServices.h"

#include <utility>

namespace {

// Built on first use, so setting a rule never depends on static initialization order.
EventsPassRule& Rule() {
    static EventsPassRule rule;
    return rule;
}

} // namespace

void SetEventsPassRule(EventsPassRule rule) {
    Rule() = std::move(rule);
}

void LetEventsRun() {
    IScreenServices& screen = Screen();
    if (!screen.isUiThread() || !Rule()) {
        screen.processEvents();
        return;
    }
    Rule()([&screen] { screen.processEvents(); });
}
