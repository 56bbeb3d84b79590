#pragma once
// Whether a failure chain means the line to the instrument was lost: a reply missing, short or
// corrupt (a line fault), or an instrument no longer reachable at all (code 3, the port gone or the
// request not sent). Polling tells the two apart (a missed poll, an instrument switched off); an
// operation the user started reports both the same way, once, after the line-gone box.

#include "comm/CInterface.h"
#include "devices/CDeviceNew.h"
#include "foundation/CExceptions.h"

inline bool LineWasLost(const CExceptions& chain) {
    return chain.isLineFault() || (!chain.empty() && chain.getFirst().getCode() == 3);
}

// Whether the last request on the device's port got no reply (the line gone, silent or short): some
// writes report a reply that never came as false, as they do a refusal, and this tells the two apart.
inline bool LastReplyMissing(const CDeviceNew* device) {
    const CInterface* port = device ? device->getInterface() : nullptr;
    return port && (port->isLineGone() || port->getLastReplyVerdict() == TReplyVerdict::Silent ||
                    port->getLastReplyVerdict() == TReplyVerdict::Short);
}
