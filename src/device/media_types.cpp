/*
 * Builds the fixed-width name tables for drive and disc types at compile time and looks names up
 * by type code. Codes past the end of a table fall back to its entry 0, which is UNKNOWN for
 * drives and NO MEDIA for discs.
 */
#include "device/media_types.h"

namespace korvalend {
namespace {

template <std::size_t N>
constexpr std::array<char, N> Padded(const char* text) {
    std::array<char, N> name{};
    std::size_t i = 0;
    // Copies at most N - 1 characters and pads the rest with spaces, while the last element stays
    // zero from value-initialisation, so every name is a terminated string of exactly N - 1
    // visible characters; "CD-ROM" in 10 becomes "CD-ROM" plus three spaces and the terminator.
    for (; i < N - 1 && text[i] != '\0'; ++i) name[i] = text[i];
    for (; i < N - 1; ++i) name[i] = ' ';
    return name;
}

}  // namespace

const std::array<std::array<char, 10>, kDriveTypeCount> kDriveTypeNames{
    Padded<10>("UNKNOWN"), Padded<10>("CD-ROM"),    Padded<10>("DVD-ROM"),   Padded<10>("CD-RW"),
    Padded<10>("COMBO"),   Padded<10>("DVD-R"),     Padded<10>("DVD+R"),     Padded<10>("DVD+RW"),
    Padded<10>("DVD-RW"),  Padded<10>("DVD+R/+RW"), Padded<10>("DVD-R/-RW"), Padded<10>("DVD DUAL"),
};

const std::array<std::array<char, 22>, kDiscTypeCount> kDiscTypeNames{
    Padded<22>("NO MEDIA"),
    Padded<22>("UNKNOWN"),
    Padded<22>("CD-ROM"),
    Padded<22>("CDR"),
    Padded<22>("CDR"),
    Padded<22>("CDR (A-)"),
    Padded<22>("CDR (A+)"),
    Padded<22>("CDR (B-)"),
    Padded<22>("CDR (B+)"),
    Padded<22>("CDR (C-)"),
    Padded<22>("CDR (C+)"),
    Padded<22>("NORMAL CD-RW"),
    Padded<22>("HIGH SPEED CD-RW"),
    Padded<22>("ULTRA SPEED CD-RW 24X"),
    Padded<22>("ULTRA SPEED CD-RW 32X"),
    Padded<22>("DVD-ROM"),
    Padded<22>("DVD-RAM"),
    Padded<22>("DVD-R"),
    Padded<22>("DVD-RW"),
    Padded<22>("DVD+RW"),
    Padded<22>("DVD+R"),
};

const char* DriveTypeName(DriveType type) {
    return kDriveTypeNames[Code(type) < kDriveTypeCount ? Code(type) : 0].data();
}

const char* DiscTypeName(DiscType type) {
    return kDiscTypeNames[Code(type) < kDiscTypeCount ? Code(type) : 0].data();
}

}  // namespace korvalend
