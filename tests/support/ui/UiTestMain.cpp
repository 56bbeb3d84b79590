// Test main of the Qt tests: one application object for the whole run (offscreen by default), the
// program's own, so that no exception crosses the event loop here either.
#include "shell/ui/TTarvoApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TTarvoApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
