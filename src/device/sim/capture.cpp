/*
 * Reads and writes the text form of a recorded drive. Parser takes the text line by line, dropping
 * a trailing CR and everything from '#' on. The first non-blank line must be the magic line;
 * header keywords (device, address, bus, open) follow up to the first "command", and every line
 * after that belongs to the open exchange until the next "command" or the end of the text closes
 * it. The first error stops parsing and is reported as "source:line: message". FormatCapture and
 * FormatExchange write the same keywords back so that their output parses again, and
 * CaptureLineText, shared by both sides, keeps system-error text the same across a round trip.
 */
#include "device/sim/capture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "sysinfo/regular_file.h"

namespace korvalend {
namespace {

constexpr std::string_view kMagic = "korvalend-capture";
// The cap counts the whole vector, so the several data (or sense-bytes) lines of one exchange
// share it.
constexpr std::size_t kMaxDataBytes = 1u << 20;  // far above any answer the program asks for

// Spaces and tabs both separate words, and runs of them give no empty words: "  a\t b " gives
// {"a", "b"}. The views point into line.
std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The value of one hex digit of either case, or -1 for any other character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Appends the bytes of hex words ("00", "DEADBEEF"); false on an odd or non-hex word.
bool AppendHex(std::span<const std::string_view> words, std::vector<std::uint8_t>& out,
               std::string& error) {
    for (std::string_view word : words) {
        // Each word must pair up into bytes: "ABC" fails, while "AB" and "0A0B" pass.
        if (word.size() % 2 != 0) {
            error = "odd number of hex digits in '" + std::string(word) + "'";
            return false;
        }
        for (std::size_t i = 0; i < word.size(); i += 2) {
            const int hi = HexDigit(word[i]);
            const int lo = HexDigit(word[i + 1]);
            if (hi < 0 || lo < 0) {
                error = "'" + std::string(word) + "' is not hexadecimal";
                return false;
            }
            // Checked before each push, so at most kMaxDataBytes bytes are held; bytes already
            // appended stay in out on failure, but the parse stops anyway.
            if (out.size() >= kMaxDataBytes) {
                error = "more than 1048576 data bytes";
                return false;
            }
            // "1F" gives 1 * 16 + 15 = 31.
            out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        }
    }
    return true;
}

// The whole word must be read: "12x" fails, and so does a value that does not fit T, as "40000"
// for an int16_t. Base 16 takes bare digits, without "0x".
template <typename T>
bool ParseNumber(std::string_view word, T& value, int base = 10) {
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value, base);
    return ec == std::errc() && ptr == end;
}

bool ParseSeconds(std::string_view word, double& seconds) {
    // strtod needs a NUL-terminated string, hence the copy. An empty word, trailing characters,
    // inf or nan, a negative time and anything above kMaxCommandSeconds are all refused.
    const std::string text(word);
    char* end = nullptr;
    seconds = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && !text.empty() && std::isfinite(seconds) &&
           seconds >= 0.0 && seconds <= kMaxCommandSeconds;
}

std::optional<OpenError> ParseOpenState(std::string_view word) {
    if (word == "ok") return OpenError::None;
    if (word == "denied") return OpenError::PermissionDenied;
    if (word == "missing") return OpenError::NotFound;
    if (word == "busy") return OpenError::Busy;
    return std::nullopt;
}

// The reverse of ParseOpenState; any state other than the first three is written as "busy".
const char* OpenStateName(OpenError state) {
    switch (state) {
        case OpenError::None:
            return "ok";
        case OpenError::PermissionDenied:
            return "denied";
        case OpenError::NotFound:
            return "missing";
        default:
            return "busy";
    }
}

std::optional<std::uint8_t> ParseDirection(std::string_view word) {
    if (word == "in") return kDirectionIn;
    if (word == "out") return kDirectionOut;
    if (word == "none") return kDirectionNone;
    return std::nullopt;
}

// Holds what carries from line to line: whether the magic line has been seen, the capture built so
// far and the exchange still open.
class Parser {
  public:
    explicit Parser(std::string_view sourceName) : source_(sourceName) {}

