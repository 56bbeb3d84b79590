#pragma once
// The backup and compare page's document: the parent of the device-bound parameter sets the page
// creates. Their whole-set transfers report their progress into its "Progress" and then send
// WM_DOC_PROGRESS through it, which carries the percentage to the page's view.

#include "foundation/TDocument.h"

#include <atomic>
#include <cstdint>

class TDocParamBackupCompare : public TDocument {
public:
    enum : int {
        PropProgress = FirstSubclassProperty, // 32-bit integer, a percentage
        PropViewMaster = 11,                  // 32-bit integer: the set the others are compared with
        PropActiveDump = 12,                  // 32-bit integer: the set the page works on
    };

    explicit TDocParamBackupCompare(TDocument* parent = nullptr);
    ~TDocParamBackupCompare() override;

    int FindProperty(const std::string& name) const override;
    int GetProperty(int number, TPropertyValue& value) const override;
    bool SetProperty(int number, const TPropertyValue& value) override;

private:
    // A transfer on a worker sets it while the page's view reads it.
    std::atomic<std::int32_t> progress_{0};
    std::atomic<std::int32_t> viewMaster_{0};
    std::atomic<std::int32_t> activeDump_{0};
};
