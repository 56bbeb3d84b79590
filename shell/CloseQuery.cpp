#include "shell/CloseQuery.h"

#include "foundation/IMainWindowServices.h"

bool QueryClose(IMainWindowServices& window, const std::vector<std::function<bool()>>& framesCanClose) {
    const int found = window.GetCommState();
    window.SetCommState(8);
    bool canClose = true;
    for (const auto& frameCanClose : framesCanClose)
        canClose = frameCanClose() && canClose;
    if (!canClose)
        window.SetCommState(found);
    return canClose;
}
