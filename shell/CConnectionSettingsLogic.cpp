/*
 * Keeps the connection dialog's decisions apart from its widgets. Open makes a settings object for
 * the port box's port and runs the radio handler of its stored series. The handlers fill the shown
 * boxes and, for the second series, also fix the settings' line values. OK validates the baud,
 * copies the boxes into that object and writes its keys to the port's section; Cancel drops the
 * object.
 */
#include "shell/CConnectionSettingsLogic.h"

#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "platform/IniFile.h"
#include "platform/SerialLine.h"

#include <algorithm>
#include <charconv>

namespace {

// A plain decimal number the serial line accepts, or nothing: a baud rate of 0 would reach termios as
// B0, which hangs the line up.
bool parseBaud(const std::string& text, int& baud) {
    // from_chars must consume the whole text, so "9600" goes on to the rate check, while "9600 "
    // and "" fail here and "-5" fails on its sign.
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, baud);
    if (error != std::errc() || end != last || baud <= 0)
        return false;
    const auto& rates = platform::supportedBaudRates();
    return std::find(rates.begin(), rates.end(), static_cast<unsigned>(baud)) != rates.end();
}

} // namespace

void CConnectionSettingsLogic::Open(const std::string& portBoxText) {
    settings_ = std::make_unique<CInterfaceSettings>(portBoxText);
    portName_ = portBoxText;
    // The series the port's section holds, not the one last shown: checking the first series before
    // reading the protocol would overwrite a stored second series with protocol 1.
    if (settings_->protocol == 1) {
        rdbDravoClick();
        dravoChecked_ = true;
        trelvanChecked_ = false;
    } else {
        // Any protocol other than 1 opens as the second series, whose handler replaces the
        // section's line values with that series' fixed ones.
        rdbTrelvanClick();
        trelvanChecked_ = true;
        dravoChecked_ = false;
    }
}

bool CConnectionSettingsLogic::CheckDravo() {
    // Checking a button that is already checked returns false without running the handler, so the
    // boxes keep any edits.
    if (dravoChecked_)
        return false;
    dravoChecked_ = true;
    trelvanChecked_ = false;
    rdbDravoClick();
    return true;
}

bool CConnectionSettingsLogic::CheckTrelvan() {
    if (trelvanChecked_)
        return false;
    trelvanChecked_ = true;
    dravoChecked_ = false;
    rdbTrelvanClick();
    return true;
}

namespace {

// The box shows the number of stop bits; the settings keep the line's code (0 one, 1 one and a half,
// 2 two). A "0" from earlier boxes is the code for one.
std::uint8_t stopBitsCode(const std::string& shown) {
    // "1" gives code 0, and "1.5" or "1,5" give code 1; anything else is read as a number, so "2"
    // gives 2 and "0" stays 0.
    if (shown == "1")
        return 0;
    if (shown == "1.5" || shown == "1,5")
        return 1;
    return static_cast<std::uint8_t>(TextToInt(shown));
}

} // namespace

void CConnectionSettingsLogic::rdbDravoClick() {
    boxes_.baud = "9600";
    boxes_.baudEnabled = true;
    boxes_.byteSize = "8";
    boxes_.parity = GetText(440);
    boxes_.stopBits = "2";
    if (settings_)
        settings_->protocol = 1;
}

void CConnectionSettingsLogic::rdbTrelvanClick() {
    boxes_.baud = "19200";
    boxes_.baudEnabled = false;
    boxes_.byteSize = "8";
    boxes_.parity = GetText(440);
    // One stop bit (stored as code 0).
    boxes_.stopBits = "1";
    if (settings_) {
        settings_->baudRate = 19200;
        settings_->byteSize = 8;
        settings_->parity = 0;
        settings_->stopBits = 0;
        settings_->protocol = 0;
        settings_->interfaceType = 0;
    }
}

bool CConnectionSettingsLogic::btnSaveSettingsClick(const Boxes& shown, const std::string& portBoxText,
                                                    platform::IniFile& store) {
    // Without a settings object (before Open or after Cancel) or a checked series, nothing is
    // written, yet the file is still flushed and true is answered.
    if (settings_ && (dravoChecked_ || trelvanChecked_)) {
        int baud = 0;
        if (!parseBaud(shown.baud, baud)) {
            Screen().showBalloonHint("cbBaud", BalloonIcon::Error, GetText(620), GetText(619) + shown.baud,
                                     5000);
            return false;
        }
        CInterfaceSettings& s = *settings_;
        s.baudRate = baud;
        s.byteSize = static_cast<std::uint8_t>(TextToInt(shown.byteSize));
        // Any other parity text leaves the parity the settings already held.
        if (shown.parity == GetText(440) || shown.parity == GetText(441) || shown.parity == GetText(442))
            s.parity = 0;
        s.stopBits = stopBitsCode(shown.stopBits);
        s.setPortName(portBoxText);
        // The section name is read back from the settings after setPortName, so the keys land
        // under that object's form of the port's name.
        const std::string section = s.getPortName();
        store.writeString(section, "interfaceType", std::to_string(s.interfaceType));
        store.writeString(section, "baudRate", std::to_string(s.baudRate));
        store.writeString(section, "parity", std::to_string(s.parity));
        store.writeString(section, "stopBits", std::to_string(s.stopBits));
        store.writeString(section, "byteSize", std::to_string(s.byteSize));
        store.writeString(section, "protocol", std::to_string(s.protocol));
        store.writeString(section, "receiveBlock", s.receiveBlock ? "-1" : "0");
        store.writeString(section, "sendBlock", s.sendBlock ? "-1" : "0");
    }
    store.flush();
    return true;
}

void CConnectionSettingsLogic::btnAbortSettingsClick() {
    settings_.reset();
}

std::vector<std::string> CConnectionSettingsLogic::ParityItems() {
    std::vector<std::string> items;
    const std::string list = GetText(443);
    std::size_t start = 0;
    // Splits text 443 on commas and keeps empty pieces, so "a,,b" gives three items and an empty
    // text gives one empty item.
    while (start <= list.size()) {
        const std::size_t comma = list.find(',', start);
        items.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return items;
}

int CConnectionSettingsLogic::KeepParityIndex(int previousIndex, int itemCount) {
    // An index outside the new list falls back to the first item: a previous index of 3 with 3
    // items gives 0.
    return previousIndex >= 0 && previousIndex < itemCount ? previousIndex : 0;
}
