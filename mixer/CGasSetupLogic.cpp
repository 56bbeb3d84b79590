/*
 * Screen-free decisions for the gas set-up dialogs, as static methods that keep no state of their
 * own and work only on the project, tree, node list or instrument they are handed. For a mode
 * change, CheckMixMode runs before SetMixMode: the first may empty the tree's channels, and the
 * second writes the mode and renames the channels. The other methods judge the channel and signal
 * dialogs, and ApplySignal writes an accepted signal back into its channel and tells the views.
 */
#include "mixer/CGasSetupLogic.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/DocumentMessages.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "logger/CProjectTreeNodes.h"
#include "mixer/CMixerTreeLogic.h"
#include "mixer/IMixerTree.h"
#include "mixer/TDocGasLogger.h"
#include "mixer/TMixDocProject.h"
#include "shell/InstrumentOff.h"

int CGasSetupLogic::CheckMixMode(int selectedMode, TMixDocProject& project, IMixerTree& tree) {
    // A negative mode means nothing is chosen; -1 lets the caller react without a box shown here.
    if (selectedMode < 0)
        return -1;
    const int current = project.GetMixMode();
    // The same mode, or a project without channels, needs no question: 1 means apply.
    if (selectedMode == current || project.GetChannelCount() < 1)
        return 1;
    std::string question;
    // Only current modes 0 and 1 have a question text; any other mode applies without asking.
    if (current == 0)
        question = GetText(1034);
    else if (current == 1)
        question = GetText(1036);
    else
        return 1;
    question += "\r\n" + GetText(1033);
    if (Screen().messageBox(question, GetText(1032), MsgButtons::YesNo, MsgIcon::Question, MsgResult::No) ==
        MsgResult::Yes) {
        // Yes empties the channels through the tree and answers 0; No falls through to notice 1035
        // and answers 1.
        tree.RemoveAllChannels();
        return 0;
    }
    Screen().messageBox(GetText(1035), GetText(104), MsgButtons::Ok, MsgIcon::Information);
    return 1;
}

void CGasSetupLogic::SetMixMode(int mode, TMixDocProject& project, IMixerTree& tree) {
    // The change is noted before the write, since afterwards GetMixMode would already return the
    // new mode.
    const bool changed = project.GetMixMode() != mode;
    project.SetPropertyByName("MixMode", static_cast<std::int32_t>(mode));
    // The channels are named by the mode: the charts are made anew with the new names.
    if (changed) {
        CMixerTreeLogic::NameChannels(project);
        project.UpdateAllViews(WM_DOC_SETUP_CHANGED, true, nullptr);
    }
    // The node text is set on every call, even without a change; modes other than 0 and 1 leave it
    // as it is.
    if (mode == 0)
        tree.SetModeNodeText(GetText(1024));
    else if (mode == 1)
        tree.SetModeNodeText(GetText(1023));
}

bool CGasSetupLogic::CheckChannelSave(const std::string& serial, IMixerTree& tree) {
    std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getDeviceByName(serial);
    // An unknown serial refuses Save without the tree's check.
    if (!device)
        return false;
    // An instrument that is off is judged by the functions the program knows of it and sent nothing:
    // the question of its set-point delay, which would read and write it, waits until it is on.
    const bool controller = FunctionUnlessOff(*device, 2);
    // The tree's answer is kept: the delay question below never changes what is returned.
    const bool agreed = tree.CheckChannelCount(controller);
    // The question needs a controller that is on, type 5, and value 612 of at least 200; thanks to
    // the short-circuit order, 612 is read only when the earlier conditions hold. For example, 250
    // asks and 150 does not.
    if (controller && !InstrumentIsOff(device.get()) && device->getDeviceType() == 5 &&
        TextToInt(device->getValueAsString(612, true)) >= 200 &&
        Screen().messageBox(GetText(1060), GetText(164), MsgButtons::YesNo, MsgIcon::Question,
                            MsgResult::No) == MsgResult::Yes)
        device->setValueAsFloat(612, 0.0, true);
    return agreed;
}

