/*
 * Trims and compares 8-bit texts, changing case only for the ASCII letters a to z; EqualNoCase and
 * StartsWithNoCase build on the one-character UpperCaseAscii.
 */
#include "sysinfo/ansi_text.h"

#include <algorithm>

namespace korvalend {

namespace {

bool IsBlank(char c) {
    // The cast keeps bytes from 0x80 up, which are negative as signed char, from counting as
    // blank.
    return static_cast<unsigned char>(c) <= 0x20;
}

}  // namespace

std::string_view TrimText(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

char UpperCaseAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperCaseAscii(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return UpperCaseAscii(c); });
    return upper;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    // Lengths are compared first, since std::equal reads as many bytes of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return UpperCaseAscii(x) == UpperCaseAscii(y);
           });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    // E.g. "[dvd] x" starts with "[DVD]", while "[dv" is shorter than the prefix and gives false.
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace korvalend
