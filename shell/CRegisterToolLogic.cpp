#include "shell/CRegisterToolLogic.h"

#include "comm/TypedNumber.h"
#include "comm/enumCastType.h"
#include "comm/enumOrderID.h"
#include "devices/CDeviceNew.h"
#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "shell/CatchPattern.h"
#include "shell/InstrumentOff.h"
#include "shell/LineLost.h"
#include "shell/SProjectManager.h"
#include "shell/UnconfirmedAddress.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

namespace {

constexpr int kStateIdle = 8;
constexpr int kStatePolling = 3;
// The slave address's register: the tool never writes it by address while it is typed in.
constexpr std::int64_t kModbusAddressRegister = 19;
constexpr std::size_t kString50Length = 50;

// "The value must lie between %d and %d."
constexpr int kRangeText = 1660;
constexpr int kSecondSeries = 2;
constexpr long long kByteMost = 255;
// "The table access (LutAccess) of instrument %s was put back on table %s, the table in use: ..."
constexpr int kAccessPutBackText = 2061;
// "A value of this data type from this register reaches into register %d, the instrument's slave
// address, and is not written. ..."
constexpr int kReachesSlaveAddressText = 2203;
// "LutSelect %d would select table slot %d, which may hold an incomplete table. ..."
constexpr int kIncompleteTableText = 2229;
// "A value of this data type from this register reaches into register %d, where the table %s begins,
// and is not written. ..."
constexpr int kReachesTableStartText = 2301;

bool isTickRegister(int id) {
    return id == LookupTicks || id == FlowTicks_0x4000 || id == FlowTicks_0xC000;
}

std::int64_t hexNumber(const std::string& text) {
    if (text.empty())
        return 0;
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n, 16);
    if (error != std::errc() || end != text.data() + text.size() || n < 0)
        throw EConvertError("'" + text + "' is not a valid hexadecimal number");
    return n;
}

std::int64_t decimalNumber(const std::string& text) {
    return text.empty() ? 0 : StrToInt64(text);
}

std::string upperHex(std::int64_t n) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(n));
    return buffer;
}

// The first 50 bytes, not ending inside a UTF-8 sequence.
std::string cutToString50(const std::string& text) {
    if (text.size() <= kString50Length)
        return text;
    std::size_t end = kString50Length;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

void commState(int state) {
    SProjectManager::GetInstance()->SetCommState(state);
}

// An instrument switched off while the tool is open (polling met its line gone, or the user) is left
// alone: the user switches it on first. The tool says so and closes.
bool refusedWhileOff(CDeviceNew* device, bool& closeRequested) {
    if (!RefusedWhileOff(device, EOffRefusal::Box))
        return false;
    closeRequested = true;
    return true;
}

// Restores the cursor and polling on every way out of a read or a write.
class DeviceWork {
public:
    DeviceWork() {
        commState(kStateIdle);
        Screen().setHourglass(true);
    }
    ~DeviceWork() { end(); }
    void end() {
        if (ended_)
            return;
        ended_ = true;
        Screen().setHourglass(false);
        commState(kStatePolling);
    }

private:
    bool ended_ = false;
};

} // namespace

CRegisterToolLogic::CRegisterToolLogic(CDeviceNew* device) : device_(device) {
    if (device_)
        slaveAddressText = std::to_string(device_->getModbusAddress());
}

void CRegisterToolLogic::FormCreate() {
    SetDataType(2);
    FillKeyNames();
}

bool CRegisterToolLogic::KeyNameHidden(int deviceType, const std::string& keyName) {
    static const std::vector<std::string> secondSeries{
        "Trelvan_Lookup_0000", "Trelvan_Lookup_2000", "Trelvan_Lookup_4000", "Trelvan_Lookup_6000",
        "Trelvan_Lookup_8000", "Trelvan_Lookup_A000", "Trelvan_Lookup_C000", "Trelvan_Lookup_E000"};
    static const std::vector<std::string> firstSeries{"#FlowTicks_0x4000", "#FlowTicks_C000", "#LookupTicks",
                                                      "Sample"};
    const std::vector<std::string>* hidden = nullptr;
    if (deviceType == 2)
        hidden = &secondSeries;
    else if (deviceType >= 3 && deviceType <= 6)
        hidden = &firstSeries;
    else
        return true;
    for (const std::string& part : *hidden)
        if (keyName.find(part) != std::string::npos)
            return true;
    return false;
}

