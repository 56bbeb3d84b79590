#include "params/CParamBaseOptionLogic.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceNew.h"
#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/PageWait.h"
#include "shell/LineLost.h"

namespace {

// Texts of our own: the snapshot that could not be written or restored, followed by its file.
constexpr int kTextSnapshotNotWritten = 1197;
constexpr int kTextSnapshotNotRestored = 1198;
constexpr int kTextNotConfirmed = 1340;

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
    // Some writes report a reply that never came as false, as they do a refusal: the port's verdict
    // on the last reply tells the lost line from the instrument that said no.
    const std::string text = GetText(kTextNotConfirmed) + std::to_string(orderId);
    if (LastReplyMissing())
        throw CExceptions::LineFault(text, ClassNameOf(*this), EXC_WHERE);
    throw CExceptions(text, ClassNameOf(*this), EXC_WHERE, 0);
}

bool CParamBaseOptionLogic::LastReplyMissing() const {
    return ::LastReplyMissing(Device().get());
}

bool CParamBaseOptionLogic::Noted(bool written, int /*orderId*/) {
    return written;
}

bool CParamBaseOptionLogic::RunWrites(const std::function<void()>& writes) {
    // Held for the whole run: the device whose write notes are opened is the one they are read from.
    const std::shared_ptr<CDeviceNew> device = Device();
    if (RunWritesTellingLineLost(device.get(), writes, ClassNameOf(*this)))
        return true;
    markDirty(true);
    return false;
}

void CParamBaseOptionLogic::BtnUndoClick() {
    const std::shared_ptr<CDeviceNew> device = Device();
    if (!device)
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
