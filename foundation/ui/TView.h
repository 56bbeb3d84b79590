#pragma once
// The base of every view of a document: a frame holding one document pointer (not owned) that
// refreshes on WM_DOC_UPDATE and shows the new name on WM_DOC_NAME_CHANGED. Subclasses add their
// controls, set their texts in UpdateLanguage and refresh them in UpdateView.

#include "foundation/ui/TDocFrame.h"

class TDocument;

class TView : public TDocFrame {
    Q_OBJECT
public:
    explicit TView(QWidget* owner = nullptr);
    ~TView() override;

    virtual void SetDocument(TDocument* document);
    virtual TDocument* GetDocument();
    virtual void HandleUpdate(const TDocNotification& notification);
    virtual void UpdateLanguage() = 0;
    // The frame's caption becomes the name the message carries.
    virtual void HandleFileName(const TDocNotification& notification);
    // Takes pending edits into the document; the base only marks it modified.
    virtual void ApplyChanges();
    virtual void UpdateView();

    // Shows the view, then sets its texts.
    void ShowView();
    void HideView();

    void DocumentDestroyed(TDocument& document) override;

protected:
    // WM_DOC_UPDATE to HandleUpdate, WM_DOC_NAME_CHANGED to HandleFileName, the rest to DefaultHandler.
    void Dispatch(const TDocNotification& notification) override;

private:
    TDocument* document_ = nullptr;
};
