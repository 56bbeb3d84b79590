/*
 * Resolves a port name and fills the settings from the settings-file section of that name. An
 * empty name falls back to the main window's port box, and a missing section falls back to the
 * built-in defaults.
 */
#include "comm/CInterfaceSettings.h"

#include "foundation/NumberRoutines.h"
#include "foundation/TextConversions.h"
#include "foundation/IMainWindowServices.h"

CInterfaceSettings::CInterfaceSettings(const std::string& portName) {
    std::string name = portName;
    // Without a main window, an empty name stays empty and is still used as the section name.
    if (name.empty())
        if (IMainWindowServices* window = MainWindow())
            name = window->comPortText();
    setPortName(name);
    // Reads the resolved portName_, not the argument, so a name taken from the port box finds its
    // own section.
    readFromIni(portName_, true);
}

bool CInterfaceSettings::readFromIni(const std::string& section, bool useDefaults) {
    IMainWindowServices* window = MainWindow();
    if (window && window->settingsStore().sectionExists(section)) {
        const platform::IniFile& ini = window->settingsStore();
        baudRate = TextToInt(ini.readString(section, "baudRate", "9600"));
        byteSize = static_cast<std::uint8_t>(TextToInt(ini.readString(section, "byteSize", "8")));
        interfaceType = StrToInt(ini.readString(section, "interfaceType", "0"));
        // The section read becomes the port name, which keeps the port and its section in step.
        setPortName(section);
        parity = static_cast<std::uint8_t>(TextToInt(ini.readString(section, "parity", "0")));
        stopBits = static_cast<std::uint8_t>(TextToInt(ini.readString(section, "stopBits", "2")));
        protocol = TextToInt(ini.readString(section, "protocol", "1"));
        receiveBlock = StrToBool(ini.readString(section, "receiveBlock", "1"));
        sendBlock = StrToBool(ini.readString(section, "sendBlock", "1"));
    } else if (useDefaults) {
        interfaceType = 0;
        baudRate = 9600;
        parity = 0;
        stopBits = 2;
        byteSize = 8;
        protocol = 1;
        sendBlock = true;
        receiveBlock = true;
    }
    return true;
}
