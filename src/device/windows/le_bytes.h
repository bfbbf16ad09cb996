/*
 * Writes and reads unsigned integers of a given byte width at an offset in a byte block, least
 * significant byte first, by shifting, so the result does not depend on the host's byte order.
 */
#pragma once

#include <cstdint>
#include <span>

namespace korvalend::win {

// Little-endian fields of the system's request blocks, addressed by byte offset.
inline void PutLE(std::span<std::uint8_t> block, std::size_t offset, std::uint64_t value,
                  std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
        // Bytes beyond width are dropped: writing 0x12345678 with width 2 stores 0x78 then 0x56.
        block[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

inline std::uint64_t GetLE(std::span<const std::uint8_t> block, std::size_t offset,
                           std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value |= std::uint64_t{block[offset + i]} << (8 * i);
    }
    return value;
}

inline std::uint64_t AddressValue(const void* pointer) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

}  // namespace korvalend::win
