#pragma once

#include <array>
#include <cstdint>

namespace korvalend {

// What classification makes of a drive: its writing and reading abilities, by the codes the
// drive list and the report know them by.
enum class DriveType : std::uint8_t {
    Unknown = 0,  // mode page 2A unreadable
    CdRom = 1,
    DvdRom = 2,
    CdRw = 3,
    Combo = 4,
    DvdMinusR = 5,
    DvdPlusR = 6,
    DvdPlusRw = 7,  // named, never produced by classification
    DvdMinusRw = 8,
    DvdPlusRPlusRw = 9,
    DvdMinusRMinusRw = 10,
    DvdDual = 11,
};

// What classification makes of the disc in a drive.
enum class DiscType : std::uint8_t {
    NoMedia = 0,
    Unknown = 1,
    CdRom = 2,
    CdR = 3,  // ATIP sub-types 0 to 7 of a recordable CD: codes 3 to 10
    CdRSubType1 = 4,
    CdRAMinus = 5,
    CdRAPlus = 6,
    CdRBMinus = 7,
    CdRBPlus = 8,
    CdRCMinus = 9,
    CdRCPlus = 10,
    NormalCdRw = 11,  // ATIP sub-types 0 to 3 of a rewritable CD: codes 11 to 14
    HighSpeedCdRw = 12,
    UltraSpeedCdRw24 = 13,
    UltraSpeedCdRw32 = 14,
    DvdRom = 15,
    DvdRam = 16,
    DvdMinusR = 17,
    DvdMinusRw = 18,
    DvdPlusRw = 19,
    DvdPlusR = 20,
};

inline constexpr std::uint8_t kDriveTypeCount = 12;
inline constexpr std::uint8_t kDiscTypeCount = 21;

constexpr std::uint8_t Code(DriveType type) {
    return static_cast<std::uint8_t>(type);
}
constexpr std::uint8_t Code(DiscType type) {
    return static_cast<std::uint8_t>(type);
}

// The fixed-width names (9 and 21 characters, padded with spaces).
extern const std::array<std::array<char, 10>, kDriveTypeCount> kDriveTypeNames;
extern const std::array<std::array<char, 22>, kDiscTypeCount> kDiscTypeNames;

// The name of a type; a value out of range gives the name of code 0.
const char* DriveTypeName(DriveType type);
const char* DiscTypeName(DiscType type);

// The families of discs, which decide the report's path, the dye or phase-change material and
// which identifier a DVD is read for.
constexpr bool IsCdDisc(DiscType type) {  // every CD, readable or not: the report's CD path
    return Code(type) >= Code(DiscType::Unknown) && Code(type) <= Code(DiscType::UltraSpeedCdRw32);
}
constexpr bool IsDvdDisc(DiscType type) {
    return Code(type) >= Code(DiscType::DvdRom) && Code(type) <= Code(DiscType::DvdPlusR);
}
constexpr bool IsRewritableCd(DiscType type) {
    return Code(type) >= Code(DiscType::NormalCdRw) &&
           Code(type) <= Code(DiscType::UltraSpeedCdRw32);
}
// The DVDs whose identifier is the minus family's (lead-in) or the plus family's (ADIP).
constexpr bool IsDvdMinusDisc(DiscType type) {
    return Code(type) >= Code(DiscType::DvdRom) && Code(type) <= Code(DiscType::DvdMinusRw);
}
constexpr bool IsDvdPlusDisc(DiscType type) {
    return type == DiscType::DvdPlusRw || type == DiscType::DvdPlusR;
}

// The families of drives: those that write at least CD-RW (with CD-R writers, the drive list's
// writers), and the DVD writers, whose write speed the report asks for.
constexpr bool WritesCdRw(DriveType type) {
    return Code(type) >= Code(DriveType::CdRw);
}
constexpr bool IsDvdWriter(DriveType type) {
    return Code(type) >= Code(DriveType::DvdMinusR);
}

}  // namespace korvalend
