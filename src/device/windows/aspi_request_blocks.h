#pragma once

#include <cstdint>
#include <span>

namespace korvalend::win {

// The ASPI manager's request blocks, as byte offsets. The blocks are packed; the two addresses
// of SRB_ExecSCSICmd (buffer and post procedure) are as wide as a pointer, so on 64-bit Windows
// the members after each of them move by four bytes.
inline constexpr std::uint8_t kScHaInquiry = 0x00;
inline constexpr std::uint8_t kScGetDevType = 0x01;
inline constexpr std::uint8_t kScExecScsiCmd = 0x02;
inline constexpr std::uint8_t kSrbDirIn = 0x08;
inline constexpr std::uint8_t kSrbDirOut = 0x10;
inline constexpr std::uint8_t kSrbEventNotify = 0x40;
inline constexpr std::uint8_t kAspiSenseLength = 14;

// Members every request starts with.
inline constexpr std::size_t kSrbCmd = 0;
inline constexpr std::size_t kSrbStatus = 1;
inline constexpr std::size_t kSrbHaId = 2;
inline constexpr std::size_t kSrbFlags = 3;

// SRB_HAInquiry, 60 bytes.
inline constexpr std::size_t kHaInquirySize = 60;
inline constexpr std::size_t kHaCount = 8;

// SRB_GDEVBlock, 12 bytes.
inline constexpr std::size_t kGetDevTypeSize = 12;
inline constexpr std::size_t kGdevTarget = 8;
inline constexpr std::size_t kGdevLun = 9;
inline constexpr std::size_t kGdevDeviceType = 10;

// SRB_ExecSCSICmd: 80 bytes with 4-byte addresses, 88 with 8-byte ones.
struct ExecScsiLayout {
    std::size_t pointerSize;
    static constexpr std::size_t kTarget = 8;
    static constexpr std::size_t kLun = 9;
    static constexpr std::size_t kBufLen = 12;
    static constexpr std::size_t kBufPointer = 16;
    constexpr std::size_t SenseLen() const { return kBufPointer + pointerSize; }
    constexpr std::size_t CdbLen() const { return SenseLen() + 1; }
    constexpr std::size_t HaStat() const { return SenseLen() + 2; }
    constexpr std::size_t TargStat() const { return SenseLen() + 3; }
    constexpr std::size_t PostProc() const { return SenseLen() + 4; }
    constexpr std::size_t Reserved2() const { return PostProc() + pointerSize; }  // 20 bytes
    constexpr std::size_t Cdb() const { return Reserved2() + 20; }                // 16 bytes
    constexpr std::size_t SenseArea() const { return Cdb() + 16; }                // 16 bytes
    constexpr std::size_t Size() const { return SenseArea() + 16; }
};

inline constexpr ExecScsiLayout kExecScsiLayout32{4};
inline constexpr ExecScsiLayout kExecScsiLayout64{8};
inline constexpr const ExecScsiLayout& kNativeExecScsiLayout =
    sizeof(void*) == 8 ? kExecScsiLayout64 : kExecScsiLayout32;
static_assert(kExecScsiLayout32.Cdb() == 48 && kExecScsiLayout32.SenseArea() == 64 &&
              kExecScsiLayout32.Size() == 80);
inline constexpr std::size_t kMaxExecScsiSize = 88;

struct ExecScsiRequest {
    std::uint8_t adapter = 0;
    std::uint8_t target = 0;
    std::uint8_t lun = 0;
    std::span<const std::uint8_t> command;  // 12 bytes
    std::uint8_t direction = 2;             // 0 out, 1 in, 2 none
    std::uint32_t transferLength = 0;
    const void* buffer = nullptr;
    const void* event = nullptr;  // the event to signal, or none
};

// Zero-fills the first layout.Size() bytes and sets every member for the request.
void FillExecScsiBlock(std::span<std::uint8_t> block, const ExecScsiLayout& layout,
                       const ExecScsiRequest& request);

}  // namespace korvalend::win
