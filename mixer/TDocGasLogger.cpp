/*
 * Implements a gas channel's signal list, its sampling, the writing of its share and its log
 * format. Signals live in signals_ under signalsMutex_ and are re-sorted after every add or
 * change. The worker copies them through GetSignals before the device loop, so no lock is held
 * while the instrument is asked. Sample passes the total, so "FlowSoll" signals go through
 * TakeShare; SampleReadOnly passes none and only reads. Resumed sets shareOwed_, which makes the
 * next TakeShare write even when the set-point read already matches.
 */
#include "mixer/TDocGasLogger.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceNew.h"
#include "devices/TIDTransformer.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "logger/ChainedFailure.h"
#include "logger/TSignalSetup.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace {

// A linear search that returns a copy of the first match, so no caller keeps a reference into the
// locked list.
std::optional<TGasMixSetup> findIn(const TGasMixSetups& signals, const std::string& name) {
    const auto it = std::find_if(signals.begin(), signals.end(),
                                 [&](const TGasMixSetup& s) { return s.SignalName == name; });
    return it == signals.end() ? std::nullopt : std::optional<TGasMixSetup>(*it);
}

// A set-point closer than this to the share is left alone: the instrument has it already.
constexpr double kShareTolerance = 0.0001;

} // namespace

// A mix file keeps no samples: the log files are the only record of a run, so opening a project (or
// numbering a new channel) must not delete the last run's lines. Start's header replaces them.
TDocGasLogger::TDocGasLogger(TDocument* parent, const std::string& serialNumber)
    : TDocLoggerChannel(parent, serialNumber, LogFileFormat{"Gas", "\n", true}) {}

TDocGasLogger::~TDocGasLogger() {
    ClearValuesAtEnd();
    std::lock_guard lock(signalsMutex_);
    signals_.clear();
}

// ---------------------------------------------------------------- signals

TGasMixSetups TDocGasLogger::GetSignals() const {
    std::lock_guard lock(signalsMutex_);
    // The copy is taken under the lock, so the caller can iterate it with signalsMutex_ released.
    return signals_;
}

std::size_t TDocGasLogger::GetSignalCount() const {
    std::lock_guard lock(signalsMutex_);
    return signals_.size();
}

std::optional<TGasMixSetup> TDocGasLogger::GetSignal(int index) const {
    std::lock_guard lock(signalsMutex_);
    if (index < 0 || static_cast<std::size_t>(index) >= signals_.size())
        return std::nullopt;
    return signals_[static_cast<std::size_t>(index)];
}

std::optional<TGasMixSetup> TDocGasLogger::FindSignal(const std::string& name) const {
    std::lock_guard lock(signalsMutex_);
    return findIn(signals_, name);
}

bool TDocGasLogger::HasSignal(const std::string& name) const {
    // This goes through FindSignal, which takes the lock, so it must not be called while
    // signalsMutex_ is held: std::mutex is not recursive.
    return FindSignal(name).has_value();
}

TGasMixSetup TDocGasLogger::AddNewSignal(const std::string& name) {
    return AddSignal(TGasMixSetup(std::to_string(GetChannelIndex()), name, "", kNoColor, false, 0.0, 0));
}

TGasMixSetup TDocGasLogger::AddSignal(TGasMixSetup signal) {
    // The name is copied before the signal is moved into the list, because the sort below changes
    // its position.
    const std::string name = signal.SignalName;
    std::lock_guard lock(signalsMutex_);
    signals_.push_back(std::move(signal));
    std::sort(signals_.begin(), signals_.end());
    // After the sort, the signal is found again by name. With a duplicate name this returns the
    // first match, which may be the older entry.
    return *findIn(signals_, name);
}

bool TDocGasLogger::SetSignal(std::size_t position, const TGasMixSetup& signal) {
    std::lock_guard lock(signalsMutex_);
    if (position >= signals_.size())
        return false;
    signals_[position] = signal;
    // A renamed signal moves to its place, as the logger's channel keeps its columns.
    std::stable_sort(signals_.begin(), signals_.end());
    return true;
}

void TDocGasLogger::DeleteSignal(const std::string& name) {
    std::lock_guard lock(signalsMutex_);
    std::erase_if(signals_, [&](const TGasMixSetup& s) { return s.SignalName == name; });
}

// ---------------------------------------------------------------- sampling

