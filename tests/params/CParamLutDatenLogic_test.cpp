// The LUT data page's file side without an instrument on the line: where the production data file
// is, which of its sections are tables and which name a table number, and a serial number that
// would lead the path elsewhere.

#include "params/CParamLutDatenLogic.h"

#include "devices/CDeviceContainer.h"
#include "platform/ProfileFile.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace params_CParamLutDatenLogic_test {

namespace {

namespace fs = std::filesystem;
using Logic = CParamLutDatenLogic;

// Where no folder exists yet, the path is the one the lookup editor's export makes.
TEST(LutDataFile, PathFollowsTypeAndSerialAndRefusesAnythingButDigits) {
    // Each case gives folder, type, serial text and expected path, or nullopt where DataFilePath
    // must refuse. The middle folder is the serial divided by 1000, so 412345 gives 412 and "12"
    // gives 0. The type is written with two digits. Type 3, an empty serial and any serial holding
    // a non-digit ("../1", "5004/5") yield no path.
    struct Case {
        const char* folder;
        int type;
        std::string serial;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"base", 4, "412345", "base/Dravo Typ04/412/412345s04.dat"},
        {"base", 5, "500415", "base/Dravo Typ05/500/500415s05.dat"},
        {"base", 6, "12", "base/Dravo Typ06/0/12s06.dat"},
        {"base", 3, "300001", std::nullopt},
        {"base", 5, "../1", std::nullopt},
        {"base", 5, "", std::nullopt},
        {"base", 5, "5004/5", std::nullopt},
        // One separator between each two parts, the folder's own.
        {"N:\\Device Data\\", 6, "600010", "N:\\Device Data\\Dravo Typ06\\600\\600010s06.dat"},
        {"N:\\Device Data", 6, "600010", "N:\\Device Data\\Dravo Typ06\\600\\600010s06.dat"},
        {"/srv/production/", 5, "500415", "/srv/production/Dravo Typ05/500/500415s05.dat"},
        {"/", 5, "500415", "/Dravo Typ05/500/500415s05.dat"},
    };
    // One loop runs every case, so the trace tags a failure with the folder and serial that caused
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + c.serial);
        const auto path = Logic::DataFilePath(c.folder, c.type, c.serial);
        // ASSERT ends the test on a mismatch, so the dereference of c.path below only runs when
        // both sides hold a path.
        ASSERT_EQ(path.has_value(), c.path.has_value());
        if (path) {
            // Compared as text, so the separator the folder brought ("\\" or "/") is checked
            // character for character.
            EXPECT_EQ(path->string(), *c.path);
        }
    }
}

// LOOKUP must be upper case, start the name and be followed by digits only. Two digits pass even
// with a leading zero (02, 00), and three pass (123). One digit, a zero-padded three (002), a
// sign, a letter and a number too long for an int all give nullopt.
TEST(LutDataFile, SectionNumbersOnlyForNamesAsTheTableWritesThem) {
    const std::pair<std::string, std::optional<int>> cases[] = {
        {"LOOKUP02", 2},
        {"LOOKUP00", 0},
        {"LOOKUP12", 12},
        {"LOOKUP123", 123},
        {"LOOKUP1", std::nullopt},
        {"LOOKUP002", std::nullopt},
        {"LOOKUP", std::nullopt},
        {"xLOOKUP02", std::nullopt},
        {"LOOKUP0A", std::nullopt},
        {"lookup02", std::nullopt},
        {"LOOKUP-1", std::nullopt},
        {"LOOKUP99999999999", std::nullopt},
    };
    for (const auto& [name, number] : cases)
        EXPECT_EQ(Logic::SectionNumber(name), number) << name;
}

