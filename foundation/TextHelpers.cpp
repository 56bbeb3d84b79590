/*
 * Small string helpers that each build their result from their argument alone, with no shared
 * state, so they can be called in any order. ExtractDirectory and TextBetweenParenAndColon cut a
 * part out of a text by searching for marker characters. RemoveSpaces and KeepAlphanumeric filter
 * bytes. WideToNarrowCopy copies bytes into a caller's buffer. CharacterCount counts UTF-8 lead
 * bytes.
 */
#include "foundation/TextHelpers.h"

#include <algorithm>
#include <cstring>

std::string ExtractDirectory(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    // The folder keeps its trailing "/": "./bin/app" gives "./bin/", which the loop below turns
    // into "bin/".
    std::string folder = path.substr(0, slash + 1);
    // Only a whole "./" component: the "./" inside "../" stays, or the path would point elsewhere.
    for (std::size_t pos = folder.find("./"); pos != std::string::npos; pos = folder.find("./", pos + 1)) {
        if (pos == 0 || folder[pos - 1] == '/') {
            folder.erase(pos, 2);
            // Only the first whole "./" is taken out, so "a/./b/./" becomes "a/b/./".
            break;
        }
    }
    return folder;
}

std::string RemoveSpaces(const std::string& text) {
    std::string out;
    std::copy_if(text.begin(), text.end(), std::back_inserter(out), [](char c) { return c != ' '; });
    return out;
}

std::string KeepAlphanumeric(const std::string& text) {
    std::string out;
    std::copy_if(text.begin(), text.end(), std::back_inserter(out), [](char c) {
        // The test is per byte, so each byte of a non-ASCII letter such as "ä" is dropped.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/';
    });
    return out;
}

std::string TextBetweenParenAndColon(const std::string& text) {
    std::size_t colon = text.find(':');
    if (colon == std::string::npos)
        return {};
    std::size_t paren = text.find('(');
    std::size_t start = paren == std::string::npos ? 0 : paren + 1;
    // Without a "(" the part starts at the text's beginning: "abc:d" gives "abc". "x (12: y)"
    // gives "12".
    if (paren != std::string::npos && colon < paren)
        return {};
    return text.substr(start, colon - start);
}

std::size_t WideToNarrowCopy(char* buffer, std::size_t bufferSize, const std::string& text) {
    std::size_t n = std::min(bufferSize, text.size());
    if (n > 0)
        std::memcpy(buffer, text.data(), n);
    return n;
}

std::size_t CharacterCount(const std::string& text) {
    std::size_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}
