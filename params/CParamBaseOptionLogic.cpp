#include "params/CParamBaseOptionLogic.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceNew.h"
#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "params/PageWait.h"
#include "shell/InstrumentOff.h"
#include "shell/LineLost.h"
#include "shell/SProjectManager.h"

#include <memory>
#include <optional>
#include <string>

namespace {

// Texts of our own: the snapshot that could not be written or restored, followed by its file.
constexpr int kTextSnapshotNotWritten = 1197;
constexpr int kTextSnapshotNotRestored = 1198;
constexpr int kTextNotConfirmed = 1340;
constexpr int kFieldBalloonMs = 5000;
constexpr int kFieldWhite = 16777215;
constexpr int kFieldRed = 255;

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

bool CParamBaseOptionLogic::checkNumberField(const NumberField& field) {
    if (!field.text || (field.written && !field.written()))
        return true;
    // The register's width bounds what the field takes, so that nothing the driver would refuse or
    // cut gets past the check.
    NumberRule rule = field;
    if (rule.castType == 0 && field.orderId != 0)
        if (const std::shared_ptr<CDeviceNew> device = Device())
            rule.castType = device->getCastType(static_cast<enumOrderID>(field.orderId));
    const JudgedNumber judged = JudgeNumber(rule, *field.text);
    switch (judged.verdict) {
    case NumberVerdict::Taken: {
        // The writes take the field's text: it becomes the number taken, whatever way it was typed.
        const std::string taken = TakenText(rule, judged.value);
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
        RefuseField(field.name, field.title, NumberRefusalText(rule, judged.verdict), field.colour);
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
        field.rangeText != 0 ? GetText(field.rangeText) : NumberRefusalText(rule, judged.verdict);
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

bool CParamBaseOptionLogic::RefusedWhileOff() const {
    return ::RefusedWhileOff(Device().get(), EOffRefusal::TabRowBalloon);
}

bool CParamBaseOptionLogic::RunWrites(const std::function<void()>& writes,
                                      const std::function<void()>& showWhatIsLeft) {
    if (RefusedWhileOff())
        return false;
    // Nothing goes out while a field holds what no one typed as a number.
    if (!CheckNumberFields() || !CheckOtherInputs())
        return false;
    // Held for the whole run: the device whose write notes are opened is the one they are read from.
    const std::shared_ptr<CDeviceNew> device = Device();
    const std::optional<std::string> message = WritesCutByLostLine(device.get(), writes, ClassNameOf(*this));
    if (!message)
        return true;
    markDirty(true);
    if (showWhatIsLeft)
        showWhatIsLeft();
    view_.ModelChanged();
    TellWritesCut(*message);
    return false;
}

void CParamBaseOptionLogic::BtnUndoClick() {
    const std::shared_ptr<CDeviceNew> device = Device();
    if (!device || RefusedWhileOff())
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
