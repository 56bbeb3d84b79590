#pragma once
// The base of the main-tab frames: shows its document's name in GroupBox1a, saves the document
// (asking for a file through the screen seam) and asks before the program closes. The concrete frame
// creates and deletes the document and attaches itself or its views to it in CreateViews.

#include "foundation/CShownDocument.h"
#include "foundation/IScreenServices.h"
#include "foundation/ui/TDocFrame.h"

class QGroupBox;
class QLabel;
class TDocument;

class TBaseFrame : public TDocFrame {
    Q_OBJECT
public:
    explicit TBaseFrame(QWidget* owner = nullptr);
    ~TBaseFrame() override;

    virtual std::string GetTitle() = 0;
    virtual void CreateViews();
    // True without a document; else the document's QuerySave, asking only when it is modified; false
    // while a question about it stands or an Open, a close or a leave of it is under way.
    virtual bool CanClose();
    virtual void HideFrame();
    virtual void ShowFrame();
    virtual void UpdateLanguage() = 0;
    // GroupBox1a shows the document's "FileNameExt".
    virtual void UpdateCaption();
    // Asks for a file (proposing the document's name); on OK sets it, marks modified and commits.
    virtual void SaveDocumentAs();
    // Without a name: SaveDocumentAs; else writes the file even when nothing changed.
    virtual void SaveDocument();

    TDocument* GetDocument() const { return document_; }
    void DocumentDestroyed(TDocument& document) override;

    QLabel* Image1 = nullptr;
    QGroupBox* GroupBox1a = nullptr;
    FileDialogOptions SaveDialog1;
    FileDialogOptions OpenDialog1;

protected:
    // WM_DOC_NAME_CHANGED to UpdateCaption, the rest to DefaultHandler.
    void Dispatch(const TDocNotification& notification) override;

    TDocument* document_ = nullptr;
    // Every Open, close and leave of the shown document runs through it.
    CShownDocument shown_;
};
