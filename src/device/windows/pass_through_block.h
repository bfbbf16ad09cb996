#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "device/transport.h"

namespace korvalend::win {

// Where the members of the pass-through request sit: the system's SCSI_PASS_THROUGH_DIRECT
// structure, then the sense area the program offers. The data pointer is as wide as an address,
// so the members after it move on 64-bit Windows.
struct PassThroughLayout {
    std::size_t pointerSize;
    std::size_t dataBuffer;       // DataBuffer
    std::size_t senseInfoOffset;  // SenseInfoOffset
    std::size_t cdb;              // Cdb, 16 bytes
    std::size_t structureSize;    // the structure's size, the value of Length
    std::size_t senseArea;        // where the system writes the sense data
    std::size_t blockSize;        // the whole request handed to the system
    // Members before the pointer sit alike in both layouts.
    static constexpr std::size_t kLength = 0;
    static constexpr std::size_t kScsiStatus = 2;
    static constexpr std::size_t kPathId = 3;
    static constexpr std::size_t kTargetId = 4;
    static constexpr std::size_t kLun = 5;
    static constexpr std::size_t kCdbLength = 6;
    static constexpr std::size_t kSenseInfoLength = 7;
    static constexpr std::size_t kDataIn = 8;
    static constexpr std::size_t kDataTransferLength = 12;
    static constexpr std::size_t kTimeOutValue = 16;
};

// 32-bit Windows: a structure of 44 bytes, four filler bytes, a sense area of 32: 80 bytes.
inline constexpr PassThroughLayout kPassThroughLayout32{4, 20, 24, 28, 44, 48, 80};
// 64-bit Windows: the pointer at 24 takes 8 bytes, the structure 56, the sense area 32 after it.
inline constexpr PassThroughLayout kPassThroughLayout64{8, 24, 32, 36, 56, 56, 88};
inline constexpr const PassThroughLayout& kNativePassThroughLayout =
    sizeof(void*) == 8 ? kPassThroughLayout64 : kPassThroughLayout32;

inline constexpr std::uint8_t kPassThroughSenseOffered = 24;
inline constexpr std::size_t kPassThroughSenseArea = 32;
inline constexpr std::size_t kMaxPassThroughBlock = 88;

// The request bytes, aligned as the system's structure is.
struct alignas(8) PassThroughBlock {
    std::array<std::uint8_t, kMaxPassThroughBlock> bytes{};
};

struct PassThroughRequest {
    std::uint8_t pathId = 0;  // the drive's port number goes here, as the address query gave it
    std::uint8_t targetId = 0;
    CommandBlock command{};
    std::uint8_t direction = kDirectionNone;
    std::uint32_t transferLength = 0;
    const void* dataBuffer = nullptr;  // none when there is no data phase
    std::uint32_t timeoutSeconds = 0;
};

// Zero-fills the first layout.blockSize bytes and sets every member for the request.
void FillPassThroughBlock(std::span<std::uint8_t> block, const PassThroughLayout& layout,
                          const PassThroughRequest& request);

// What the system wrote back: DataTransferLength and the offered sense bytes.
struct PassThroughAnswer {
    std::uint32_t dataTransferLength = 0;
    std::uint8_t scsiStatus = 0;
    std::array<std::uint8_t, kSenseBufferSize> sense{};
};

PassThroughAnswer ReadPassThroughBlock(std::span<const std::uint8_t> block,
                                       const PassThroughLayout& layout);

}  // namespace korvalend::win