    CaptureParseResult Run(std::string_view text) {
        std::size_t pos = 0;
        // The condition uses <= so that a last line without a newline is still handled; text
        // ending in "\n" yields one last empty line, which is skipped.
        while (pos <= text.size()) {
            std::size_t end = text.find('\n', pos);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(pos, end - pos);
            ++lineNumber_;
            // Dropping the CR makes CRLF files read the same as LF files.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            // A '#' starts a comment anywhere, even inside system-error text, which is why
            // CaptureLineText turns '#' into a blank before such text is written.
            if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
                line = line.substr(0, hash);
            }
            if (!HandleLine(line)) return Failure();
            if (end == text.size()) break;
            pos = end + 1;
        }
        if (!sawMagic_) {
            error_ = "not a capture file (the first line must be 'korvalend-capture 1')";
            lineNumber_ = 1;
            return Failure();
        }
        // The last exchange is closed only here, so its whole-exchange checks run at the end of
        // the text.
        if (!FinishExchange()) return Failure();
        return CaptureParseResult{std::move(capture_), {}};
    }

  private:
    CaptureParseResult Failure() {
        return CaptureParseResult{std::nullopt,
                                  source_ + ":" + std::to_string(lineNumber_) + ": " + error_};
    }

    bool HandleLine(std::string_view line) {
        const auto words = Split(line);
        if (words.empty()) return true;
        const std::string_view keyword = words[0];
        const std::span<const std::string_view> args(words.data() + 1, words.size() - 1);
        if (!sawMagic_) {
            if (keyword != kMagic || args.size() != 1 || args[0] != "1") {
                error_ = "not a capture file (the first line must be 'korvalend-capture 1')";
                return false;
            }
            sawMagic_ = true;
            return true;
        }
        // "command" is tested before the header keywords, so a header keyword placed after the
        // first command is refused as an unknown answer keyword.
        if (keyword == "command") return StartExchange(args);
        if (!current_) return HandleHeader(keyword, args);
        return HandleAnswer(keyword, args);
    }

    // A header keyword given twice takes its last value.
    bool HandleHeader(std::string_view keyword, std::span<const std::string_view> args) {
        if (keyword == "device") {
            if (args.size() != 1) return Fail("'device' takes one path");
            capture_.root = std::string(args[0]);
            return true;
        }
        if (keyword == "address") {
            if (args.size() == 1 && args[0] == "refused") {
                capture_.addressStatus = AddressStatus::Refused;
                return true;
            }
            if (args.size() == 1 && args[0] == "none") {
                capture_.addressStatus = AddressStatus::Unavailable;
                return true;
            }
            // The four numbers are adapter, pathId, target and lun, in that order, as
            // FormatCapture writes them; each must fit an int16_t.
            std::int16_t values[4];
            if (args.size() != 4) return Fail("'address' takes host channel target lun");
            for (std::size_t i = 0; i < 4; ++i) {
                if (!ParseNumber(args[i], values[i])) {
                    return Fail("'" + std::string(args[i]) + "' is not an address number");
                }
            }
            capture_.addressStatus = AddressStatus::Known;
            capture_.address = DriveAddress{values[0], values[1], values[2], values[3]};
            return true;
        }
        if (keyword == "bus") {
            if (args.size() != 1) return Fail("'bus' takes usb, 1394 or other");
            if (args[0] == "usb")
                capture_.busType = kBusUsb;
            else if (args[0] == "1394")
                capture_.busType = kBus1394;
            else if (args[0] == "other")
                capture_.busType = kBusOther;
            else
                return Fail("unknown bus '" + std::string(args[0]) + "'");
            return true;
        }
        if (keyword == "open") {
            // The first word is the first open's state and the rest are the later ones: "open ok
            // denied" gives openError None and laterOpens {PermissionDenied}.
            if (args.empty()) return Fail("'open' takes ok, denied, missing or busy");
            std::vector<OpenError> states;
            for (std::string_view word : args) {
                const auto state = ParseOpenState(word);
                if (!state) return Fail("unknown open state '" + std::string(word) + "'");
                states.push_back(*state);
            }
            capture_.openError = states.front();
            capture_.laterOpens.assign(states.begin() + 1, states.end());
            return true;
        }
        return Fail("unknown keyword '" + std::string(keyword) + "' before the first command");
    }

