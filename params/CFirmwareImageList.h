#pragma once
// The firmware images the update dialog offers: the ".rfw" files of the update folder, what its list
// shows of each, and the image the Express mode proposes for an instrument.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct TFirmwareImage {
    std::filesystem::path path;
    std::uintmax_t size = 0;

    std::string fileName() const { return path.filename().string(); }
    std::string sizeText() const { return std::to_string(size); }
};

class CFirmwareImageList {
public:
    // Lists the plain files of the folder whose names end in ".rfw" in any case and that can be opened
    // for reading, sorted by name (the folder gives them in no order). A missing folder lists nothing.
    // The chosen image is the last listed one until Choose picks another.
    void Scan(const std::filesystem::path& folder);

    int Count() const { return static_cast<int>(images_.size()); }
    const TFirmwareImage& Image(int index) const { return images_.at(static_cast<std::size_t>(index)); }

    // What the list shows of an image: its number from 1, the last 16 characters of its full path and
    // its size in bytes.
    std::array<std::string, 3> GridRow(int index) const;

    // The version an image's name carries: characters 7 to 12 (fewer or none for a shorter name).
    static std::string ImageVersion(const std::string& fileName);
    std::string ImageVersion(int index) const { return ImageVersion(Image(index).fileName()); }

    // Express's proposal for an instrument: the last image whose version begins with the same two
    // characters as the instrument's firmware version text; without such an image the last listed.
    void Choose(const std::string& instrumentVersion);
    // The proposed image; -1 when nothing is listed.
    int Chosen() const { return chosen_; }
    // Its version; empty when nothing is listed or its name is too short to carry one.
    std::string ChosenVersion() const { return chosen_ < 0 ? std::string() : ImageVersion(chosen_); }

private:
    std::vector<TFirmwareImage> images_;
    int chosen_ = -1;
};
