/*
 * Decides which signals a logger channel's setup offers and computes the set-points of its
 * scripts. AvailableSignals filters the transformer's parameter names by the instrument's device
 * type and functions, and OfferedEntries narrows that list to names no other signal uses, keeping
 * the edited signal's own name selected. Calculate runs each script line through a
 * TCommandInterpreter with the sample interval and the 100 % value from HundredPercent.
 * PrepareScripts does this for each data-logger channel whose list is empty or was computed for
 * another interval, and stops at the first failing script. PreviewValueAxis chooses a readable
 * axis for previewing values, and ApplyLogger writes a frame's edits back into the channel.
 */
#include "logger/CSignalSetupLogic.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "devices/TIDTransformer.h"
#include "foundation/CExceptions.h"
#include "foundation/DocumentMessages.h"
#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocument.h"
#include "foundation/TextConversions.h"
#include "logger/TCommandInterpreter.h"
#include "logger/TDocChannelProject.h"
#include "logger/TDocDataLogger.h"
#include "platform/Trace.h"
#include "shell/InstrumentOff.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace {

// GetText ids for the title and the question ApplyLogger shows before a rename drops recorded
// samples.
constexpr int kInformation = 164;
constexpr int kRenameQuestion = 1580;

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

} // namespace

std::vector<std::string> CSignalSetupLogic::AvailableSignals(const std::string& serial, bool gas) {
    const std::vector<std::string> names = IDTransformer().GetParameterNames();
    std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getDeviceByName(serial);
    std::vector<std::string> kept;
    if (!device)
        return kept;
    const int type = device->getDeviceType();
    // Device type 2 gets a fixed list: every name containing "FlowIst", plus, unless gas, names
    // containing "Temperatur" and the exact name "Totalisator".
    if (type == 2) {
        for (const std::string& name : names)
            if (Contains(name, "FlowIst") ||
                (!gas && (Contains(name, "Temperatur") || name == "Totalisator")))
                kept.push_back(name);
        return kept;
    }
    // Any other type outside 3..6 gets no signals at all.
    if (type < 3 || type > 6)
        return kept;
    // An instrument that is off is offered the signals of the functions the program knows of it.
    const bool controller = FunctionUnlessOff(*device, 2);
    // Function 2 gates the set-point and valve signals and function 4 the pressure ones;
    // "AnalogInput" stays while either is present.
    const bool pressure = FunctionUnlessOff(*device, 4);
    for (const std::string& name : names) {
        if (Contains(name, "FlowSoll") && !controller)
            continue;
        if (Contains(name, "VentilAuslastung") && !controller)
            continue;
        if (Contains(name, "Press_Setpoint") && !pressure)
            continue;
        if (Contains(name, "Pressure") && !pressure)
            continue;
        if (Contains(name, "AnalogInput") && !controller && !pressure)
            continue;
        kept.push_back(name);
    }
    return kept;
}

CSignalSetupLogic::Offer CSignalSetupLogic::OfferedEntries(const std::vector<std::string>& usedNames,
                                                           const std::string& signalName,
                                                           const std::string& serial, bool gas) {
    Offer offer;
    // A name is offered when no other signal uses it, or when it is the edited signal's own name;
    // kNewSignal never is. In gas mode a free name must be a flow name, but the current name is
    // kept either way.
    for (const std::string& name : AvailableSignals(serial, gas)) {
        const bool used = std::find(usedNames.begin(), usedNames.end(), name) != usedNames.end();
        if (!used && name != signalName && name != kNewSignal) {
            if (gas && !Contains(name, "FlowIst") && !Contains(name, "FlowSoll"))
                continue;
            offer.names.push_back(name);
            // Labels run parallel to names, so the index in `selected` is valid for both.
            offer.labels.push_back(IDTransformer().GetLabel(name));
        } else if (name == signalName && name != kNewSignal) {
            offer.names.push_back(name);
            offer.labels.push_back(IDTransformer().GetLabel(name));
            offer.selected = static_cast<int>(offer.names.size()) - 1;
        }
    }
    return offer;
}

bool CSignalSetupLogic::ShowsScript(const std::string& signalName, bool gas) {
    return signalName == TDocDataLogger::kFlowSetpointSignal ||
           (!gas && signalName == TDocDataLogger::kPressureSetpointSignal);
}

double CSignalSetupLogic::IntervalSeconds(double sampleRateDays) {
    // Days to seconds, rounded to milliseconds: 0.000011574 days gives 0.9999936 s, then 999.9936
    // ms, which rounds to 1000 and returns 1.0 s.
    return std::round(sampleRateDays * 86400.0 * 1000.0) / 1000.0;
}

