/*
 * Holds the alarm page's model logic. The constructor registers the threshold and delay fields,
 * which CheckInputs validates before Apply sends anything. ShowPage reads the selected instrument
 * with polling paused and picks the visible groups from its function kinds, type and firmware.
 * BtnApplyClick writes the groups that are shown and have changed, then calls ShowPage to read
 * everything back. detectorShown_ and thresholdWritten_ carry what was last shown or written from
 * ShowPage into Apply.
 */
#include "params/CParamViewAlarmLogic.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/FirmwareVersion.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/PageScopes.h"

#include <cstdint>

namespace {

constexpr int kTextError = 103;
constexpr int kTextInformation = 164;
constexpr int kTextThresholdRange = 718;
constexpr int kTextEmpty = 719;
constexpr int kTextDelayNegative = 720;
constexpr int kTextDelayRange = 1814;
// The alarm delay is one unsigned register.
constexpr std::int64_t kDelayMaximum = 65535;
constexpr int kTextDiagramHelp = 1102;
constexpr int kTextLedHelp = 1157;

// Function kinds passed to isFunctionAvailable.
constexpr int kFunctionController = 2;
constexpr int kFunctionReverseFlow = 6;
constexpr int kFunctionMeterAlarms = 7;

} // namespace

CParamViewAlarmLogic::CParamViewAlarmLogic(IParamPageView& view)
    : CParamBaseOptionLogic(view) {
    NumberField threshold;
    threshold.name = kReverseFlowName;
    threshold.text = &ReverseFlowEdit;
    // The threshold is checked only while its group is visible, within 0 to kThresholdMaximum
    // (20).
    threshold.written = [this] { return ReverseFlowGroupVisible; };
    threshold.lowest = 0;
    threshold.highest = kThresholdMaximum;
    threshold.emptyText = kTextEmpty;
    threshold.rangeText = kTextThresholdRange;
    threshold.title = kTextError;
    threshold.colour = &ReverseFlowColour;
    AddNumberField(threshold);
    // Checked before the access code goes out: a value the register cannot hold would only fail once
    // the instrument is already unlocked.
    NumberField delay;
    delay.name = kVerzugName;
    delay.text = &Verzug;
    delay.written = [this] { return GroupBox3Visible; };
    delay.lowest = 0;
    delay.highest = static_cast<double>(kDelayMaximum);
    delay.emptyText = kTextEmpty;
    delay.belowText = kTextDelayNegative;
    delay.rangeText = kTextDelayRange;
    delay.title = kTextError;
    delay.colour = &VerzugColour;
    AddNumberField(delay);
}

void CParamViewAlarmLogic::ShowPage() {
    const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
    SetDevice(device);
    {
        CPollingPause polling;
        if (device) {
            // Controllers unlock the instrument before reading the detector mode. detectorShown_
            // remembers the value read, so Apply writes the detector only when the box has
            // changed.
            if (device->isFunctionAvailable(kFunctionController)) {
                device->unlock();
                DetectorChecked = TextToInt(device->getValueAsString(kDetectorModeId, true)) != 0;
                detectorShown_ = DetectorChecked;
                Verzug = device->getValueAsString(kAlarmDelayId, true);
                DetectorGroupVisible = true;
                ReverseFlowGroupVisible = false;
                MeterGroupVisible = false;
            } else {
                // On other instruments the detector is not read. detectorShown_ takes the
                // checkbox's current state, so Apply sees no change and never writes the detector.
                detectorShown_ = DetectorChecked;
                DetectorGroupVisible = false;
                Verzug = device->getValueAsString(kAlarmDelayId, true);
                MeterGroupVisible = device->isFunctionAvailable(kFunctionMeterAlarms);
                ReverseFlowGroupVisible = device->isFunctionAvailable(kFunctionReverseFlow);
                if (ReverseFlowGroupVisible)
                    ReverseFlowEdit = device->getValueAsString(kReverseFlowId, true);
            }
            SensorGroupVisible = true;
            GroupBox3Visible = true;
            ControllerGroupVisible = true;
            AlarmLedGroupVisible = false;
            // The LED group appears only on type 6 with firmware above "6.0.10". For example,
            // "6.0.11" compares greater, so its LED state is read.
            if (device->getType() == 6) {
                const std::string version =
                    FormatVersionWord(static_cast<std::uint16_t>(device->getValueAsInt(kVersionId, true)));
                if (CompareFirmwareVersions(version, kLedFirmwareAbove) > 0) {
                    AlarmLedGroupVisible = true;
                    AlarmLedChecked = device->getValueAsInt(kAlarmLedId, false) != 0;
                }
            }
            if (MeterGroupVisible)
                leds_.EditNegFlowCounter = std::to_string(device->getNegFlowCounter());
            if (ReverseFlowGroupVisible)
                leds_.EditNegThresholdCounter = std::to_string(device->getNegThresholdCounter());
        }
    }
    // With nothing recorded as written, the next Apply writes any non-empty threshold that is
    // shown.
    thresholdWritten_.clear();
    ShowView();
}

