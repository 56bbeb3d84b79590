#pragma once
// An address change sent to an instrument whose reply never came: the instrument may have taken the
// new address or kept the old one, and the program cannot tell which. It is switched off, so that
// nothing more goes to an address it may have left, and the address sent is noted by its serial
// number. Switching it on asks there first, with one read of its serial number, and takes that
// address when the instrument answers with its own serial number there; else it stays at the address
// the driver holds. A confirmed change or a search ends the doubt. User-interface thread.

#include <optional>
#include <string>

class CDeviceNew;

// Notes `sent` for the instrument listed as `serial` and switches `device` off, its grid row "off".
void NoteAddressUnconfirmed(CDeviceNew& device, const std::string& serial, int sent);
void ForgetAddressUnconfirmed(const std::string& serial);
// The address sent without a confirmation, if any.
std::optional<int> AddressUnconfirmed(const std::string& serial);

// Before an instrument noted so is talked to again: one read of its serial number at the address sent.
// When it answers there with `serial`, the driver, the device list and the grid row take that address
// (the settings section follows the driver's address when it is saved); else the driver keeps its
// address. The note is gone either way. True when the instrument was found at the address sent.
bool FindAtUnconfirmedAddress(CDeviceNew& device, const std::string& serial);

// The line the lost-line message adds for such an instrument (held address, address sent).
std::string AddressUnconfirmedText(int held, int sent);
// That line for `device`, when an address change left it switched off with its address in doubt.
std::optional<std::string> AddressInDoubtLine(const CDeviceNew* device);

inline constexpr int kTextAddressUnconfirmed = 2164;
