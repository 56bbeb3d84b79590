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

namespace {

namespace fs = std::filesystem;
using Logic = CParamLutDatenLogic;

TEST(LutDataFile, PathFollowsTypeAndSerialAndRefusesAnythingButDigits) {
    struct Case {
        const char* folder;
        int type;
        std::string serial;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"base", 4, "412345", "base/Dravo typ04/412/412345s04.dat"},
        {"base", 5, "500415", "base/Dravo typ05/500/500415s05.dat"},
        {"base", 6, "12", "base/Dravo typ06/12/12s06.dat"},
        {"base", 3, "300001", std::nullopt},
        {"base", 5, "../1", std::nullopt},
        {"base", 5, "", std::nullopt},
        {"base", 5, "5004/5", std::nullopt},
        // One separator between each two parts, the folder's own.
        {"N:\\Device Data\\", 6, "600010", "N:\\Device Data\\Dravo typ06\\600\\600010s06.dat"},
        {"N:\\Device Data", 6, "600010", "N:\\Device Data\\Dravo typ06\\600\\600010s06.dat"},
        {"/srv/production/", 5, "500415", "/srv/production/Dravo typ05/500/500415s05.dat"},
        {"/", 5, "500415", "/Dravo typ05/500/500415s05.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + c.serial);
        const auto path = Logic::DataFilePath(c.folder, c.type, c.serial);
        ASSERT_EQ(path.has_value(), c.path.has_value());
        if (path) {
            EXPECT_EQ(path->string(), *c.path);
        }
    }
}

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
    const auto file =
        platform::ProfileFile::fromBytes("[DATA1]\r\nGas=N2\r\n[LOOKUP02]\r\nGas=Ar\r\nFlowRange=5\r\n"
                                         "FlowUnit=l/min\r\n[OLDLOOKUP]\r\n[LOOKUP01]\r\nGas=He\r\n");
    const auto tables = Logic::LookupTables(file);
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_EQ(tables[0].section, "LOOKUP02");
    EXPECT_EQ(tables[0].text, "LOOKUP02   Ar   5   l/min");
    EXPECT_EQ(tables[1].text, "OLDLOOKUP         ");
    EXPECT_EQ(tables[2].text, "LOOKUP01   He      ");
}

class QuietView : public IParamPageView {
public:
    void ShowPageView() override {}
};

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
        EXPECT_EQ(page.clbLookupActivateDeviceLUT.size(), 2u);
        page.btnUploadClick();
        EXPECT_TRUE(screen.boxes().empty()) << "no transfer is offered";
    }
    CDeviceContainer::deleteInstance();
    program.leave();
}

} // namespace
