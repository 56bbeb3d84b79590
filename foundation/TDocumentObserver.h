#pragma once
// What a document sees of a view attached to it. The Qt views implement it; the core only notifies.
//
// The base remembers which documents list the view, so that a view leaves every document in its
// destructor and a dying document can tell its views to forget it: neither side is ever left
// holding a pointer to the other once one is gone.

#include "foundation/DocumentMessages.h"

#include <mutex>
#include <vector>

class TDocument;

class TDocumentObserver {
public:
    TDocumentObserver(const TDocumentObserver&) = delete;
    TDocumentObserver& operator=(const TDocumentObserver&) = delete;

    // A message from a document, on the thread that sent it. A view whose handlers belong to another
    // thread queues the copy there and returns at once.
    virtual void Notify(TDocNotification notification) = 0;
    // The document destroys the view (RemoveView, DeleteAllViews).
    virtual void DestroyView() = 0;
    // A document that lists this view is being destroyed; the view drops any pointer it keeps to it.
    virtual void DocumentDestroyed(TDocument& document) = 0;

protected:
    TDocumentObserver() = default;
    // Detaches from every document still listing the view.
    virtual ~TDocumentObserver();
    // The same, for implementations to call first thing in their destructor, before their own parts
    // are gone.
    void DetachFromDocuments();

private:
    friend class TDocument;
    void Attached(TDocument* document);
    void Forget(TDocument* document);

    std::mutex documentsMutex_; // documents_; never held while calling a document
    std::vector<TDocument*> documents_;
};
