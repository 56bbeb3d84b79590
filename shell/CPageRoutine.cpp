#include "shell/CPageRoutine.h"

#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "shell/CMainTabs.h"
#include "shell/SProjectManager.h"

bool CPageRoutine::pcCtrlChanging() {
    if (!SProjectManager::GetInstance()->IsBusy())
        return true;
    Screen().showBalloonHint(kTabControlName, GetText(91), GetText(622), kBalloonMs);
    return false;
}

void CPageRoutine::ActivatePage(int page) {
    try {
        for (const Frame& frame : Frames)
            if (frame.visible && frame.visible() && frame.hide)
                frame.hide();
        if (page == tsParameter && Frames[kParameter].show)
            Frames[kParameter].show();
    } catch (...) {
        Screen().messageBox(GetText(105) + "\n" + GetText(106), GetText(23), MsgButtons::Ok, MsgIcon::None);
    }
}
