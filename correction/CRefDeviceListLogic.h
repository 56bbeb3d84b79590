#pragma once
// The reference-device list window without the screen: the rows and popup items it shows, and what
// its add and delete buttons and an Enter in the grid do to the list. Questions and messages go
// through the screen seam; the window supplies what the user typed.
//
// Every change is committed at once. When the file could not be written the list stays modified (the
// next good write keeps the change) and the failure, naming the file, goes to the exceptions window.
// User-interface thread only.

#include <array>
#include <string>
#include <vector>

class TDocRefDeviceList;

class CRefDeviceListLogic {
public:
    // Tag, SerialNo, Description: the grid's columns 0 to 2.
    using TRow = std::array<std::string, 3>;

    explicit CRefDeviceListLogic(TDocRefDeviceList* list = nullptr) : list_(list) {}
    void SetList(TDocRefDeviceList* list) { list_ = list; }
    TDocRefDeviceList* List() const { return list_; }

    // The grid's rows below the header, in list order; one empty row for an empty list.
    std::vector<TRow> Rows() const;
    // One caption (the SerialNo) per device whose Tag or SerialNo is not empty.
    std::vector<std::string> PopupItems() const;

    // What the input dialog returned (modal result 1 is Add). An external designation is taken as it
    // stands (the external instrument is made first); an instrument's serial number must lie from
    // 100000 to 1000000 (1109, else) and must not be listed yet (120, as the device grid's menu says).
    // A text with a TAB or line break is refused. True when added.
    bool AddFromInput(int modalResult, const std::string& serialNo, const std::string& description,
                      bool externDevice);
    // Deletes the device of the grid row (0 is the header: 158/159) after the question 155/157.
    // True when deleted.
    bool DeleteRow(int row);
    // Enter in the grid: the device of that grid row (1 is the first device) takes the row's texts,
    // and no other: serial numbers may repeat in the list. An instrument's serial number typed there
    // is checked as the dialog checks it (1109); an external instrument's designation is free text.
    // True when the device changed; a refused row leaves the device as it was (the window shows it
    // again).
    bool EditRow(int row, const TRow& texts);

private:
    // Shows the failure when the list could not be written.
    void ReportUnwritten(const char* operation) const;

    TDocRefDeviceList* list_ = nullptr;
};
