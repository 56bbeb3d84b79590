/*
 * Records which documents list this view so it can leave each on destruction; TDocument keeps the
 * record through Attached and Forget.
 */
#include "foundation/TDocumentObserver.h"

#include "foundation/TDocument.h"

#include <algorithm>

TDocumentObserver::~TDocumentObserver() {
    DetachFromDocuments();
}

void TDocumentObserver::DetachFromDocuments() {
    std::vector<TDocument*> documents;
    {
        std::lock_guard lock(documentsMutex_);
        // The list is taken out under the lock, so DetachView runs with the mutex released.
        documents.swap(documents_);
    }
    for (TDocument* document : documents)
        document->DetachView(this);
}

void TDocumentObserver::Attached(TDocument* document) {
    std::lock_guard lock(documentsMutex_);
    if (std::find(documents_.begin(), documents_.end(), document) == documents_.end())
        documents_.push_back(document);
}

void TDocumentObserver::Forget(TDocument* document) {
    std::lock_guard lock(documentsMutex_);
    std::erase(documents_, document);
}
