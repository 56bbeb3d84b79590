/*
 * Measures one lookup point, or it and every following point when measureAll is set, against a
 * reference instrument as a state machine driven by repeated Step calls. Step moves Idle,
 * WaitingForTick, Countdown, Sampling and returns the delay in milliseconds before the next call,
 * or -1 when the run has ended. Start only records the devices and point index. beginPoint
 * resolves the reference and optional setpoint instrument, saves the point's old values, writes
 * the setpoint and starts a countdown on the main window's communication timer. sample accumulates
 * the device-under-test and reference flows, and completePoint writes the averages and error into
 * the point. A failure or Stop puts the saved values back with restorePoint, and endRun drops
 * every device and frees the panel.
 */
#include "correction/CReferenceMeasurement.h"

#include "Justierung/TDocLookup.h"
#include "Justierung/TListElement.h"
#include "comm/enumOrderID.h"
#include "correction/CHandSpotMeasurement.h"
#include "correction/IMeasurementPanel.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocument.h"
#include "foundation/TextConversions.h"
#include "shell/InstrumentOff.h"
#include "shell/SProjectManager.h"

#include <algorithm>
#include <stdexcept>

namespace {

// The point's sample count and the external reference's larger factor: one reading, at the last sample.
constexpr int kFactorExceedsSamples = 1622;

void Notice(int text, int caption) {
    Screen().messageBox(GetText(text), GetText(caption), MsgButtons::Ok, MsgIcon::Warning);
}

} // namespace

CReferenceMeasurement::CReferenceMeasurement(TDocLookup& document, IMeasurementPanel& panel)
    : document_(document), panel_(panel) {}

bool CReferenceMeasurement::Start(int index, const std::shared_ptr<CDeviceNew>& deviceUnderTest,
                                  const std::string& setpointSerial, bool measureAll) {
    // A second Start while a run is going is refused.
    if (IsRunning())
        return false;
    (void)document_.GetElementList().at(static_cast<std::size_t>(index));
    if (!deviceUnderTest) {
        Screen().messageBox(GetText(852), GetText(194), MsgButtons::Ok, MsgIcon::Information);
        return false;
    }
    device_ = deviceUnderTest;
    setpointSerial_ = setpointSerial;
    index_ = index;
    measureAll_ = measureAll;
    state_ = EState::WaitingForTick;
    panel_.setBusy(true);
    return true;
}

int CReferenceMeasurement::Step() {
    switch (state_) {
    case EState::Idle:
        return -1;
    case EState::WaitingForTick:
        if (!beginPoint()) {
            endRun(true);
            return -1;
        }
        // A successful beginPoint always leaves Countdown, so the recursive call shows the first
        // second at once.
        if (state_ == EState::Countdown)
            return Step();
        return SampleStepMs;
    case EState::Countdown:
        // With a countdown of 10, ten calls show 10 down to 1 at CountdownStepMs each, and the
        // eleventh switches to sampling.
        if (countdown_ > 0) {
            panel_.setPanelCaption(FormatIntegers("%0.2d s", {static_cast<long long>(countdown_)}));
            --countdown_;
            return CountdownStepMs;
        }
        // During sampling the communication timer stays off, with the interval saved in beginPoint
        // put back.
        if (IMainWindowServices* window = MainWindow()) {
            window->setCommTimerEnabled(false);
            window->setCommTimerInterval(oldInterval_);
        }
        state_ = EState::Sampling;
        return SampleStepMs;
    case EState::Sampling:
        // Switched off while the flow settled (polling told a lost line) or by the user: nothing is
        // asked of it, the point keeps its values and the run ends.
        if (InstrumentIsOff(device_.get()) || InstrumentIsOff(reference_.get())) {
            restorePoint();
            measureAll_ = false;
            enableCommTimer(false);
            panel_.setSampleLabel(labelTemplate_);
            endRun(true);
            return -1;
        }
        try {
            // sample returns true while more samples remain; an exception from the line ends the
            // run below.
            if (sample())
                return SampleStepMs;
        } catch (...) {
            // The line failed: the point keeps its old values and the run ends.
            restorePoint();
            measureAll_ = false;
            SProjectManager::GetInstance()->SetCommState(3);
            enableCommTimer(false);
            panel_.setBusy(false);
            Screen().messageBox(GetText(1140), GetText(91), MsgButtons::Ok, MsgIcon::None);
            endRun(true);
            return -1;
        }
        // The last sample has been read.
        completePoint();
        return endPoint(true);
    }
    return -1;
}

