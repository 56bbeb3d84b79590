#pragma once
// The document behind the correction workbench: one adjustment of the selected instrument. It holds
// the instrument's identity and flow range, its lookup table before and after adjustment, the
// measurement points and the column definitions, and carries out the four operations of the process
// window: adjust and write the table (Process), write back the table from before the last adjustment
// (Undo), write back the table of the first adjustment (ReturnToBackup) and adjust without writing
// (PreViewLookup). The document kinds (by hand, from production data) read and write its file.
//
// Threads: the four operations run on the workbench's worker while the workbench keeps the user from
// editing the document; everything else runs on the user-interface thread. The operations show their
// failures through the screen seam (queued off the user-interface thread) and notify the views from
// the worker, so they never wait for the user-interface thread. The fields and both tables are
// guarded by one lock, taken briefly: views read the tables as copies (CopyLuts), and the worker works
// on copies of its own, storing them back under the lock, never holding it across instrument or file
// access. The points and column definitions are not locked.

#include "Justierung/IAdjustmentEngine.h"
#include "Justierung/LUT.h"
#include "Justierung/TListElement.h"
#include "Justierung/TListRowElement.h"
#include "foundation/TDocument.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CDeviceNew;

class TDocLookup : public TDocument {
public:
    enum : int {
        PropSerialNumber = FirstSubclassProperty,
        PropMedia,
        PropRange,
        PropDynamic,
        PropEndValue,
        PropUnit,
        PropShowRangeAs,
        PropOperatorsName,
        PropCreationDate,
        PropLastFile,
        PropBackupFile,
        PropCalibrationMode,
    };

    // The placeholder of OperatorsName while nobody entered a name.
    static constexpr const char* NoOperatorName = "your name";
    // Where Process writes the adjustment report, relative to the working folder.
    static constexpr const char* AdjustmentReportFile = "LUTAdjustment.txt";

    // The identity and the display and operator fields (properties 10 to 18), as one record.
    struct THeader {
        std::int32_t serialNumber = 0;
        std::string media;
        float range = 0;
        float dynamic = 0;
        float endValue = 0;
        std::string unit;
        std::int32_t showRangeAs = 1;
        std::string operatorsName;
        std::string creationDate;
    };

    // Both tables, copied under the document's lock.
    struct TLutCopies {
        LUT before;
        LUT after;
    };

    explicit TDocLookup(TDocument* parent = nullptr);
    ~TDocLookup() override;

    // ---- properties 10 to 21. Range, Dynamic and EndValue travel as double and are kept as float.
    // Setting LastFile or BackupFile throws std::runtime_error.
    int FindProperty(const std::string& name) const override;
    int GetProperty(int number, TPropertyValue& value) const override;
    bool SetProperty(int number, const TPropertyValue& value) override;

    // ---- the operations of the document kinds, in slot order
    // TDocument::Open and its result.
    virtual bool OpenFile(const std::string& path);
    virtual void LocateFile();
    // The four instrument operations; each reports its own failures in a message box and answers
    // whether it succeeded. Without a selected instrument, or for a device type they do not serve,
    // nothing happens and the answer is false.
    virtual bool Process();
    virtual bool Undo();
    virtual bool ReturnToBackup();
    virtual bool PreViewLookup();
    // Reference = DUT = Nominal x Range / 100 and Error 0 for every point; modified; WM_DOC_UPDATE.
    virtual void ResetElements();
    // Saves the document as BackupFile with table before as its section LOOKUP00, once: when the file
    // exists already nothing happens. The name is not used. False when the backup could not be written.
    virtual bool SaveBackup(const std::string& name);
    virtual bool HasLastFile();
    virtual bool HasBackupFile();
    virtual void BuildColumns(bool leaveOutDefaultPoints);
    // Empties the column definitions and the points; no message.
    virtual void ClearTable();

    // ---- points and definitions
    // Inserts a copy of the point before the point at the position, or appends it at or beyond the
    // count; modified; with notify WM_DOC_UPDATE. False (nothing stored) for a negative position.
    bool InsertElement(int position, const TListElement& point, bool notify);
    // Removes the point at the position counted from 1; modified; with notify WM_DOC_UPDATE. False
    // when the position matches no point.
    bool DeleteElement(int position, bool notify);
    // The first definition in key order of exactly that name; nullptr when none has it. Valid until
    // the definitions change.
    TListRowElement* GetColumnByName(const std::string& name);
    std::vector<TListElement>& GetElementList() { return elements_; }
    std::map<std::int32_t, TListRowElement>& GetColumns() { return columns_; }
    // Replaces the target's points by copies of this document's, which then refer to the target, and
    // marks the target modified. True.
    bool CopyElementsTo(TDocLookup& target);
    // WM_DOC_UPDATE to the views.
    void RefreshViews();

