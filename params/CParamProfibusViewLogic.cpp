/*
 * Backs the Profibus page. ShowPage selects the instrument and reads its address and lock. On
 * firmware newer than kNewerThan it also reads the indexed-access flag and the two compartment
 * words, which it splits into slot and index hex boxes. In expert mode it reads the
 * communication-loss values and sets lossValuesRead_, which the loss field's written predicate
 * consults. btnProfibusSaveClick checks the number fields and hex boxes, then, with polling
 * paused, runs save and ShowPage through RunWrites. save writes the address, lock, indexed access,
 * compartments and loss values, and last a soft reset when the address changed.
 */
#include "params/CParamProfibusViewLogic.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/FirmwareVersion.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/PageScopes.h"
#include "shell/CatchPattern.h"

#include <cctype>
#include <cstdint>

namespace {

constexpr int kTextEntry = 23;
constexpr int kTextError = 91;
constexpr int kTextNoAddress = 706;
constexpr int kTextAddressRange = 707;
constexpr int kTextNeedsNewerFirmware = 854;
// Our own: a slot or index box that holds no byte in hex.
constexpr int kTextHexByte = 1470;

// Upper bound of the address field, whose lowest value is 0.
constexpr int kMostAddress = 127;

// Upper-cases each character of IntToHexText's result for display; HexByte reads either case back,
// so the boxes round-trip.
std::string upperHex(std::int32_t value) {
    std::string text = IntToHexText(value);
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

CParamProfibusViewLogic::CParamProfibusViewLogic(IParamPageView& view)
    : CParamBaseOptionLogic(view) {
    // Registers the address as a number field from 0 to 127. An empty box reports kTextNoAddress
    // and any other refusal reports kTextAddressRange. AddressColour is the colour the base is
    // handed, and BalloonHintErrrorClose puts it back to kWhite.
    NumberField address;
    address.name = kAddressName;
    address.text = &txtProfibusAdr;
    address.lowest = 0;
    address.highest = kMostAddress;
    address.emptyText = kTextNoAddress;
    address.rangeText = kTextAddressRange;
    address.colour = &AddressColour;
    AddNumberField(address);
    // The flow on communication loss goes out whenever the expert values were read, the box for it
    // disabled or not.
    NumberField loss;
    loss.name = "EditProfiSetDefault";
    loss.text = &EditProfiSetDefault;
    // Evaluated when the fields are checked and written, so a fresh ShowPage or an expert toggle,
    // both of which clear lossValuesRead_, keeps this field out until readLossValues runs again.
    loss.written = [this] { return CheckExpertVisible && CheckExpert && lossValuesRead_; };
    loss.whole = false;
    AddNumberField(loss);
}

// Arithmetic shift of the whole word: 0x2A7F gives 0x2A, shown "2A".
std::string CParamProfibusViewLogic::SlotText(int word) {
    return upperHex(word >> 8);
}

// Keeps only the low byte: 0x2A7F gives 0x7F, shown "7F".
std::string CParamProfibusViewLogic::IndexText(int word) {
    return upperHex(word & 0xFF);
}

// At most two hex digits, so any result lies in 0 to 255. Example: "aF" gives 10 * 16 + 15 = 175.
// Empty text, three characters or a non-hex character give nullopt.
std::optional<int> CParamProfibusViewLogic::HexByte(const std::string& text) {
    if (text.empty() || text.size() > 2)
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        value = value * 16 + (std::isdigit(static_cast<unsigned char>(c))
                                  ? c - '0'
                                  : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10);
    }
    return value;
}

// Reads the version word again on each call, formats it as text and is true only when
// CompareFirmwareVersions ranks it strictly above kNewerThan, so that version itself gives false.
bool CParamProfibusViewLogic::versionAbove(CDeviceNew& device) const {
    const std::string version =
        FormatVersionWord(static_cast<std::uint16_t>(device.getValueAsInt(kVersionId, true)));
    return CompareFirmwareVersions(version, kNewerThan) > 0;
}

// With keep set, stores the raw texts that KeptDataText and KeptAddressText return. ShowPage
// passes true, while a click passes false, so the kept texts stay as ShowPage last read them.
void CParamProfibusViewLogic::fillIndexBoxes(CDeviceNew& device, bool keep) {
    const std::string data = device.getValueAsString(kDataCompartmentId, true);
    const std::string address = device.getValueAsString(kAddressCompartmentId, true);
    if (keep) {
        keptData_ = data;
        keptAddress_ = address;
    }
    // Each text becomes a word whose high part is the slot and low byte the index.
    const int dataWord = TextToInt(data);
    const int addressWord = TextToInt(address);
    txtDataSlot = SlotText(dataWord);
    txtDataIndex = IndexText(dataWord);
    txtAddressSlot = SlotText(addressWord);
    txtAddressIndex = IndexText(addressWord);
}

void CParamProfibusViewLogic::readLossValues(CDeviceNew& device) {
    // Any value of 1 or more ticks the box; SetKeepLastValue runs its handler only on a change,
    // which updates LossValueEnabled.
    SetKeepLastValue(device.getValueAsInt(kKeepSetpointId, true) >= 1);
    EditProfiSetDefault = device.getValueAsString(kLossFlowId, true);
    // Set after both reads, so a read that throws leaves the flag false and save leaves the loss
    // flow out.
    lossValuesRead_ = true;
}

void CParamProfibusViewLogic::ShowPage() {
    const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    SetDevice(device);
    // Cleared before anything is read, so a page shown without the expert values never writes
    // values left from an earlier read.
    lossValuesRead_ = false;
    {
        // Polling stays paused for all reads and for ShowView, and is resumed when this scope
        // ends, also on an exception.
        CPollingPause polling;
        CheckExpertVisible = true;
        if (device && device->isFunctionAvailable(kFunctionProfibus)) {
            gpbProfibusVisible = true;
            btnProfibusSaveVisible = true;
            lblProfibusNotActiveVisible = false;
            txtProfibusAdr = device->getValueAsString(kAddressId, true);
            chkChangeDisable = device->getValueAsInt(kLockId, true) != 0;
            if (versionAbove(*device)) {
                gpbAzComVisible = true;
                chkIndexedAccess = TextToInt(device->getValueAsString(kIndexedAccessId, true)) > 0;
                IndexControlsVisible = chkIndexedAccess;
                // The hex boxes are filled only when the instrument reports indexed access;
                // otherwise they keep their previous texts.
                if (chkIndexedAccess)
                    fillIndexBoxes(*device, true);
            } else {
                gpbAzComVisible = false;
            }
            // CheckExpert survives ShowPage, so a ticked box re-reads the loss values on every
            // show. On older firmware it shows the message each time instead, yet still sets
            // GroupBox1Visible.
            if (CheckExpertVisible && CheckExpert) {
                if (versionAbove(*device))
                    readLossValues(*device);
                else
                    Screen().messageBox(GetText(kTextNeedsNewerFirmware), GetText(kTextError), MsgButtons::Ok,
                                        MsgIcon::None);
                GroupBox1Visible = true;
            }
        } else {
            // Without the Profibus function, every group and the save button are hidden and only
            // the not-active label shows; the other control values are left as they were.
            gpbAzComVisible = false;
            gpbProfibusVisible = false;
            btnProfibusSaveVisible = false;
            lblProfibusNotActiveVisible = true;
        }
        ShowView();
    }
}

void CParamProfibusViewLogic::SetIndexedAccess(bool checked) {
    // The guard keeps the handler from running when the value does not change, for example when
    // ShowPage sets the box to its current state.
    if (checked == chkIndexedAccess)
        return;
    chkIndexedAccess = checked;
    chkIndexedAccessClick();
}

void CParamProfibusViewLogic::chkIndexedAccessClick() {
    IndexControlsVisible = chkIndexedAccess;
    // Refills the boxes from the instrument with keep false, replacing whatever the user had typed
    // in them.
    if (chkIndexedAccess)
        if (const std::shared_ptr<CDeviceNew> device = Device())
            fillIndexBoxes(*device, false);
}

void CParamProfibusViewLogic::SetExpert(bool checked) {
    if (checked == CheckExpert)
        return;
    CheckExpert = checked;
    CheckExpertClick();
}

void CParamProfibusViewLogic::CheckExpertClick() {
    // Cleared first, so unticking the box, having no device or having old firmware all leave the
    // loss values hidden and out of the writes.
    GroupBox1Visible = false;
    lossValuesRead_ = false;
    if (!CheckExpert)
        return;
    const std::shared_ptr<CDeviceNew> device = Device();
    if (!device)
        return;
    if (versionAbove(*device)) {
        GroupBox1Visible = true;
        readLossValues(*device);
    } else {
        Screen().messageBox(GetText(kTextNeedsNewerFirmware), GetText(kTextError), MsgButtons::Ok,
                            MsgIcon::None);
    }
}

void CParamProfibusViewLogic::SetKeepLastValue(bool checked) {
    if (checked == CheckBoxProfiKeepLastValue)
        return;
    CheckBoxProfiKeepLastValue = checked;
    CheckBoxProfiKeepLastValueClick();
}

void CParamProfibusViewLogic::CheckBoxProfiKeepLastValueClick() {
    // The loss flow can be edited only while keeping the last value is off.
    LossValueEnabled = !CheckBoxProfiKeepLastValue;
}

bool CParamProfibusViewLogic::CheckProfibusAddress() {
    return CheckNumberField(kAddressName);
}

bool CParamProfibusViewLogic::CheckSlotsAndIndices() {
    const std::pair<const char*, const std::string*> boxes[] = {{"txtDataSlot", &txtDataSlot},
                                                                {"txtDataIndex", &txtDataIndex},
                                                                {"txtAddressSlot", &txtAddressSlot},
                                                                {"txtAddressIndex", &txtAddressIndex}};
    // Checks the boxes in order and stops at the first that is not one or two hex digits, with the
    // balloon anchored at that box's name; the box's colour is not changed.
    for (const auto& [anchor, text] : boxes)
        if (!HexByte(*text)) {
            Screen().showBalloonHint(anchor, BalloonIcon::Error, GetText(kTextEntry), GetText(kTextHexByte),
                                     kBalloonMs, {});
            return false;
        }
    return true;
}

void CParamProfibusViewLogic::BalloonHintErrrorClose() {
    // Resets only the address colour, then tells the view to redraw.
    AddressColour = kWhite;
    view_.ModelChanged();
}

bool CParamProfibusViewLogic::CheckOtherInputs() {
    // The boxes are checked only while they are written: a hidden group writes 604 := 0 alone.
    return !(chkIndexedAccess && gpbAzComVisible) || CheckSlotsAndIndices();
}

void CParamProfibusViewLogic::btnProfibusSaveClick() {
    // Checked before polling stops; the writes check them once more, silently then.
    if (!CheckNumberFields() || !CheckOtherInputs())
        return;
    const std::shared_ptr<CDeviceNew> device = Device();
    if (!device)
        return;
    try {
        // Declared inside the try, so polling resumes before the catch runs. ShowPage inside
        // RunWrites takes its own nested pause.
        CPollingPause polling;
        btnProfibusSaveEnabled = false;
        RunWrites([this, &device] {
            save(*device);
            ShowPage();
        });
    } catch (...) {
        // The button is enabled again on both paths, and the view is refreshed last.
        btnProfibusSaveEnabled = true;
        ShowCaughtException(std::current_exception(), "CParamProfibusViewLogic", EXC_WHERE);
    }
    btnProfibusSaveEnabled = true;
    view_.ModelChanged();
}

void CParamProfibusViewLogic::save(CDeviceNew& device) {
    // Compared before the write, against the address the instrument holds now.
    const bool addressChanged = TextToInt(txtProfibusAdr) != device.getValueAsInt(kAddressId, true);
    Confirm(device.setValue(kAddressId, txtProfibusAdr, true), kAddressId);
    Confirm(device.writeValue(kLockId, chkChangeDisable ? "1" : "0", false), kLockId);
    if (chkIndexedAccess && gpbAzComVisible) {
        Confirm(device.setValue(kIndexedAccessId, "1", true), kIndexedAccessId);
        // Example: slot "12" and index "34" give 0x12 * 256 | 0x34 = 0x1234, which is 4660.
        // Multiplication binds before the bitwise or.
        const int dataWord = *HexByte(txtDataSlot) * 256 | *HexByte(txtDataIndex);
        Confirm(device.setValueAsFloat(kDataCompartmentId, dataWord, true), kDataCompartmentId);
        const int addressWord = *HexByte(txtAddressSlot) * 256 | *HexByte(txtAddressIndex);
        Confirm(device.setValueAsFloat(kAddressCompartmentId, addressWord, true), kAddressCompartmentId);
    } else {
        // A hidden acyclic group or an unticked box switches indexed access off without writing
        // the compartments.
        Confirm(device.setValue(kIndexedAccessId, "0", true), kIndexedAccessId);
    }
    if (CheckExpertVisible && CheckExpert) {
        if (versionAbove(device)) {
            Confirm(device.setValue(kKeepSetpointId, CheckBoxProfiKeepLastValue ? "1" : "0", true),
                    kKeepSetpointId);
            Confirm(device.setValue(kLossFlowId, EditProfiSetDefault, true), kLossFlowId);
        } else {
            Screen().messageBox(GetText(kTextNeedsNewerFirmware), GetText(kTextError), MsgButtons::Ok,
                                MsgIcon::None);
        }
    }
    // Last: the instrument takes its new address only when it restarts.
    if (addressChanged)
        Confirm(device.setValueAsFloat(kSoftresetId, 1.0, true), kSoftresetId);
}
