/*
 * Gives each tab-frame test a fresh program folder and cleared global state, and drops that state
 * again afterwards.
 */
#include "support/ui/TabFrameTest.h"

#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "foundation/NumberRoutines.h"
#include "shell/CInstrumentOwners.h"
#include "shell/SProjectManager.h"

#include <filesystem>

namespace testsupport {

void TabFrameTest::SetUp() {
    // The images folder is found two levels above the built texts file.
    const std::filesystem::path images = program.builtTexts.parent_path().parent_path() / "Images";
    program.enter(window.settings);
    std::filesystem::copy(images, program.folder.folder() / "Resources" / "Images",
                          std::filesystem::copy_options::recursive);
    CreateIDTransformer();
    SetDecimalSeparator('.');
    // Owners are cleared in both SetUp and TearDown, so no instrument held by an earlier test
    // carries over.
    CInstrumentOwners::Instance().Clear();
}

void TabFrameTest::TearDown() {
    CDeviceContainer::deleteInstance();
    DestroyIDTransformer();
    CInstrumentOwners::Instance().Clear();
    SProjectManager::DeleteInstance();
    program.leave();
}

} // namespace testsupport
