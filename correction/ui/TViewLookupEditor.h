#pragma once
// The grid editor of a lookup document, embedded by every correction frame: the points as rows, the
// definitions shown as grid columns as columns, cell edits stored when they are committed, percent or
// absolute display, new and deleted lines, reset, the reference-device popup, column defaults from
// the column property view, the exports and the frames' new/open/save-as commands. The logic is
// CLookupEditorLogic; this frame paints its table and forwards the events.
//
// A TDocFrame, not a TView: its message map handles 2024 to 2031. The property view's 2024, 2025 (with
// its record) and 2031 arrive through that view's signal.

#include "correction/CLookupEditorLogic.h"
#include "foundation/ui/TDocFrame.h"
#include "foundation/ui/TKeyPressPairing.h"

#include <QPoint>

#include <memory>
#include <string>

class QAction;
class QMenu;
class QPushButton;
class QTableWidget;
class TDocLookup;
class TExportData;
class TRefDeviceList;
class TViewLookupEditProperty;

class TViewLookupEditor : public TDocFrame {
    Q_OBJECT
public:
    explicit TViewLookupEditor(QWidget* owner = nullptr);
    ~TViewLookupEditor() override;

    // Attaches the document (not owned) and registers the editor as its view.
    void SetDocument(TDocLookup* document);
    TDocLookup* GetDocument() const { return logic_.GetDocument(); }
    // Hides the editor and its column property view.
    void HideView();
    // The document goes: the editor forgets it.
    void DocumentDestroyed(TDocument& document) override;

    virtual void UpdateLanguage();
    virtual void UpdateView();
    virtual void HandleUpdate();
    virtual void HandleFileName(const TDocNotification& notification);
    virtual void HandleNew();
    virtual void HandleOpen();
    virtual void HandleSaveAs();
    virtual void HandleDefaultTaken(const TMsgLookupProperty& message);
    virtual void HandleColumnToggled(int wparam);

    // ---- operations the correction frames call
    void Button1Click();
    void Button2Click();
    void Aspercentage1Click();
    void AsAbsoluteValue1Click();
    void newline1Click();
    void deleteline1Click();
    void RefDevicePopupClick(QAction* item);
    void mnuExportAsTextFileClick();
    void mnuExportToClipboardClick();
    void mnuExportAsDatfileClick();
    void ImportRow1Click();
    // A cell edit was committed with this text.
    void OnSetEditText(int column, int row, const QString& text);
    // Chooses the popup for a cell (-1: outside the cells) as a right click does, without showing it.
    QMenu* OnContextPopup(int column, int row);
    void StringGrid1KeyUp(int key, Qt::KeyboardModifiers modifiers);
    void InsertPoint(double nominal);

    // While a correction frame measures, the grid is not edited: no typing, insert, delete, reset,
    // import, reference choice, column options, exports or new/open/save as (each refuses quietly).
    void SetEditingLocked(bool locked);
    bool IsEditingLocked() const { return locked_; }

    // Written by the correction frames (1 by hand, 0 against reference devices).
    void SetFixedColumnCount(int count) { logic_.SetFixedColumnCount(count); }
    CLookupEditorLogic& Logic() { return logic_; }
    TViewLookupEditProperty* PropertyView() const { return propertyView_; }
    TExportData& ExportData() const { return *export_; }

    QTableWidget* StringGrid1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* BInsert = nullptr;
    QPushButton* BDel = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Aspercentage1 = nullptr;
    QAction* AsAbsoluteValue1 = nullptr;
    QAction* newline1 = nullptr;
    QAction* deleteline1 = nullptr;
    QMenu* pmRefDevice = nullptr;
    QMenu* pmExport = nullptr;
    QAction* mnuExportAsTextFile = nullptr;
    QAction* mnuExportToClipboard = nullptr;
    QAction* mnuExportAsDatfile = nullptr;
    QAction* ImportRow1 = nullptr;

protected:
    void Dispatch(const TDocNotification& notification) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The grid from the logic's table.
    void PaintGrid();
    void ShowCell(int column, int row);
    void ShowChecks();
    void ShowPopupAt(const QPoint& position);
    // The captions of the reference devices, from the main window's list.
    std::vector<std::string> ReferenceCaptions();

    // The property view's 2024, 2025 (with its record) and 2031.
    void PropertyMessage(int message, int wparam, const TMsgLookupProperty* record);

    CLookupEditorLogic logic_;
    TViewLookupEditProperty* propertyView_ = nullptr; // a child window, deleted with the editor
    std::unique_ptr<TExportData> export_;
    // One reference-list frame per editor, made at the first reference popup; its popup is read
    // afresh at each click. Owned (it lives in a parentless host window of its own).
    TRefDeviceList* refList_ = nullptr;
    bool painting_ = false;
    bool locked_ = false;
    // Delete and Insert act on their release; only keys typed in the grid do.
    TKeyPressPairing gridKeys_;
};
