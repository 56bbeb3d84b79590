#pragma once
// The base of the adjust tab's correction frames (by hand, against reference devices, from the
// production file). It owns one lookup document, shows it in the embedded lookup editor, keeps the
// operator name and date, offers the four actions that run in the process window (preview, process,
// undo, return to backup), joins its menu (New, Open, Save as) to the main window's menu bar while it
// is shown, and shows a point's deviation in a balloon. The decisions are CLutKorrekturLogic's.
//
// A subclass creates its document and hands it over with SetDocument (the frame owns it from then
// on). Subclasses that measure answer IsMeasuring: while a measurement runs the actions, the menu and
// the editor's grid editing stay disabled, CanClose answers false and HideFrame stops it first.
//
// The frame uses the installed main window (MainWindow()) for its menu and the communication timer,
// and the adjust tab's scheme picture given with SetSchemePicture.

#include "correction/CLutKorrekturLogic.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/ui/TDocFrame.h"

#include <QString>

#include <string>
#include <vector>

class IAdjustSchemePicture;
class QBoxLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TDocLookup;
class TFormProcess;
class TViewLookupEditor;

class TLutKorrektur : public TDocFrame {
    Q_OBJECT
public:
    explicit TLutKorrektur(QWidget* owner = nullptr);
    // Deletes the document (after the editor has left it).
    ~TLutKorrektur() override;

    TDocLookup* GetDocument() const { return document_; }
    TViewLookupEditor* Editor() const { return TViewLookupEditor1; }
    // The adjust tab's scheme picture, which the set-point check boxes change (not owned; may be null).
    void SetSchemePicture(IAdjustSchemePicture* picture) { schemePicture_ = picture; }
    IAdjustSchemePicture* SchemePicture() const { return schemePicture_; }

    // ---- The four actions' buttons: bit 0 preview, 1 process, 2 undo, 3 return to backup.
    void EnableButtons(int state);
    // Stores the button word and enables by it.
    void SetButtonState(int state);
    int ButtonState() const { return logic_.ButtonState(); }
    // Another table is shown: the buttons that act on a preview wait for one of this table.
    void TableReplaced();
    CLutKorrekturLogic& Logic() { return logic_; }

    // ---- Operations of the frame
    // True without a document; false while a measurement runs; else the document's QuerySave.
    virtual bool CanClose();
    // 2030: FileName shows the document's file name; the editor is attached to the document again.
    virtual void HandleFileName(const TDocNotification& notification);
    // 2024: the operator fields from the document.
    virtual void HandleUpdate();
    // Shows the frame and the editor, opens the document's file for the selected instrument, tells
    // every view, and merges the menu.
    virtual void ShowFrame();
    // Stops a running measurement, hides the frame and the editor, commits the document and removes
    // the menu.
    virtual void HideFrame();
    virtual void UpdateLanguage() = 0;
    // Whether a measurement runs (the measuring frames answer).
    virtual bool IsMeasuring() const { return false; }
    // Ends a running measurement as its Stop does.
    virtual void StopMeasurement() {}

    // "OperatorsName" and "CreationDate" of the document from the two edits.
    void ApplyOperatorFields();
    // The operator field shows the document's name; the placeholder "your name" the document keeps
    // for nobody is shown in the user's language (text 287), and that text entered is the placeholder
    // again.
    void ShowOperatorName();
    std::string EnteredOperatorName() const;
    // The date field shows a date of the files' form in the language's short form (the form it was
    // given in goes back into the document unless the user changes the date).
    void ShowDate(const std::string& fileText);
    // The date field and the operator field in the language of now, where the user is not typing.
    void ShowOperatorFieldsAgain();
    void OpNameExit();

    // ---- The menu (MnuLUT): New, Open and Save as go to the editor as 2026, 2027 and 2028.
    void new1Click();
    void open1Click();
    void save1Click();
    // The menu as it is merged (tests read it) and the owner text it is merged under.
    FrameMenu MnuLUT() const;
    std::string MenuOwner() const;
    bool IsMenuMerged() const { return menuMerged_; }

