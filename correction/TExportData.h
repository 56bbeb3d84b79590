#pragma once
// The export and import operations of the lookup editor: a lookup document's table as text (to a
// file or the clipboard), its points as a new measurement data set "DATA" + n in the selected
// instrument's production data file, and one column of all points taken from the clipboard. The
// editor keeps one instance and attaches its document; the instance remembers the save dialog's last
// name, the last file it wrote and the last data set number it wrote.
//
// Questions and messages go through the screen seam. User-interface thread only.

#include <cstdint>
#include <functional>
#include <string>

class TDocLookup;
class TDocument;

class TExportData {
public:
    TExportData() = default;

    // Keeps the document when it is a lookup document, else none. Not owned.
    void SetDocument(TDocument* document);
    TDocLookup* GetDocument() const { return document_; }

    // The header lines (keys padded to 14, " :", TAB), an empty line, "pos." and the grid columns'
    // captions, then one line per point; every line ends in CR LF, the table lines with a TAB before.
    // Empty without a document.
    std::string BuildExportText() const;
    // Puts the export text on the clipboard. Always true.
    bool ExportToClipboard();
    // Asks for a file name; a cancelled dialog ends the export (false, WasCancelled) with nothing
    // asked or written. Asks 198/199 before writing the file written last again. The file is written
    // in CP1252. False for a cancel, a No, or a file that cannot be written; a No counts as cancelled
    // (WasCancelled), the file untouched.
    bool ExportToTextFile();
    // The selected instrument's production data file when it exists; otherwise the file the save
    // dialog is given ("" when cancelled, or without a selected instrument). The dialog starts in the
    // file's folder (else the production folder) with the file's name and the ".dat" filter.
    std::string GetDatFilePath();
    // Whether the last file export (text or data set) ended in a cancelled dialog or a No to
    // overwriting (no failure).
    bool WasCancelled() const { return cancelled_; }
    // The lowest n with no section "DATA" + n (for n below 10, no "DATA0" + n either) in the ini file.
    static std::uint16_t GetFreeDataNumber(const std::string& path);
    // Writes the points as a new flow data set into the production data file; asks 201/202 when the
    // set just written would be followed by the next, and Yes writes that set again. False without a
    // document, a selected instrument or a file. A table without points throws std::out_of_range
    // before anything is written; the instrument's and the file's failures are thrown too.
    bool ExportToDatFile();
    // Sets the column whose header text occurs in header from the clipboard's lines, one per point.
    // All lines are judged first: when their count differs from the point count (1621) or a line of a
    // number column is no number or one its point refuses (1620, either separator taken), one box
    // says so, nothing changes and the result is false. An empty clipboard gives 758/91 and false; a
    // header that names no column gives false. Nothing is marked modified; the caller refreshes.
    bool ImportColumn(const std::string& header, int column);
    // Whether the last ImportColumn refused with a box of its own that says why.
    bool ImportExplained() const { return explained_; }

    const std::string& GetLastFile() const { return lastFile_; }
    int GetLastDataNumber() const { return lastDataNumber_; }
    const std::string& GetDialogFileName() const { return dialogFileName_; }

private:
    // The save dialog, starting from the name it held after its last use; the name chosen, or
    // nothing when cancelled (the name stays as it was).
    bool AskFileName(std::string& chosen);

    TDocLookup* document_ = nullptr;
    std::string dialogFileName_;
    std::string lastFile_;
    int lastDataNumber_ = 0;
    bool explained_ = false;
    bool cancelled_ = false;
};
