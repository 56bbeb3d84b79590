#pragma once
// One column definition of a lookup document: how a point column is labelled, whether it is a grid
// column and a property row, its value (or its choices) and its unit. A plain value held in the
// document's map, with a one-line text form for the by-hand document file.
//
// Every definition made by a constructor (copies included) is counted in one process-wide counter;
// destructors run on workers and at exit too, so the counter is atomic and an underflow only goes to
// the trace sink.

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

class TListRowElement {
public:
    // Kind of a column whose value is picked from the choices; any other kind holds one value text.
    static constexpr std::int32_t KindChoice = 3;
    // The only choice of a "RefInstr" definition while the reference-device list is empty. Files
    // store it as it stands.
    static constexpr const char* NoReferenceDevice = "Kein Referenzger\u00e4t";

    // Empty Name and Unit, numbers 0, flags false, no choices.
    TListRowElement();
    TListRowElement(std::string name, std::int32_t textId, std::int32_t headingTextId, bool isProperty,
                    bool isColumn, bool isDefault, bool isVisible, std::vector<std::string> choices,
                    std::int32_t kind, std::string unit, std::int32_t selectedIndex);
    // Every field but the instance number, which the copy takes from the counter.
    TListRowElement(const TListRowElement& other);
    // Takes every field, the instance number included.
    TListRowElement& operator=(const TListRowElement& other) = default;
    ~TListRowElement();

    const std::string& GetName() const { return Name_; }
    void SetName(const std::string& name) { Name_ = name; }
    std::int32_t GetTextId() const { return TextId_; }
    void SetTextId(std::int32_t textId) { TextId_ = textId; }
    std::int32_t GetHeadingTextId() const { return HeadingTextId_; }
    void SetHeadingTextId(std::int32_t textId) { HeadingTextId_ = textId; }
    bool IsProperty() const { return IsProperty_; }
    void SetIsProperty(bool isProperty) { IsProperty_ = isProperty; }
    bool IsColumn() const { return IsColumn_; }
    void SetColumn(bool isColumn) { IsColumn_ = isColumn; }
    bool IsDefault() const { return IsDefault_; }
    void SetDefault(bool isDefault) { IsDefault_ = isDefault; }
    bool IsVisible() const { return IsVisible_; }
    void SetVisible(bool isVisible) { IsVisible_ = isVisible; }
    std::int32_t GetKind() const { return Kind_; }
    void SetKind(std::int32_t kind) { Kind_ = kind; }
    const std::string& GetUnit() const { return Unit_; }
    void SetUnit(const std::string& unit) { Unit_ = unit; }
    std::int32_t GetSelectedIndex() const { return SelectedIndex_; }
    void SetSelectedIndex(std::int32_t index) { SelectedIndex_ = index; }

    // A choice column's entries in order; for any other kind entry 0 is the value text. Callers read
    // it in order, read and write entry 0, clear it and append to it.
    std::vector<std::string>& GetChoices() { return choices_; }
    const std::vector<std::string>& GetChoices() const { return choices_; }

    // The definition line without the leading key and the line end: Name, TextId, HeadingTextId,
    // the four flags (0 or 1), Kind, Unit, SelectedIndex, the number of choices and the choices, each
    // followed by a TAB. A TAB or line break inside a text is written as a blank.
    void WriteLine(std::ostream& out) const;
    // Reads one whole line written with its key in front and appends its choices to those held. A
    // "RefInstr" definition takes its choices from the reference-device list instead (the one choice
    // NoReferenceDevice when it holds none). Number fields go through TextToInt (its box, 0).
    void ReadLine(std::istream& in);

    // The live definitions made by a constructor.
    static std::int32_t GetInstanceCount();
    static void SetInstanceCountForTesting(std::int32_t count);

private:
    std::vector<std::string> choices_;
    bool IsColumn_ = false;
    bool IsProperty_ = false;
    // The counter's value when the object was made; nothing reads it.
    std::int32_t instance_ = 0;
    std::string Name_;
    std::int32_t TextId_ = 0;
    std::int32_t HeadingTextId_ = 0;
    bool IsDefault_ = false;
    bool IsVisible_ = false;
    std::int32_t Kind_ = 0;
    std::string Unit_;
    std::int32_t SelectedIndex_ = 0;
};
