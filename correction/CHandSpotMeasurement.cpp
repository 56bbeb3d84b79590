/*
 * Runs one hand-valve spot measurement as a state machine. Start checks the instruments, saves the
 * point's DUT, reference and error, and writes the set-point. Step then counts the flow settling
 * down and reads the instrument under test once per call until the mean is stored. Every path ends
 * in finish, which puts back the timer interval, polling, the panel and, for a run stopped after
 * sampling began, the point's saved values.
 */
#include "correction/CHandSpotMeasurement.h"

#include "Justierung/TDocLookup.h"
#include "Justierung/TListElement.h"
#include "comm/enumOrderID.h"
#include "correction/IMeasurementPanel.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "shell/InstrumentOff.h"
#include "shell/SProjectManager.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Reads an int32 property, giving the fallback when the property is missing (negative result) or
// holds another type.
int IntProperty(const TDocLookup& document, int number, int fallback) {
    TPropertyValue value;
    if (document.GetProperty(number, value) < 0)
        return fallback;
    if (const auto* integer = std::get_if<std::int32_t>(&value))
        return *integer;
    return fallback;
}

} // namespace

std::string CHandSpotMeasurement::SetpointText(TDocLookup& document, const TListElement& point) {
    // The nominal in absolute units: the point's own text with the document shown as flow for a moment
    // (switching the display neither marks the document modified nor tells the views).
    const int showRangeAs = IntProperty(document, TDocLookup::PropShowRangeAs, 1);
    // A missing property counts as 1 through the fallback; any other value already writes absolute
    // units, so the text is taken as is.
    if (showRangeAs != 1)
        return point.GetValueAsString(1);
    document.SetProperty(TDocLookup::PropShowRangeAs, std::int32_t{0});
    std::string text = point.GetValueAsString(1);
    document.SetProperty(TDocLookup::PropShowRangeAs, std::int32_t{1});
    return text;
}

int CHandSpotMeasurement::SampleCount(const TListElement& point) {
    // nominal * 100 * 0.01 is the nominal itself, truncated: 57.9 gives 57 readings, 12.5 gives
    // the floor of 20.
    return std::max(20, static_cast<int>(point.GetNominal() * 100 * 0.01));
}

CHandSpotMeasurement::CHandSpotMeasurement(TDocLookup& document, IMeasurementPanel& panel)
    : document_(document), panel_(panel) {}

bool CHandSpotMeasurement::Start(int index, const std::shared_ptr<CDeviceNew>& deviceUnderTest,
                                 const std::string& setpointSerial) {
    if (IsRunning())
        return false;
    // Fetched before any box or device call, so an index without a point throws out_of_range with
    // nothing changed.
    TListElement& point = document_.GetElementList().at(static_cast<std::size_t>(index));
    if (!deviceUnderTest) {
        Screen().messageBox(GetText(852), GetText(194), MsgButtons::Ok, MsgIcon::Information);
        return false;
    }
    // Nothing is asked of an instrument that is off, its functions included.
    if (RefusedWhileOff(deviceUnderTest.get(), EOffRefusal::BoxNamingIt))
        return false;
    std::shared_ptr<CDeviceNew> setpointDevice;
    if (!setpointSerial.empty()) {
        setpointDevice = CDeviceContainer::getInstance()->getDeviceByName(setpointSerial);
        if (RefusedWhileOff(setpointDevice.get(), EOffRefusal::BoxNamingIt))
            return false;
        // A serial naming no device, or one without the controller function, is refused with text
        // 915 showing the serial as an integer.
        if (!setpointDevice || !setpointDevice->isFunctionAvailable(CDeviceContainer::kControllerFunction)) {
            Screen().messageBox(
                FormatIntegers(GetText(915), {static_cast<long long>(TextToInt(setpointSerial))}),
                GetText(103), MsgButtons::Ok, MsgIcon::Warning);
            return false;
        }
    }
    // Saved before anything is written, so finish(false) can put the point back.
    index_ = index;
    device_ = deviceUnderTest;
    oldDut_ = point.GetDUT();
    oldReference_ = point.GetReference();
    oldError_ = point.GetValue(4);
    labelTemplate_ = panel_.sampleLabel();
    panel_.setSampleLabel(GetText(152));
    panel_.setPanelCaption("...");
    panel_.setPanelVisible(true);
    samples_ = SampleCount(point);
    sample_ = 0;
    sum_ = 0;
    try {
        const std::string setpoint = SetpointText(document_, point);
        // A controller under test takes the set-point itself and counts down the main window's
        // stabilization time (10 without a window); else the set-point device takes it with 10
        // counts; with neither, the countdown stays 0 and sampling starts at once.
        countdown_ = 0;
        if (device_->isFunctionAvailable(CDeviceContainer::kControllerFunction)) {
            device_->setValue(FlowSoll, setpoint, true);
            countdown_ = MainWindow() ? MainWindow()->GetFlowStabilizationTime() : 10;
        } else if (setpointDevice) {
            setpointDevice->setValue(FlowSoll, setpoint, true);
            countdown_ = 10;
        }
    } catch (...) {
        finish(false);
        throw;
    }
    if (countdown_ > 0) {
        state_ = EState::Countdown;
        if (IMainWindowServices* window = MainWindow()) {
            oldInterval_ = window->commTimerInterval();
            window->setCommTimerInterval(CountdownTimerIntervalMs);
            window->setCommTimerEnabled(true);
        }
    } else {
        state_ = EState::Sampling;
    }
    return true;
}

