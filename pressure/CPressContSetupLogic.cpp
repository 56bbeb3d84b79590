/*
 * Loads and saves one pressure PID set's three gain texts. Before any read or write it selects
 * that set on the instrument: selectSet reads the table in use, writes it back to LutAccess, then
 * writes the set number to Press_PIDAccess. Load reads the gains, clears the modified flag and
 * marks the panel loaded. Save writes only while WillSave holds, and clears the flag after the
 * third gain is confirmed.
 */
#include "pressure/CPressContSetupLogic.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceNew.h"
#include "pressure/PressureWrites.h"

#include <cassert>

namespace {
constexpr const char* kClass = "TPressContSetup";
}

CPressContSetupLogic::CPressContSetupLogic(std::shared_ptr<CDeviceNew> device, int pidSet)
    : pidSet_(pidSet), device_(std::move(device)) {
    // These asserts vanish in builds with NDEBUG, where any set number is accepted as it stands.
    assert(device_ && "aDevice");
    assert(pidSet_ >= 0 && pidSet_ <= 4 && "m_pidSet >= 0 && m_pidSet <= 4");
}

void CPressContSetupLogic::selectSet() {
    const std::string table = device_->getValueAsString(LutSelect, true);
    pressure::RequireConfirmed(*device_, device_->setValue(LutAccess, table, true), LutAccess, kClass);
    pressure::RequireConfirmed(*device_, device_->setValue(Press_PIDAccess, std::to_string(pidSet_), true),
                               Press_PIDAccess, kClass);
}

void CPressContSetupLogic::Load() {
    selectSet();
    EditKp = device_->getValueAsString(Press_Kp, true);
    EditKi = device_->getValueAsString(Press_Ki, true);
    EditKd = device_->getValueAsString(Press_Kd, true);
    modified_ = false;
    loaded_ = true;
}

void CPressContSetupLogic::LoadIfNeeded() {
    if (!loaded_)
        Load();
}

// A panel that was never loaded starts modified but with empty texts, so it never writes.
bool CPressContSetupLogic::WillSave() const {
    return modified_ && !EditKp.empty() && !EditKi.empty() && !EditKd.empty();
}

void CPressContSetupLogic::Save() {
    if (!WillSave())
        return;
    // The selection is repeated on every save because another panel's save may have left a
    // different set showing on the instrument.
    selectSet();
    pressure::RequireConfirmed(*device_, device_->setValue(Press_Kp, EditKp, true), Press_Kp, kClass);
    pressure::RequireConfirmed(*device_, device_->setValue(Press_Ki, EditKi, true), Press_Ki, kClass);
    pressure::RequireConfirmed(*device_, device_->setValue(Press_Kd, EditKd, true), Press_Kd, kClass);
    modified_ = false;
}
