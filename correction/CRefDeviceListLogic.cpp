/*
 * Turns the reference-device window's actions into changes of a TDocRefDeviceList held by a
 * pointer the class does not own. While that pointer is null, Rows gives one empty row, PopupItems
 * gives none and every action returns false. Grid row 0 is the header and row N is device N-1, so
 * the row-based actions subtract one and check the bounds before touching a device. Each accepted
 * change ends in ReportUnwritten, which looks at the list's modified flag after the change;
 * EditRow sets that flag and calls Commit itself before reporting.
 */
#include "correction/CRefDeviceListLogic.h"

#include "devices/CDeviceContainer.h"
#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocRefDeviceList.h"
#include "foundation/TextConversions.h"
#include "shell/CatchPattern.h"

#include <algorithm>

namespace {

constexpr int kSerialNumber = 25;
constexpr int kError = 91;
constexpr int kDeleteQuestion = 155;
constexpr int kDescription = 156;
constexpr int kDeleteCaption = 157;
constexpr int kNoRowSelected = 158;
constexpr int kNoRowCaption = 159;
constexpr int kInvalidSerial = 1109;
constexpr int kAlreadyListed = 120;
constexpr int kListCaption = 121;

} // namespace

std::vector<CRefDeviceListLogic::TRow> CRefDeviceListLogic::Rows() const {
    std::vector<TRow> rows;
    if (list_)
        for (const TRefDevice& device : list_->GetDevices())
            rows.push_back({device.Tag, device.SerialNo, device.Description});
    // An empty list still gives the grid one blank line to show.
    if (rows.empty())
        rows.push_back({});
    return rows;
}

std::vector<std::string> CRefDeviceListLogic::PopupItems() const {
    std::vector<std::string> items;
    if (list_)
        for (const TRefDevice& device : list_->GetDevices())
            if (!device.Tag.empty() || !device.SerialNo.empty())
                items.push_back(device.SerialNo);
    return items;
}

bool CRefDeviceListLogic::AddFromInput(int modalResult, const std::string& serialNo,
                                       const std::string& description, bool externDevice) {
    // Any modal result other than 1, such as a cancel, adds nothing and shows nothing.
    if (modalResult != 1 || !list_)
        return false;
    if (!TDocRefDeviceList::IsStorableText(serialNo) || !TDocRefDeviceList::IsStorableText(description))
        return false;
    // An external designation skips both the serial-number check and the duplicate check.
    if (!externDevice && !IsValidSerialNumber(serialNo)) {
        Screen().messageBox(GetText(kInvalidSerial), GetText(kError), MsgButtons::Ok, MsgIcon::None);
        return false;
    }
    if (!externDevice && list_->FindDevice(serialNo)) {
        Screen().messageBox(GetText(kAlreadyListed), GetText(kListCaption), MsgButtons::Ok, MsgIcon::None);
        return false;
    }
    try {
        // The external device is fetched before the list changes; if that throws, the exception is
        // shown and nothing is added.
        if (externDevice)
            CDeviceContainer::getInstance()->getExternDevice();
    } catch (...) {
        ShowCaughtException(std::current_exception(), "CRefDeviceListLogic", EXC_WHERE);
        return false;
    }
    list_->AddDeviceWithDescription(serialNo, description, externDevice);
    ReportUnwritten("add");
    return true;
}

bool CRefDeviceListLogic::DeleteRow(int row) {
    if (!list_)
        return false;
    // A non-positive row means the header or no selection, which gets a warning box.
    if (row <= 0) {
        Screen().messageBox(GetText(kNoRowSelected), GetText(kNoRowCaption), MsgButtons::Ok,
                            MsgIcon::Warning);
        return false;
    }
    auto& devices = list_->GetDevices();
    const auto index = static_cast<std::size_t>(row - 1);
    // A row past the last device is refused silently.
    if (index >= devices.size())
        return false;
    const TRefDevice& device = devices[index];
    const std::string question = GetText(kDeleteQuestion) + "\n\n" + GetText(kSerialNumber) + "\t" +
                                 device.SerialNo + "\n" + GetText(kDescription) + "\t" + device.Description +
                                 "\n";
    // The question defaults to No, so only an explicit Yes deletes.
    if (Screen().messageBox(question, GetText(kDeleteCaption), MsgButtons::YesNo, MsgIcon::Question,
                            MsgResult::No) != MsgResult::Yes)
        return false;
    // The row's own device: the serial may repeat or be empty in several rows.
    list_->DeleteDeviceAt(index);
    ReportUnwritten("delete");
    return true;
}

bool CRefDeviceListLogic::EditRow(int row, const TRow& texts) {
    if (!list_ || row <= 0)
        return false;
    auto& devices = list_->GetDevices();
    const auto index = static_cast<std::size_t>(row - 1);
    if (index >= devices.size())
        return false;
    // All three texts must be storable before anything is compared or changed.
    if (!std::all_of(texts.begin(), texts.end(), TDocRefDeviceList::IsStorableText))
        return false;
    TRefDevice& device = devices[index];
    // A serial left as it was passes even if it is not valid, so an existing row's tag or
    // description can still be edited.
    if (!device.ExternDevice && texts[1] != device.SerialNo && !IsValidSerialNumber(texts[1])) {
        Screen().messageBox(GetText(kInvalidSerial), GetText(kError), MsgButtons::Ok, MsgIcon::None);
        return false;
    }
    // Identical texts are no change: nothing is committed or reported.
    if (device.Tag == texts[0] && device.SerialNo == texts[1] && device.Description == texts[2])
        return false;
    device.Tag = texts[0];
    device.SerialNo = texts[1];
    device.Description = texts[2];
    // The flag is set before Commit, so if the write fails the list is still marked modified for
    // ReportUnwritten and for the next write.
    list_->SetModified(true);
    list_->Commit();
    ReportUnwritten("edit");
    return true;
}

void CRefDeviceListLogic::ReportUnwritten(const char* operation) const {
    // A list no longer marked modified after the operation counts as written.
    if (!list_->IsModified())
        return;
    try {
        // Thrown and caught at once so the message goes through ShowCaughtException, the same path
        // as other failures, with its origin and location.
        throw CExceptions(std::string("Reference device list: ") + operation + " not written to " +
                              list_->GetPropertyText("File"),
                          "CRefDeviceListLogic", EXC_WHERE, 0);
    } catch (...) {
        ShowCaughtException(std::current_exception(), "CRefDeviceListLogic", EXC_WHERE);
    }
}