TDataLogValue TDocGasLogger::Sample(float total, ESampleOutcome* outcome) {
    // Outside sampling mode the device is never touched: the sample is empty and the outcome is
    // Failed.
    if (GetSamplingMode() != kModeSampling) {
        if (outcome)
            *outcome = ESampleOutcome::Failed;
        return {};
    }
    // The total is passed by address, so that Read knows it may write shares; SampleReadOnly
    // passes nullptr.
    return Read(ListedDevice(), GetSignals(), &total, outcome);
}

TDataLogValue TDocGasLogger::SampleReadOnly(const std::shared_ptr<CDeviceNew>& device,
                                            ESampleOutcome* outcome) {
    return Read(device, GetSignals(), nullptr, outcome);
}

TDataLogValue TDocGasLogger::Read(const std::shared_ptr<CDeviceNew>& device, const TGasMixSetups& signals,
                                  const float* total, ESampleOutcome* outcome) {
    TDataLogValue sample;
    // The time is stamped before the device is asked, so even a failed read carries it.
    sample.SetX(Now());
    const ESampleOutcome result = SampleGuarded(device, [&](CDeviceNew& listed) {
        for (const TGasMixSetup& signal : signals) {
            const int id = IDTransformer().GetOrderID(signal.SignalName);
            // Only "FlowSoll" signals take a share, and only when a total was given; every other
            // signal records the instrument's text.
            if (total && id == FlowSoll)
                sample.SetY(signal.SignalName, TakeShare(listed, signal, *total));
            else
                sample.SetY(signal.SignalName, listed.getValueAsString(id, true));
        }
    });
    if (outcome)
        *outcome = result;
    return sample;
}

std::string TDocGasLogger::TakeShare(CDeviceNew& device, const TGasMixSetup& signal, float total) {
    const float current = static_cast<float>(device.getValueAsFloat(FlowSoll, true));
    // The mix drives this controller: the set-point it holds is the one the mix leaves it with, unless
    // the mix gives it another below.
    NoteSetpointGiven(FlowSoll, current);
    // For example, Percentage 40 and total 2.5 give 0.4 × 2.5 = 1.0. If current is 1.00005, the
    // difference is within 0.0001, so nothing is written unless shareOwed_ is set, and "1.000000"
    // is still returned.
    const float share = static_cast<float>(static_cast<long double>(signal.Percentage) * 0.01L *
                                           static_cast<long double>(total));
    // A NaN share fails both tests and is never written.
    if (!(share < 0.0f) && !std::isnan(share) &&
        (shareOwed_ || std::fabs(share - current) > kShareTolerance)) {
        // What the instrument refused is not recorded as its set-point: it kept the one read.
        if (!GiveSetpoint(device, FlowSoll, share,
                          [&] { return device.setValue(FlowSoll, FloatToStr(share), true); }))
            return FormatValue("%f", current);
        shareOwed_ = false;
    }
    return FormatValue("%f", share);
}

// ---------------------------------------------------------------- log file

std::string TDocGasLogger::LogHeader() const {
    std::string header = "DateTime\t";
    for (const TGasMixSetup& signal : GetSignals())
        header += signal.SignalName + "\t ";
    return header;
}

std::string TDocGasLogger::LogLine(const TDataLogValue& sample) const {
    std::string line = FloatToStr(sample.GetX()) + "\t";
    // Values follow the sample's own order; they line up with the header only while the sample's
    // names match the signal list.
    for (const auto& entry : sample.GetValues())
        line += entry.second + "\t ";
    return line;
}

void TDocGasLogger::WriteLogHeader() {
    try {
        WriteLogHeaderOrThrow();
    } catch (...) {
        const std::string message = "TDocGasLogger::WriteLogHeader";
        // Any failure is rethrown as a chain naming this method with text 481, the class, the
        // source file and the line.
        ThrowOnAsChain(std::current_exception(), {message, message + GetText(481), ClassNameOf(*this),
                                                  SourceFileName(__FILE__), __LINE__});
    }
}

std::string TDocGasLogger::AddLoggedValueUnknownMessage() const {
    return GetText(481);
}

// ---------------------------------------------------------------- set-point list

std::vector<float> TDocGasLogger::GetSetpointList() const {
    // The set-point list shares the signals' mutex.
    std::lock_guard lock(signalsMutex_);
    return setpoints_;
}

void TDocGasLogger::SetSetpointList(std::vector<float> setpoints) {
    std::lock_guard lock(signalsMutex_);
    setpoints_ = std::move(setpoints);
}