CGasSetupLogic::PercentControls CGasSetupLogic::SignalChange(bool refresh, int state, int mode, int count,
                                                             int selected, bool hasSetpointSignal,
                                                             bool firstOfChain) {
    // The default {false, false, -1} leaves the controls alone; any case that matches nothing
    // returns it.
    PercentControls result;
    // Used by mode 0 and by a chained channel that is not first: two signals show the share and
    // select the second, while one signal shows it only without a set-point signal and selects the
    // first.
    const auto asModeZero = [&] {
        if (count == 2)
            result = {true, true, 1};
        else if (count == 1)
            result = {true, !hasSetpointSignal, 0};
    };
    // Without refresh, only state 0 changes anything, and the selection is kept (-1).
    if (!refresh) {
        if (state != 0)
            return result;
        if (mode == 0) {
            if (count == 2)
                result = {true, selected == 1, -1};
            else if (count == 1)
                result = {true, !hasSetpointSignal, -1};
        } else if (mode == 1) {
            // The share is hidden only for two signals with the first selected, e.g. count 2,
            // selected 0 gives show false.
            result = {true, !(count == 2 && selected == 0), -1};
        }
        return result;
    }
    if (state == 0) {
        if (mode == 0)
            asModeZero();
        else if (mode == 1) {
            // The first channel of a chain never shows a share and selects its first signal.
            if (firstOfChain)
                result = {true, false, 0};
            else
                asModeZero();
        }
    } else if (state == 1) {
        if (mode == 0 || mode == 1)
            result = {true, true, -1};
    } else if (state == 2) {
        result = {true, false, -1};
    }
    return result;
}

bool CGasSetupLogic::IsFirstOfChain(const CProjectTreeNodes& nodes) {
    // With at most one node, any selection counts as the first.
    if (nodes.Count() <= 1)
        return true;
    int reference = nodes.Selected();
    // A selected signal (level 2) is moved back one index, so index 2, the first node after the
    // root and mode nodes, matches. For example, selected 3 at level 2 gives 2, and so true.
    if (const CProjectTreeNodes::Node* node = nodes.SelectedNode(); node && node->level == 2)
        reference -= 1;
    return reference == 2;
}

int CGasSetupLogic::CheckPercentage(const std::string& text, bool visible, int mode) {
    // A hidden share field is not checked: 0 accepts it.
    if (!visible)
        return 0;
    // A share may have decimals: the text is "no valid number", not "no whole number".
    if (!IsFloat(text))
        return 1003;
    const double value = TextToDoubleSilent(text);
    // Mode 0 wants a share strictly between 0 and 100 (100 itself gives 1005); mode 1 only needs
    // it above 0; other modes accept any number.
    if (mode == 0 && !(value > 0.0 && value < 100.0))
        return 1005;
    if (mode == 1 && !(value > 0.0))
        return 1031;
    return 0;
}

std::string CGasSetupLogic::MissingTo100(const CProjectTreeNodes& nodes) {
    double sum = 0.0;
    for (std::size_t i = 2; i < nodes.Count(); ++i) {
        const auto& node = nodes.At(i);
        // The selected node is left out, so its own share is what remains, and index 2 onward
        // skips the root and mode nodes.
        if (static_cast<int>(i) == nodes.Selected() || node.level < 1)
            continue;
        const std::size_t percent = node.text.find('%');
        // A text without '%' adds nothing; for example, other shares of 30 and 45.5 give "24.5".
        if (percent != std::string::npos)
            sum += TextToDoubleSilent(node.text.substr(0, percent));
    }
    return FormatDecimal("0.0##", 100.0 - sum);
}

void CGasSetupLogic::ApplySignal(TMixDocProject& project, TDocGasLogger& channel, int position,
                                 const Edits& edits) {
    project.SetModified(true);
    // A position without a signal skips the field writes, but the values are still cleared, the
    // script lines set and the views told.
    if (std::optional<TGasMixSetup> found = channel.GetSignal(position)) {
        TGasMixSetup signal = *found;
        signal.Description = edits.description;
        signal.Color = edits.color;
        signal.ShowInView = edits.visible;
        signal.Percentage = TextToDouble(edits.percentage);
        // The name follows the share, and the state follows the name: a share above 0 gives
        // "FlowSoll" and state 1, otherwise "FlowIst" and state 2.
        signal.SignalName = signal.Percentage > 0.0 ? "FlowSoll" : "FlowIst";
        signal.SignalState = signal.SignalName == "FlowSoll" ? 1 : 2;
        channel.SetSignal(static_cast<std::size_t>(position), signal);
    }
    project.SetModified(true);
    channel.ClearValues();
    channel.SetScriptLines(edits.scriptLines);
    project.UpdateAllViews(WM_DOC_SETUP_CHANGED, false, nullptr);
}
