/*
 * Each constructor turns on the hourglass or stops polling, and the matching destructor undoes it
 * when the scope ends.
 */
#include "params/PageScopes.h"

#include "foundation/IScreenServices.h"
#include "shell/SProjectManager.h"

CPageHourglass::CPageHourglass() {
    Screen().setHourglass(true);
}

CPageHourglass::~CPageHourglass() {
    Screen().setHourglass(false);
}

CPollingPause::CPollingPause() {
    SProjectManager::GetInstance()->SetCommState(kIdle);
}

CPollingPause::~CPollingPause() {
    SProjectManager::GetInstance()->SetCommState(kPolling);
}
