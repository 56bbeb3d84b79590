#pragma once
// One column definition of a lookup document: how a point column is labelled, whether it is a grid
// column and a property row, its value (or its choices) and its unit. A plain value held in the
// document's map.

#include <cstdint>
#include <string>
#include <vector>

class TListRowElement {
public:
    // Kind of a column whose value is picked from the choices; any other kind holds one value text.
    static constexpr std::int32_t KindChoice = 3;

    // Empty Name and Unit, numbers 0, flags false, no choices.
    TListRowElement() = default;
    TListRowElement(std::string name, std::int32_t textId, std::int32_t headingTextId, bool isProperty,
                    bool isColumn, bool isDefault, bool isVisible, std::vector<std::string> choices,
                    std::int32_t kind, std::string unit, std::int32_t selectedIndex);

    const std::string& GetName() const { return Name_; }
    std::int32_t GetTextId() const { return TextId_; }
    std::int32_t GetHeadingTextId() const { return HeadingTextId_; }
    bool IsProperty() const { return IsProperty_; }
    bool IsColumn() const { return IsColumn_; }
    void SetColumn(bool isColumn) { IsColumn_ = isColumn; }
    bool IsDefault() const { return IsDefault_; }
    bool IsVisible() const { return IsVisible_; }
    std::int32_t GetKind() const { return Kind_; }
    const std::string& GetUnit() const { return Unit_; }
    std::int32_t GetSelectedIndex() const { return SelectedIndex_; }
    void SetSelectedIndex(std::int32_t index) { SelectedIndex_ = index; }

    // A choice column's entries in order; for any other kind entry 0 is the value text. Callers read
    // it in order, read and write entry 0, clear it and append to it.
    std::vector<std::string>& GetChoices() { return choices_; }
    const std::vector<std::string>& GetChoices() const { return choices_; }

private:
    std::vector<std::string> choices_;
    bool IsColumn_ = false;
    bool IsProperty_ = false;
    std::string Name_;
    std::int32_t TextId_ = 0;
    std::int32_t HeadingTextId_ = 0;
    bool IsDefault_ = false;
    bool IsVisible_ = false;
    std::int32_t Kind_ = 0;
    std::string Unit_;
    std::int32_t SelectedIndex_ = 0;
};