    bool StartExchange(std::span<const std::string_view> args) {
        // The previous exchange is closed first, so a fault in it is reported before this command
        // is read.
        if (!FinishExchange()) return false;
        // command <12 bytes> <in|out|none> <length>
        std::vector<std::uint8_t> bytes;
        // The last two words are the direction and the decimal length; the hex before them may be
        // split in any way, as one 24-digit word or as twelve 2-digit words, but it must come to
        // 12 bytes.
        if (args.size() < 3) return Fail("'command' takes 12 bytes, a direction and a length");
        if (!AppendHex(args.first(args.size() - 2), bytes, error_)) return false;
        if (bytes.size() != kCommandBlockSize) {
            return Fail("expected 12 command bytes, found " + std::to_string(bytes.size()));
        }
        const auto direction = ParseDirection(args[args.size() - 2]);
        if (!direction) return Fail("direction must be in, out or none");
        std::uint32_t length = 0;
        if (!ParseNumber(args.back(), length)) return Fail("bad transfer length");
        RecordedExchange exchange;
        std::copy(bytes.begin(), bytes.end(), exchange.command.begin());
        exchange.direction = *direction;
        exchange.length = length;
        // Kept so that the checks in FinishExchange can point back at the command line.
        exchange.line = lineNumber_;
        current_ = std::move(exchange);
        return true;
    }

    bool HandleAnswer(std::string_view keyword, std::span<const std::string_view> args) {
        RecordedExchange& ex = *current_;
        // data and sense-bytes append, so several lines add up (FormatExchange writes 16 bytes a
        // line); every other keyword overwrites.
        if (keyword == "data") return AppendHex(args, ex.data, error_);
        if (keyword == "sense") {
            std::uint8_t values[3];
            if (args.size() != 3) return Fail("'sense' takes key, ASC and ASCQ in hex");
            for (std::size_t i = 0; i < 3; ++i) {
                // Bare hex, and each value must fit one byte: "1FF" fails.
                if (!ParseNumber(args[i], values[i], 16)) {
                    return Fail("'" + std::string(args[i]) + "' is not a hex byte");
                }
            }
            ex.sense = SenseTriple{values[0], values[1], values[2]};
            return true;
        }
        if (keyword == "sense-bytes") return AppendHex(args, ex.rawSense, error_);
        if (keyword == "transferred") {
            std::uint32_t n = 0;
            if (args.size() != 1 || !ParseNumber(args[0], n)) return Fail("bad byte count");
            ex.transferred = n;
            return true;
        }
        if (keyword == "time") {
            if (args.size() != 1 || !ParseSeconds(args[0], ex.seconds)) {
                return Fail("'time' takes seconds, for example 0.004");
            }
            return true;
        }
        // With any words, failure and timeout fall through to the unknown-keyword error.
        if (keyword == "failure" && args.empty()) {
            ex.failure = true;
            return true;
        }
        if (keyword == "timeout" && args.empty()) {
            ex.timeout = true;
            return true;
        }
        if (keyword == "system-error") {
            if (args.empty()) return Fail("'system-error' takes what the system said");
            std::string text;
            for (std::string_view word : args) {
                // Words are joined with single spaces, since Split has already dropped the tabs
                // and runs of blanks between them.
                text += (text.empty() ? "" : " ") + std::string(word);
            }
            // Read as it is written, so that what is read writes back the same.
            ex.systemError = CaptureLineText(text);
            // Words made only of control characters come out empty here, and are refused.
            if (ex.systemError.empty()) return Fail("'system-error' takes what the system said");
            return true;
        }
        return Fail("unknown keyword '" + std::string(keyword) + "' in an answer");
    }

    // Checks that need the whole exchange; on failure the line number is moved back to the
    // exchange's command line.
    bool FinishExchange() {
        if (!current_) return true;
        const RecordedExchange& ex = *current_;
        if (ex.direction == kDirectionNone && ex.length != 0) {
            lineNumber_ = ex.line;
            return Fail("a command without data must have length 0");
        }
        if (ex.rawSense.size() > kSenseBufferSize) {
            lineNumber_ = ex.line;
            return Fail("more than 32 sense bytes");
        }
        capture_.exchanges.push_back(*current_);
        current_.reset();
        return true;
    }

    // Sets the message and returns false, so callers can write return Fail(...).
    bool Fail(std::string message) {
        error_ = std::move(message);
        return false;
    }

    std::string source_;
    int lineNumber_ = 0;
    bool sawMagic_ = false;
    std::string error_;
    DriveCapture capture_;
    std::optional<RecordedExchange> current_;
};

// Writes 16 bytes per line, each as " %02X"; 20 bytes give a line of 16 and a line of 4, and no
// bytes give no line. hex holds " FF" and its NUL.
void AppendHexLines(std::string& out, std::string_view keyword,
                    std::span<const std::uint8_t> bytes) {
    char hex[4];
    for (std::size_t i = 0; i < bytes.size(); i += 16) {
        out += keyword;
        for (std::size_t j = i; j < bytes.size() && j < i + 16; ++j) {
            std::snprintf(hex, sizeof hex, " %02X", bytes[j]);
            out += hex;
        }
        out += '\n';
    }
}

}  // namespace