bool CReferenceMeasurement::beginPoint() {
    TListElement& point = document_.GetElementList().at(static_cast<std::size_t>(index_));
    CDeviceContainer* devices = CDeviceContainer::getInstance();
    try {
        const std::string& refInstr = point.GetRefInstr();
        // A valid serial number in RefInstr selects that listed instrument; any other text selects
        // the external device.
        reference_ =
            IsValidSerialNumber(refInstr) ? devices->getDeviceByName(refInstr) : devices->getExternDevice();
    } catch (...) {
        Notice(147, 148);
        return false;
    }
    // Only a reference whose type lies from 3 to 7 is accepted.
    if (!reference_ || reference_->getType() < 3 || reference_->getType() > 7) {
        Notice(149, 148);
        return false;
    }
    if (reference_ == device_) {
        Notice(150, 151);
        return false;
    }
    // Nothing is asked of an instrument that is off, its functions included.
    if (RefusedWhileOff(device_.get(), EOffRefusal::BoxNamingIt) ||
        RefusedWhileOff(reference_.get(), EOffRefusal::BoxNamingIt))
        return false;
    setpointDevice_.reset();
    if (!setpointSerial_.empty()) {
        std::shared_ptr<CDeviceNew> candidate = devices->getDeviceByName(setpointSerial_);
        if (RefusedWhileOff(candidate.get(), EOffRefusal::BoxNamingIt))
            return false;
        // The setpoint instrument must differ from both the reference and the device under test,
        // must exist and must have the controller function; otherwise a warning names its serial
        // as a number.
        if (setpointSerial_ == reference_->getSerialNumber(false) ||
            setpointSerial_ == device_->getSerialNumber(false) || !candidate ||
            !candidate->isFunctionAvailable(CDeviceContainer::kControllerFunction)) {
            Screen().messageBox(
                FormatIntegers(GetText(915), {static_cast<long long>(TextToInt(setpointSerial_))}),
                GetText(103), MsgButtons::Ok, MsgIcon::Warning);
            return false;
        }
        setpointDevice_ = candidate;
    }

    IMainWindowServices* window = MainWindow();
    if (window)
        window->setCommTimerEnabled(false);
    TPropertyValue mode;
    // Mode 0 is used when the property is missing or is not a 32-bit integer.
    calibrationMode_ = document_.GetProperty(TDocLookup::PropCalibrationMode, mode) >= 0 &&
                               std::holds_alternative<std::int32_t>(mode)
                           ? std::get<std::int32_t>(mode)
                           : 0;
    // Saved before anything is written, so restorePoint can put the point back after a failure or
    // stop.
    oldDut_ = point.GetDUT();
    oldReference_ = point.GetReference();
    oldError_ = point.GetValue(4);
    labelTemplate_ = panel_.sampleLabel();
    panel_.setSampleLabel(GetText(152));
    panel_.setPanelCaption("...");
    panel_.setPanelVisible(true);
    external_ = reference_->getDeviceType() == ExternalDeviceType;

    try {
        const std::string setpoint = CHandSpotMeasurement::SetpointText(document_, point);
        const double setpointValue = TextToDoubleSilent(setpoint);
        // The range check only warns; the setpoint is written anyway.
        auto checkRange = [&](CDeviceNew& controller, int text) {
            if (setpointValue > controller.getValueAsFloat(FlowRange, true))
                Notice(text, 91);
        };
        // The setpoint goes to the device under test in mode 1, otherwise to the setpoint
        // instrument, otherwise to the reference; an external reference cannot be given one.
        if (calibrationMode_ == 1) {
            checkRange(*device_, 914);
            device_->setValue(FlowSoll, setpoint, true);
        } else if (setpointDevice_) {
            setpointDevice_->setValue(FlowSoll, setpoint, true);
        } else if (external_) {
            // Nothing can set the flow: the point ends as a stop ends it.
            Notice(1141, 91);
            measureAll_ = false;
            SProjectManager::GetInstance()->SetCommState(3);
            restorePoint();
            enableCommTimer(false);
            panel_.setSampleLabel(labelTemplate_);
            panel_.setPanelVisible(false);
            return false;
        } else {
            checkRange(*reference_, 913);
            reference_->setValue(FlowSoll, setpoint, true);
        }
    } catch (...) {
        measureAll_ = false;
        enableCommTimer(false);
        panel_.setSampleLabel(labelTemplate_);
        Screen().messageBox(GetText(1140), GetText(91), MsgButtons::Ok, MsgIcon::None);
        return false;
    }

    if (window) {
        // Saved so the interval can be put back when the countdown ends or is stopped.
        oldInterval_ = window->commTimerInterval();
        window->setCommTimerInterval(CHandSpotMeasurement::CountdownTimerIntervalMs);
        window->setCommTimerEnabled(true);
    }
    // The stabilization time counts seconds; without a main window it is 10.
    countdown_ = window ? window->GetFlowStabilizationTime() : 10;
    state_ = EState::Countdown;

    samples_ = CHandSpotMeasurement::SampleCount(point);
    sample_ = 0;
    dutSum_ = 0;
    referenceSum_ = 0;
    lastReference_ = 0;
    readAtLastOnly_ = false;
    referenceReadings_ = 1;
    factor_ = 1;
    // An external reference is read only every factor_-th sample. For example, 10 samples with a
    // factor of 3 are read at samples 3, 6 and 9. With 2 samples and a factor of 5 the readings
    // come to 0, so after a warning one reading is taken at the last sample. A factor of 0 also
    // reads only at the last sample.
    if (external_) {
        factor_ = window ? window->GetAdjustmentSamplePointFaktorExternalDevice() : 1;
        if (factor_ != 0) {
            referenceReadings_ = samples_ / factor_;
            if (referenceReadings_ == 0) {
                Screen().messageBox(FormatIntegers(GetText(kFactorExceedsSamples),
                                                   {static_cast<long long>(samples_), static_cast<long long>(factor_)}),
                                    GetText(91), MsgButtons::Ok, MsgIcon::Warning);
                referenceReadings_ = 1;
                // Fewer readings than the factor: the reference is read once, with the last one.
                readAtLastOnly_ = true;
            }
        } else {
            readAtLastOnly_ = true;
        }
    }
    return true;
}

