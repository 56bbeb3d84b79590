/*
 * Lists the ".rfw" image files of a folder, sorted by file name, and keeps a chosen index into
 * that list. Scan rebuilds the list and chooses its last entry. Choose picks again by matching the
 * first two characters of an instrument version against a fixed slice of each file name. GridRow
 * formats one entry for a grid, and an empty list leaves the choice at -1.
 */
#include "params/CFirmwareImageList.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The grid shows the last 16 characters of a path. The version is the 6 characters after a file
// name's first 6, and only its first 2 are compared.
constexpr std::size_t kShownPathLength = 16;
constexpr std::size_t kVersionStart = 6;
constexpr std::size_t kVersionLength = 6;
constexpr std::size_t kComparedVersionLength = 2;

// Case-insensitive, so "FW.RFW" also counts. Going through unsigned char keeps std::tolower
// defined for bytes above 127.
bool hasImageExtension(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".rfw";
}

} // namespace

void CFirmwareImageList::Scan(const fs::path& folder) {
    images_.clear();
    chosen_ = -1;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // An unreadable folder leaves the list empty and nothing chosen.
    if (ec)
        return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // An error while advancing ends the scan, but the files found so far stay.
        if (ec)
            break;
        const fs::directory_entry& entry = *it;
        std::error_code entryError;
        // Directories and other non-regular entries are skipped, even when their names end in
        // ".rfw".
        if (!hasImageExtension(entry.path()) || !entry.is_regular_file(entryError))
            continue;
        // What cannot be read now would go out as nothing later: such a file is not offered.
        std::ifstream probe(entry.path(), std::ios::binary);
        if (!probe)
            continue;
        const std::uintmax_t size = entry.file_size(entryError);
        if (entryError)
            continue;
        images_.push_back({entry.path(), size});
    }
    std::sort(images_.begin(), images_.end(),
              [](const TFirmwareImage& a, const TFirmwareImage& b) { return a.fileName() < b.fileName(); });
    // The last name in sort order is chosen; for an empty list, Count() - 1 is -1.
    chosen_ = Count() - 1;
}

std::array<std::string, 3> CFirmwareImageList::GridRow(int index) const {
    const TFirmwareImage& image = Image(index);
    const std::string path = image.path.string();
    // Example: "/data/fw/ABCDEF123456.rfw" has 25 characters, so the grid shows
    // "ABCDEF123456.rfw". The row number counts from 1.
    const std::string shown =
        path.size() > kShownPathLength ? path.substr(path.size() - kShownPathLength) : path;
    return {std::to_string(index + 1), shown, image.sizeText()};
}

std::string CFirmwareImageList::ImageVersion(const std::string& fileName) {
    // Names of 6 characters or fewer have no version. For a name of 7 to 11 characters, substr
    // returns what is there.
    if (fileName.size() <= kVersionStart)
        return {};
    // Example: "ABCDEF123456.rfw" gives "123456".
    return fileName.substr(kVersionStart, kVersionLength);
}

void CFirmwareImageList::Choose(const std::string& instrumentVersion) {
    chosen_ = Count() - 1;
    // Example: "12.3" gives "12". A one-character version is compared as it is.
    const std::string wanted = instrumentVersion.substr(0, kComparedVersionLength);
    // Later matches overwrite earlier ones, so the last matching image in name order wins. With no
    // match, the last image stays chosen.
    for (int i = 0; i < Count(); ++i)
        if (ImageVersion(i).substr(0, kComparedVersionLength) == wanted)
            chosen_ = i;
}
