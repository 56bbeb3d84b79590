/*
 * Models the signal page: output range, set-point source, power-up set-point, control mode and
 * cut-off. ShowPage reads them with hourglass, polling pause and a DeviceWork mark. Generations 4
 * to 6 map the instrument's code and voltage flag onto fixed list positions, while generation 3
 * builds two- or three-entry lists from letters of the second type code. BtnApplyClick checks the
 * user range, asks for confirmation, writes per generation, then reads the page back and refreshes
 * the device grid. Balloon callbacks reach the page only through a weak pointer to self_.
 */
#include "params/CParamSignalViewLogic.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "params/PageScopes.h"
#include "params/PageWait.h"

#include <array>
#include <functional>
#include <optional>
#include <tuple>

namespace {

constexpr int kTextError = 91;
constexpr int kTextInputError = 103;
constexpr int kTextApplyAnyway = 193;
constexpr int kTextRangeEmpty = 661;
constexpr int kTextQuestion1 = 921;
constexpr int kTextQuestion2 = 922;
constexpr int kTextPressureMode1 = 952;
constexpr int kTextPressureMode2 = 953;
constexpr int kTextNoPressureController = 992;

constexpr int kFunctionController = 2;
constexpr int kFunctionPressure = 4;
constexpr int kFunctionNegativeFlow = 7;

// What each entry of the two groups stands for on generations 4 to 6.
struct Range {
    // The letter goes into the type code, the code into the signal id and the voltage into its
    // voltage flag; an entry's index in kRanges is its list position.
    char letter;
    int code;
    int voltage;
};
constexpr std::array<Range, 8> kRanges{
    {{'C', 0, 0}, {'B', 1, 0}, {'D', 0, 1}, {'E', 1, 1}, {'F', 3, 1}, {'G', 4, 1}, {'K', 5, 1}, {'K', 5, 0}}};
// Positions below this match RangeTexts; WriteOutputSignal treats any higher position as a user
// range, and the set-point source never goes past it.
constexpr int kPlainEntries = 6;

// Generation 3's range of one type-code letter.
std::string rangeOfLetter(char letter) {
    // Compared as unsigned, so every letter after 'E' gives "10 V". 'D' and 'E' give "5 V", and
    // anything else, including the space padding, gives "20 mA".
    if (static_cast<unsigned char>(letter) > static_cast<unsigned char>('E'))
        return "10 V";
    if (letter == 'D' || letter == 'E')
        return "5 V";
    return "20 mA";
}

// Marks the page's device work so that handlers it runs do not claim the instrument a second time,
// and ends the mark on every path.
class DeviceWork {
public:
    // Remembers the previous value, so a nested mark restores true rather than false when it ends.
    explicit DeviceWork(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~DeviceWork() { flag_ = was_; }
    DeviceWork(const DeviceWork&) = delete;
    DeviceWork& operator=(const DeviceWork&) = delete;

private:
    bool& flag_;
    bool was_;
};

} // namespace

CParamSignalViewLogic::CParamSignalViewLogic(IParamPageView& view)
    : CParamBaseOptionLogic(view), self_(std::make_shared<CParamSignalViewLogic*>(this)) {
    fillModeRows();
    // Empty, these are left out (the set-point and cut-off) or refused by the range's own check.
    const auto userRange = [this] {
        return UserDefinedVisible && UserDefinedEnabled &&
               (MesswertIndex == kUserVoltageEntry || MesswertIndex == kUserCurrentEntry);
    };
    // CutOff has no predicate and no colour, so it is always a candidate and is never tinted.
    const std::tuple<const char*, std::string*, std::function<bool()>, int*> fields[] = {
        {kMinName, &EditSetPointMin, userRange, &EditSetPointMinColour},
        {kMaxName, &EditSetPointMax, userRange, &EditSetPointMaxColour},
        {"PowerUpVal", &PowerUpVal, [this] { return AufstartwertVisible; }, &PowerUpValColour},
        {"CutOff", &CutOff, {}, nullptr},
    };
    for (const auto& [name, text, written, colour] : fields) {
        NumberField field;
        field.name = name;
        field.text = text;
        field.written = written;
        field.whole = false;
        field.emptyLeftOut = true;
        field.title = kTextInputError;
        field.colour = colour;
        AddNumberField(field);
    }
}

const std::vector<CParamSignalViewLogic::ModeRow>& CParamSignalViewLogic::AllModeRows() {
    // Pairs of a text id and a control mode; the last two rows, for modes 5 and 6, are the ones
    // SelectControlMode can remove.
    static const std::vector<ModeRow> rows{{650, 0},  {651, 1},  {652, 2},  {653, 10}, {654, 20},
                                           {655, 21}, {656, 22}, {657, 23}, {797, 5},  {798, 6}};
    return rows;
}

const std::vector<std::string>& CParamSignalViewLogic::RangeTexts() {
    // Six entries, one for each of kRanges's first kPlainEntries positions.
    static const std::vector<std::string> texts{"0..20 mA", "4..20 mA", "0..5  V",
                                                "1..5 V",   "0..10  V", "2..10 V"};
    return texts;
}

void CParamSignalViewLogic::fillModeRows() {
    // Restores the full list, since SelectControlMode may have erased rows on an earlier show.
    ModusRows = AllModeRows();
}

void CParamSignalViewLogic::ShowPage() {
    const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    SetDevice(device);
    // Reset before SelectControlMode decides it again, so a device with no pressure mode leaves
    // the drop-down balloon off.
    pressureModeState_ = -1;
    {
        CPageHourglass hourglass;
        CPollingPause polling;
        // With the mark set, MesswertausgabeClick run from here reads without taking its own
        // hourglass or polling pause.
        DeviceWork work(deviceWork_);
        fillModeRows();
        if (device) {
            FlowUnit = device->getValueAsString(kFlowUnitId, true);
            const bool controller = device->isFunctionAvailable(kFunctionController);
            const bool pressure = device->isFunctionAvailable(kFunctionPressure);
            const int outputCode = device->getValueAsInt(kSignalOutId, true);
            int inputCode = 0;
            // Without the controller or pressure function the input code stays 0 and is only used
            // on generation 3.
            if (controller || pressure)
                inputCode = device->getValueAsInt(kSignalInId, true);
            const int type = device->getType();
            if (type >= 4 && type <= 6) {
                // Copies kLutSelectId's value into kLutAccessId before the range values are read.
                Confirm(
                    device->setValueAsFloat(kLutAccessId, device->getValueAsInt(kLutSelectId, true), true),
                    kLutAccessId);
                std::vector<std::string> outputs = RangeTexts();
                // The list grows to eight entries, the size of kRanges.
                if (device->isFunctionAvailable(kFunctionNegativeFlow)) {
                    outputs.push_back(GetText(658));
                    outputs.push_back(GetText(659));
                }
                MesswertItems = outputs;
                // Cleared so that the Set call below always sees a change and runs its handler.
                MesswertIndex = -1;
                selectOutputEntry(outputCode, device->getValueAsInt(kVoltageOutId, true));
                if (controller || pressure) {
                    SollwertItems = RangeTexts();
                    SollwertIndex = -1;
                    selectSetpointEntry(inputCode, device->getValueAsInt(kVoltageInId, true));
                }
            } else if (type == 3) {
                std::string code = device->getValueAsString(kTypeCode2Id, true);
                // Padded so that code[0] is readable; a space there gives "20 mA".
                if (code.empty())
                    code += "   ";
                const std::string range = rangeOfLetter(code[0]);
                MesswertItems = {"0.." + range, "4.." + range};
                if (range == "20 mA")
                    MesswertItems.push_back(kNamurText);
                MesswertIndex = -1;
                // On this generation the code is the list position itself; a code outside the list
                // selects none.
                SetMesswertausgabe(
                    outputCode >= 0 && outputCode < static_cast<int>(MesswertItems.size()) ? outputCode : -1);
                MesswertausgabeClick();
                if (controller) {
                    // Read again and padded when it is shorter than two characters, so code[1] is
                    // readable.
                    code = device->getValueAsString(kTypeCode2Id, true);
                    if (code.size() < 2)
                        code += "   ";
                    const std::string input = rangeOfLetter(code[1]);
                    SollwertItems = {"0.." + input, "4.." + input};
                    // The third input entry is offered only when the analog-input value reads 0.
                    if (device->getValueAsInt(kAnalogInId, true) == 0)
                        SollwertItems.push_back(kNamurText);
                    SollwertIndex = -1;
                    SetSollwertvorgabe(inputCode >= 0 && inputCode < static_cast<int>(SollwertItems.size())
                                           ? inputCode
                                           : -1);
                }
            }
            if (controller) {
                const int powerUp = device->getValueAsInt(kPowerUpId, true);
                const double setpoint = device->getValueAsFloat(kPowerUpSetpointId, true);
                // Changes the box only through its setter; PowerUpValEnabled is set directly on
                // the next lines anyway.
                SetPowerUpSet(powerUp > 0);
                PowerUpVal = FloatToStr(setpoint);
                PowerUpValEnabled = PowerUpSet;
                controlMode_ = device->getValueAsInt(kControlModeId, true);
                SelectControlMode(controlMode_, pressure);
                ModusGroupVisible = true;
                AufstartwertVisible = true;
                SollwertvorgabeVisible = true;
            } else if (pressure) {
                ModusGroupVisible = false;
                SollwertvorgabeVisible = true;
            } else {
                ModusGroupVisible = false;
                AufstartwertVisible = false;
                SollwertvorgabeVisible = false;
            }
            CutOff = device->getValueAsString(kCutoffId, true);
        }
        // Runs once more with the device work mark still set; when a user entry is selected, it
        // reads the device's user-range values under this ShowPage's claim.
        MesswertausgabeClick();
    }
    ShowView();
}

void CParamSignalViewLogic::selectOutputEntry(int code, int voltage) {
    static constexpr std::array<int, 6> kCurrent{0, 1, 0, 0, 0, kUserCurrentEntry};
    static constexpr std::array<int, 6> kVoltage{2, 3, 2, 4, 5, kUserVoltageEntry};
    // Example: code 1 with voltage 0 gives kCurrent[1], position 1; with voltage 1 it gives
    // kVoltage[1], position 3. A code outside 0 to 5 falls back to position 0 or 2.
    int entry = voltage == 0 ? 0 : 2;
    if (code >= 0 && code < 6)
        entry = voltage == 0 ? kCurrent[static_cast<std::size_t>(code)]
                             : kVoltage[static_cast<std::size_t>(code)];
    // A code whose entry this instrument does not list selects none.
    SetMesswertausgabe(entry < static_cast<int>(MesswertItems.size()) ? entry : -1);
}

void CParamSignalViewLogic::selectSetpointEntry(int code, int voltage) {
    // Current input: code 1 gives position 1 and any other code 0. Voltage input: code 5 gives -1,
    // and a code outside 0 to 5 gives position 2.
    int entry = -1;
    if (voltage == 0)
        entry = code == 1 ? 1 : 0;
    else {
        static constexpr std::array<int, 6> kVoltage{2, 3, 2, 4, 5, -1};
        entry = code >= 0 && code < 6 ? kVoltage[static_cast<std::size_t>(code)] : 2;
    }
    SetSollwertvorgabe(entry);
}

void CParamSignalViewLogic::SelectControlMode(int mode, bool pressureController) {
    ModusIndex = -1;
    // When modes repeat, the last matching row wins; no match leaves -1.
    for (std::size_t row = 0; row < ModusRows.size(); ++row)
        if (ModusRows[row].mode == mode)
            ModusIndex = static_cast<int>(row);
    // Modes 5 and 6 keep their text for the drop-down balloon. State 1 means a pressure
    // controller, while state 2 shows a balloon at the mode box.
    if (mode == 5 || mode == 6) {
        pressureModeText_ = GetText(mode == 5 ? 797 : 798);
        if (pressureController)
            pressureModeState_ = 1;
        else {
            pressureModeState_ = 2;
            balloon(kModusBoxName, kTextError, GetText(kTextNoPressureController));
        }
    }
    // Rows for modes 5 and 6 stay listed only in state 1.
    if (pressureModeState_ < 1)
        std::erase_if(ModusRows, [](const ModeRow& row) { return row.text == 797 || row.text == 798; });
}

void CParamSignalViewLogic::SetMesswertausgabe(int entry) {
    if (entry == MesswertIndex)
        return;
    MesswertIndex = entry;
    // The handler runs only on a real change of position.
    MesswertausgabeClick();
}

void CParamSignalViewLogic::SetSollwertvorgabe(int entry) {
    if (entry == SollwertIndex)
        return;
    SollwertIndex = entry;
    SollwertvorgabeClick();
}

void CParamSignalViewLogic::SetPowerUpSet(bool checked) {
    if (checked == PowerUpSet)
        return;
    PowerUpSet = checked;
    PowerUpSetClick();
}

void CParamSignalViewLogic::MesswertausgabeClick() {
    // Every change marks the page; a non-user entry only hides the user-range group.
    markDirty(true);
    if (MesswertIndex != kUserVoltageEntry && MesswertIndex != kUserCurrentEntry) {
        UserDefinedVisible = false;
        return;
    }
    const std::shared_ptr<CDeviceNew> device = Device();
    if (device) {
        // A click by the user reads on its own claim; ShowPage's reads run under ShowPage's.
        std::optional<CPageHourglass> hourglass;
        std::optional<CPollingPause> polling;
        // A user's click pauses polling itself; inside ShowPage or apply the mark already covers
        // the reads.
        if (!deviceWork_) {
            hourglass.emplace();
            polling.emplace();
        }
        const bool voltage = MesswertIndex == kUserVoltageEntry;
        EditSetPointMin = device->getValueAsString(voltage ? kVoltageUserMinId : kCurrentUserMinId, true);
        EditSetPointMax = device->getValueAsString(voltage ? kVoltageUserMaxId : kCurrentUserMaxId, true);
    }
    UserDefinedVisible = true;
    UserDefinedEnabled = true;
}

void CParamSignalViewLogic::SollwertvorgabeClick() {
    markDirty(true);
}

void CParamSignalViewLogic::PowerUpSetClick() {
    PowerUpValEnabled = PowerUpSet;
    markDirty(true);
}

void CParamSignalViewLogic::ModusBoxSelect(int row) {
    // An out-of-range row clears the selection and sets mode 0.
    ModusIndex = row >= 0 && row < static_cast<int>(ModusRows.size()) ? row : -1;
    controlMode_ = ModusIndex >= 0 ? ModusRows[static_cast<std::size_t>(ModusIndex)].mode : 0;
    markDirty(true);
}

void CParamSignalViewLogic::ModusBoxDropDown() {
    // The balloon explains the pressure mode only for a pressure controller, state 1.
    if (pressureModeState_ == 1)
        Screen().showBalloonHint(kModusGroupName, BalloonIcon::Error, GetText(kTextError),
                                 GetText(kTextPressureMode1) + pressureModeText_ + "\n" +
                                     GetText(kTextPressureMode2),
                                 kBalloonMs, {});
}

void CParamSignalViewLogic::SetDirtyFlag(int) {
    markDirty(true);
}

void CParamSignalViewLogic::balloon(const char* anchor, int heading, const std::string& text) {
    // Holds only a weak reference, so a balloon closing after the page is gone does nothing.
    std::weak_ptr<CParamSignalViewLogic*> page = self_;
    Screen().showBalloonHint(anchor, BalloonIcon::Error, GetText(heading), text, kBalloonMs, [page] {
        if (const auto alive = page.lock())
            (*alive)->BalloonHintErrorClose();
    });
}

void CParamSignalViewLogic::BalloonHintErrorClose() {
    // Resets all three tinted fields at once, whichever one was refused.
    EditSetPointMaxColour = kWhite;
    EditSetPointMinColour = kWhite;
    PowerUpValColour = kWhite;
    view_.ModelChanged();
}

bool CParamSignalViewLogic::ValidateUserRange() {
    // Only the emptiness of the user range is checked here; the number fields' own check covers
    // the rest.
    if (!UserDefinedVisible || !UserDefinedEnabled ||
        (MesswertIndex != kUserVoltageEntry && MesswertIndex != kUserCurrentEntry))
        return true;
    bool valid = true;
    if (EditSetPointMin.empty()) {
        EditSetPointMinColour = kRed;
        view_.ModelChanged();
        balloon(kMinName, kTextInputError, GetText(kTextRangeEmpty));
        // The second balloon would hide the first at once: the user gets a moment to see it.
        params::PageWait(kUserRangeWaitMs);
        valid = false;
    }
    if (EditSetPointMax.empty()) {
        EditSetPointMaxColour = kRed;
        view_.ModelChanged();
        balloon(kMaxName, kTextInputError, GetText(kTextRangeEmpty));
        valid = false;
    }
    return valid;
}

void CParamSignalViewLogic::BtnApplyClick() {
    if (!ValidateUserRange())
        return;
    const std::string question =
        GetText(kTextQuestion1) + "\n" + GetText(kTextQuestion2) + "\n\n" + GetText(kTextApplyAnyway);
    // The default answer is No, and any answer other than Yes writes nothing.
    if (Screen().messageBox(question, GetText(kTextError), MsgButtons::YesNo, MsgIcon::Question,
                            MsgResult::No) != MsgResult::Yes)
        return;
    const std::shared_ptr<CDeviceNew> device = Device();
    if (!device)
        return;
    {
        CPageHourglass hourglass;
        CPollingPause polling;
        // The mark and polling pause end with this scope, before ShowPage takes its own.
        DeviceWork work(deviceWork_);
        const int type = device->getType();
        // Any type other than 3 to 6 writes nothing but is still shown again.
        if (type == 3)
            writeGeneration3(*device);
        else if (type >= 4 && type <= 6) {
            Confirm(device->setValueAsFloat(kLutAccessId, device->getValueAsInt(kLutSelectId, true), true),
                    kLutAccessId);
            WriteOutputSignal(*device);
            if (SollwertvorgabeVisible)
                WriteSetpointSource(*device);
            writeSharedValues(*device);
        }
    }
    ShowPage();
    RefreshDeviceGrid();
}

void CParamSignalViewLogic::writeGeneration3(CDeviceNew& device) {
    // Positions, which on this generation are the codes.
    if (SollwertvorgabeVisible && SollwertIndex >= 0)
        Confirm(device.setValueAsFloat(kSignalInId, SollwertIndex, true), kSignalInId);
    if (MesswertIndex >= 0)
        Confirm(device.setValueAsFloat(kSignalOutId, MesswertIndex, true), kSignalOutId);
    if (AufstartwertVisible)
        Confirm(device.setValueAsFloat(kPowerUpId, PowerUpSet ? 1.0 : 0.0, true), kPowerUpId);
    if (ModusGroupVisible)
        Confirm(device.setValueAsFloat(kControlModeId, controlMode_, true), kControlModeId);
    if (AufstartwertVisible && !PowerUpVal.empty())
        Confirm(device.setValue(kPowerUpSetpointId, PowerUpVal, true), kPowerUpSetpointId);
    if (!CutOff.empty())
        Confirm(device.setValue(kCutoffId, CutOff, true), kCutoffId);
}

void CParamSignalViewLogic::writeSharedValues(CDeviceNew& device) {
    // Here the power-up value is written before its flag, unlike generation 3.
    if (AufstartwertVisible) {
        if (!PowerUpVal.empty())
            Confirm(device.setValue(kPowerUpSetpointId, PowerUpVal, true), kPowerUpSetpointId);
        Confirm(device.setValueAsFloat(kPowerUpId, PowerUpSet ? 1.0 : 0.0, true), kPowerUpId);
    }
    if (ModusGroupVisible)
        Confirm(device.setValueAsFloat(kControlModeId, controlMode_, true), kControlModeId);
    if (!CutOff.empty())
        Confirm(device.setValue(kCutoffId, CutOff, true), kCutoffId);
}

void CParamSignalViewLogic::WriteOutputSignal(CDeviceNew& device) {
    // Example: position 3 writes code 1, puts 'E' first in the type code and sets the voltage flag
    // to 1.
    if (MesswertIndex < 0 || MesswertIndex >= static_cast<int>(kRanges.size()))
        return;
    const bool user = MesswertIndex >= kPlainEntries;
    // A user entry is written only while its group is shown and enabled.
    if (user && !(UserDefinedVisible && UserDefinedEnabled))
        return;
    const Range& range = kRanges[static_cast<std::size_t>(MesswertIndex)];
    std::string code = device.getValueAsString(kTypeCode2Id, true);
    // Padding makes code[0] writable; the rest of the read text is written back unchanged.
    if (code.empty())
        code += "    ";
    Confirm(device.setValueAsFloat(kSignalOutId, range.code, true), kSignalOutId);
    code[0] = range.letter;
    Confirm(device.setValue(kTypeCode2Id, code, true), kTypeCode2Id);
    Confirm(device.setValueAsFloat(kVoltageOutId, range.voltage, true), kVoltageOutId);
    // The voltage range writes min before max, and the current range writes max before min.
    if (MesswertIndex == kUserVoltageEntry) {
        Confirm(device.setValue(kVoltageUserMinId, EditSetPointMin, true), kVoltageUserMinId);
        Confirm(device.setValue(kVoltageUserMaxId, EditSetPointMax, true), kVoltageUserMaxId);
    } else if (MesswertIndex == kUserCurrentEntry) {
        Confirm(device.setValue(kCurrentUserMaxId, EditSetPointMax, true), kCurrentUserMaxId);
        Confirm(device.setValue(kCurrentUserMinId, EditSetPointMin, true), kCurrentUserMinId);
    }
}

void CParamSignalViewLogic::WriteSetpointSource(CDeviceNew& device) {
    // Only plain positions are accepted; the letter goes at code[1], padded when the code is
    // shorter than two characters.
    if (SollwertIndex < 0 || SollwertIndex >= kPlainEntries)
        return;
    const Range& range = kRanges[static_cast<std::size_t>(SollwertIndex)];
    std::string code = device.getValueAsString(kTypeCode2Id, true);
    if (code.size() < 2)
        code += "    ";
    Confirm(device.setValueAsFloat(kSignalInId, range.code, true), kSignalInId);
    code[1] = range.letter;
    Confirm(device.setValue(kTypeCode2Id, code, true), kTypeCode2Id);
    Confirm(device.setValueAsFloat(kVoltageInId, range.voltage, true), kVoltageInId);
}
