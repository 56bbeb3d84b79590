/*
 * Reads and writes the instrument's display layout, which is held in one configuration word.
 * ShowPage builds each line's list from the controller and pressure functions, then decodes the
 * word's flags and line codes into the controls. BtnApplyClick rebuilds the whole word with
 * ControlWord, writes it, reloads the page and soft-resets the instrument. LineCode and LineBits
 * read and write through the same table, kLinePatterns.
 */
#include "params/CParamDisplayLogic.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/PageScopes.h"
#include "params/PageWait.h"

namespace {

constexpr int kControllerFunction = 2;
constexpr int kPressureFunction = 4;

// Bit 2 is set from the device's controller function, never from a control.
constexpr std::uint32_t kRotationBit = 0x1;
constexpr std::uint32_t kFourDigitsBit = 0x2;
constexpr std::uint32_t kNoControllerBit = 0x4;
// The first bit of each line's three.
constexpr std::array<int, 3> kLineShift{8, 11, 14};
// The bit patterns of the line codes, by line; one pattern per code.
const std::array<std::vector<std::uint32_t>, 3> kLinePatterns{{
    {0b000, 0b001},
    {0b000, 0b001, 0b010},
    {0b000, 0b001, 0b010, 0b011},
}};

// Texts of the entries.
constexpr int kFlow = 1093;
constexpr int kSetpoint = 1094;
constexpr int kTotaliser = 1095;
constexpr int kTemperature = 1096;
constexpr int kPressure = 1097;
constexpr int kPressureSetpoint = 942;
constexpr int kGas = 906;
constexpr int kValve = 607;

// A list holding typed text that is no entry.
constexpr int kTextChooseEntry = 2082;
constexpr int kTextEntryTitle = 23;
constexpr const char* kListNames[] = {"ComboBoxColumn1", "ComboBoxColumn2", "ComboBoxColumn3"};

} // namespace

CParamDisplayLogic::CParamDisplayLogic(IParamPageView& view) : CParamBaseOptionLogic(view) {}

std::vector<CParamDisplayLogic::Entry> CParamDisplayLogic::LineEntries(int line, bool controller,
                                                                       bool pressure) {
    switch (line) {
    case 1:
        // Only the pressure function decides whether the pressure can lead.
        if (pressure)
            return {{kFlow, 0}, {kPressure, 1}};
        return {{kFlow, 0}};
    case 2:
        if (controller && pressure)
            return {{kSetpoint, 0}, {kPressureSetpoint, 1}, {kGas, 2}};
        if (controller)
            return {{kSetpoint, 0}, {kGas, 2}};
        return {{kGas, 2}};
    case 3:
        if (controller && pressure)
            return {{kTotaliser, 0}, {kTemperature, 1}, {kValve, 2}, {kFlow, 3}};
        if (controller)
            return {{kTotaliser, 0}, {kTemperature, 1}, {kValve, 2}};
        return {{kTotaliser, 0}, {kTemperature, 1}};
    default:
        return {};
    }
}

int CParamDisplayLogic::LineCode(int line, std::uint32_t word) {
    if (line < 1 || line > 3)
        return -1;
    const auto index = static_cast<std::size_t>(line - 1);
    const std::uint32_t bits = (word >> kLineShift[index]) & 0b111;
    const std::vector<std::uint32_t>& patterns = kLinePatterns[index];
    for (std::size_t code = 0; code < patterns.size(); ++code)
        if (patterns[code] == bits)
            return static_cast<int>(code);
    return -1;
}

std::uint32_t CParamDisplayLogic::LineBits(int line, int code) {
    if (line < 1 || line > 3)
        return 0;
    const auto index = static_cast<std::size_t>(line - 1);
    const std::vector<std::uint32_t>& patterns = kLinePatterns[index];
    if (code < 0 || static_cast<std::size_t>(code) >= patterns.size())
        return 0;
    return patterns[static_cast<std::size_t>(code)] << kLineShift[index];
}

// The word is built from zero, so bits 3 to 7 and bits 17 and up go out as 0. A line without a
// valid chosen index writes code 0.
std::uint32_t CParamDisplayLogic::ControlWord(bool controller) const {
    std::uint32_t word = 0;
    if (Rotation)
        word |= kRotationBit;
    if (Value4Digits)
        word |= kFourDigitsBit;
    if (!controller)
        word |= kNoControllerBit;
    for (int line = 1; line <= 3; ++line) {
        const auto index = static_cast<std::size_t>(line - 1);
        const int chosen = Chosen[index];
        const std::vector<Entry>& entries = Lines[index];
        const int code = chosen >= 0 && static_cast<std::size_t>(chosen) < entries.size()
                             ? entries[static_cast<std::size_t>(chosen)].code
                             : 0;
        word |= LineBits(line, code);
    }
    return word;
}

// The key is ignored here, whereas the base waits for Enter.
void CParamDisplayLogic::SetDirtyFlag(int) {
    markDirty(true);
}

// The first typed list, in line order, that has no chosen entry gets the balloon. Returning false
// keeps RunWrites from sending anything.
bool CParamDisplayLogic::CheckOtherInputs() {
    for (std::size_t i = 0; i < Typed.size(); ++i)
        if (Typed[i] && Chosen[i] < 0) {
            RefuseField(kListNames[i], kTextEntryTitle, GetText(kTextChooseEntry), nullptr);
            return false;
        }
    return true;
}

void CParamDisplayLogic::ShowPage() {
    ExpertVisible = true;
    Typed = {};
    CPollingPause polling;
    CPageHourglass hourglass;
    // With no device selected, the lists and choices keep their earlier contents and are shown as
    // they are.
    const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    SetDevice(device);
    if (device) {
        const bool controller = device->isFunctionAvailable(kControllerFunction);
        const bool pressure = device->isFunctionAvailable(kPressureFunction);
        for (int line = 1; line <= 3; ++line)
            Lines[static_cast<std::size_t>(line - 1)] = LineEntries(line, controller, pressure);
        const auto word = static_cast<std::uint32_t>(TextToInt(device->getValueAsString(kWordId, true)));
        Value4Digits = (word & kFourDigitsBit) != 0;
        Rotation = (word & kRotationBit) != 0;
        // Line 1: code 1 is the second entry, which a list without the pressure entry lacks.
        Chosen[0] = LineCode(1, word) == 1 ? (Lines[0].size() > 1 ? 1 : -1) : 0;
        for (int line = 2; line <= 3; ++line) {
            const auto index = static_cast<std::size_t>(line - 1);
            const int code = LineCode(line, word);
            Chosen[index] = 0;
            for (std::size_t i = 0; i < Lines[index].size(); ++i)
                if (Lines[index][i].code == code)
                    Chosen[index] = static_cast<int>(i);
        }
    }
    ShowView();
}

void CParamDisplayLogic::BtnApplyClick() {
    CPageHourglass hourglass;
    CPollingPause polling;
    const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    if (!device)
        return;
    SetDevice(device);
    const bool controller = device->isFunctionAvailable(kControllerFunction);
    // The controller flag is asked of the device again to set bit 2. Noted lets a failed write
    // still go on to the reset.
    Noted(device->setValueAsFloat(kWordId, static_cast<double>(ControlWord(controller)), true), kWordId);
    // Reloads the word as the instrument now reports it, and ShowView leaves the page clean.
    ShowPage();
    // The instrument takes the new layout at its restart; no poll may reach it meanwhile, so these
    // are plain sleeps.
    params::PageWait(kWaitBeforeResetMs);
    Noted(device->setValueAsFloat(Softreset, 1.0, true), Softreset);
    params::PageWait(kWaitAfterResetMs);
}
