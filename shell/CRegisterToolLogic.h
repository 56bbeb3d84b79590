#pragma once
// The register tool without its widgets: one register of one instrument read or written, chosen by
// its key name or by its address with a data type. A read always asks the instrument, past the
// driver's parameter cache, and leaves what came back in the cache. The fields, their enabled states
// and the value are state here; the form mirrors them after every call. Every read and write unlocks the
// instrument first and runs with polling stopped (communication states 8 and 3); an instrument that is
// off gets neither: a box says so and the tool closes. User-interface thread.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CDeviceNew;

class CRegisterToolLogic {
public:
    // The data types of the radio group, by index, with the cast type passed to the driver in
    // address mode. The labels are fixed and not translated.
    static constexpr int kDataTypeCount = 6;
    static constexpr const char* kDataTypeLabels[kDataTypeCount] = {"String 8", "String 50", "float 32",
                                                                    "int 16",   "uint 16",   "uint 32"};
    static constexpr int kDataTypeCasts[kDataTypeCount] = {8, 11, 1, 6, 3, 4};

    // The device is not owned; without one the key-name choice is off and nothing can be read.
    explicit CRegisterToolLogic(CDeviceNew* device);

    // ---- What the form shows.
    std::string slaveAddressText;
    std::vector<std::string> keyNames;
    int keyIndex = -1;
    bool keyListEnabled = false;
    // The check box rbCmdCode: on is key-name mode.
    bool keyNameMode = false;
    bool keyModeEnabled = false;
    std::string hexText;
    std::string decText;
    bool addressFieldsEnabled = true;
    int dataType = 3;
    bool dataTypesEnabled = true;
    std::string value;
    bool readEnabled = true;
    bool writeEnabled = true;
    // Set after a failed read or write: the tool closes.
    bool closeRequested = false;

    // Data type 2, then the key-name list.
    void FormCreate();
    // The device's key names in key order without the hidden ones; the first is chosen.
    void FillKeyNames();
    // A key name chosen from the list (its index in keyNames).
    void cbCmdCodeChange(int index);
    // The check box set by the user or the program: its handler runs only when the state changes.
    void SetKeyNameMode(bool on);
    // Clicking into or entering the list switches key-name mode on.
    void cbCmdCodeEnter() { SetKeyNameMode(true); }
    void eRegAdrChange(const std::string& text);
    void eRegAdrDecChange(const std::string& text);
    // A data type chosen: its handler runs only when the choice changes.
    void SetDataType(int index);
    void bReadClick();
    void bWriteClick();

    // Whether a key name of that device type stays out of the list (case-sensitive substrings).
    static bool KeyNameHidden(int deviceType, const std::string& keyName);
    // The data type index of a cast type; -1 for one the tool does not know.
    static int DataTypeOfCast(int castType);
    int SelectedId() const { return selectedId_; }

private:
    void rbCmdCodeClick();
    void rgDatatypesClick();
    void writeRule(std::int64_t address);
    void tickRegisterButtons();
    int idOfSelectedKey() const;
    // The register set's id the write goes to (key name or address); 0 for an address of none.
    int writtenId() const;
    // The decimal field's address; false when it lies beyond a register address.
    bool registerAddress(std::uint16_t& address) const;
    // False, with the tool's box, for a write by address of `text` that the drivers' raw write would
    // refuse (the device's one judgement of every named register it reaches), or that starts at a
    // table's first register; anything else is judged elsewhere.
    bool rawWriteAllowed(const std::string& text) const;
    // Checks the value by what its register holds (the register set's own cast type, else the chosen
    // data type) before anything is sent; the text becomes that of the number taken. False after the
    // refusal was shown.
    bool checkValue(std::string& text) const;
    // Whether the value may become the instrument's slave address (SProjectManager's address check);
    // false after the refusal was shown.
    bool addressAllowed(const std::string& text) const;
    // Whether the value may become the instrument's selected table (LutSelect): a slot a cut write
    // may have left half-written is never chosen to measure with. False after the refusal was shown.
    bool tableChoiceAllowed(const std::string& text) const;
    void changeAddress(const std::string& text);
    // Writes the value to the register (key name or address): unlock, write, the grid refreshed and an astray
    // table access put back. An unconfirmed write throws (UnconfirmedWrite); `endWork` ends the wait
    // before a box.
    void writeValue(const std::string& text, const std::function<void()>& endWork);
    // The order id of the register the Write step wrote (0: an address without one).
    int writtenOrderId() const;
    // After a write of LutAccess and the refresh: the access is put back on the table in use and the
    // value field shows what the instrument holds; the text of the one box that says the access was
    // put back, empty when the written table was the one in use.
    std::string accessPutBack(const std::string& written);
    // What the write of `text` leaves in LutAccess, by its key name, its address or a write by address
    // that reaches it; nothing when it does not reach it (empty when it covers it only in part).
    std::optional<std::string> accessTextWritten(const std::string& text) const;

    CDeviceNew* device_;
    std::string lastValue_ = "0";
    std::map<std::string, std::uint16_t> keyMap_;
    int selectedId_ = 0;
};
