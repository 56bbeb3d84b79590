#pragma once
// The lookup editor without the screen: the grid of a lookup document as a table of texts (row 0 the
// header, one row per point, one column per definition shown as a grid column), the key name behind
// each grid column, the percent or absolute display, what a cell edit stores, which popup a right
// click opens, new and deleted lines, column defaults, the new/open/save-as commands and the frame
// every export runs in. The Qt view (correction/ui/TViewLookupEditor) paints the table and forwards
// its events here. User-interface thread only.

#include "foundation/CShownDocument.h"
#include "foundation/DocumentMessages.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TDocLookup;
class TListElement;

class CLookupEditorLogic {
public:
    enum class EPopup { Export, Row, RefDevice };
    enum class EKeyAction { None, NewLine, DeleteLine };
    enum class EExport { TextFile, Clipboard, DatFile };

    // What a right click opens and what the menus show.
    struct TPopupChoice {
        EPopup popup = EPopup::Export;
        bool datFileVisible = false;
        // The import item's visibility; nothing when the click missed the cells (it stays as it was).
        std::optional<bool> importVisible;
    };

    // One item of the reference-device popup: a heading without handler, then one per device.
    struct TMenuItem {
        std::string caption;
        std::string hint; // "column;row" of the clicked cell
        bool handled = true;
    };

    void SetDocument(TDocLookup* document);
    TDocLookup* GetDocument() const { return document_; }
    // The open and save dialogs' initial folder (the document's DefaultFilePath when attached).
    const std::string& DialogFolder() const { return dialogFolder_; }

    // ---- the table
    int ColCount() const { return colCount_; }
    int RowCount() const { return rowCount_; }
    int FixedCols() const { return fixedCols_; }
    int FixedRows() const { return fixedRows_; }
    // "" outside the table.
    std::string Cell(int column, int row) const;
    // The key name behind a grid column ("" beyond the keys known).
    std::string ColumnKey(int column) const;
    const std::vector<std::string>& ColumnKeys() const { return keys_; }
    int CurrentRow() const { return currentRow_; }
    void SetCurrentRow(int row) { currentRow_ = row; }
    // Applied at every rebuild (the correction by hand keeps its first column fixed).
    void SetFixedColumnCount(int count) { fixedColumnCount_ = count; }
    int GetFixedColumnCount() const { return fixedColumnCount_; }

    // The header row again, in the current language.
    void RewriteHeader();
    // The whole table from the document (message 2024).
    void Rebuild();
    // A cell edit committed with this text (a number with either separator; a text that is no number
    // shows the conversion box once and counts as 0). Returns the grid column of the Error cell it
    // rewrote, if any.
    std::optional<int> SetEditText(int column, int row, const std::string& text);
    // The text of the point's column as the grid and the text export show it. A deviation needs both
    // flows: with a Reference or DUT of 0 the Error column is empty, never a number left from earlier
    // values or one divided by zero.
    static std::string PointText(const TListElement& point, int column);

    // ---- display
    bool IsPercent() const { return percent_; }
    bool IsAbsolute() const { return absolute_; }
    void Aspercentage1Click();
    void AsAbsoluteValue1Click();

    // ---- the right click
    // Which popup the click at the cell opens (-1: outside the cells); a click on a Nominal cell makes
    // its row current. deviceDatPath: "Produktion"/"DeviceDatPath" of the settings.
    TPopupChoice ChoosePopup(int column, int row, const std::string& deviceDatPath);
    int ClickedColumn() const { return clickedColumn_; }
    int ClickedRow() const { return clickedRow_; }
    // The reference-device popup for the devices' captions.
    std::vector<TMenuItem> RefDeviceMenu(const std::vector<std::string>& captions) const;
    // A device chosen: its caption (the menu's first "&" taken out) goes into the cell of the hint as a
    // typed entry would. Returns the cell's column and row, or nothing for a hint naming no cell.
    std::optional<std::pair<int, int>> RefDeviceChosen(const std::string& caption, const std::string& hint);
    // "Produktion"/"DeviceDatPath" of the main window's settings ("0" without them).
    static std::string DeviceDatPath();

    // ---- lines
    // Key codes: 46 Delete (with Shift: delete the line), 45 Insert (a new line, any modifiers).
    static EKeyAction KeyUp(int key, bool shift);
    // A point with the nominal value as typed in the current display, at its place in the falling order
    // of the nominal values (after equal ones); its row becomes the current one.
    void InsertPoint(double nominal);
    // Deletes the current row's point while more than one remains; whether it did.
    bool DeleteLine();
    void Reset();
    // The unit the new-line entry shows ("Nominal"'s).
    std::string NominalUnit() const;

    // ---- messages of the property view
    void DefaultTaken(const TMsgLookupProperty& message);
    void ColumnToggled(int wparam);

    // ---- commands of the correction frames (through the screen seam's dialogs)
    // New and Open ask first about a modified table. No keeps the mark: a cancelled dialog, a file
    // refused or one that cannot be read whole (box 2100) leave the table as it was, and the next
    // command asks again. Open reads a by-hand file once: each bad number in it shows one box.
    void HandleNew();
    void HandleOpen();
    void HandleSaveAs();

    // ---- exports: hourglass and polling off, the operation (the production data file with a
    // second-series instrument in mode 2), its result box, then polling and the cursor back, also when
    // the operation throws (the failure goes on to the caller). An operation the user cancelled
    // (cancelled() true after it) shows no result box. Returns the operation's result. The production
    // data export, which reads the selected instrument, is refused for one that is off (2239): nothing
    // runs, no result box.
    bool RunExport(EExport kind, const std::function<bool()>& operation,
                   const std::function<bool()>& cancelled = {});
    // The column import's result box (793/138 or 794/103 in the editor's texts); a success refreshes
    // the views first.
    void ReportImport(bool imported);

private:
    // Open's chosen file into the document; false when the shown table stays.
    bool OpenChosen(const std::string& path);

    TDocLookup* document_ = nullptr;
    CShownDocument shown_;
    std::string dialogFolder_;
    std::vector<std::vector<std::string>> cells_; // [row][column]
    std::vector<std::string> keys_;
    int colCount_ = 1;
    int rowCount_ = 1;
    int fixedCols_ = 0;
    int fixedRows_ = 0;
    int fixedColumnCount_ = 0;
    int currentRow_ = 0;
    // Sets the check marks from the document's "ShowRangeAs" (1 percent, 0 absolute).
    void FollowShowRangeAs();
    bool percent_ = false;
    bool absolute_ = false;
    int clickedColumn_ = -1;
    int clickedRow_ = -1;
};
