// What Korvalend.exe carries besides its code: the version of its shipped configuration block,
// the manifest with the common controls and the administrator's rights it asks for, the icon and
// the query button's three pictures.

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "app/win32/resource_ids.h"
#include "builder/configuration_block.h"
#include "window_driver.h"

namespace korvalend::wintest {
namespace {

// The executable is expected in the same folder as the running test program.
std::filesystem::path Exe() {
    return ProgramFolder() / "Korvalend.exe";
}

// Frees the module when the handle goes out of scope; unique_ptr skips the deleter for a null
// handle, so a failed load is never freed.
struct ModuleCloser {
    void operator()(HMODULE module) const { FreeLibrary(module); }
};
using Module = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleCloser>;

// Maps the executable's resources for reading without running any of its code; the result is null
// when the file is missing or cannot be loaded.
Module LoadAsData() {
    return Module(LoadLibraryExA(Exe().string().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
}

std::string VersionString(const std::vector<char>& info, const char* name) {
    char* value = nullptr;
    UINT length = 0;
    const std::string query = std::string("\\StringFileInfo\\040904E4\\") + name;
    if (!VerQueryValueA(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) ||
        !value) {
        return "<none>";
    }
    return std::string(value);
}

TEST(KorvalendExeResources, VersionIsTheShippedBlocks) {
    // The size is zero when the file has no version resource or cannot be read, which the next
    // assertion catches before any query.
    std::vector<char> info(GetFileVersionInfoSizeA(Exe().string().c_str(), nullptr));
    ASSERT_FALSE(info.empty());
    ASSERT_TRUE(GetFileVersionInfoA(Exe().string().c_str(), 0, static_cast<DWORD>(info.size()),
                                    info.data()));
    const ConfigurationBlockView block = RunningConfigurationBlock();
    // The expected version is built from the same configuration block the program runs with, so
    // resource and block must agree as well as match 3.1.4.
    const std::string version = std::string(block.Text(block_field::kMajor)) + "." +
                                std::string(block.Text(block_field::kMinor)) + "." +
                                std::string(block.Text(block_field::kRev));
    EXPECT_EQ(version, "3.1.4");
    EXPECT_EQ(VersionString(info, "FileVersion"), version);
    EXPECT_EQ(VersionString(info, "ProductVersion"), version);
    EXPECT_EQ(VersionString(info, "ProductName"), std::string(block.Text(block_field::kName)));
    EXPECT_EQ(VersionString(info, "LegalCopyright"),
              std::string(block.Text(block_field::kCopyright)));
    EXPECT_EQ(VersionString(info, "OriginalFilename"), "Korvalend.exe");

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // "\\" reads the fixed binary part of the version resource. Each 32-bit half packs two 16-bit
    // numbers, high word first: 3.1.4 gives 0x00030001 for the high half and 0x00040000 for the
    // low one, with zero as the fourth number.
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, (3u << 16) | 1u);
    EXPECT_EQ(fixed->dwFileVersionLS, 4u << 16);
}

TEST(KorvalendExeResources, ManifestAsksForCommonControlsAndAnAdministrator) {
    Module module = LoadAsData();
    ASSERT_TRUE(module);
    HRSRC found = FindResourceA(module.get(), MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    ASSERT_TRUE(found);
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module.get(), found)));
    ASSERT_TRUE(bytes);
    // The resource is not NUL-terminated, so its length comes from SizeofResource and the text is
    // searched as it stands.
    const std::string manifest(bytes, SizeofResource(module.get(), found));
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    // Common controls at version 6 give the controls the themed look of the system.
    EXPECT_NE(manifest.find("version=\"6.0.0.0\""), std::string::npos);
    // Pass-through and the settings under HKEY_LOCAL_MACHINE need an elevated process: Windows
    // asks once at start. The request sits in the namespace Windows XP also reads without fault.
    EXPECT_NE(manifest.find("<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v2\">"),
              std::string::npos);
    EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"requireAdministrator\" "
                            "uiAccess=\"false\"/>"),
              std::string::npos);
}

TEST(KorvalendExeResources, IconAndTheQueryButtonsThreePictures) {
    Module module = LoadAsData();
    ASSERT_TRUE(module);
    EXPECT_TRUE(FindResourceA(module.get(), MAKEINTRESOURCEA(KORVALEND_ICON), RT_GROUP_ICON));

    std::vector<std::vector<std::uint32_t>> pictures;
    // Each picture is loaded as a DIB section, so BitmapPixels reads the stored colours; every one
    // must be 70 by 45 pixels.
    for (int id : {KORVALEND_QUERY_NORMAL, KORVALEND_QUERY_MOUSE_OVER, KORVALEND_QUERY_PRESSED}) {
        HBITMAP picture = static_cast<HBITMAP>(LoadImageA(module.get(), MAKEINTRESOURCEA(id),
                                                          IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        ASSERT_TRUE(picture) << id;
        int width = 0, height = 0;
        pictures.push_back(BitmapPixels(picture, width, height));
        DeleteObject(picture);
        EXPECT_EQ(width, 70);
        EXPECT_EQ(height, 45);
    }
    // Neighbouring states must differ: at rest against under the mouse, and under the mouse
    // against pressed.
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[1], pictures[2]);
    // Blue question mark at rest, red under the mouse: count strongly tinted pixels at the left.
    auto tint = [](const std::vector<std::uint32_t>& pixels) {
        // Only the left 30 of the 70 columns are scanned. A pixel counts as red when its red byte
        // beats its blue byte by more than 80, and as blue the other way round. For example,
        // 0xE01020 has red 224 and blue 32, so it counts as red; grey pixels count as neither.
        int red = 0, blue = 0;
        for (int y = 0; y < 45; ++y) {
            for (int x = 0; x < 30; ++x) {
                const std::uint32_t p = pixels[static_cast<std::size_t>(y * 70 + x)];
                // Pixels come as 0xRRGGBB from BitmapPixels, so red is bits 16 to 23 and blue the
                // lowest byte.
                const int r = (p >> 16) & 0xFF, b = p & 0xFF;
                red += r > b + 80 ? 1 : 0;
                blue += b > r + 80 ? 1 : 0;
            }
        }
        return std::pair{red, blue};
    };
    // At rest there must be more than 50 strongly blue pixels and no strongly red one; under the
    // mouse it is the reverse.
    EXPECT_GT(tint(pictures[0]).second, 50);
    EXPECT_EQ(tint(pictures[0]).first, 0);
    EXPECT_GT(tint(pictures[1]).first, 50);
    EXPECT_EQ(tint(pictures[1]).second, 0);
}

}  // namespace
}  // namespace korvalend::wintest
