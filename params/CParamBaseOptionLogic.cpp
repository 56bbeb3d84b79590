#include "params/CParamBaseOptionLogic.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceNew.h"
#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/PageWait.h"
#include "shell/CPageRoutine.h"
#include "shell/LineLost.h"
#include "shell/SProjectManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <map>

namespace {

// Texts of our own: the snapshot that could not be written or restored, followed by its file.
constexpr int kTextSnapshotNotWritten = 1197;
constexpr int kTextSnapshotNotRestored = 1198;
constexpr int kTextNotConfirmed = 1340;
// A refused field: the balloon's title; no number; the general range, with its two limits.
constexpr int kTextNoNumber = 2080;
constexpr int kTextRange = 2081;
constexpr int kFieldBalloonMs = 5000;
constexpr int kFieldWhite = 16777215;
constexpr int kFieldRed = 255;
// Beyond this a whole number has no exact double, and the limits are compared as doubles.
constexpr std::int64_t kLargestExactWhole = std::int64_t{1} << 53;

// Limits as the user types them: whole ones without decimals.
std::string limitText(double limit) {
    return FloatToStr(limit);
}

// An instrument that is off is left alone, as polling leaves it: the user switches it on first, and
// the switch-on reads it afresh. The balloon is the one a tab click on it gives.
bool RefusedWhileOff(const CDeviceNew* device) {
    if (!device || device->getDeviceIsOn())
        return false;
    Screen().showBalloonHint(CPageRoutine::kTabControlName, BalloonIcon::Error, GetText(91), GetText(647),
                             CPageRoutine::kBalloonMs);
    return true;
}

} // namespace

CParamBaseOptionLogic::CParamBaseOptionLogic(IParamPageView& view) : view_(view) {}

CParamBaseOptionLogic::~CParamBaseOptionLogic() = default;

void CParamBaseOptionLogic::ShowView() {
    view_.ShowPageView();
    markDirty(false);
}

void CParamBaseOptionLogic::SetDirtyFlag(int key) {
    if (key == kKeyEnter)
        markDirty(true);
}

void CParamBaseOptionLogic::RefreshDeviceGrid() {
    if (IMainWindowServices* window = MainWindow())
        window->RefreshDeviceGrid();
}

void CParamBaseOptionLogic::BtnApplyClick() {
    const std::shared_ptr<CDeviceNew> device = Device();
    if (!device)
        return;
    if (TDocParamDump* cache = device->getParamDump()) {
        // False also means "nothing changed since the last snapshot"; only a modified cache that
        // stays modified lost its snapshot. Writing on without it would let a later Undo restore an
        // older state than the one this Apply replaces.
        if (!cache->writeUndoFile() && cache->IsModified())
            throw CExceptions(GetText(kTextSnapshotNotWritten) + cache->undoFilePath().string(),
                              ClassNameOf(*this), EXC_WHERE, 0);
    }
    if (ApplyChanges)
        ApplyChanges();
    RefreshDeviceGrid();
    markDirty(false);
    applyEnabled_ = false;
    undoEnabled_ = true;
}

void CParamBaseOptionLogic::Apply() {
    RunWrites([this] { BtnApplyClick(); });
}

void CParamBaseOptionLogic::Confirm(bool written, int orderId) {
    if (written)
        return;
    // Some writes report a reply that never came as false, as they do a refusal: the write's note
    // tells the lost line from the instrument that said no.
    throw UnconfirmedWrite(Device().get(), GetText(kTextNotConfirmed) + std::to_string(orderId),
                           ClassNameOf(*this), EXC_WHERE);
}

bool CParamBaseOptionLogic::Noted(bool written, int /*orderId*/) {
    return written;
}

void CParamBaseOptionLogic::RefuseField(const std::string& name, int title, const std::string& message,
                                        int* colour) {
    if (colour) {
        *colour = kFieldRed;
        view_.ModelChanged();
    }
    std::weak_ptr<CParamBaseOptionLogic*> page = alive_;
    Screen().showBalloonHint(name, BalloonIcon::Error, GetText(title), message, kFieldBalloonMs,
                             [page, colour] {
                                 const auto alive = page.lock();
                                 if (!alive || !colour)
                                     return;
                                 *colour = kFieldWhite;
                                 (*alive)->view_.ModelChanged();
                             });
}