double CSignalSetupLogic::HundredPercent(const std::string& signalName, const TDocLoggerChannel& channel,
                                         bool gas) {
    // The flow set-point's scale is a stored parameter of the channel; the pressure set-point's
    // scale comes from the instrument. Every other signal has none, which is 0.
    if (signalName == TDocDataLogger::kFlowSetpointSignal)
        return TextToDouble(channel.GetDeviceParameterText(29));
    if (!gas && signalName == TDocDataLogger::kPressureSetpointSignal) {
        std::shared_ptr<CDeviceNew> device =
            CDeviceContainer::getInstance()->getDeviceByName(channel.GetSerialNumber());
        if (!device)
            return 0.0;
        // Of an instrument that is off, the full scale the program knows; none known is none.
        const std::string text = TextUnlessOff(*device, 185);
        return text.empty() && InstrumentIsOff(device.get()) ? 0.0 : TextToDouble(text);
    }
    return 0.0;
}

CSignalSetupLogic::Script CSignalSetupLogic::Calculate(TCommandInterpreter& interpreter,
                                                       const std::vector<std::string>& lines, double interval,
                                                       double hundredPercent) {
    Script script;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string values;
        try {
            // Interval and scale reach the interpreter as float. One line may yield several
            // values, separated by '\n'.
            values = interpreter.InterpretLine(lines[i], static_cast<float>(interval),
                                               static_cast<float>(hundredPercent), 0.0f, 0.0f);
        } catch (const CExceptions&) {
            // Failures report a 1-based line number and no values, so values from earlier lines
            // are dropped too.
            return {false, static_cast<int>(i) + 1, {}, {}};
        } catch (const std::out_of_range&) {
            return {false, static_cast<int>(i) + 1, {}, {}};
        }
        if (values.find_first_not_of(" \t\r\n") == std::string::npos)
            continue; // an empty line makes no value
        std::size_t at = 0;
        // Each '\n'-separated piece must parse with either separator, or the whole script fails at
        // this line.
        while (at < values.size()) {
            std::size_t end = values.find('\n', at);
            if (end == std::string::npos)
                end = values.size();
            const std::string valueText = values.substr(at, end - at);
            at = end + 1;
            double number = 0;
            if (!TryTextToDoubleEitherSeparator(valueText, number))
                return {false, static_cast<int>(i) + 1, {}, {}};
            // The text is kept beside the float so the value can be shown exactly as the script
            // produced it; both vectors stay the same length.
            script.valueTexts.push_back(valueText);
            script.setpoints.push_back(static_cast<float>(number));
        }
    }
    return script;
}

void CSignalSetupLogic::ShowScriptError(int line) {
    Screen().messageBox(FormatIntegers(GetText(1460), {line}), GetText(103), MsgButtons::Ok, MsgIcon::Error);
}

