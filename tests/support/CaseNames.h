#pragma once
// Names of parameterised cases built from what each case means. A case named by its position or by a
// printed parameter struct (whose raw bytes, pointers and padding included, GoogleTest prints when the
// struct has no printer) would change its name between runs and builds, and could not be named,
// filtered or compared then. Every INSTANTIATE_TEST_SUITE_P of the tree passes a generator.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace testsupport {

// The text with every character that a case name may not hold turned into "_"; "_" for nothing.
inline std::string CaseName(const std::string& meaning) {
    std::string name = meaning;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name.empty() ? "_" : name;
}

// Names a case by its `name` member.
struct ByNameMember {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return CaseName(info.param.name);
    }
};

// Names a case that is a text by that text.
struct ByText {
    template <class Text>
    std::string operator()(const ::testing::TestParamInfo<Text>& info) const {
        return CaseName(info.param);
    }
};

// The decimal separators of the number tables.
inline std::string SeparatorName(const ::testing::TestParamInfo<char>& info) {
    return info.param == ',' ? "Comma" : "Point";
}

} // namespace testsupport