bool CReferenceMeasurement::sample() {
    TListElement& point = document_.GetElementList().at(static_cast<std::size_t>(index_));
    // The point's reference and DUT values are cleared on the first sample.
    if (sample_ == 0) {
        point.SetReference(0);
        point.SetDUT(0);
    }
    const int number = sample_ + 1;
    double x = TextToDouble(device_->getValueAsString(FlowIst, true));
    double s = 0;
    bool read = true;
    // Samples where the reference is not read add 0 to the reference sum.
    if (external_)
        read = readAtLastOnly_ ? number == samples_ : number % factor_ == 0;
    if (read) {
        s = TextToDouble(reference_->getValueAsString(FlowIst, true));
        lastReference_ = s;
    }
    // In mode 2 without a setpoint instrument, both readings are multiplied by s/x. For example, x
    // = 2 and s = 3 give a ratio of 1.5, so s = 4.5 and x = 3.
    if (calibrationMode_ == 2 && !setpointDevice_ && x > 0.000001 && s > 0.000001) {
        const double ratio = s / x;
        s *= ratio;
        x *= ratio;
    }
    double shown = x;
    const bool secondSeries = device_->getDeviceType() == SecondSeriesType;
    // For the second series after 20 samples, the caption shows the running mean, and x is held
    // within 5% of that mean before it is summed: with a mean of 10, a reading of 11 counts as
    // 10.5.
    if (secondSeries && sample_ > 20) {
        const double mean = dutSum_ / sample_;
        shown = mean;
        x = std::clamp(x, 0.95 * mean, 1.05 * mean);
    }
    referenceSum_ += static_cast<float>(s);
    dutSum_ += static_cast<float>(x);
    // An external sample that was not read shows the last reading instead of 0, except on the last
    // sample.
    const double shownReference = external_ && s == 0 && number != samples_ ? lastReference_ : s;
    panel_.setPanelCaption(FormatValue("%.4f", shown) + " | " + FormatValue("%.4f", shownReference));
    std::string label = FormatIntegers(GetText(917), {static_cast<long long>(number)});
    if (secondSeries)
        label += " /" + std::to_string(samples_);
    panel_.setSampleLabel(label);
    sample_ = number;
    return sample_ < samples_;
}

