/*
 * Builds the two parts of an error record's origin: a readable type name and a source file name
 * without folder or extension.
 */
#include "foundation/ErrorOrigin.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

std::string DemangledTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler's buffer comes from malloc, hence std::free; a nonzero status or null result
    // falls back to the mangled name.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string SourceFileName(std::string_view path) {
    if (auto slash = path.find_last_of("/\\"); slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    if (auto dot = path.rfind('.'); dot != std::string_view::npos && dot > 0)
        path = path.substr(0, dot);
    return std::string(path);
}
