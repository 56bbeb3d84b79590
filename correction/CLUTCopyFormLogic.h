#pragma once
// The gas-slot copy dialog without the screen: which slots of the selected instrument are offered
// (1 to LutCount, at most 11, shown as "No 0" to "No 10"), which one is active (LutSelect, or
// LutAccess when LutSelect is 0), the line saying what goes where, and the OK rule: the active slot
// itself, or no slot at all, is refused with modal result 2, so nothing is copied. The Qt dialog
// (correction/ui/TLUTCopyForm) mirrors the list. Main thread only; device failures reach the caller.

#include <string>
#include <vector>

class CLUTCopyFormLogic {
public:
    // The dialog's preparation when it is shown: the active slot read, the list filled, the active
    // slot's item selected (none when it lies outside the list), the label and caption set. Without
    // a selected instrument the list stays empty.
    void Prepare();
    // The user picked item `index` (-1 none): the label follows.
    void OnClick(int index);
    // The modal result of OK: 1 to copy into the selected item's slot, 2 when nothing is to be copied
    // (no item, or the active slot; the latter with the refusal box).
    int OnBtnOk();
    // The selected item, -1 when none; item k is the instrument's slot k + 1.
    int GetSelectedSlot() const { return ItemIndex; }
    int ActiveSlot() const { return activeSlot_; }
    void UpdateLanguage();

    std::vector<std::string> Items;
    int ItemIndex = -1;
    std::string Label1;
    std::string Caption;

    static constexpr int kLutAccessId = 52;
    static constexpr int kLutCountId = 58;
    static constexpr int kLutSelectId = 87;
    static constexpr int kMostSlots = 11;

private:
    int activeSlot_ = 0;
};
