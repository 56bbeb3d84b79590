#include "correction/CPropertyRow.h"

#include "Justierung/TListRowElement.h"
#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocRefDeviceList.h"
#include "foundation/TextConversions.h"
#include "platform/Trace.h"

#include <exception>
#include <utility>

namespace {

const char* const kReferenceColumn = "RefInstr";
constexpr int kEnterKey = 13;

// Events stay off while the controls are filled, also when the filling throws.
class EventsOff {
public:
    explicit EventsOff(bool& enabled) : enabled_(enabled) { enabled_ = false; }
    ~EventsOff() { enabled_ = true; }
    EventsOff(const EventsOff&) = delete;
    EventsOff& operator=(const EventsOff&) = delete;

private:
    bool& enabled_;
};

} // namespace

CPropertyRow::CPropertyRow(IPropertyRowFrame& frame, TListRowElement& definition, std::string key)
    : frame_(frame), definition_(definition), key_(std::move(key)) {
    nameText_ = GetText(definition_.GetTextId());
    unitText_ = definition_.GetUnit();
    isChoice_ = definition_.GetKind() == TListRowElement::KindChoice;
    const auto& texts = definition_.GetChoices();
    if (isChoice_) {
        for (const std::string& text : texts)
            if (!text.empty())
                comboItems_.push_back(text);
        // The stored index is applied to the list as filled, without the empty entries.
        comboIndex_ = Selectable(definition_.GetSelectedIndex(), comboItems_.size());
    } else if (!texts.empty()) {
        editText_ = texts.front();
    }
    valueVisible_ = definition_.IsVisible();
}

int CPropertyRow::Selectable(int index, std::size_t count) {
    return index >= 0 && static_cast<std::size_t>(index) < count ? index : -1;
}

void CPropertyRow::UpdateControls() {
    checkHint_ = GetText(618);
    {
        EventsOff off(eventsEnabled_);
        eingabeChecked_ = definition_.IsColumn();
        vorgabeChecked_ = definition_.IsDefault();
        valueEnabled_ = eingabeChecked_ && vorgabeChecked_;
        vorgabeEnabled_ = eingabeChecked_;
        if (definition_.GetName() == kReferenceColumn)
            FillReferenceDevices();
        frame_.ShowControls(*this);
    }
}

void CPropertyRow::FillReferenceDevices() {
    const int remembered = comboIndex_;
    std::vector<std::string> choices;
    comboItems_.clear();
    try {
        TDocRefDeviceList list;
        list.OpenFile(list.GetPropertyText("File"));
        const auto& devices = list.GetDevices();
        for (const TRefDevice& device : devices) {
            choices.push_back(device.SerialNo);
            if (!device.SerialNo.empty())
                comboItems_.push_back(device.SerialNo);
        }
        if (devices.empty()) {
            choices.push_back(GetText(372));
            comboItems_.push_back(GetText(372));
        }
        comboIndex_ = Selectable(remembered, comboItems_.size());
    } catch (const std::exception& e) {
        // An unreadable list offers what an empty one does, with nothing selected; the row stays
        // usable.
        platform::trace(std::string("CPropertyRow: reference devices not read: ") + e.what());
        comboItems_.assign(1, GetText(372));
        choices.assign(1, GetText(372));
        comboIndex_ = -1;
    }
    // The choices belong to the document, which a preview's worker may be writing to its file while
    // this view repaints: they are replaced only when the list of reference devices has changed.
    if (definition_.GetChoices() != choices)
        definition_.GetChoices() = std::move(choices);
}

void CPropertyRow::EingabeClicked(bool checked) {
    if (!eventsEnabled_)
        return;
    eingabeChecked_ = checked;
    definition_.SetColumn(checked);
    frame_.SendToParent(WM_DOC_UPDATE, 0, nullptr);
    frame_.SendToParent(WM_DOC_COLUMN_TOGGLED, 1, nullptr);
}

bool CPropertyRow::DefaultIsNumber(const std::string& value) const {
    // The reference device and the note are texts; every other column holds a number.
    if (isChoice_ || key_ == kReferenceColumn || key_ == "Note")
        return true;
    // An empty default stands for 0, as an empty cell does; a "NaN" text is 0 without a box.
    double number = 0;
    if (value.empty() || value.find("NaN") != std::string::npos || value.find("NAN") != std::string::npos ||
        value.find("None") != std::string::npos || TryStrToFloat(NormalizeDecimalSeparator(value), number))
        return true;
    TextToDouble(value); // its one conversion box
    return false;
}

void CPropertyRow::VorgabeClicked() {
    if (!eventsEnabled_)
        return;
    // A default that is no number is refused here, once, before it is kept, saved or given to a point.
    if (!isChoice_ && !DefaultIsNumber(editText_))
        return;
    const std::string question = GetText(126) + "\n" + GetText(127) + "\n" + GetText(128);
    const MsgResult answer =
        Screen().messageBox(question, "Get Tarvo", MsgButtons::YesNoCancel, MsgIcon::None, MsgResult::Cancel);
    if (answer != MsgResult::Yes && answer != MsgResult::No)
        return;
    std::string value;
    if (isChoice_)
        value = comboIndex_ >= 0 ? comboItems_[comboIndex_] : std::string();
    else
        value = editText_;
    auto& choices = definition_.GetChoices();
    if (choices.empty())
        choices.push_back(value);
    else
        choices.front() = value;
    const TMsgLookupProperty record{key_, value, answer == MsgResult::Yes ? 0 : 1};
    frame_.SendToParent(WM_DOC_DEFAULT_TAKEN, 0, &record);
}

void CPropertyRow::ComboChange(int index) {
    if (!eventsEnabled_)
        return;
    comboIndex_ = Selectable(index, comboItems_.size());
    definition_.SetSelectedIndex(index);
    frame_.PostToParent(WM_DOC_UPDATE, 0);
}

bool CPropertyRow::OnKeyDown(int key) {
    if (key != kEnterKey)
        return false;
    VorgabeClicked();
    return true;
}

void CPropertyRow::EditChanged(const std::string& text) {
    editText_ = text;
}
