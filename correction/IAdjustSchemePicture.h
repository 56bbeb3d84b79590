#pragma once
// The adjust tab's scheme picture, which a correction frame's set-point check box changes. The adjust
// tab implements it; tests record the pictures asked for.

#include <string>

class IAdjustSchemePicture {
public:
    virtual ~IAdjustSchemePicture() = default;
    // The picture by its path relative to the executable's folder ("Resources/Images/...bmp").
    virtual void showSchemePicture(const std::string& relativePath) = 0;
};
