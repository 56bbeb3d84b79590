/*
 * Stops polling, asks every frame whether the window may close, traces each frame that refuses,
 * and puts back the communication state it found when any frame refuses.
 */
#include "shell/CloseQuery.h"

#include "foundation/IMainWindowServices.h"
#include "platform/Trace.h"

bool QueryClose(IMainWindowServices& window, const std::vector<TCloseFrame>& frames) {
    const int found = window.GetCommState();
    window.SetCommState(8);
    bool canClose = true;
    for (const TCloseFrame& frame : frames) {
        const bool frameCanClose = frame.canClose();
        if (!frameCanClose)
            platform::trace("closing the program refused by " + frame.name);
        canClose = frameCanClose && canClose;
    }
    // When closing goes ahead, the state stays 8, so polling remains stopped.
    if (!canClose)
        window.SetCommState(found);
    return canClose;
}
