#pragma once

#include <string_view>

namespace korvalend::fuzz {

// True for text that is valid UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool IsUtf8(std::string_view text);

// True for exactly one JSON value (RFC 8259) with white space around it, in valid UTF-8.
bool IsJsonDocument(std::string_view text);

}  // namespace korvalend::fuzz