int CRegisterToolLogic::DataTypeOfCast(int castType) {
    switch (castType) {
    case 1:
    case 5:
        return 2;
    case 2:
    case 3:
        return 4;
    case 4:
        return 5;
    case 6:
        return 3;
    case 8:
    case 15:
    case 16:
        return 0;
    case 11:
        return 1;
    default:
        return -1;
    }
}

void CRegisterToolLogic::FillKeyNames() {
    if (!device_) {
        keyListEnabled = false;
        keyModeEnabled = false;
        SetKeyNameMode(false);
        return;
    }
    keyMap_ = device_->getKeyNames();
    keyNames.clear();
    const int type = device_->getDeviceType();
    for (const auto& [name, id] : keyMap_)
        if (!KeyNameHidden(type, name))
            keyNames.push_back(name);
    keyIndex = -1;
    // An empty list (an external instrument) has no first item to choose.
    if (!keyNames.empty())
        cbCmdCodeChange(0);
    keyListEnabled = true;
    keyModeEnabled = true;
    SetKeyNameMode(true);
}

int CRegisterToolLogic::writtenId() const {
    if (keyNameMode)
        return idOfSelectedKey();
    std::uint16_t address = 0;
    return device_ && registerAddress(address) ? device_->getOrderIdByAddress(address) : 0;
}

int CRegisterToolLogic::idOfSelectedKey() const {
    if (keyIndex < 0 || keyIndex >= static_cast<int>(keyNames.size()))
        return 0;
    const auto found = keyMap_.find(keyNames[keyIndex]);
    return found == keyMap_.end() ? 0 : found->second;
}

void CRegisterToolLogic::cbCmdCodeChange(int index) {
    keyIndex = index;
    commState(kStateIdle);
    try {
        readEnabled = true;
        writeEnabled = true;
        selectedId_ = idOfSelectedKey();
        const std::uint16_t address = device_ ? device_->getRegisterAddress(selectedId_) : 0;
        const int cast = device_ ? device_->getCastType(static_cast<enumOrderID>(selectedId_)) : 0;
        try {
            const int type = DataTypeOfCast(cast);
            if (type < 0)
                throw CExceptions(GetText(431), "TfRegisterTool", "registerTool", 461, 0);
            SetDataType(type);
            value.clear();
            lastValue_ = "0";
            eRegAdrDecChange(std::to_string(address));
        } catch (...) {
            ShowCaughtException(std::current_exception(), "TfRegisterTool", EXC_WHERE);
        }
        if (isTickRegister(selectedId_)) {
            SetKeyNameMode(false);
            SetDataType(3);
            readEnabled = true;
            writeEnabled = false;
        } else {
            readEnabled = true;
            writeEnabled = true;
        }
    } catch (...) {
        ShowCaughtException(std::current_exception(), "TfRegisterTool", EXC_WHERE);
    }
    commState(kStatePolling);
}

void CRegisterToolLogic::SetKeyNameMode(bool on) {
    if (on == keyNameMode)
        return;
    keyNameMode = on;
    rbCmdCodeClick();
}

void CRegisterToolLogic::rbCmdCodeClick() {
    if (keyNameMode) {
        keyListEnabled = true;
        addressFieldsEnabled = false;
        dataTypesEnabled = false;
        eRegAdrDecChange(std::to_string(device_ ? device_->getRegisterAddress(selectedId_) : 0));
    } else {
        keyListEnabled = false;
        dataTypesEnabled = true;
        addressFieldsEnabled = true;
    }
    if (isTickRegister(selectedId_)) {
        readEnabled = !keyNameMode;
        writeEnabled = false;
    }
    if (selectedId_ == ModbusAddress)
        writeEnabled = false;
}

void CRegisterToolLogic::writeRule(std::int64_t address) {
    // By the number: "019" names the slave address's register as "19" does.
    writeEnabled = address != kModbusAddressRegister;
}

