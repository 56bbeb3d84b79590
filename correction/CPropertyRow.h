#pragma once
// The logic of one property row (TPropertyFrame): one column definition of a lookup document shown
// as name, grid-column check box, default control, value (edit box, or drop-down list for a choice
// column) and unit. It keeps what the controls show, fills it from the definition, asks the default
// question through the screen seam and reports to the parent window through the frame.
//
// Events (the handlers below) are off from construction to the end of the first UpdateControls and
// during every later one, so filling the controls never reports anything. User-interface thread only.

#include "correction/IPropertyRowFrame.h"

#include <string>
#include <vector>

class TListRowElement;

class CPropertyRow {
public:
    // Fills the state from the definition (not owned; it must outlive the row). Does not call the
    // frame: the frame shows the state once it has made its controls.
    CPropertyRow(IPropertyRowFrame& frame, TListRowElement& definition, std::string key);

    // Refreshes the state from the definition, then the controls (the "RefInstr" column takes its
    // choices from the reference-device list beside the executable).
    void UpdateControls();

    // The grid-column check box was clicked and is now `checked`.
    void EingabeClicked(bool checked);
    // The default control (check box, check picture, Enter in the edit box): asks, then takes the
    // value into the definition's entry 0 and sends WM_DOC_DEFAULT_TAKEN.
    void VorgabeClicked();
    // The user picked entry `index` of the drop-down list.
    void ComboChange(int index);
    // A key went down in the edit box; true when the row took it (Enter).
    bool OnKeyDown(int key);
    // The user changed the edit box's text.
    void EditChanged(const std::string& text);

    // ---- What the controls show.
    const std::string& NameText() const { return nameText_; }
    const std::string& UnitText() const { return unitText_; }
    bool IsChoice() const { return isChoice_; }
    // The drop-down list's entries and its selection (-1: none).
    const std::vector<std::string>& ComboItems() const { return comboItems_; }
    int ComboIndex() const { return comboIndex_; }
    const std::string& EditText() const { return editText_; }
    bool EingabeChecked() const { return eingabeChecked_; }
    bool VorgabeChecked() const { return vorgabeChecked_; }
    // Edit box and drop-down list.
    bool ValueEnabled() const { return valueEnabled_; }
    bool VorgabeEnabled() const { return vorgabeEnabled_; }
    // The edit box or the list (whichever the kind uses), the unit and the check picture.
    bool ValueVisible() const { return valueVisible_; }
    const std::string& CheckHint() const { return checkHint_; }
    bool EventsEnabled() const { return eventsEnabled_; }
    const std::string& Key() const { return key_; }

private:
    void FillReferenceDevices();
    // True for a default the column can take; otherwise shows the one conversion box.
    bool DefaultIsNumber(const std::string& value) const;
    // The selection a list of `count` entries can show: an index beyond it selects nothing.
    static int Selectable(int index, std::size_t count);

    IPropertyRowFrame& frame_;
    TListRowElement& definition_;
    std::string key_;
    bool eventsEnabled_ = false;

    std::string nameText_;
    std::string unitText_;
    bool isChoice_ = false;
    std::vector<std::string> comboItems_;
    int comboIndex_ = -1;
    std::string editText_;
    bool eingabeChecked_ = false;
    bool vorgabeChecked_ = false;
    bool valueEnabled_ = true;
    bool vorgabeEnabled_ = true;
    bool valueVisible_ = false;
    std::string checkHint_;
};
