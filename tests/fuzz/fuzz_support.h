#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace korvalend::fuzz {

// Hands out the fuzz input from the front; past its end every read gives zeros, so each input
// stands for one complete run.
class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool Exhausted() const { return next_ >= bytes_.size(); }
    std::size_t Remaining() const { return Exhausted() ? 0 : bytes_.size() - next_; }
    std::uint8_t Byte() { return Exhausted() ? 0 : bytes_[next_++]; }
    std::uint16_t Word() {
        const std::uint16_t high = Byte();
        return static_cast<std::uint16_t>(high << 8 | Byte());
    }
    // Up to count bytes, fewer at the end of the input.
    std::span<const std::uint8_t> Bytes(std::size_t count);
    std::string_view Text(std::size_t count);
    std::string_view Rest() { return Text(Remaining()); }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t next_ = 0;
};

// Ends the run as a finding when a property does not hold: prints what was expected on the
// standard error the process started with, then aborts.
void Require(bool holds, std::string_view what, std::string_view detail = {});

// What a piece of the program wrote to standard output while it ran.
std::string CaptureStandardOutput(const std::function<void()>& run);

// A scratch folder of this process, and settings kept there, so no run reads or changes the
// user's own settings. Call once from LLVMFuzzerInitialize.
void IsolateFromUser();
const std::filesystem::path& ScratchDirectory();

}  // namespace korvalend::fuzz
