/*
 * Keeps the note of an address sent without confirmation and resolves it when the instrument is
 * next asked. NoteAddressUnconfirmed records the sent and the driver's current address and
 * switches the device off. FindAtUnconfirmedAddress then reads the serial number at the sent
 * address and at the held one, and ends the note where the right serial answers. The other
 * functions query the note or format its message lines.
 */
#include "shell/UnconfirmedAddress.h"

#include "comm/enumOrderID.h"
#include "devices/AddressesInDoubt.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "platform/Trace.h"
#include "shell/LineLost.h"

#include <exception>
#include <memory>

namespace {

constexpr int kColOn = 0;
constexpr int kColAddress = 1;
constexpr int kColSerial = 2;

// Marks every grid row whose serial matches, then repaints; without a main window nothing happens.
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
    // The held address is read before anything changes, pairing the sent address with the one the
    // driver still used.
    NoteAddressInDoubt(serial, {sent, device.getModbusAddress()});
    device.setDeviceIsOn(false);
    SetRowCell(serial, kColOn, "off");
    platform::trace("address " + std::to_string(sent) + " sent to " + serial + " without a confirmation: " +
                    "switched off, at " + std::to_string(device.getModbusAddress()) + " or " +
                    std::to_string(sent));
}

void ForgetAddressUnconfirmed(const std::string& serial) {
    ForgetAddressInDoubt(serial);
}

std::optional<int> AddressUnconfirmed(const std::string& serial) {
    const std::optional<TAddressInDoubt> doubt = AddressInDoubt(serial);
    if (!doubt)
        return std::nullopt;
    return doubt->sent;
}

namespace {

// One read of the serial number at `address`, the driver left there; true when it is `serial`.
bool AnswersAt(CDeviceNew& device, const std::string& serial, int address, std::exception_ptr& failure) {
    // The address is changed before the read and not restored, so two asks leave the driver at the
    // second address.
    device.setModbusAddress(address);
    std::string answer;
    try {
        answer = device.getValueFromDevice(SerialNumber);
    } catch (...) {
        failure = std::current_exception();
        platform::trace(serial + " does not answer at address " + std::to_string(address) + ": " +
                        FailureTraceText(failure));
        return false;
    }
    if (answer != serial)
        platform::trace("at address " + std::to_string(address) + " answers " + answer + ", not " + serial);
    // A reply with another serial number counts as no answer but sets no failure.
    return answer == serial;
}

} // namespace

TAddressAsk FindAtUnconfirmedAddress(CDeviceNew& device, const std::string& serial) {
    TAddressAsk ask;
    const std::optional<int> sent = AddressUnconfirmed(serial);
    if (!sent)
        return ask;
    ask.inDoubt = true;
    const int held = device.getModbusAddress();
    int answersAt = *sent;
    // Asking at `held` second means that, when both fail, the driver ends back at the address it
    // had.
    if (AnswersAt(device, serial, *sent, ask.failure)) {
        // Only an answer at the sent address updates the device list and the grid's address cell
        // here.
        CDeviceContainer::getInstance()->setDeviceAddress(serial, *sent);
        SetRowCell(serial, kColAddress, std::to_string(*sent));
        platform::trace(serial + " answers at address " + std::to_string(*sent));
    } else if (AnswersAt(device, serial, held, ask.failure)) {
        answersAt = held;
        platform::trace(serial + " answers at address " + std::to_string(held) + ", the address it kept");
    } else {
        platform::trace(serial + " answers neither at " + std::to_string(*sent) + " nor at " +
                        std::to_string(held) + ": its address stays in doubt");
        return ask;
    }
    EndAddressDoubt(serial, answersAt);
    ask.found = true;
    // A failure met at the sent address is dropped once the instrument answered at the held one.
    ask.failure = nullptr;
    return ask;
}

std::string InstrumentInDoubtAt(int address, const std::string& besides) {
    // Listed or not: after a restart that did not find it, the note is all that is left of it.
    for (const auto& [serial, doubt] : AllAddressesInDoubt())
        if (serial != besides && (doubt.sent == address || doubt.held == address))
            return serial;
    return {};
}

std::optional<std::string> AddressInDoubtLine(const CDeviceNew* device) {
    // A null device or one that is on has no doubt to report.
    if (!device || device->getDeviceIsOn())
        return std::nullopt;
    const std::optional<int> sent = AddressUnconfirmed(ListedSerial(device));
    if (!sent)
        return std::nullopt;
    return AddressUnconfirmedText(device->getModbusAddress(), *sent);
}

std::string NotFoundAtEitherAddressText(int sent, int held) {
    return FormatIntegers(GetText(kTextNotFoundAtEitherAddress),
                          {static_cast<long long>(sent), static_cast<long long>(held)});
}

// The sent address fills two of the three integers: held 5 and sent 9 give 5, 9, 9.
std::string AddressUnconfirmedText(int held, int sent) {
    return FormatIntegers(GetText(kTextAddressUnconfirmed), {static_cast<long long>(held),
                                                             static_cast<long long>(sent),
                                                             static_cast<long long>(sent)});
}
