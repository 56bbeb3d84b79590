/*
 * Each object owns a unique temporary folder that holds the link. The constructor makes the folder
 * and names the link inside it. plugIn and unplug then swap the link and the running line, and the
 * destructor deletes the folder together with any link still left in it.
 */
#include "SimLineOutage.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <utility>

SimLineOutage::SimLineOutage(std::function<bool()> start, std::function<void()> stop,
                             std::function<std::string()> path)
    : start_(std::move(start)), stop_(std::move(stop)), path_(std::move(path)) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvo-outage-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("SimLineOutage: no temporary folder");
    folder_ = pattern;
    link_ = folder_ / "ttySIM";
}

SimLineOutage::~SimLineOutage() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

bool SimLineOutage::plugIn() {
    // A line whose path is already non-empty counts as running and is only relinked; start_ runs
    // only when the path is empty.
    if (path_().empty() && !start_())
        return false;
    std::error_code ignored;
    // An old link is removed first, because create_symlink fails when the name already exists.
    std::filesystem::remove(link_, ignored);
    std::filesystem::create_symlink(path_(), link_);
    pluggedIn_ = true;
    return true;
}

void SimLineOutage::unplug() {
    std::error_code ignored;
    std::filesystem::remove(link_, ignored);
    stop_();
    pluggedIn_ = false;
}
