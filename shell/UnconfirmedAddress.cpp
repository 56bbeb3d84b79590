#include "shell/UnconfirmedAddress.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "platform/Trace.h"
#include "shell/LineLost.h"

#include <exception>
#include <map>

namespace {

constexpr int kColOn = 0;
constexpr int kColAddress = 1;
constexpr int kColSerial = 2;

std::map<std::string, int>& Notes() {
    static std::map<std::string, int> notes;
    return notes;
}

void SetRowCell(const std::string& serial, int column, const std::string& text) {
    IMainWindowServices* window = MainWindow();
    if (!window)
        return;
    for (int row = 1; !window->deviceGridCell(kColSerial, row).empty(); ++row)
        if (window->deviceGridCell(kColSerial, row) == serial)
            window->setDeviceGridCell(column, row, text);
    window->repaintDeviceGrid();
}

} // namespace

void NoteAddressUnconfirmed(CDeviceNew& device, const std::string& serial, int sent) {
    Notes()[serial] = sent;
    device.setDeviceIsOn(false);
    SetRowCell(serial, kColOn, "off");
    platform::trace("address " + std::to_string(sent) + " sent to " + serial + " without a confirmation: " +
                    "switched off, at " + std::to_string(device.getModbusAddress()) + " or " +
                    std::to_string(sent));
}

void ForgetAddressUnconfirmed(const std::string& serial) {
    Notes().erase(serial);
}

std::optional<int> AddressUnconfirmed(const std::string& serial) {
    const auto note = Notes().find(serial);
    if (note == Notes().end())
        return std::nullopt;
    return note->second;
}

bool FindAtUnconfirmedAddress(CDeviceNew& device, const std::string& serial) {
    const std::optional<int> sent = AddressUnconfirmed(serial);
    if (!sent)
        return false;
    ForgetAddressUnconfirmed(serial);
    const int held = device.getModbusAddress();
    device.setModbusAddress(*sent);
    std::string answer;
    try {
        answer = device.getValueFromDevice(SerialNumber);
    } catch (...) {
        platform::trace(serial + " does not answer at address " + std::to_string(*sent) + ": " +
                        FailureTraceText(std::current_exception()));
    }
    if (answer != serial) {
        device.setModbusAddress(held);
        return false;
    }
    CDeviceContainer::getInstance()->setDeviceAddress(serial, *sent);
    SetRowCell(serial, kColAddress, std::to_string(*sent));
    platform::trace(serial + " answers at address " + std::to_string(*sent));
    return true;
}

std::optional<std::string> AddressInDoubtLine(const CDeviceNew* device) {
    if (!device || device->getDeviceIsOn())
        return std::nullopt;
    const std::optional<int> sent = AddressUnconfirmed(ListedSerial(device));
    if (!sent)
        return std::nullopt;
    return AddressUnconfirmedText(device->getModbusAddress(), *sent);
}

std::string AddressUnconfirmedText(int held, int sent) {
    return FormatIntegers(GetText(kTextAddressUnconfirmed), {static_cast<long long>(held),
                                                             static_cast<long long>(sent),
                                                             static_cast<long long>(sent)});
}
