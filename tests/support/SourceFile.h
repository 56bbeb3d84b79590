#pragma once
// The path of a test's own source file, for fixtures and golden files kept beside it. The compiler
// may see the source by a path relative to the build folder (the compiler cache passes paths below
// the source root relative, so clones in other folders share their objects); such a path is taken
// from the build folder, whatever the test's working folder is by then.

#include <filesystem>
#include <vector>

namespace testsupport {

std::filesystem::path SourceFile(const char* file);

// The program's own sources (.cpp and .h) below `root`, the project's folder: tests, benchmarks,
// tools and the simulator are no part of the program.
std::vector<std::filesystem::path> ProgramSourceFiles(const std::filesystem::path& root);

} // namespace testsupport
