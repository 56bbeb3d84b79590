#pragma once
// The adjust tab's scheme picture for tests: records every picture asked for.

#include "correction/IAdjustSchemePicture.h"

#include <string>
#include <vector>

class FakeSchemePicture : public IAdjustSchemePicture {
public:
    void showSchemePicture(const std::string& relativePath) override { pictures.push_back(relativePath); }

    std::vector<std::string> pictures;
};
