#pragma once
// The backup page's document: it owns every parameter set the page read from an instrument or opened
// from a file, in the order they came (a set's list position is its "ID" and never changes), gives
// each its own grid view, and carries the progress the sets' long transfers report: they store the
// percentage in "Progress" and send WM_DOC_PROGRESS through it to the page.

#include "foundation/TDocument.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TDocParamDump;
class TDocParamDumpDev;
class TDocParamDumpFile;
class TParamBackupCompareGrid;

class TDocParamBackupCompare : public TDocument {
public:
    enum : int {
        PropProgress = FirstSubclassProperty, // 32-bit integer, a percentage
        PropViewMaster = 11,                  // 32-bit integer: whether the page places the views
        PropActiveDump = 12,                  // 32-bit integer: the list position of the active set, -1 none
    };

    // Makes a set's grid view (not attached; the document attaches it): the page places it hidden
    // in itself. Without a factory the sets get no view.
    using ViewFactory = std::function<TParamBackupCompareGrid*(TDocParamDump& dump)>;

    explicit TDocParamBackupCompare(TDocument* parent = nullptr);
    // Destroys every set (and with them their views).
    ~TDocParamBackupCompare() override;

    void SetViewFactory(ViewFactory factory) { viewFactory_ = std::move(factory); }

    // A new instrument-bound set for the serial-number text, listed with its view, read from the
    // instrument when readNow is set. None for an empty title. A failing read propagates; the set
    // stays listed.
    TDocParamDumpDev* AddDeviceDump(const std::string& title, bool readNow);
    // A new file set for the path, listed with its view, opened when openNow is set. None for an
    // empty path.
    TDocParamDumpFile* AddFileDump(const std::string& path, const std::string& device, bool openNow);
    // The set at the position; none for a position outside the list.
    TDocParamDump* GetDump(int position) const;
    int DumpCount() const { return static_cast<int>(dumps_.size()); }

    int FindProperty(const std::string& name) const override;
    int GetProperty(int number, TPropertyValue& value) const override;
    bool SetProperty(int number, const TPropertyValue& value) override;

private:
    void list(TDocParamDump* dump);

    // A transfer on a worker sets it while the page's view reads it.
    std::atomic<std::int32_t> progress_{100};
    std::atomic<std::int32_t> viewMaster_{0};
    std::atomic<std::int32_t> activeDump_{-1};
    std::vector<TDocParamDump*> dumps_; // owned
    ViewFactory viewFactory_;
};