bool CParamViewAlarmLogic::CheckInputs() {
    return CheckNumberFields();
}

void CParamViewAlarmLogic::BalloonHintErrrorClose() {
    // Turns the fields back to white after the field check may have coloured them red, then
    // repaints.
    VerzugColour = kWhite;
    ReverseFlowColour = kWhite;
    view_.ModelChanged();
}

void CParamViewAlarmLogic::BtnApplyClick() {
    if (!CheckInputs())
        return;
    const std::shared_ptr<CDeviceNew> device = Device();
    if (!device)
        return;
    {
        CPageHourglass hourglass;
        CPollingPause polling;
        bool resetNeeded = false;
        // The threshold needs an unlock and a later soft reset. For example, entering "5" on a
        // meter unlocks, writes 211 := 5, and later writes 94 := 1.
        if (!ReverseFlowEdit.empty() && ReverseFlowGroupVisible && ReverseFlowEdit != thresholdWritten_) {
            device->unlock();
            thresholdWritten_ = ReverseFlowEdit;
            Confirm(device->setValue(kReverseFlowId, ReverseFlowEdit, true), kReverseFlowId);
            resetNeeded = true;
        }
        if (!Verzug.empty() && GroupBox3Visible)
            Confirm(device->setValue(kAlarmDelayId, Verzug, true), kAlarmDelayId);
        // Switching the detector off also asks for the soft reset. Switching it on does not.
        if (DetectorChecked != detectorShown_) {
            device->unlock();
            Confirm(device->setValueAsFloat(kDetectorModeId, DetectorChecked ? 1.0 : 0.0, true),
                    kDetectorModeId);
            if (!DetectorChecked)
                resetNeeded = true;
            detectorShown_ = DetectorChecked;
        }
        // A single reset covers both the threshold and the detector. The instrument is unlocked
        // again after the reset.
        if (resetNeeded) {
            Confirm(device->setValueAsFloat(kSoftResetId, 1.0, true), kSoftResetId);
            device->unlock();
        }
        // The LED state goes out as the text "1" or "0" through writeValue.
        if (AlarmLedGroupVisible)
            Confirm(device->writeValue(kAlarmLedId, AlarmLedChecked ? "1" : "0", false), kAlarmLedId);
    }
    // ShowPage runs first and clears thresholdWritten_. Clearing the dirty mark afterwards leaves
    // the freshly read page clean.
    ShowPage();
    markDirty(false);
}

void CParamViewAlarmLogic::BtnUndoClickAlarm() {
    const std::shared_ptr<CDeviceNew> device = Device();
    // Returns without doing anything when there is no instrument or RefusedWhileOff refuses the
    // action.
    if (!device || RefusedWhileOff())
        return;
    CPageHourglass hourglass;
    CPollingPause polling;
    // Only the hardware-error register is written. The page itself is not read again.
    Confirm(device->setValueAsFloat(kHardwareErrorResetId, 65535.0, true), kHardwareErrorResetId);
}

void CParamViewAlarmLogic::JvgExtSpeedButton1Click() {
    // The counter field shows "0" even when no instrument is selected.
    if (const std::shared_ptr<CDeviceNew> device = Device())
        device->setNegFlowCounter(0);
    leds_.EditNegFlowCounter = "0";
    view_.ModelChanged();
}

void CParamViewAlarmLogic::JvgExtSpeedButton2Click() {
    if (const std::shared_ptr<CDeviceNew> device = Device())
        device->setNegThresholdCounter(0);
    leds_.EditNegThresholdCounter = "0";
    view_.ModelChanged();
}

// Every key marks the page dirty; the key itself is not used.
void CParamViewAlarmLogic::SetDirtyFlag(int) {
    markDirty(true);
}

void CParamViewAlarmLogic::ImageDiagrammClick() {
    // Both help hints use the same balloon duration and the Information heading.
    Screen().showBalloonHint("ImageDiagramm", BalloonIcon::Information, GetText(kTextInformation),
                             GetText(kTextDiagramHelp), kBalloonMs, {});
}

void CParamViewAlarmLogic::ImageHelpAlarmLEDClick() {
    Screen().showBalloonHint("ImageHelpAlarmLED", BalloonIcon::Information, GetText(kTextInformation),
                             GetText(kTextLedHelp), kBalloonMs, {});
}
