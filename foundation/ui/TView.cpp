/*
 * Keeps a non-owned document pointer that SetDocument sets and DocumentDestroyed clears, and turns
 * update and name-change notifications into UpdateView calls, the name change also retitling the
 * frame.
 */
#include "foundation/ui/TView.h"

#include "foundation/TDocument.h"

TView::TView(QWidget* owner) : TDocFrame(owner) {
    resize(320, 240);
}

TView::~TView() = default;

void TView::SetDocument(TDocument* document) {
    document_ = document;
}

TDocument* TView::GetDocument() {
    return document_;
}

void TView::Dispatch(const TDocNotification& notification) {
    switch (notification.message) {
    case WM_DOC_UPDATE:
        HandleUpdate(notification);
        break;
    case WM_DOC_NAME_CHANGED:
        HandleFileName(notification);
        break;
    default:
        DefaultHandler(notification);
        break;
    }
}

void TView::HandleUpdate(const TDocNotification&) {
    UpdateView();
}

void TView::HandleFileName(const TDocNotification& notification) {
    // The new name comes in the notification itself, not from the document.
    setWindowTitle(QString::fromStdString(notification.Text()));
    UpdateView();
}

void TView::ApplyChanges() {
    // Without a document nothing is marked modified.
    if (document_)
        document_->SetModified(true);
}

void TView::UpdateView() {}

void TView::ShowView() {
    show();
    // Texts are set each time the view is shown, not once at creation.
    UpdateLanguage();
}

void TView::HideView() {
    hide();
}

void TView::DocumentDestroyed(TDocument& document) {
    if (document_ == &document)
        document_ = nullptr;
}
