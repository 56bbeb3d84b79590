/*
 * Implements the backup comparison document. Each added set is appended to the owned list,
 * numbered by its position through PropID and, when a factory is set, given a grid view that is
 * attached to the set. Device sets may be read at once and file sets opened at once. The three
 * integer properties live in atomics here, and every other property number goes to TDocument.
 */
#include "params/TDocParamBackupCompare.h"

#include "devices/TDocParamDumpDev.h"
#include "devices/TParamBackupCompareGrid.h"
#include "params/TDocParamDumpFile.h"

#include <variant>

TDocParamBackupCompare::TDocParamBackupCompare(TDocument* parent) : TDocument(parent) {
    SetPropertyByName("Description", std::string("TDocParamBackupCompare"));
}

// Every listed set is deleted here, so a set returned by AddDeviceDump or AddFileDump must not be
// deleted by its caller.
TDocParamBackupCompare::~TDocParamBackupCompare() {
    for (TDocParamDump* dump : dumps_)
        delete dump;
    dumps_.clear();
}

void TDocParamBackupCompare::list(TDocParamDump* dump) {
    dumps_.push_back(dump);
    // The ID is the position just appended: the first set gets 0, the third 2. Nothing here
    // removes a set, so the IDs stay fixed.
    dump->SetProperty(TDocParamDump::PropID, static_cast<std::int32_t>(dumps_.size() - 1));
    if (!viewFactory_)
        return;
    // A factory that returns null leaves the set listed but without a view.
    if (TParamBackupCompareGrid* view = viewFactory_(*dump)) {
        dump->setView(view);
        dump->AddView(view);
    }
}

TDocParamDumpDev* TDocParamBackupCompare::AddDeviceDump(const std::string& title, bool readNow) {
    if (title.empty())
        return nullptr;
    auto* dump = new TDocParamDumpDev(this, title);
    // The set is listed before the read, so a read that throws leaves it in the list and still
    // owned by the document.
    list(dump);
    if (readNow)
        dump->ReadFromDevice("");
    return dump;
}

TDocParamDumpFile* TDocParamBackupCompare::AddFileDump(const std::string& path, const std::string& device,
                                                       bool openNow) {
    if (path.empty())
        return nullptr;
    auto* dump = new TDocParamDumpFile(this, path, device);
    list(dump);
    if (openNow)
        dump->Open(path);
    return dump;
}

TDocParamDump* TDocParamBackupCompare::GetDump(int position) const {
    // A negative position or one at or past DumpCount gives null rather than an out-of-range
    // access.
    if (position < 0 || position >= static_cast<int>(dumps_.size()))
        return nullptr;
    return dumps_[static_cast<std::size_t>(position)];
}

int TDocParamBackupCompare::FindProperty(const std::string& name) const {
    if (name == "Progress")
        return PropProgress;
    if (name == "ViewMaster")
        return PropViewMaster;
    if (name == "ActiveDump")
        return PropActiveDump;
    return TDocument::FindProperty(name);
}

// The three values are loaded atomically, since a transfer on a worker may store Progress while
// the page's view reads it.
int TDocParamBackupCompare::GetProperty(int number, TPropertyValue& value) const {
    switch (number) {
    case PropProgress:
        value = progress_.load();
        return number;
    case PropViewMaster:
        value = viewMaster_.load();
        return number;
    case PropActiveDump:
        value = activeDump_.load();
        return number;
    default:
        return TDocument::GetProperty(number, value);
    }
}

bool TDocParamBackupCompare::SetProperty(int number, const TPropertyValue& value) {
    std::atomic<std::int32_t>* field = nullptr;
    switch (number) {
    case PropProgress:
        field = &progress_;
        break;
    case PropViewMaster:
        field = &viewMaster_;
        break;
    case PropActiveDump:
        field = &activeDump_;
        break;
    default:
        return TDocument::SetProperty(number, value);
    }
    // A value that is not a 32-bit integer is refused with false and leaves the field unchanged.
    const auto* integer = std::get_if<std::int32_t>(&value);
    if (!integer)
        return false;
    field->store(*integer);
    return true;
}
