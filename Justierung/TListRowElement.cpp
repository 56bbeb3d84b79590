#include "Justierung/TListRowElement.h"

#include <utility>

TListRowElement::TListRowElement(std::string name, std::int32_t textId, std::int32_t headingTextId,
                                 bool isProperty, bool isColumn, bool isDefault, bool isVisible,
                                 std::vector<std::string> choices, std::int32_t kind, std::string unit,
                                 std::int32_t selectedIndex)
    : choices_(std::move(choices)), IsColumn_(isColumn), IsProperty_(isProperty), Name_(std::move(name)),
      TextId_(textId), HeadingTextId_(headingTextId), IsDefault_(isDefault), IsVisible_(isVisible),
      Kind_(kind), Unit_(std::move(unit)), SelectedIndex_(selectedIndex) {}
