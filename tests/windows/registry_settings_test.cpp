// The settings operations against the system's registry (Wine's, in the tests' prefix), under a
// key of the test's own.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "sysinfo/os_info.h"

namespace korvalend {
namespace {

class RegistrySettings : public ::testing::Test {
  protected:
    void SetUp() override {
        key_ = "KorvalendTest" + std::to_string(GetCurrentProcessId());
        Remove();
    }
    void TearDown() override { Remove(); }
    void Remove() const { RegDeleteKeyA(HKEY_LOCAL_MACHINE, ("SOFTWARE\\" + key_).c_str()); }
    bool KeyExists() const {
        HKEY key = nullptr;
        const bool exists = RegOpenKeyExA(HKEY_LOCAL_MACHINE, ("SOFTWARE\\" + key_).c_str(), 0,
                                          KEY_QUERY_VALUE, &key) == ERROR_SUCCESS;
        if (exists) RegCloseKey(key);
        return exists;
    }
    // Stores raw data of any type, as another program might have.
    void Store(const char* name, DWORD type, const void* data, DWORD size) const {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, ("SOFTWARE\\" + key_).c_str(), &key),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    DWORD TypeOf(const char* name) const {
        HKEY key = nullptr;
        DWORD type = 0;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, ("SOFTWARE\\" + key_).c_str(), 0, KEY_QUERY_VALUE,
                          &key) == ERROR_SUCCESS) {
            RegQueryValueExA(key, name, nullptr, &type, nullptr, nullptr);
            RegCloseKey(key);
        }
        return type;
    }
    const char* Key() const { return key_.c_str(); }

  private:
    std::string key_;
};

TEST_F(RegistrySettings, FirstRunReadsNothingAndTheFirstWriteCreatesTheKey) {
    char text[256];
    std::memset(text, 'x', sizeof text);
    std::uint32_t width = 1234;
    EXPECT_FALSE(OSInfo::ReadRegString(Key(), "UserDefinedFule", text));
    EXPECT_FALSE(OSInfo::ReadRegDword(Key(), "Width", width));
    EXPECT_EQ(text[0], 'x');
    EXPECT_EQ(width, 1234u);
    EXPECT_FALSE(KeyExists());

    EXPECT_TRUE(OSInfo::WriteRegDword(Key(), "Width", 800));
    EXPECT_TRUE(KeyExists());
    EXPECT_EQ(TypeOf("Width"), static_cast<DWORD>(REG_DWORD));
}

TEST_F(RegistrySettings, TheWindowSizesAndTheUserFileRoundTrip) {
    ASSERT_TRUE(OSInfo::WriteRegDword(Key(), "Width", 640));
    ASSERT_TRUE(OSInfo::WriteRegDword(Key(), "Height", 0x01020304));
    ASSERT_TRUE(OSInfo::WriteRegString(Key(), "UserDefinedFule", "C:\\media\\list.txt"));
    std::uint32_t width = 0, height = 0;
    char text[256] = {};
    EXPECT_TRUE(OSInfo::ReadRegDword(Key(), "Width", width));
    EXPECT_TRUE(OSInfo::ReadRegDword(Key(), "Height", height));
    EXPECT_TRUE(OSInfo::ReadRegString(Key(), "UserDefinedFule", text));
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 0x01020304u);
    EXPECT_STREQ(text, "C:\\media\\list.txt");
    EXPECT_EQ(TypeOf("UserDefinedFule"), static_cast<DWORD>(REG_SZ));

    // An empty text records that no user file is chosen.
    ASSERT_TRUE(OSInfo::WriteRegString(Key(), "UserDefinedFule", ""));
    std::memset(text, 'x', sizeof text);
    EXPECT_TRUE(OSInfo::ReadRegString(Key(), "UserDefinedFule", text));
    EXPECT_STREQ(text, "");
}

TEST_F(RegistrySettings, ValuesOfAnotherTypeReadAsTheirBytesWhenTheyFit) {
    // "800" with its zero is 4 bytes: the number 0x00303038.
    Store("Width", REG_SZ, "800", 4);
    std::uint32_t width = 0;
    EXPECT_TRUE(OSInfo::ReadRegDword(Key(), "Width", width));
    EXPECT_EQ(width, 0x00303038u);

    // Two bytes fill only the low-order bytes of the caller's value.
    const BYTE two[] = {0x34, 0x12};
    Store("Height", REG_BINARY, two, 2);
    std::uint32_t height = 0xAABBCCDD;
    EXPECT_TRUE(OSInfo::ReadRegDword(Key(), "Height", height));
    EXPECT_EQ(height, 0xAABB1234u);

    // A 64-bit value does not fit: false, and the caller's value stays.
    const std::uint64_t wide = 640;
    Store("Wide", REG_QWORD, &wide, sizeof wide);
    std::uint32_t kept = 77;
    EXPECT_FALSE(OSInfo::ReadRegDword(Key(), "Wide", kept));
    EXPECT_EQ(kept, 77u);

    // A number read as text: its bytes, zero-terminated.
    const DWORD number = 0x00434241;  // "ABC"
    Store("Number", REG_DWORD, &number, 4);
    char text[256] = {};
    EXPECT_TRUE(OSInfo::ReadRegString(Key(), "Number", text));
    EXPECT_STREQ(text, "ABC");
}

TEST_F(RegistrySettings, TextLengthLimits) {
    char text[256] = {};
    // Stored without a terminating zero: the same text, terminated.
    Store("NoZero", REG_SZ, "abc", 3);
    EXPECT_TRUE(OSInfo::ReadRegString(Key(), "NoZero", text));
    EXPECT_STREQ(text, "abc");

    const std::string longest(255, 'a');
    Store("Longest", REG_SZ, longest.c_str(), 256);
    EXPECT_TRUE(OSInfo::ReadRegString(Key(), "Longest", text));
    EXPECT_EQ(std::string(text), longest);

    // 256 bytes without a zero leave no room for one; more than 256 bytes do not fit.
    const std::string full(256, 'b');
    Store("Full", REG_BINARY, full.data(), 256);
    std::memset(text, 'x', sizeof text);
    EXPECT_FALSE(OSInfo::ReadRegString(Key(), "Full", text));
    EXPECT_EQ(text[0], 'x');
    const std::string tooLong(300, 'c');
    Store("TooLong", REG_SZ, tooLong.c_str(), 301);
    EXPECT_FALSE(OSInfo::ReadRegString(Key(), "TooLong", text));
    EXPECT_EQ(text[0], 'x');
}

TEST(OsInfo, OnlyTheNtPlatformIdentifierIsTheNtFamily) {
    EXPECT_TRUE(IsNtPlatformId(VER_PLATFORM_WIN32_NT));
    EXPECT_FALSE(IsNtPlatformId(VER_PLATFORM_WIN32_WINDOWS));
    EXPECT_FALSE(IsNtPlatformId(VER_PLATFORM_WIN32s));
    EXPECT_TRUE(OSInfo().IsNT());  // Wine reports the NT family
}

}  // namespace
}  // namespace korvalend