void CRegisterToolLogic::eRegAdrChange(const std::string& text) {
    hexText = text;
    const std::int64_t n = hexNumber(text);
    decText = std::to_string(n);
    writeRule(n);
}

void CRegisterToolLogic::eRegAdrDecChange(const std::string& text) {
    decText = text;
    const std::int64_t n = decimalNumber(text);
    // A number beyond the register addresses has no hexadecimal address: cut to the field's four
    // characters it would name another register.
    hexText = n >= 0 && n <= std::numeric_limits<std::uint16_t>::max() ? upperHex(n) : std::string();
    writeRule(n);
}

void CRegisterToolLogic::SetDataType(int index) {
    if (index == dataType || index < 0 || index >= kDataTypeCount)
        return;
    dataType = index;
    rgDatatypesClick();
}

void CRegisterToolLogic::rgDatatypesClick() {
    value = lastValue_;
    writeEnabled = true;
}

void CRegisterToolLogic::tickRegisterButtons() {
    if (isTickRegister(selectedId_)) {
        readEnabled = !keyNameMode;
        writeEnabled = false;
    }
}

bool CRegisterToolLogic::registerAddress(std::uint16_t& address) const {
    std::int64_t n = 0;
    if (!decText.empty() && !TryStrToInt64(decText, n))
        return false;
    if (n < 0 || n > std::numeric_limits<std::uint16_t>::max())
        return false;
    address = static_cast<std::uint16_t>(n);
    return true;
}

bool CRegisterToolLogic::checkValue(std::string& text) const {
    // The value is judged by the register it goes to: a register of the instrument's own set by its
    // own cast type (the driver converts by that, whatever data type is chosen), any other address by
    // the chosen data type.
    const int id = device_ ? writtenId() : 0;
    const int ownCast = id != 0 ? device_->getCastType(static_cast<enumOrderID>(id)) : 0;
    const int cast = ownCast != 0 ? ownCast : kDataTypeCasts[dataType];
    std::optional<NumberRule> rule = RegisterNumberRule(cast);
    if (!rule) {
        if (cast == ctText50)
            text = cutToString50(text);
        return true;
    }
    // The second series keeps some registers in a single byte, which the driver refuses beyond 255.
    const bool byte = cast == ctUInt16Byte && device_ && device_->getDeviceType() == kSecondSeries;
    if (byte)
        rule->highest = static_cast<double>(kByteMost);
    const JudgedNumber judged = JudgeTypedNumber(*rule, text);
    if (judged.taken()) {
        text = TypedNumberText(*rule, judged.value);
        return true;
    }
    std::string message;
    if (!rule->whole) {
        message = NumberRefusalText(*rule, NumberVerdict::NoNumber);
    } else if (judged.verdict == NumberVerdict::Below || judged.verdict == NumberVerdict::Above) {
        const std::string range =
            FormatIntegers(GetText(kRangeText),
                           {static_cast<long long>(*rule->lowest), static_cast<long long>(*rule->highest)});
        message = byte ? GetText(96) + "\n" + range : range;
    } else {
        message = GetText(96);
    }
    Screen().messageBox(message, GetText(97), MsgButtons::Ok, MsgIcon::None);
    return false;
}

void CRegisterToolLogic::bReadClick() {
    if (refusedWhileOff(device_, closeRequested))
        return;
    DeviceWork work;
    try {
        if (keyNameMode) {
            device_->unlock();
            value = device_->getValueFromDevice(idOfSelectedKey());
        } else {
            const int cast = kDataTypeCasts[dataType];
            std::uint16_t address = 0;
            if (!registerAddress(address)) {
                work.end();
                Screen().messageBox(GetText(96) + "\n" + GetText(1440), GetText(97), MsgButtons::Ok,
                                    MsgIcon::None);
                return;
            }
            device_->unlock();
            const int id = device_->getOrderIdByAddress(address);
            value =
                id != 0 ? device_->getValueFromDevice(id) : device_->getValueAtAddress(address, cast, true);
        }
        lastValue_ = value;
        tickRegisterButtons();
    } catch (...) {
        work.end();
        Screen().messageBox(GetText(94) + "\n", GetText(95), MsgButtons::Ok, MsgIcon::None);
        closeRequested = true;
    }
}