int CHandSpotMeasurement::Step() {
    if (state_ == EState::Idle)
        return -1;
    if (state_ == EState::Countdown) {
        // Each 800 ms step shows the remaining count and takes one off, so 10 counts last about 8
        // s.
        if (countdown_ > 0) {
            panel_.setPanelCaption(FormatIntegers("%0.2d s", {static_cast<long long>(countdown_)}));
            --countdown_;
            return CountdownStepMs;
        }
        // The countdown's end sets the interval back and goes on to the first reading in this same
        // step.
        if (IMainWindowServices* window = MainWindow())
            window->setCommTimerInterval(oldInterval_);
        state_ = EState::Sampling;
    }
    // Switched off while the flow settled (polling told a lost line) or by the user.
    if (InstrumentIsOff(device_.get())) {
        finish(false);
        return -1;
    }
    try {
        TListElement& point = document_.GetElementList().at(static_cast<std::size_t>(index_));
        // The first reading stops polling and zeroes reference and DUT; from here a failed or
        // stopped run restores the saved values in finish.
        if (sample_ == 0) {
            SProjectManager::GetInstance()->SetCommState(8);
            pollingStopped_ = true;
            point.SetReference(0);
            point.SetDUT(0);
            // The deviation follows the row's values every time they change, never left from before.
            point.ComputeError();
        }
        double value = TextToDouble(device_->getValueAsString(FlowIst, true));
        double shown = value;
        // After 20 readings each new one is clamped to within 5 % of the running mean, which the
        // caption shows: with a mean of 10.0 a reading of 11.0 counts as 10.5.
        if (sample_ > 20) {
            const double mean = sum_ / sample_;
            shown = mean;
            value = std::clamp(value, 0.95 * mean, 1.05 * mean);
        }
        sum_ += static_cast<float>(value);
        ++sample_;
        panel_.setPanelCaption(FormatValue("%0.3f", shown));
        panel_.setSampleLabel(FormatIntegers(labelTemplate_, {static_cast<long long>(sample_)}));
        if (sample_ < samples_)
            return SampleStepMs;
        // With all readings taken, their sum over the count becomes the DUT and the deviation is
        // recomputed.
        point.SetDUT(sum_ / static_cast<float>(samples_));
        point.ComputeError();
    } catch (...) {
        finish(false);
        throw;
    }
    finish(true);
    return -1;
}

void CHandSpotMeasurement::Stop() {
    if (IsRunning())
        finish(false);
}

void CHandSpotMeasurement::finish(bool keepResult) {
    IMainWindowServices* window = MainWindow();
    // Only an end during the countdown still has the 1000 ms interval set, so only then is the
    // saved one restored.
    if (state_ == EState::Countdown && window) {
        window->setCommTimerInterval(oldInterval_);
        window->setCommTimerEnabled(true);
    }
    auto& points = document_.GetElementList();
    if (!keepResult && pollingStopped_ && index_ >= 0 && static_cast<std::size_t>(index_) < points.size()) {
        points[static_cast<std::size_t>(index_)].SetDUT(oldDut_);
        points[static_cast<std::size_t>(index_)].SetReference(oldReference_);
        points[static_cast<std::size_t>(index_)].SetError(oldError_);
    }
    // Polling resumes only when the first reading stopped it.
    if (pollingStopped_)
        SProjectManager::GetInstance()->SetCommState(3);
    pollingStopped_ = false;
    state_ = EState::Idle;
    device_.reset();
    panel_.setPanelVisible(false);
    panel_.setSampleLabel(labelTemplate_);
    if (keepResult)
        panel_.pointMeasured(index_);
}
