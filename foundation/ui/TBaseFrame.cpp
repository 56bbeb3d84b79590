/*
 * Gives the main-tab frames their shared behaviour: the document's "FileNameExt" as GroupBox1a's
 * title, saving through a dialog from the screen services, and the close question routed through
 * shown_. Name-change notifications reach UpdateCaption through Dispatch. DocumentDestroyed clears
 * document_, and every method here then finds no document and returns early or answers true.
 */
#include "foundation/ui/TBaseFrame.h"

#include "foundation/TDocument.h"

#include <QGroupBox>
#include <QLabel>

TBaseFrame::TBaseFrame(QWidget* owner) : TDocFrame(owner) {
    resize(785, 371);
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(205, 13, 569, 73);
    GroupBox1a = new QGroupBox(this);
    GroupBox1a->setObjectName("GroupBox1a");
    GroupBox1a->setGeometry(6, 8, 193, 358);
}

TBaseFrame::~TBaseFrame() = default;

void TBaseFrame::Dispatch(const TDocNotification& notification) {
    if (notification.message == WM_DOC_NAME_CHANGED)
        UpdateCaption();
    else
        DefaultHandler(notification);
}

void TBaseFrame::CreateViews() {}

bool TBaseFrame::CanClose() {
    if (!document_)
        return true;
    // The lambda checks document_ again instead of relying on the check above; a false answer from
    // QuerySaveIfModified keeps the frame from closing.
    return shown_.Settle(document_, [this] { return !document_ || document_->QuerySaveIfModified(); });
}

void TBaseFrame::HideFrame() {
    hide();
}

void TBaseFrame::ShowFrame() {
    show();
}

void TBaseFrame::UpdateCaption() {
    if (document_)
        GroupBox1a->setTitle(QString::fromStdString(document_->GetPropertyText("FileNameExt")));
}

void TBaseFrame::SaveDocumentAs() {
    if (!document_)
        return;
    SaveDialog1.fileName = document_->GetPropertyText("FileName");
    SaveDialog1.overwritePrompt = true;
    const auto chosen = Screen().saveFileDialog(SaveDialog1);
    if (!chosen)
        return;
    document_->SetFile(*chosen);
    // Marking the document modified before Commit makes the commit write even when nothing changed
    // since the last save.
    document_->SetModified(true);
    document_->Commit();
}

void TBaseFrame::SaveDocument() {
    if (!document_)
        return;
    // No file name yet: SaveDocumentAs asks for one instead.
    if (document_->GetPropertyText("FileName").empty()) {
        SaveDocumentAs();
        return;
    }
    document_->SetModified(true);
    document_->Commit();
}

void TBaseFrame::DocumentDestroyed(TDocument& document) {
    if (document_ == &document)
        document_ = nullptr;
}