TEST(LutDataFile, ListsTheSectionsNamingLookupWithTheirKeysInFileOrder) {
    // DATA1 is skipped because its name lacks LOOKUP. OLDLOOKUP is listed although SectionNumber
    // refuses it, and LOOKUP02 stays ahead of LOOKUP01 as in the file.
    const auto file =
        platform::ProfileFile::fromBytes("[DATA1]\r\nGas=N2\r\n[LOOKUP02]\r\nGas=Ar\r\nFlowRange=5\r\n"
                                         "FlowUnit=l/min\r\n[OLDLOOKUP]\r\n[LOOKUP01]\r\nGas=He\r\n");
    const auto tables = Logic::LookupTables(file);
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_EQ(tables[0].section, "LOOKUP02");
    // The row is the section followed by Gas, FlowRange and FlowUnit, each after three spaces.
    EXPECT_EQ(tables[0].text, "LOOKUP02   Ar   5   l/min");
    // Missing keys keep their three-space gap. OLDLOOKUP has none of the three, so nine spaces
    // follow it. LOOKUP01 has only Gas, so six spaces follow He.
    EXPECT_EQ(tables[1].text, "OLDLOOKUP         ");
    EXPECT_EQ(tables[2].text, "LOOKUP01   He      ");
}

// The page logic only needs a view to call, so the display request is ignored here.
class QuietView : public IParamPageView {
public:
    void ShowPageView() override {}
};

// The lookup editor's export keeps "Dravo Typ05" and the serial / 1000 ("12" for 12345), the page
// "Dravo typ05" and the first three characters ("123"): the page lists the tables under each.
TEST(LutDataFile, TheFileIsReadUnderTheExportsSpellingAndThousandsToo) {
    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    program.enter(window.settings);
    const fs::path base = program.workFolder() / "data";
    // The page looks for data files under the folder stored in this setting, here a "data" folder
    // inside the work folder.
    window.settings.writeString("Produktion", "DeviceDatPath", base.string());
    {
        auto owned = std::make_unique<ScriptedDevice>("12345", 1, 5);
        owned->values[58] = "1";
        owned->values[87] = "1";
        // The page works on the container's selected device, so the device is appended and
        // selected before the page exists.
        CDeviceContainer::getInstance()->appendDevice("12345", 1, 5, std::move(owned));
        CDeviceContainer::getInstance()->setSelectedDevice("12345");
        QuietView view;
        Logic page(view);
        // Each pass deletes the data folder and writes the file under one spelling only. The same
        // page must then find it on every ShowPage, so each call searches again rather than
        // keeping the earlier path.
        for (const char* folder : {"Dravo Typ05/12", "Dravo typ05/123", "Dravo typ05/12"}) {
            SCOPED_TRACE(folder);
            fs::remove_all(base);
            const fs::path file = base / folder / "12345s05.dat";
            fs::create_directories(file.parent_path());
            std::ofstream(file) << "[LOOKUP01]\r\nGas=Ar\r\n";
            page.ShowPage();
            EXPECT_EQ(page.DataFile(), file.string());
            ASSERT_EQ(page.lstCalibDat.size(), 1u);
            EXPECT_EQ(page.lstCalibDat[0].section, "LOOKUP01");
        }
    }
    // The singleton is deleted after the block so that page and view are gone before the device
    // they used.
    CDeviceContainer::deleteInstance();
    program.leave();
}

TEST(LutDataFile, ASerialThatWouldLeaveTheFolderReadsNoFile) {
    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    program.enter(window.settings);
    const fs::path base = program.workFolder() / "data";
    window.settings.writeString("Produktion", "DeviceDatPath", base.string());
    // Where the serial's text would lead a path built without the check.
    std::ofstream(program.workFolder() / "1s05.dat") << "[LOOKUP01]\r\nGas=Ar\r\n";
    {
        auto owned = std::make_unique<ScriptedDevice>("../1", 1, 5);
        owned->values[58] = "2";
        owned->values[87] = "1";
        CDeviceContainer::getInstance()->appendDevice("../1", 1, 5, std::move(owned));
        CDeviceContainer::getInstance()->setSelectedDevice("../1");
        QuietView view;
        Logic page(view);
        page.ShowPage();
        EXPECT_TRUE(page.lstCalibDat.empty());
        EXPECT_TRUE(page.DataFile().empty());
        // Refusing the file leaves the activation list filled: it still holds two entries.
        EXPECT_EQ(page.clbLookupActivateDeviceLUT.size(), 2u);
        page.btnUploadClick();
        // With no data file there is nothing to send, so the upload click shows no box at all.
        EXPECT_TRUE(screen.boxes().empty()) << "no transfer is offered";
    }
    CDeviceContainer::deleteInstance();
    program.leave();
}

} // namespace

} // namespace params_CParamLutDatenLogic_test
