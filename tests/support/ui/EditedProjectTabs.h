#pragma once
// The logger tab and the mixer tab each showing a project saved to a file and edited since (its time
// axis widened, marked modified): the ground of the tests of what an Open, a leave or a close does
// with a project the user has not saved. Needs the ground of TabFrameTest.

#include "support/FakeScreenServices.h"

#include <filesystem>
#include <memory>
#include <string>

class TDataloggerFrame;
class TMixFrame;

namespace testsupport {

// The whole file as it is on disk; empty when there is none.
std::string ReadWholeFile(const std::filesystem::path& path);

// A logger project with one channel (200002) written as `file`, its log files in `logFolder`; it is
// shown nowhere.
void SaveLoggerProject(const std::filesystem::path& file, const std::filesystem::path& logFolder);

// A logger tab whose project (one channel, 200001) went to `file` through its Save As, then was edited.
std::unique_ptr<TDataloggerFrame> EditedLoggerTab(FakeScreenServices& screen,
                                                  const std::filesystem::path& file);

// Two controllers (111, 222) in the device list and a mixer tab whose project mixes them half and
// half, saved as `file` through the tree's Save, then edited.
std::unique_ptr<TMixFrame> EditedMixerTab(FakeScreenServices& screen, const std::filesystem::path& file);

} // namespace testsupport