void CRegisterToolLogic::changeAddress(const std::string& text) {
    // A text that is no whole number would move the instrument to address 0.
    std::int64_t address = 0;
    if (!TryStrToInt64(text, address) || address < 0 || address > std::numeric_limits<std::int32_t>::max())
        throw CExceptions("'" + text + "' is no slave address", "TfRegisterTool", EXC_WHERE, 0);
    SProjectManager::GetInstance()->ChangeModbusAddress(device_, static_cast<int>(address));
}

bool CRegisterToolLogic::addressAllowed(const std::string& text) const {
    std::int64_t address = 0;
    if (!TryStrToInt64(text, address)) {
        Screen().messageBox(GetText(96), GetText(97), MsgButtons::Ok, MsgIcon::None);
        return false;
    }
    const std::optional<TAddressRefusal> refusal = SProjectManager::ModbusAddressRefusal(device_, address);
    if (refusal)
        Screen().messageBox(refusal->message(), GetText(97), MsgButtons::Ok, MsgIcon::None);
    return !refusal;
}

bool CRegisterToolLogic::rawWriteAllowed(const std::string& text) const {
    std::uint16_t address = 0;
    if (keyNameMode || !registerAddress(address))
        return true;
    std::optional<CDeviceNew::TRawWriteRefusal> refusal;
    if (const int id = device_->getOrderIdByAddress(address); id != 0) {
        // A register of the set goes out as its own key name's write: the key-name write of a table
        // is never offered.
        if (!CDeviceNew::isTableBlock(id))
            return true;
        refusal = CDeviceNew::TRawWriteRefusal{CDeviceNew::TRawWriteRefusal::Kind::TableStart, {}, 0};
        refusal->reg.registerAddress = address;
        const auto named = std::find_if(keyMap_.begin(), keyMap_.end(),
                                        [id](const auto& entry) { return entry.second == id; });
        refusal->reg.registerName = named != keyMap_.end() ? named->first : std::string();
    } else {
        // The driver's raw write judges it by every named register it reaches; the same answer here
        // refuses it in the tool's words before the unlock, as the key-name write is refused.
        refusal = device_->rawWriteRefusal(text, address, kDataTypeCasts[dataType]);
    }
    if (!refusal)
        return true;
    std::string message;
    switch (refusal->kind) {
    case CDeviceNew::TRawWriteRefusal::Kind::SlaveAddress:
        message = FormatIntegers(GetText(kReachesSlaveAddressText),
                                 {static_cast<long long>(refusal->reg.registerAddress)});
        break;
    case CDeviceNew::TRawWriteRefusal::Kind::IncompleteTable:
        message = FormatIntegers(GetText(kIncompleteTableText), {refusal->table, refusal->table - 1});
        break;
    case CDeviceNew::TRawWriteRefusal::Kind::TableStart:
        message =
            FormatIntegers(GetText(kReachesTableStartText),
                           {static_cast<long long>(refusal->reg.registerAddress), refusal->reg.registerName});
        break;
    }
    Screen().messageBox(message, GetText(97), MsgButtons::Ok, MsgIcon::None);
    return false;
}

bool CRegisterToolLogic::tableChoiceAllowed(const std::string& text) const {
    // The text is the number checkValue took. The lookup-table page calls table n its slot n - 1.
    std::int64_t table = 0;
    if (!TryStrToInt64(text, table) || table <= 0 || table > std::numeric_limits<int>::max() ||
        !device_->tableMayBeIncomplete(static_cast<int>(table)))
        return true;
    Screen().messageBox(FormatIntegers(GetText(kIncompleteTableText),
                                       {static_cast<long long>(table), static_cast<long long>(table - 1)}),
                        GetText(97), MsgButtons::Ok, MsgIcon::None);
    return false;
}

