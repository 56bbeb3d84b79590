#pragma once
// What a property row's logic (CPropertyRow) needs of the frame that shows it: the controls, and the
// parent window that the row reports to with numbered window messages. The Qt frame implements it;
// tests record what reaches it.

#include "foundation/DocumentMessages.h"

class CPropertyRow;

class IPropertyRowFrame {
public:
    virtual ~IPropertyRowFrame() = default;

    // Puts the row's state into the controls. Runs while the row's events are off, so whatever the
    // controls report meanwhile is ignored.
    virtual void ShowControls(const CPropertyRow& row) = 0;
    // A message the parent handles before the call returns; record is the 2025 record (valid during
    // the call only), nullptr for the other messages.
    virtual void SendToParent(int message, int wparam, const TMsgLookupProperty* record) = 0;
    // A message queued for the parent; it is handled after the caller is back in the event loop.
    virtual void PostToParent(int message, int wparam) = 0;
};