void CReferenceMeasurement::completePoint() {
    TListElement& point = document_.GetElementList().at(static_cast<std::size_t>(index_));
    // An internal reference is averaged over all samples, an external one over the readings
    // actually taken. When the factor equals the sample count, the one reading's sum is used as it
    // stands.
    float reference = referenceSum_ / static_cast<float>(samples_);
    if (external_)
        reference =
            factor_ == samples_ ? referenceSum_ : referenceSum_ / static_cast<float>(referenceReadings_);
    const float dut = dutSum_ / static_cast<float>(samples_);
    point.SetReference(reference);
    point.SetDUT(dut);
    // The error is in percent: a reference of 10 and a DUT of 9.5 give 100 - 95 = 5. A reference
    // of 0.000001 or less gives 0.
    point.SetError(reference > 0.000001f ? 100.0f - dut * (100.0f / reference) : 0.0f);
    panel_.setPanelVisible(false);
    panel_.setSampleLabel(labelTemplate_);
    document_.SetModified(true);
    document_.UpdateAllViews(WM_DOC_UPDATE, false, nullptr);
    enableCommTimer(false);
}

int CReferenceMeasurement::endPoint(bool measured) {
    (void)measured;
    const int count = static_cast<int>(document_.GetElementList().size());
    // When measuring all points, the run moves to the next point, which starts after TickMs. Past
    // the last point the index is set back to the last one and the run ends.
    if (measureAll_) {
        ++index_;
        if (index_ < count) {
            panel_.pointMeasured(index_);
            state_ = EState::WaitingForTick;
            return TickMs;
        }
        index_ = count - 1;
    }
    panel_.pointMeasured(index_);
    endRun(false);
    return -1;
}

void CReferenceMeasurement::Stop() {
    if (!IsRunning())
        return;
    measureAll_ = false;
    SProjectManager::GetInstance()->SetCommState(3);
    // The interval is restored only from the countdown, because the switch to sampling has already
    // put it back.
    if (state_ == EState::Countdown || state_ == EState::Sampling) {
        restorePoint();
        enableCommTimer(state_ == EState::Countdown);
        panel_.setSampleLabel(labelTemplate_);
    }
    endRun(false);
}

void CReferenceMeasurement::restorePoint() {
    auto& points = document_.GetElementList();
    // An index outside the list, for example after the list shrank, leaves every point alone.
    if (index_ < 0 || static_cast<std::size_t>(index_) >= points.size())
        return;
    TListElement& point = points[static_cast<std::size_t>(index_)];
    point.SetDUT(oldDut_);
    point.SetReference(oldReference_);
    point.SetError(oldError_);
}

void CReferenceMeasurement::enableCommTimer(bool restoreInterval) {
    if (IMainWindowServices* window = MainWindow()) {
        if (restoreInterval)
            window->setCommTimerInterval(oldInterval_);
        window->setCommTimerEnabled(true);
    }
}

void CReferenceMeasurement::endRun(bool resumePolling) {
    // Stop sets this state itself before calling endRun(false); the failure paths pass true.
    if (resumePolling)
        SProjectManager::GetInstance()->SetCommState(3);
    state_ = EState::Idle;
    measureAll_ = false;
    reference_.reset();
    setpointDevice_.reset();
    device_.reset();
    panel_.setPanelVisible(false);
    panel_.setBusy(false);
}