CaptureParseResult ParseCapture(std::string_view text, std::string_view sourceName) {
    return Parser(sourceName).Run(text);
}

CaptureParseResult LoadCaptureFile(const std::string& path) {
    std::string text;
    const FileReadResult read = ReadRegularFile(path, kCaptureFile, text);
    // A read failure returns the reader's message as it is, with no line number.
    if (!read.Ok()) return {std::nullopt, read.message};
    return ParseCapture(text, path);
}

// '#', control characters, DEL and space each count as a blank; runs of blanks become one space,
// and leading and trailing ones are dropped: "a\t\t#b " gives "a b". Bytes from 0x80 up are kept.
std::string CaptureLineText(std::string_view text) {
    std::string out;
    for (char c : text) {
        const bool blank =
            c == '#' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == ' ';
        if (blank) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Writes the command line (12 bytes, two spaces, direction, length) and then only the answer lines
// that differ from the parser's defaults; the parser takes answer lines in any order.
std::string FormatExchange(const RecordedExchange& ex) {
    std::string out = "command";
    char buffer[64];
    for (std::uint8_t b : ex.command) {
        std::snprintf(buffer, sizeof buffer, " %02X", b);
        out += buffer;
    }
    std::snprintf(buffer, sizeof buffer, "  %s %u\n", DirectionName(ex.direction),
                  static_cast<unsigned>(ex.length));
    out += buffer;
    AppendHexLines(out, "data", ex.data);
    if (ex.sense) {
        std::snprintf(buffer, sizeof buffer, "sense %02X %02X %02X\n", ex.sense->senseKey,
                      ex.sense->asc, ex.sense->ascq);
        out += buffer;
    }
    AppendHexLines(out, "sense-bytes", ex.rawSense);
    if (ex.transferred) out += "transferred " + std::to_string(*ex.transferred) + "\n";
    if (ex.failure) out += "failure\n";
    if (ex.timeout) out += "timeout\n";
    // Cleaned again on the way out, so stored text holding newlines or '#' still writes as one
    // line; empty text writes no line.
    if (const std::string text = CaptureLineText(ex.systemError); !text.empty()) {
        out += "system-error " + text + "\n";
    }
    // Microseconds, within what the reader takes; a time that rounds to none is left out.
    if (ex.seconds > 0.0) {
        std::snprintf(buffer, sizeof buffer, "time %.6f\n",
                      std::min(ex.seconds, kMaxCommandSeconds));
        if (std::string_view(buffer) != "time 0.000000\n") out += buffer;
    }
    return out;
}

std::string FormatCapture(const DriveCapture& capture) {
    std::string out = "korvalend-capture 1\n";
    // No device line for an empty root; the parser then leaves root empty.
    if (!capture.root.empty()) out += "device " + capture.root + "\n";
    switch (capture.addressStatus) {
        case AddressStatus::Known:
            out += "address " + std::to_string(capture.address.adapter) + " " +
                   std::to_string(capture.address.pathId) + " " +
                   std::to_string(capture.address.target) + " " +
                   std::to_string(capture.address.lun) + "\n";
            break;
        case AddressStatus::Refused:
            out += "address refused\n";
            break;
        case AddressStatus::Unavailable:
            out += "address none\n";
            break;
    }
    // Any bus value other than the USB and 1394 codes is written as "other".
    out += capture.busType == kBusUsb    ? "bus usb\n"
           : capture.busType == kBus1394 ? "bus 1394\n"
                                         : "bus other\n";
    // The open states, the last of which repeats: trailing repeats are left out, and so is the
    // line when every open succeeds.
    std::vector<OpenError> opens{capture.openError};
    opens.insert(opens.end(), capture.laterOpens.begin(), capture.laterOpens.end());
    while (opens.size() > 1 && opens[opens.size() - 1] == opens[opens.size() - 2]) opens.pop_back();
    if (opens.size() > 1 || opens.front() != OpenError::None) {
        out += "open";
        for (OpenError state : opens) out += std::string(" ") + OpenStateName(state);
        out += "\n";
    }
    for (const RecordedExchange& ex : capture.exchanges) {
        // The blank line before each exchange is skipped when read back; exchanges keep their
        // order.
        out += "\n";
        out += FormatExchange(ex);
    }
    return out;
}

}  // namespace korvalend
