#pragma once
// The ground a tab's frame is tested on without the main window: the recording screen, the scripted
// main window and a program folder with the build's texts, database and images; the id transformer
// made, '.' as the decimal point, no instrument held by anyone. A suite drops its frames in its own
// TearDown before it calls this one, which then drops the device list and the project manager.

#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

namespace testsupport {

class TabFrameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
};

} // namespace testsupport
