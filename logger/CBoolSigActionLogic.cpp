/*
 * Fills the controls of the boolean action dialog from a channel's action and writes them back.
 * Fill and Take both treat actionNumber_ as counting from 1 and give up when it lies outside the
 * channel's action count. Take checks every text for a separator through Acceptable first, then
 * stores the action, and has the channel update its views only when that store succeeds.
 */
#include "logger/CBoolSigActionLogic.h"

#include "foundation/DocumentMessages.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "logger/TDocLoggerChannel.h"

#include <algorithm>

namespace {

constexpr int kErrorCaption = 103;
constexpr int kSeparatorRefused = 1270;
constexpr int kActionEntry = 600;

// The index of the item equal to the text; the first item for an empty text; -1 when none.
int Select(const std::vector<std::string>& items, const std::string& text, int emptyIndex) {
    if (text.empty())
        return items.empty() ? -1 : emptyIndex;
    const auto it = std::find(items.begin(), items.end(), text);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

bool HoldsSeparator(const std::string& text) {
    // Colon, carriage return and line feed are the characters that would split or end a stored
    // action line.
    return text.find_first_of(":\r\n") != std::string::npos;
}

} // namespace

void CBoolSigActionLogic::SetAction(TDocLoggerChannel* channel, int actionNumber) {
    channel_ = channel;
    actionNumber_ = actionNumber;
}

std::string CBoolSigActionLogic::Caption() const {
    // Without a channel the caption shows channel 1.
    const long long channel = channel_ ? channel_->GetChannelIndex() + 1 : 1;
    return FormatIntegers(kCaptionFormat, {channel, actionNumber_});
}

CBoolSigActionLogic::Controls CBoolSigActionLogic::Fill() const {
    Controls shown;
    // The action list always holds this single item, so any other stored action text selects
    // nothing (-1) and shows empty.
    shown.actions = {GetText(kActionEntry)};
    shown.comparisons = {"=", "<", ">", "!="};
    if (!channel_)
        return shown;
    for (const TSignalSetup& signal : channel_->GetSignals())
        shown.signalNames.push_back(signal.SignalName);
    // An action number out of range leaves the lists filled but every index at -1 and the texts,
    // reference and flag at their defaults.
    if (actionNumber_ < 1 || static_cast<std::size_t>(actionNumber_) > channel_->GetActionCount())
        return shown;
    const TSigAction action = channel_->GetAction(static_cast<std::size_t>(actionNumber_ - 1));

    shown.signalIndex = Select(shown.signalNames, action.SignalName, 0);
    shown.actionIndex = Select(shown.actions, action.Action, 0);
    // An empty operator shows "=" (the first item).
    shown.comparisonIndex = Select(shown.comparisons, action.Comparison, 0);
    auto textOf = [](const std::vector<std::string>& items, int index) {
        // An unmatched text (-1) is shown empty rather than as the stored value.
        return index < 0 ? std::string() : items[static_cast<std::size_t>(index)];
    };
    shown.signalText = textOf(shown.signalNames, shown.signalIndex);
    shown.actionText = textOf(shown.actions, shown.actionIndex);
    shown.comparisonText = textOf(shown.comparisons, shown.comparisonIndex);
    shown.reference = action.Reference;
    shown.active = action.Enabled;
    return shown;
}

bool CBoolSigActionLogic::Acceptable(const Controls& shown) {
    // The first text holding a separator shows the error box once and ends the check.
    for (const std::string* text :
         {&shown.signalText, &shown.actionText, &shown.comparisonText, &shown.reference})
        if (HoldsSeparator(*text)) {
            Screen().messageBox(GetText(kSeparatorRefused), GetText(kErrorCaption), MsgButtons::Ok,
                                MsgIcon::Error);
            return false;
        }
    return true;
}

bool CBoolSigActionLogic::Take(const Controls& shown) const {
    if (!channel_ || actionNumber_ < 1 ||
        static_cast<std::size_t>(actionNumber_) > channel_->GetActionCount())
        return false;
    if (!Acceptable(shown))
        return false;
    const auto position = static_cast<std::size_t>(actionNumber_ - 1);
    // Starting from the stored action keeps the fields the dialog does not show.
    TSigAction action = channel_->GetAction(position);
    action.SignalName = shown.signalText;
    action.Action = shown.actionText;
    action.Comparison = shown.comparisonText;
    action.Reference = shown.reference;
    action.Enabled = shown.active;
    // When SetAction refuses, false returns before any view is told.
    if (!channel_->SetAction(position, action))
        return false;
    channel_->UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
    return true;
}