namespace {

// The smallest step of 1, 2, 2.5 or 5 times a power of ten above the given one.
double ReadableStepAbove(double step) {
    // Example: step 3 gives power 1, and 5 is the first mantissa above 3, so the result is 5. An
    // exact 5 yields 10, and 0.07 yields 0.1.
    const double power = std::pow(10.0, std::floor(std::log10(step)));
    for (double mantissa : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (mantissa * power > step * (1 + 1e-9))
            return mantissa * power;
    return 10 * power;
}

} // namespace

CSignalSetupLogic::PreviewAxis CSignalSetupLogic::PreviewValueAxis(double lowest, double highest,
                                                                   int maxSteps) {
    // A non-finite bound is treated as a level at 0.
    if (!std::isfinite(lowest) || !std::isfinite(highest))
        lowest = highest = 0;
    if (lowest > highest)
        std::swap(lowest, highest);
    maxSteps = std::max(1, maxSteps);
    // One level alone (or none) is shown against a step as large as itself, at least 1.
    const bool level = !(highest > lowest);
    const double span = level ? std::max(std::abs(lowest), 1.0) : highest - lowest;
    // The factor 1-1e-6 lets an exact division keep its step. With span 10 and 5 steps, the input
    // is 1.999998, so the step is 2, not 2.5. Example: 3..17 with 5 steps gives span 14 and 2.8,
    // so the step is 5.
    double step = ReadableStepAbove(span / (level ? 1.0 : maxSteps) * (1 - 1e-6));
    for (;;) {
        const double bottom = std::floor(lowest / step + 1e-9) * step;
        double top = std::ceil(highest / step - 1e-9) * step;
        // Both bounds on one multiple, such as a level at 0, still get one step: 0..1.
        if (top <= bottom)
            top = bottom + step;
        const double steps = std::round((top - bottom) / step);
        // The margins lengthen the axis; a margin below half a step holds no further label.
        const double margin = std::min(kPreviewMargin * (top - bottom), 0.45 * step);
        // Because the margin stays under half a step, 2·margin adds at most one step. For 3..17
        // the result is bottom 0, top 20 and 4 steps shown, which fits 5.
        const double stepsShown = std::floor((top - bottom + 2 * margin) / step + 1e-9);
        // The condition steps <= 1 ends the loop even when maxSteps cannot be met.
        if (stepsShown <= maxSteps || steps <= 1) {
            PreviewAxis axis;
            axis.minimum = bottom - margin;
            axis.maximum = top + margin;
            axis.increment = step;
            axis.lowestLabel = bottom;
            axis.highestLabel = top;
            return axis;
        }
        // A coarser readable step shrinks the step count until it fits.
        step = ReadableStepAbove(step);
    }
}

bool CSignalSetupLogic::PrepareScripts(TDocChannelProject& project) {
    // SampleRate is stored in days; the lists are compared and computed in seconds.
    const double interval = IntervalSeconds(project.GetPropertyDouble("SampleRate"));
    for (TDocLoggerChannel* base : project.GetChannels()) {
        auto* channel = dynamic_cast<TDocDataLogger*>(base);
        if (!channel)
            continue;
        const std::vector<std::string> lines = channel->GetScriptLines();
        if (lines.empty())
            continue;
        if (!channel->GetSetpointList().empty()) {
            // A list computed at another sample rate would run the script's times stretched or
            // squeezed by the ratio of the two intervals.
            const double computedFor = channel->GetSetpointInterval();
            // A list with no recorded interval (<= 0), or one computed for this interval, is kept
            // as it is.
            if (computedFor <= 0.0 || computedFor == interval)
                continue;
            platform::trace("CSignalSetupLogic::PrepareScripts: the set-points of " +
                            channel->GetSerialNumber() + " were computed for " + FloatToStr(computedFor) +
                            " s, computed again for " + FloatToStr(interval) + " s");
        }
        double hundred = 0.0;
        // The 100 % value comes from the first signal that shows a script; it is 0 if no signal
        // does.
        for (const TSignalSetup& signal : channel->GetSignals())
            if (ShowsScript(signal.SignalName, false)) {
                hundred = HundredPercent(signal.SignalName, *channel, false);
                break;
            }
        // A fresh interpreter per channel keeps one script's state from leaking into the next.
        TCommandInterpreter interpreter;
        const Script script = Calculate(interpreter, lines, interval, hundred);
        if (!script.ok) {
            ShowScriptError(script.failedLine);
            // Channels handled before the failing one keep their new lists.
            return false;
        }
        // Storing the interval lets the next call skip this channel while the rate is unchanged.
        channel->SetSetpointList(script.setpoints, interval);
    }
    return true;
}

bool CSignalSetupLogic::ApplyLogger(TDocument& project, TDocDataLogger& channel, int& position,
                                    const Edits& edits) {
    std::optional<TSignalSetup> signal;
    bool renamed = false;
    // With the position out of range, no signal is edited, but the project is still marked
    // modified and the script lines are still applied.
    if (position >= 0 && static_cast<std::size_t>(position) < channel.GetSignalCount()) {
        signal = channel.GetSignal(static_cast<std::size_t>(position));
        // The signal name is resolved from the chosen label; a different name counts as a rename.
        const std::string name = IDTransformer().GetNameByLabel(edits.label);
        renamed = name != signal->SignalName;
        signal->SignalName = name;
        signal->Description = edits.description;
        signal->Color = edits.color;
        signal->ShowInView = edits.visible;
    }
    // The samples were recorded under the old name: they stay with any other change, and go with
    // a new name only when the user agrees.
    if (renamed && channel.GetValueCount() > 0 &&
        Screen().messageBox(GetText(kRenameQuestion), GetText(kInformation), MsgButtons::YesNo,
                            MsgIcon::Question, MsgResult::No) != MsgResult::Yes)
        return false;
    // Nothing is changed before this point, so a declined rename leaves the channel and project
    // untouched.
    project.SetModified(true);
    // A true result from SetSignal is taken to mean the signal moved, so its new index is found by
    // name.
    if (signal && channel.SetSignal(static_cast<std::size_t>(position), *signal)) {
        // A new name has moved the signal: the frame goes on editing it at its new place.
        const TSetupSignals signals = channel.GetSignals();
        for (std::size_t i = 0; i < signals.size(); ++i)
            if (signals[i].SignalName == signal->SignalName)
                position = static_cast<int>(i);
    }
    // The samples are cleared only after the rename was agreed to, or when there were none.
    if (renamed)
        channel.ClearValues();
    channel.SetScriptLines(edits.scriptLines);
    // Views are told once, after every change has been made.
    project.UpdateAllViews(WM_DOC_SETUP_CHANGED, false, nullptr);
    return true;
}
