#include "Justierung/TListRowElement.h"

#include "Justierung/LookupLines.h"
#include "foundation/TDocRefDeviceList.h"
#include "foundation/TextConversions.h"
#include "platform/Trace.h"

#include <atomic>
#include <exception>
#include <utility>

namespace {

std::atomic<std::int32_t> instanceCount{0};

const char* const kReferenceColumn = "RefInstr";

// The key texts of the reference devices, in list order; the one choice NoReferenceDevice when
// there are none. A list file that can't be read offers what an empty one does.
std::vector<std::string> referenceDeviceChoices() {
    std::vector<std::string> choices;
    try {
        TDocRefDeviceList list;
        list.OpenFile(list.GetPropertyText("File"));
        for (const TRefDevice& device : list.GetDevices())
            choices.push_back(device.SerialNo);
    } catch (const std::exception& e) {
        platform::trace(std::string("TListRowElement: reference devices not read: ") + e.what());
        choices.clear();
    }
    if (choices.empty())
        choices.emplace_back(TListRowElement::NoReferenceDevice);
    return choices;
}

} // namespace

TListRowElement::TListRowElement() : instance_(instanceCount.fetch_add(1)) {}

TListRowElement::TListRowElement(std::string name, std::int32_t textId, std::int32_t headingTextId,
                                 bool isProperty, bool isColumn, bool isDefault, bool isVisible,
                                 std::vector<std::string> choices, std::int32_t kind, std::string unit,
                                 std::int32_t selectedIndex)
    : choices_(std::move(choices)), IsColumn_(isColumn), IsProperty_(isProperty),
      instance_(instanceCount.fetch_add(1)), Name_(std::move(name)), TextId_(textId),
      HeadingTextId_(headingTextId), IsDefault_(isDefault), IsVisible_(isVisible), Kind_(kind),
      Unit_(std::move(unit)), SelectedIndex_(selectedIndex) {}

TListRowElement::TListRowElement(const TListRowElement& other)
    : choices_(other.choices_), IsColumn_(other.IsColumn_), IsProperty_(other.IsProperty_),
      instance_(instanceCount.fetch_add(1)), Name_(other.Name_), TextId_(other.TextId_),
      HeadingTextId_(other.HeadingTextId_), IsDefault_(other.IsDefault_), IsVisible_(other.IsVisible_),
      Kind_(other.Kind_), Unit_(other.Unit_), SelectedIndex_(other.SelectedIndex_) {}

TListRowElement::~TListRowElement() {
    std::int32_t count = instanceCount.load();
    while (count > 0 && !instanceCount.compare_exchange_weak(count, count - 1)) {
    }
    // Destructors run on workers and at exit, where a box can't be shown.
    if (count <= 0)
        platform::trace("TListRowElement::~TListRowElement()");
}

std::int32_t TListRowElement::GetInstanceCount() {
    return instanceCount.load();
}

void TListRowElement::SetInstanceCountForTesting(std::int32_t count) {
    instanceCount.store(count);
}

void TListRowElement::WriteLine(std::ostream& out) const {
    using justierung::FieldText;
    out << FieldText(Name_) << '\t' << TextId_ << '\t' << HeadingTextId_ << '\t' << (IsProperty_ ? 1 : 0)
        << '\t' << (IsColumn_ ? 1 : 0) << '\t' << (IsDefault_ ? 1 : 0) << '\t' << (IsVisible_ ? 1 : 0) << '\t'
        << Kind_ << '\t' << FieldText(Unit_) << '\t' << SelectedIndex_ << '\t' << choices_.size() << '\t';
    for (const std::string& choice : choices_)
        out << FieldText(choice) << '\t';
}

void TListRowElement::ReadLine(std::istream& in) {
    const std::vector<std::string> fields = justierung::SplitAtTabs(justierung::ReadWholeLine(in));
    // Field 0 is the document's key of the definition.
    std::size_t next = 1;
    const auto field = [&]() { return next < fields.size() ? fields[next++] : std::string(); };
    Name_ = field();
    TextId_ = TextToInt(field());
    HeadingTextId_ = TextToInt(field());
    IsProperty_ = TextToInt(field()) != 0;
    IsColumn_ = TextToInt(field()) != 0;
    IsDefault_ = TextToInt(field()) != 0;
    IsVisible_ = TextToInt(field()) != 0;
    Kind_ = TextToInt(field());
    Unit_ = field();
    SelectedIndex_ = TextToInt(field());
    const std::int32_t count = TextToInt(field());

    // The reference devices change between sessions; the list says which there are now. The index
    // read stays as it is, even when it no longer points at a choice.
    if (Name_ == kReferenceColumn) {
        for (std::string& choice : referenceDeviceChoices())
            choices_.push_back(std::move(choice));
        return;
    }
    // A count beyond the fields the line holds takes only those: a damaged count never makes up
    // choices by the million.
    for (std::int32_t i = 0; i < count && next < fields.size(); ++i)
        choices_.push_back(fields[next++]);
}