    // ---- Forwarders to the editor
    void TViewLookupEditor1Button1Click();
    void TViewLookupEditor1Button2Click();
    void TViewLookupEditor1mnuExportAsDatfileClick();
    void TViewLookupEditor1mnuExportToClipboardClick();

    // ---- The four actions
    void BtnPreviewClick();
    void BtnProcessClick();
    void BtnUndoClick();
    void btnReturnToBackupClick();

    // ---- The checks, on the editor's grid and the selected instrument
    bool CheckTable();
    bool CheckDeviceType();

    // ---- The deviation balloon
    void TViewLookupEditor1StringGrid1SelectCell(int column, int row);
    void TViewLookupEditor1StringGrid1MouseMove(int x, int y);
    void JvBalloonHint1Close();
    // The balloon's text while it is shown, else empty.
    QString BalloonText() const;

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* OpName = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* OpDate = nullptr;
    QLabel* LabelFilename = nullptr;
    QLabel* FileName = nullptr;
    QPushButton* BtnPreview = nullptr;
    QPushButton* BtnProcess = nullptr;
    QPushButton* BtnUndo = nullptr;
    QPushButton* btnReturnToBackup = nullptr;
    QLabel* Label3 = nullptr;
    TViewLookupEditor* TViewLookupEditor1 = nullptr;
    QWidget* PanelHintPos = nullptr;
    QLabel* JvBalloonHint1 = nullptr;

protected:
    // 2024 to HandleUpdate, 2030 to HandleFileName, the rest to DefaultHandler.
    void Dispatch(const TDocNotification& notification) override;
    void DocumentDestroyed(TDocument& document) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The subclass's document: the frame owns it from now on, is attached to it as a view and attaches
    // the editor to it.
    void SetDocument(TDocLookup* document);
    // Undo and Default follow the document's last and backup files (a document must be set).
    void ApplyFileButtons();
    // The captions of MnuLUT: the drop-down's text number (the items are 455, 456 and 457).
    void SetMenuText(int justieren) { menuText_ = justieren; }
    // Merges MnuLUT again (new captions, new enabling) when it is merged, or for the first time.
    void MergeMenu();
    void RemoveMenu();
    // While a measurement runs: the four actions, the menu, the editor's grid editing and its Spot
    // button are disabled; afterwards everything follows the button word again.
    void SetMeasuringLock(bool measuring);
    bool IsMeasuringLocked() const { return measuringLocked_; }
    // The document's "CalibrationMode" (0 without a document).
    int CalibrationMode() const;
    // The editor's grid as texts (row 0 the heading).
    std::vector<std::vector<std::string>> GridTexts() const;
    // Re-applies the editor's display mode (percent or absolute).
    void ReapplyDisplayMode();
    // The column of controls beside the editor; subclasses add theirs below the actions.
    QBoxLayout* SideLayout() const { return sideLayout_; }
    // The list box's rows: the header (name, date, file), then the table with the buttons' column.
    QBoxLayout* BoxLayout() const { return boxLayout_; }
    // The row above the editor holding the operator, date and file fields.
    QBoxLayout* HeaderLayout() const { return headerLayout_; }
    // Shows the process window modally and answers its result. Tests override it.
    virtual int ShowProcessWindow(TFormProcess& window);
    // Whether the language changed since UpdateLanguage last ran from ShowFrame.
    bool LanguageChangedSinceShown();

private:
    void RunAction(CLutKorrekturLogic::EAction action);

    TDocLookup* document_ = nullptr;
    CLutKorrekturLogic logic_;
    IAdjustSchemePicture* schemePicture_ = nullptr;
    QBoxLayout* sideLayout_ = nullptr;
    QBoxLayout* boxLayout_ = nullptr;
    QBoxLayout* headerLayout_ = nullptr;
    QTimer* balloonTimer_ = nullptr;
    int menuText_ = 255;
    bool menuMerged_ = false;
    bool measuringLocked_ = false;
    std::string shownLanguage_;
    std::string shownDate_;
};