void CRegisterToolLogic::bWriteClick() {
    if (refusedWhileOff(device_, closeRequested))
        return;
    DeviceWork work;
    std::string text = value;
    if (!checkValue(text))
        return;
    // The field shows the number that goes out.
    value = text;
    // A slave address is judged by the address change's own check before the unlock goes out.
    if (writtenId() == ModbusAddress && !addressAllowed(text))
        return;
    if (!rawWriteAllowed(text))
        return;
    // Likewise a table to measure with, before the unlock.
    if (writtenId() == LutSelect && !tableChoiceAllowed(text))
        return;
    std::optional<std::string> lineLost;
    try {
        lineLost = WritesCutByLostLine(
            device_, [&] { writeValue(text, [&work] { work.end(); }); }, "TfRegisterTool", kRegisterWriteWords);
    } catch (...) {
        work.end();
        Screen().messageBox(GetText(94), GetText(95), MsgButtons::Ok, MsgIcon::None);
        closeRequested = true;
        return;
    }
    if (lineLost) {
        // A lost line is told as the pages tell it: what the instrument confirmed, what went without
        // a reply, and that nothing else was written. Text 94 stays the instrument's refusal.
        work.end();
        const std::optional<std::string> inDoubt = AddressInDoubtLine(device_);
        TellWritesCut(inDoubt ? *lineLost + "\n" + *inDoubt : *lineLost);
        closeRequested = true;
    }
}

void CRegisterToolLogic::writeValue(const std::string& text, const std::function<void()>& endWork) {
    const auto refused = [this] {
        return UnconfirmedWrite(device_, "the instrument refused the value", "TfRegisterTool", EXC_WHERE);
    };
    if (keyNameMode) {
        device_->unlock();
        const int id = idOfSelectedKey();
        if (id == ModbusAddress) {
            changeAddress(text);
        } else if (!device_->setValue(id, text, true)) {
            throw refused();
        }
    } else {
        const int cast = kDataTypeCasts[dataType];
        std::uint16_t address = 0;
        if (!registerAddress(address)) {
            endWork();
            Screen().messageBox(GetText(96) + "\n" + GetText(1440), GetText(97), MsgButtons::Ok, MsgIcon::None);
            return;
        }
        device_->unlock();
        const int id = device_->getOrderIdByAddress(address);
        bool written = true;
        // The slave address moves the instrument: only the address change keeps driver and list
        // on its new address.
        if (id == ModbusAddress)
            changeAddress(text);
        else if (id != 0)
            written = device_->setValue(id, text, true);
        else
            written = device_->setValueAtAddress(text, address, cast, true);
        if (!written)
            throw refused();
    }
    const std::optional<std::string> accessWritten = accessTextWritten(text);
    if (IMainWindowServices* window = MainWindow())
        window->RefreshDeviceGrid();
    if (accessWritten) {
        const std::string word = accessPutBack(*accessWritten);
        if (!word.empty()) {
            endWork();
            Screen().messageBox(word, GetText(518), MsgButtons::Ok, MsgIcon::Information);
        }
    }
}

int CRegisterToolLogic::writtenOrderId() const {
    if (keyNameMode)
        return idOfSelectedKey();
    std::uint16_t address = 0;
    return registerAddress(address) ? device_->getOrderIdByAddress(address) : 0;
}

std::optional<std::string> CRegisterToolLogic::accessTextWritten(const std::string& text) const {
    if (writtenOrderId() == LutAccess)
        return text;
    std::uint16_t address = 0;
    if (keyNameMode || !registerAddress(address) || device_->getOrderIdByAddress(address) != 0)
        return std::nullopt;
    const int cast = kDataTypeCasts[dataType];
    for (const TRegisterSetMb& reg : device_->registersReachedBy(address, cast))
        if (reg.orderId == LutAccess)
            return device_->rawWriteLeaves(text, address, cast, LutAccess).value_or(std::string());
    return std::nullopt;
}

std::string CRegisterToolLogic::accessPutBack(const std::string& written) {
    // Outside a walk over the tables the access stays on the table the instrument measures with:
    // every table-bound value read from now on would be another table's. The tool puts it back
    // (the grid's refresh may have done so already) and shows what the instrument holds.
    device_->putBackLutAccess();
    value = device_->getValueFromDevice(LutAccess);
    lastValue_ = value;
    std::int64_t shown = 0;
    std::int64_t asked = 0;
    if (TryStrToInt64(value, shown) && TryStrToInt64(written, asked) && shown == asked)
        return {};
    return FormatIntegers(GetText(kAccessPutBackText), {device_->getSerialNumber(false), value});
}