CParamBaseOptionLogic::JudgedNumber CParamBaseOptionLogic::JudgeNumber(const NumberField& field,
                                                                       const std::string& text) {
    JudgedNumber judged;
    if (text.empty()) {
        judged.verdict = NumberVerdict::Empty;
        return judged;
    }
    double value = 0;
    bool number = false;
    if (field.whole) {
        // "8.5", "1e3" or "0x10" are no whole numbers as typed: the field takes none of them rather
        // than a number nobody typed.
        std::int64_t whole = 0;
        number = TryStrToInt64(text, whole) && whole >= -kLargestExactWhole && whole <= kLargestExactWhole;
        value = static_cast<double>(whole);
    } else {
        // A register of single precision holds no more; "inf" and "nan" are no numbers.
        number = TryStrToFloatEitherSeparator(text, value) && std::isfinite(value) && std::fabs(value) <= FLT_MAX;
    }
    if (!number) {
        judged.verdict = NumberVerdict::NoNumber;
        return judged;
    }
    judged.value = value;
    if (field.lowest && value < *field.lowest)
        judged.verdict = NumberVerdict::Below;
    else if (field.highest && value > *field.highest)
        judged.verdict = NumberVerdict::Above;
    else
        judged.verdict = NumberVerdict::Taken;
    return judged;
}

std::string CParamBaseOptionLogic::TakenText(const NumberField& field, double value) {
    if (field.whole)
        return std::to_string(static_cast<std::int64_t>(value));
    // The register holds single precision: the shortest text the driver reads back as that single.
    // Fifteen digits of the typed number may round past the largest single and be refused there.
    return ShortestFloatText(static_cast<float>(value));
}

bool CParamBaseOptionLogic::checkNumberField(const NumberField& field) {
    if (!field.text || (field.written && !field.written()))
        return true;
    const JudgedNumber judged = JudgeNumber(field, *field.text);
    switch (judged.verdict) {
    case NumberVerdict::Taken: {
        // The writes take the field's text: it becomes the number taken, whatever way it was typed.
        const std::string taken = TakenText(field, judged.value);
        if (*field.text != taken) {
            *field.text = taken;
            view_.ModelChanged();
        }
        return true;
    }
    case NumberVerdict::Empty:
        if (field.emptyLeftOut)
            return true;
        RefuseField(field.name, field.title, GetText(field.emptyText), field.colour);
        return false;
    case NumberVerdict::NoNumber:
        RefuseField(field.name, field.title, GetText(kTextNoNumber), field.colour);
        return false;
    case NumberVerdict::Below:
        if (field.belowText != 0) {
            RefuseField(field.name, field.title, GetText(field.belowText), field.colour);
            return false;
        }
        break;
    case NumberVerdict::Above:
        break;
    }
    const std::string message =
        field.rangeText != 0
            ? GetText(field.rangeText)
            : FormatIntegers(GetText(kTextRange),
                             {limitText(field.lowest.value_or(-FLT_MAX)), limitText(field.highest.value_or(FLT_MAX))});
    RefuseField(field.name, field.title, message, field.colour);
    return false;
}

bool CParamBaseOptionLogic::CheckNumberFields() {
    for (const NumberField& field : numberFields_)
        if (!checkNumberField(field))
            return false;
    return true;
}

bool CParamBaseOptionLogic::CheckNumberField(const std::string& name) {
    for (const NumberField& field : numberFields_)
        if (field.name == name && !checkNumberField(field))
            return false;
    return true;
}

bool CParamBaseOptionLogic::RunWrites(const std::function<void()>& writes) {
    if (RefusedWhileOff(Device().get()))
        return false;
    // Nothing goes out while a field holds what no one typed as a number.
    if (!CheckNumberFields() || !CheckOtherInputs())
        return false;
    // Held for the whole run: the device whose write notes are opened is the one they are read from.
    const std::shared_ptr<CDeviceNew> device = Device();
    if (RunWritesTellingLineLost(device.get(), writes, ClassNameOf(*this)))
        return true;
    markDirty(true);
    return false;
}

void CParamBaseOptionLogic::BtnUndoClick() {
    const std::shared_ptr<CDeviceNew> device = Device();
    if (!device || RefusedWhileOff(device.get()))
        return;
    if (TDocParamDump* cache = device->getParamDump()) {
        // Resetting after a failed restore would make the instrument look restored.
        if (!cache->readUndoFile())
            throw CExceptions(GetText(kTextSnapshotNotRestored) + cache->undoFilePath().string(),
                              ClassNameOf(*this), EXC_WHERE, 0);
    }
    device->setValueAsFloat(Softreset, 1.0, true);
    if (UpdateView)
        UpdateView();
    params::PageWait(kRestartWaitMs);
    RefreshDeviceGrid();
    undoEnabled_ = false;
}

void CParamBaseOptionLogic::Timer2Timer() {
    if (Device())
        applyEnabled_ = dirty_;
}
