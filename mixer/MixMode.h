#pragma once
// The mix mode of a project as the set-up frames and the mix views read it: the project's "MixMode"
// property (0 every set-point signal takes its share of the total, 1 chained). The owner is not used;
// it stays so that every caller passes what it has at hand.

#include <cstdint>

class TDocument;

// -1 without a project or when it has no "MixMode".
std::int32_t GetMixMode(const void* owner, const TDocument* project);
