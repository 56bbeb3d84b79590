#pragma once
// A frame that listens to documents. Notifications are handled on the frame's own (user-interface)
// thread: one that arrives from a worker is re-posted there as a queued call carrying its copy, and
// the worker goes on at once. A queued call for a frame destroyed meanwhile is dropped.
// The observer is a virtual base: a view that also implements a core view interface (the backup
// page's grid) stays one observer of its document.

#include "foundation/TDocumentObserver.h"

#include <QFrame>

class TDocFrame : public QFrame, public virtual TDocumentObserver {
    Q_OBJECT
public:
    explicit TDocFrame(QWidget* owner = nullptr);
    // Leaves every document first, so no worker reaches a half-destroyed frame.
    ~TDocFrame() override;

    void Notify(TDocNotification notification) final;
    // Deleted at once on the user-interface thread, later when asked from elsewhere.
    void DestroyView() final;

protected:
    // The frame's message map, on the user-interface thread.
    virtual void Dispatch(const TDocNotification& notification) = 0;
    // Where a message map sends what it does not handle itself; ignores it.
    virtual void DefaultHandler(const TDocNotification& notification);
};
