/*
 * Checks whether text is one JSON document, using a recursive-descent checker over a string_view
 * and a separate UTF-8 validator. IsJsonDocument first validates the whole text as UTF-8.
 * JsonChecker then walks it with a single cursor: Document skips white space, reads one value and
 * requires the cursor to end at the text's end. Value dispatches on the first character to Object,
 * Array, String, a literal word or Number. Each of these either advances the cursor past what it
 * accepted or returns false. A depth limit stops deep nesting from recursing without bound.
 */
#include "json_check.h"

#include <cstdint>

namespace korvalend::fuzz {
namespace {

class JsonChecker {
  public:
    explicit JsonChecker(std::string_view text) : text_(text) {}

    bool Document() {
        Space();
        if (!Value(0)) return false;
        Space();
        return at_ == text_.size();
    }

  private:
    // Value(0) is the outermost value, so 65 nested empty arrays pass, and 66 fail when Value
    // reaches depth 65.
    static constexpr int kMaxDepth = 64;

    bool More() const { return at_ < text_.size(); }
    // Gives '\0' at the end, so callers compare without bounds checks. In Value, '\0' falls
    // through to Number, which then fails for lack of a digit.
    char Peek() const { return More() ? text_[at_] : '\0'; }
    bool Take(char c) {
        if (!More() || text_[at_] != c) return false;
        ++at_;
        return true;
    }
    void Space() {
        while (More() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) {
            ++at_;
        }
    }
    bool Word(std::string_view word) {
        // substr clamps at the text's end, so a word cut short by the end compares unequal; "tru"
        // fails.
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    bool Value(int depth) {
        if (depth > kMaxDepth) return false;
        switch (Peek()) {
            case '{':
                return Object(depth);
            case '[':
                return Array(depth);
            case '"':
                return String();
            case 't':
                return Word("true");
            case 'f':
                return Word("false");
            case 'n':
                return Word("null");
            default:
                return Number();
        }
    }

    bool Object(int depth) {
        // Value only calls this on '{', so the result of Take is not needed here.
        Take('{');
        Space();
        if (Take('}')) return true;
        for (;;) {
            Space();
            if (!String()) return false;
            Space();
            if (!Take(':')) return false;
            Space();
            if (!Value(depth + 1)) return false;
            Space();
            if (Take('}')) return true;
            if (!Take(',')) return false;
        }
    }

    bool Array(int depth) {
        Take('[');
        Space();
        if (Take(']')) return true;
        for (;;) {
            Space();
            if (!Value(depth + 1)) return false;
            Space();
            if (Take(']')) return true;
            if (!Take(',')) return false;
        }
    }

    bool String() {
        if (!Take('"')) return false;
        const std::size_t start = at_;
        while (More()) {
            const auto c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') {
                ++at_;
                return IsUtf8(text_.substr(start, at_ - 1 - start));
            }
            // Raw control characters below 0x20 may not appear inside a string; they must be
            // escaped.
            if (c < 0x20) return false;
            if (c != '\\') {
                ++at_;
                continue;
            }
            ++at_;
            const char e = Peek();
            if (e == 'u') {
                for (int i = 1; i <= 4; ++i) {
                    // Looks ahead without moving the cursor. Past the end, h is '\0', which fails
                    // the hex test.
                    const char h = at_ + i < text_.size() ? text_[at_ + i] : '\0';
                    const bool hex =
                        (h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F');
                    if (!hex) return false;
                }
                // Skips the 'u' and its four hex digits. The digits are checked only for form and
                // are not decoded.
                at_ += 5;
            } else if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' ||
                       e == 'r' || e == 't') {
                ++at_;
            } else {
                return false;
            }
        }
        // The text ended before a closing quote.
        return false;
    }

    bool Digits() {
        const std::size_t start = at_;
        while (More() && Peek() >= '0' && Peek() <= '9') ++at_;
        return at_ > start;
    }

    bool Number() {
        Take('-');
        // A leading zero may not be followed by another digit: "0" and "0.5" pass, "01" fails.
        if (Take('0')) {
            if (More() && Peek() >= '0' && Peek() <= '9') return false;
        } else if (!Digits()) {
            return false;
        }
        // A point needs at least one digit after it: "1." fails, "1.5" passes.
        if (Take('.') && !Digits()) return false;
        if (Peek() == 'e' || Peek() == 'E') {
            ++at_;
            // At most one sign may follow the exponent letter: "1e+5" and "1e-5" pass, "1e+-5"
            // fails.
            if (!Take('+')) Take('-');
            if (!Digits()) return false;
        }
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        std::size_t extra = 0;
        std::uint32_t code = 0;
        std::uint32_t least = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            code = b & 0x1F;
            least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            code = b & 0x0F;
            least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            code = b & 0x07;
            least = 0x10000;
        } else {
            return false;
        }
        // Every continuation byte must lie inside the text. For example, a two-byte lead at i = 1
        // in a 2-byte text gives 1 + 1 >= 2, so it fails.
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto c = static_cast<std::uint8_t>(text[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            code = code << 6 | (c & 0x3F);
        }
        // Rejects overlong forms (C0 80 decodes to 0, below the least value 0x80), values above
        // U+10FFFF and surrogate halves.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

bool IsJsonDocument(std::string_view text) {
    return IsUtf8(text) && JsonChecker(text).Document();
}

}  // namespace korvalend::fuzz
