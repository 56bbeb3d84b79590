/*
 * Reads the project's "MixMode" property as an int32, answering -1 whenever the project, the
 * property or an int32 value is missing.
 */
#include "mixer/MixMode.h"

#include "foundation/TDocument.h"

std::int32_t GetMixMode(const void* /*owner*/, const TDocument* project) {
    if (!project)
        return -1;
    const int number = project->FindProperty("MixMode");
    TPropertyValue value;
    if (number < 0 || project->GetProperty(number, value) < 0)
        return -1;
    if (const auto* mode = std::get_if<std::int32_t>(&value))
        return *mode;
    return -1;
}
