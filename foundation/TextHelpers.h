#pragma once
// Small text helpers: folders of paths, blanks, the serial-number part of list entries, and the
// 8-bit copy of a text for libraries that take narrow buffers.

#include <cstddef>
#include <string>

// The folder part of a path with its final "/" ("" when there is none), with a leading "./"
// component taken out: a relative executable path then leaves Resources/ relative to the working folder.
std::string ExtractDirectory(const std::string& path);
std::string RemoveSpaces(const std::string& text);
// Only ASCII letters, digits and "/".
std::string KeepAlphanumeric(const std::string& text);
// The part after the first "(" and before the first ":"; "" without a ":" after the "(".
std::string TextBetweenParenAndColon(const std::string& text);
// Copies the text's bytes into the buffer, at most bufferSize of them, and writes no terminator:
// callers pass a zero-filled buffer. Returns the number of bytes copied.
std::size_t WideToNarrowCopy(char* buffer, std::size_t bufferSize, const std::string& text);
// The characters of a UTF-8 text (code points, not bytes): the instrument's 8-bit text keeps one byte
// for each, so a name with umlauts is as long as it looks.
std::size_t CharacterCount(const std::string& text);