    // ---- the tables
    // The tables themselves, for the thread that runs an operation (the engine adjusts through them)
    // or while none runs. Views take CopyLuts instead.
    LUT& GetLutBefore() { return lutBefore_; }
    LUT& GetLutAfter() { return lutAfter_; }
    TLutCopies CopyLuts() const;

    // ---- the adjustment engine
    // Makes the engine of every Process and PreViewLookup (CJustierung unless replaced). Without one,
    // both fail at the adjustment.
    void SetAdjustmentEngineFactory(TAdjustmentEngineFactory factory);

protected:
    // How far an operation came, for the document kinds that add steps after the base's.
    struct TOutcome {
        bool succeeded = false;
        // Table before was read from the instrument without failure.
        bool tableRead = false;
        // The adjusted table went to the instrument (setLUT was called): it may hold it now, whatever
        // followed.
        bool tableWritten = false;
        // The type of the instrument the operation worked on.
        int deviceType = 0;
    };
    TOutcome RunProcess();
    TOutcome RunPreview();
    // RunProcess, then, once the adjusted table went to the instrument (whatever followed), keep puts
    // copies of both tables where the document kind keeps them; the copies are stored back either
    // way. A failure of keep is traced after where and shown as box failureText; Process fails then.
    // Before the table went to the instrument, nothing of the adjustment is kept.
    bool ProcessKeepingTables(const std::string& where, int failureText,
                              const std::function<void(TLutCopies& tables, int deviceType)>& keep);

    void StoreLuts(const LUT& before, const LUT& after);
    // The backup step of every document kind: the document saved to path with table before as its
    // section LOOKUP00, once (an existing file is left as it is). However the write ends, "File" is
    // the document's own again and no backup without its table remains. False when none was written.
    bool WriteBackupOnce(const std::string& path);
    // The fields read and stored under the lock, without messages (readers of files and of the
    // instrument store them straight).
    THeader Header() const;
    void StoreHeader(const THeader& header);

    // The selected instrument, held for a whole operation; none when nothing is selected.
    static std::shared_ptr<CDeviceNew> SelectedDevice();
    // The identity the instrument tells, read in this order: serial number, gas, range, dynamic (the
    // end value is range / dynamic, 0 for a dynamic of 0) and unit.
    static void ReadDeviceIdentity(CDeviceNew& device, THeader& header);
    // Creates DefaultFilePath when missing; a failure is only traced, after the owner's name.
    void EnsureDefaultFolder(const std::string& owner) const;
    // A box with the texts joined by line breaks, error icon, OK. After a table write of the
    // operation that the line cut while the slot it went into (the one the instrument measures with)
    // may hold part of a table, the box goes on to name that slot and the way back to a whole table.
    void ShowFailure(const std::vector<int>& texts, int caption);
    // The path with its extension replaced by "_toDLL.xml".
    static std::string AdjustmentInputFile(const std::string& path);
    // "GetTarvo " and the program's file version.
    static std::string ProgramOperator();

private:
    TOutcome ProcessFirstSeries(CDeviceNew& device);
    TOutcome ProcessSecondSeries(CDeviceNew& device);
    void Adjust(LUT& target, const std::string& inputFile);
    // Reads section LOOKUP00 of the file into table after for Undo and ReturnToBackup, table before
    // keeping the old table after, and stores both; false (the old table after back) after the box
    // with failureTexts when it is missing or unreadable.
    bool ReadTableToRestore(const std::string& path, int deviceType, TLutCopies& tables,
                            const std::vector<int>& failureTexts, int caption);
    // Runs one step of an operation; false when it failed, which is traced after where and shown as
    // the box with the texts under the error caption.
    bool Attempt(const std::string& where, const std::vector<int>& failureTexts, const std::function<void()>& step);
    // after.setLUT, then both tables stored, also when the write failed part-way (and is rethrown).
    // Every table the document writes goes through here: a write that failed after its table began to
    // go out, leaving the slot possibly half-written, is noted for the failure's box (ShowFailure).
    void WriteTable(CDeviceNew& device, TLutCopies& tables, int table, int mode);
    // The lines naming the slot a cut write left (the instrument, the slot as the lookup-table page
    // lists it) and the way back this document offers; empty when no write was cut so.
    std::string SlotLeftText();
    std::string FileProperty(int number) const;

    mutable std::mutex dataMutex_; // the fields and both tables
    std::int32_t calibrationMode_ = 0;
    THeader header_;
    LUT lutBefore_;
    LUT lutAfter_;

    std::map<std::int32_t, TListRowElement> columns_;
    std::vector<TListElement> elements_;
    TAdjustmentEngineFactory engineFactory_;
    // The instrument and the table slot the last cut write left possibly half-written, until the
    // operation's box names them. Only the thread running the operation touches them.
    std::string slotLeftSerial_;
    int slotLeft_ = 0;
};
