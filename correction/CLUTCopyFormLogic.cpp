/*
 * Models the slot-copy dialog. Prepare reads the selected instrument's active slot and slot count,
 * fills Items, and selects the active slot's item through OnClick. OnClick keeps ItemIndex within
 * the list and rewrites Label1. OnBtnOk turns the selection into the modal result.
 */
#include "correction/CLUTCopyFormLogic.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int kTextCaption = 907;
constexpr int kTextCopiesTo = 908;
constexpr int kTextSameSlot = 909;
constexpr int kTextItem = 966;

} // namespace

void CLUTCopyFormLogic::Prepare() {
    Items.clear();
    ItemIndex = -1;
    activeSlot_ = 0;
    if (const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice()) {
        activeSlot_ = device->getValueAsInt(kLutSelectId, true);
        if (activeSlot_ == 0)
            activeSlot_ = device->getValueAsInt(kLutAccessId, true);
        // Item k stands for slot k + 1; with LutCount 3 the loop runs slots 1 to 3, giving items 0
        // to 2, and a larger count still stops at 11 items.
        const int limit = std::min(device->getValueAsInt(kLutCountId, true) + 1, kMostSlots + 1);
        for (int slot = 1; slot < limit; ++slot)
            Items.push_back(GetText(kTextItem) + std::to_string(slot - 1));
    }
    // The active slot's item is active - 1; an active slot of 0 (no instrument, or both values 0)
    // selects nothing.
    const int active = activeSlot_ - 1;
    OnClick(active >= 0 && active < static_cast<int>(Items.size()) ? active : -1);
    UpdateLanguage();
}

void CLUTCopyFormLogic::OnClick(int index) {
    ItemIndex = index >= 0 && index < static_cast<int>(Items.size()) ? index : -1;
    Label1 = FormatIntegers(GetText(kTextCopiesTo), {activeSlot_ - 1, ItemIndex});
}

int CLUTCopyFormLogic::OnBtnOk() {
    // OK with nothing chosen would copy into slot 0, which no instrument has.
    if (ItemIndex < 0)
        return 2;
    if (ItemIndex == activeSlot_ - 1) {
        Screen().messageBox(FormatIntegers(GetText(kTextSameSlot), {activeSlot_ - 1, ItemIndex}), "Error",
                            MsgButtons::Ok, MsgIcon::Error);
        return 2;
    }
    return 1;
}

void CLUTCopyFormLogic::UpdateLanguage() {
    Caption = GetText(kTextCaption);
}
