/*
 * Routes document notifications to the subclass's Dispatch on the frame's own thread and leaves
 * every document on destruction.
 */
#include "foundation/ui/TDocFrame.h"

#include <QThread>

TDocFrame::TDocFrame(QWidget* owner) : QFrame(owner) {}

TDocFrame::~TDocFrame() {
    DetachFromDocuments();
}

void TDocFrame::Notify(TDocNotification notification) {
    if (QThread::currentThread() == thread()) {
        Dispatch(notification);
        return;
    }
    // Never wait for the user-interface thread: it may be waiting for this worker.
    QMetaObject::invokeMethod(
        this, [this, notification = std::move(notification)] { Dispatch(notification); },
        Qt::QueuedConnection);
}

void TDocFrame::DestroyView() {
    // Another thread hands deletion to the frame's own event loop.
    if (QThread::currentThread() == thread())
        delete this;
    else
        deleteLater();
}

void TDocFrame::DefaultHandler(const TDocNotification&) {}
