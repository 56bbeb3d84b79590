#pragma once
// A parameter set: the instrument's parameters with their values as text, one entry per register of
// its register set, in a document so that views can be attached and told about changes. Every device
// owns one as its parameter cache; the backup page holds more (read from instruments or from files).
// It also keeps the undo snapshot that the parameter pages write before Apply and restore on Undo.
//
// Threads: entries and fields are guarded by one lock, never held while views, the device or a
// conversion box are called; keeping two threads from working one device at once is the callers' task.

#include "devices/TDevParam.h"
#include "foundation/TDocument.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CDeviceNew;
class TParamBackupCompareGrid;

class TDocParamDump : public TDocument {
public:
    enum : int {
        PropProgress = FirstSubclassProperty, // 32-bit integer, a percentage
        PropDeviceType = 11, // 32-bit integer: 2 second series, 3 to 6 generation, 7 external
        PropDumpType = 12,   // 32-bit integer: 0 device-bound, 1 kept in a parameter file
        PropUndoIndex = 13,  // 32-bit integer: the snapshot file's digit
        PropUndoMax = 14,    // 32-bit integer: snapshots saved after a database load
        PropDevice = 15,     // text: the instrument's name; "" for a device's own cache
        PropID = 16,         // 32-bit integer: position in the backup page's list
    };

    // A text longer than this is cut when a snapshot is written; a longer one read is refused.
    static constexpr std::uint32_t kMaxUndoText = 999;

    TDocParamDump(TDocument* parent, const std::string& deviceName);
    // Destroys every attached view.
    ~TDocParamDump() override;

    // The device whose cache this set is (not owned); none for every other set.
    void setDevice(CDeviceNew* device);
    CDeviceNew* getDevice() const;
    // The grid view that shows the set (not owned).
    void setView(TParamBackupCompareGrid* view);
    TParamBackupCompareGrid* getView() const;

    // Stores the value in the first entry with the order ID. True when it held that text already
    // (nothing changes, nothing is sent); false for an unknown order ID (nothing changes) or when the
    // text differed: it is stored and the set marked modified (WM_DOC_MODIFIED).
    bool setValue(const std::string& value, int orderId);
    // The first entry's value; "" (and a trace line) for an unknown order ID.
    std::string getValue(int orderId) const;
    // TextToInt of the value; 0 (and a trace line) for an unknown order ID.
    std::int32_t getValueAsInt(int orderId) const;
    // Order ID 0 gives a default entry. Otherwise, among the entries of the order ID from the first
    // on: index >= 0 picks the first with that index; else sub-index >= 0 the first with that
    // sub-index; else the first entry. None matching gives a default entry. Throws std::out_of_range
    // for an order ID (not 0) that no entry has.
    TDevParam getParam(int orderId, int index, int subIndex) const;
    // Position of the first entry at or after start with the order ID; -1 when there is none.
    int findParam(int orderId, int start) const;
    // Every value becomes "-999999"; the set is marked modified once, even when it is empty.
    void invalidateValues();
    // Every value becomes empty: nothing is known of the instrument any more. Marked modified as
    // invalidateValues does.
    void clearValues();

    // Adding, replacing and clearing entries leave the modified flag alone.
    void addParam(const TDevParam& param);
    std::vector<TDevParam> getParams() const;
    void setParams(const std::vector<TDevParam>& params);
    void clearParams();

    // The view's LoadDump, then ShowView; nothing without a view.
    void updateView();

    // The snapshot of a modified set: written (true), or nothing when the set is unmodified or the
    // file cannot be written (false, the flag stays set). Writing clears the flag without a message.
    bool writeUndoFile();
    // Writes the snapshot's values into the owning device (not "", not "-999999", not registers the
    // device's map marks read-only). The whole file is checked first: a damaged one is refused and
    // nothing is written. False when the set has no device, the file is missing or refused, or a
    // write fails (the flag then stays set, so Undo can be tried again); true when the set was
    // unmodified (nothing to restore) or every value was written (the flag is cleared quietly).
    // A snapshot whose LutSelect would select a slot that may hold a half-written table
    // (CDeviceNew::tableMayBeIncomplete) is refused before anything is written: it throws CExceptions
    // saying so.
    bool readUndoFile();
    // writeUndoFile on the snapshot of that index; UndoIndex is 0 again afterwards.
    bool saveUndo(int index);
    // Program folder + "_undo_" + the device's serial number (other characters than letters, digits,
    // "-" and "_" as "_") + ".un" + the UndoIndex digit; "_undo.un" + digit for a set without a device
    // or serial number. Each instrument has its own snapshot, so Undo never restores another's values.
    std::filesystem::path undoFilePath() const;

    // The snapshot file's bytes: a 4-byte count, then per entry order ID, name, address, cast type,
    // value, one read-only byte, index and sub-index; integers little-endian, each text a 4-byte
    // length and that many CP1252 bytes (cut at kMaxUndoText). Access codes go in as empty texts.
    static std::string EncodeUndoRecords(const std::vector<TDevParam>& entries);
    // The records, or nothing when a length field exceeds kMaxUndoText or the bytes end early.
    static std::optional<std::vector<TDevParam>> DecodeUndoRecords(const std::string& bytes);

    int FindProperty(const std::string& name) const override;
    int GetProperty(int number, TPropertyValue& value) const override;
    bool SetProperty(int number, const TPropertyValue& value) override;

private:
    std::filesystem::path undoFilePath(int undoIndex) const;
    // Throws when the snapshot's records would select a slot the device may hold half-written.
    void refuseIncompleteSelection(const CDeviceNew& device, const std::vector<TDevParam>& records) const;

    mutable std::mutex mutex_; // everything below
    std::int32_t progress_ = 0;
    std::int32_t undoIndex_ = 0;
    std::int32_t undoMax_ = 1;
    std::int32_t deviceType_ = 0;
    std::int32_t dumpType_ = 0;
    std::string device_;
    std::vector<TDevParam> entries_;
    TParamBackupCompareGrid* view_ = nullptr;
    CDeviceNew* owner_ = nullptr;
    std::int32_t id_ = 0;
};
