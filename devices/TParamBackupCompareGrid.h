#pragma once
// What a parameter set sees of the backup page's grid view: a document observer that rebuilds itself
// from the set it is attached to and shows itself. The Qt grid derives from TView and from this; both
// share the one observer base (virtual inheritance), so the set notifies a single view.

#include "foundation/TDocumentObserver.h"

class TParamBackupCompareGrid : public virtual TDocumentObserver {
public:
    // Rebuilds the tree (the set's serial number, then the parameter groups of its device type) and
    // empties the value list.
    virtual void LoadDump() = 0;
    virtual void ShowView() = 0;

protected:
    TParamBackupCompareGrid() = default;
    ~TParamBackupCompareGrid() override = default;
};
