// The ASPI manager's loading, messages and request blocks, with entry points of the test's own
// behind the stand-in for the system's library calls.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "device/windows/le_bytes.h"
#include "device/windows/windows_aspi_manager.h"
#include "windows/support/fake_win32_api.h"

namespace korvalend {
namespace {

using test::FakeWin32Api;
using win::GetLE;

// The manager's entry points for these tests.
struct Manager {
    // As the cases below show, the byte above the lowest decides the outcome (0x01 works, 0xE1
    // means an old manager), and a lowest byte of 0 means no adapters. So this default is a
    // working manager with one adapter.
    static inline std::uint32_t supportInfo = 0x0101;
    // One copy of every block passed to Send, in the order sent.
    static inline std::vector<std::vector<std::uint8_t>> requests;
    // Bytes copied for blocks whose first byte is neither 0 nor 1. Reset makes it the native
    // execute layout's size.
    static inline std::size_t requestSize = 0;
    // When set, it may write into the block and returns the call's status. When empty, Send
    // returns 0x01.
    static inline std::function<std::uint32_t(std::uint8_t*)> answer;

    static std::uint32_t GetSupportInfo() { return supportInfo; }
    // The first byte selects the request: 0 copies 60 bytes, 1 copies 12, anything else copies
    // requestSize. The copy is taken before `answer` runs, so `requests` holds what the manager
    // sent, not what was written back.
    static std::uint32_t Send(void* request) {
        auto* block = static_cast<std::uint8_t*>(request);
        const std::size_t size = block[0] == 0 ? 60 : block[0] == 1 ? 12 : requestSize;
        requests.emplace_back(block, block + size);
        return answer ? answer(block) : 0x01;
    }
    // These members are static and outlive each test object, so SetUp calls Reset to drop the
    // previous test's settings and records.
    static void Reset() {
        supportInfo = 0x0101;
        requests.clear();
        requestSize = win::kNativeExecScsiLayout.Size();
        answer = nullptr;
    }
};

// Turns a static member function into the Procedure type that the api hands out. The manager must
// call it back through the matching signature.
win::Procedure Entry(auto function) {
    return reinterpret_cast<win::Procedure>(function);
}

class AspiManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Manager::Reset();
        // Registers a library named "WNASPI32" whose two entry points are this file's static
        // functions.
        api.libraries["WNASPI32"] = {{"GetASPI32SupportInfo", Entry(&Manager::GetSupportInfo)},
                                     {"SendASPI32Command", Entry(&Manager::Send)}};
    }
    FakeWin32Api api;
};

TEST_F(AspiManagerTest, ProbeIsSilentAndKeepsNothingLoaded) {
    struct Case {
        const char* name;
        std::function<void(FakeWin32Api&)> change;
        bool works;
    };
    const Case cases[] = {
        {"working", [](FakeWin32Api&) {}, true},
        {"no library", [](FakeWin32Api& a) { a.libraries.clear(); }, false},
        {"no GetASPI32SupportInfo",
         [](FakeWin32Api& a) { a.libraries["WNASPI32"].erase("GetASPI32SupportInfo"); }, false},
        {"no SendASPI32Command",
         [](FakeWin32Api& a) { a.libraries["WNASPI32"].erase("SendASPI32Command"); }, false},
        {"old manager", [](FakeWin32Api&) { Manager::supportInfo = 0xE101; }, false},
        {"no adapters but working", [](FakeWin32Api&) { Manager::supportInfo = 0x0100; }, true},
    };
    // The api is replaced and SetUp rerun, so each case starts from the complete library before
    // its change removes a part or alters the status.
    for (const Case& c : cases) {
        api = FakeWin32Api();
        SetUp();
        c.change(api);
        win::WindowsAspiManager manager(api);
        EXPECT_EQ(manager.Probe(), c.works) << c.name;
        EXPECT_FALSE(manager.Loaded()) << c.name;
        EXPECT_TRUE(api.boxes.empty()) << c.name;
        // Equal load and free counts mean Probe releases the library on success as well as on
        // failure.
        EXPECT_EQ(api.librariesLoaded, api.librariesFreed) << c.name;
    }
}

TEST_F(AspiManagerTest, EachLoadFailureShowsItsBoxAndReleasesTheLibrary) {
    struct Case {
        std::function<void(FakeWin32Api&)> change;
        const char* text;
        const char* caption;
    };
    const Case cases[] = {
        {[](FakeWin32Api& a) { a.libraries.clear(); }, "LoadLibrary:\nWNASPI32.DLL not found.",
         "Error FS 002"},
        {[](FakeWin32Api& a) { a.libraries["WNASPI32"].erase("GetASPI32SupportInfo"); },
         "GetProcAddress:\nGetASPI32SupportInfo not fount.", "Error FS 003"},
        {[](FakeWin32Api& a) { a.libraries["WNASPI32"].erase("SendASPI32Command"); },
         "GetProcAddress:\npfnSendASPI32Command not found.", "Error FS 004"},
        {[](FakeWin32Api&) { Manager::supportInfo = 0xE100; }, "Old ASPI manager.",
         "GetASPISupportInfo:"},
        {[](FakeWin32Api&) { Manager::supportInfo = 0xE200; },
         "ASPI for Windows does not support real mode.", "GetASPISupportInfo:"},
        {[](FakeWin32Api&) { Manager::supportInfo = 0xE300; }, "Could not find the ASPI manager.",
         "GetASPISupportInfo:"},
        {[](FakeWin32Api&) { Manager::supportInfo = 0x0000; }, "Error initializing ASPI.",
         "GetASPISupportInfo:"},
        {[](FakeWin32Api&) { Manager::supportInfo = 0x8002; }, "Error initializing ASPI.",
         "GetASPISupportInfo:"},
    };
    // Each case rebuilds the api, so the box list holds only this case's single box.
    for (const Case& c : cases) {
        api = FakeWin32Api();
        SetUp();
        c.change(api);
        win::WindowsAspiManager manager(api);
        EXPECT_FALSE(manager.Load()) << c.text;
        EXPECT_FALSE(manager.Loaded());
        ASSERT_EQ(api.boxes.size(), 1u) << c.text;
        EXPECT_EQ(api.boxes[0].text, c.text);
        EXPECT_EQ(api.boxes[0].caption, c.caption);
        // 0x10 is MB_ICONERROR, the stop icon, with the default OK button.
        EXPECT_EQ(api.boxes[0].style, 0x10u);
        EXPECT_EQ(api.librariesLoaded, api.librariesFreed) << c.text;
    }
}

// When a message function is given, the failure goes to it in place of a message box.
TEST_F(AspiManagerTest, AGivenMessageFunctionReplacesTheBox) {
    api.libraries.clear();
    std::vector<std::string> shown;
    win::WindowsAspiManager manager(
        api, "WNASPI32",
        [&](const std::string& t, const std::string& c) { shown.push_back(c + "|" + t); });
    EXPECT_FALSE(manager.Load());
    EXPECT_TRUE(api.boxes.empty());
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Error FS 002|LoadLibrary:\nWNASPI32.DLL not found."}));
}

// A successful Load keeps the library until Unload. A second Unload frees nothing more.
TEST_F(AspiManagerTest, ALoadedManagerIsKeptUntilUnload) {
    win::WindowsAspiManager manager(api);
    ASSERT_TRUE(manager.Load());
    EXPECT_TRUE(api.boxes.empty());
    EXPECT_EQ(api.librariesFreed, 0);
    manager.Unload();
    EXPECT_EQ(api.librariesFreed, 1);
    manager.Unload();
    EXPECT_EQ(api.librariesFreed, 1);
}

TEST_F(AspiManagerTest, InquiryAndDeviceTypeRequests) {
    win::WindowsAspiManager manager(api);
    ASSERT_TRUE(manager.Load());
    // Sets status byte 1 to 0x01 in both replies, with adapter count 3 for a host adapter inquiry
    // and device type 5 for a type query.
    Manager::answer = [](std::uint8_t* b) -> std::uint32_t {
        b[1] = 0x01;
        if (b[0] == 0) b[8] = 3;   // HA_Count
        if (b[0] == 1) b[10] = 5;  // SRB_DeviceType
        return 0x01;
    };
    const AspiHostAdapterAnswer ha = manager.InquireHostAdapter(2);
    EXPECT_EQ(ha.status, 0x01);
    EXPECT_EQ(ha.adapterCount, 3);
    // Byte 0 (command 0) and byte 1 (status) are still zero because the copy precedes `answer`.
    // Byte 2 carries the adapter number 2, and every other byte of the 60 is zero.
    std::vector<std::uint8_t> expected(60, 0);
    expected[2] = 2;
    EXPECT_EQ(Manager::requests.back(), expected);

    const AspiDeviceTypeAnswer type = manager.QueryDeviceType(1, 6, 7);
    EXPECT_EQ(type.status, 0x01);
    EXPECT_EQ(type.deviceType, 5);
    // Command 1 puts adapter 1 at byte 2, target 6 at byte 8 and LUN 7 at byte 9, within a 12-byte
    // block.
    EXPECT_EQ(Manager::requests.back(),
              (std::vector<std::uint8_t>{1, 0, 1, 0, 0, 0, 0, 0, 6, 7, 0, 0}));
}

// Offsets of SRB_ExecSCSICmd written out as numbers.
TEST(AspiRequestBlock, ExecuteRequestFieldsForEachDirectionAndWidth) {
    // Per pointer width: the sense length byte, the post-procedure pointer, the CDB start and the
    // block size. For example, 32-bit gives 20, 24, 48 and 80, while 64-bit gives 24, 28, 56 and
    // 88.
    struct Layout {
        const win::ExecScsiLayout* layout;
        std::size_t pointerWidth, senseLen, postProc, cdb, size;
    };
    const Layout layouts[] = {{&win::kExecScsiLayout32, 4, 20, 24, 48, 80},
                              {&win::kExecScsiLayout64, 8, 24, 28, 56, 88}};
    const CommandBlock command{0x51, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    std::array<std::uint8_t, 256> data{};
    const void* event = reinterpret_cast<const void*>(0x1234);
    for (const Layout& l : layouts) {
        for (const std::uint8_t direction : {kDirectionIn, kDirectionOut, kDirectionNone}) {
            for (const bool withEvent : {false, true}) {
                // Four bytes of 0xEE past the block's size show whether the fill writes beyond it.
                std::vector<std::uint8_t> block(l.size + 4, 0xEE);
                win::ExecScsiRequest request;
                request.adapter = 1;
                request.target = 2;
                request.lun = 3;
                request.command = command;
                request.direction = direction;
                request.transferLength = direction == kDirectionNone ? 0 : 256;
                request.buffer = direction == kDirectionNone ? nullptr : data.data();
                request.event = withEvent ? event : nullptr;
                win::FillExecScsiBlock(block, *l.layout, request);
                // Direction flags: in 0x08, out 0x10, none 0. An event adds 0x40.
                const std::uint8_t flags = direction == kDirectionIn    ? 0x08
                                           : direction == kDirectionOut ? 0x10
                                                                        : 0x00;
                // The fixed part: command code 2, status 0, adapter at byte 2, flags at byte 3,
                // four zero bytes, target at byte 8, LUN at byte 9, transfer length at 12 and the
                // buffer pointer at 16.
                EXPECT_EQ(block[0], 2);
                EXPECT_EQ(block[1], 0);
                EXPECT_EQ(block[2], 1);
                EXPECT_EQ(block[3], flags | (withEvent ? 0x40 : 0));
                EXPECT_EQ(GetLE(block, 4, 4), 0u);
                EXPECT_EQ(block[8], 2);
                EXPECT_EQ(block[9], 3);
                EXPECT_EQ(GetLE(block, 12, 4), request.transferLength);
                // A 32-bit layout keeps only the low 32 bits of the address. A 64-bit layout keeps
                // all of them.
                const std::uint64_t mask = l.pointerWidth == 8 ? ~0ull : 0xFFFFFFFFull;
                EXPECT_EQ(GetLE(block, 16, l.pointerWidth),
                          reinterpret_cast<std::uintptr_t>(request.buffer) & mask);
                // A sense length of 14, then a CDB length of 12 in the next byte.
                EXPECT_EQ(block[l.senseLen], 14);
                EXPECT_EQ(block[l.senseLen + 1], 12);
                EXPECT_EQ(GetLE(block, l.postProc, l.pointerWidth), withEvent ? 0x1234u : 0u);
                EXPECT_TRUE(std::equal(command.begin(), command.end(), block.begin() + l.cdb));
                // Everything after the 12 CDB bytes up to the block's size, including the sense
                // area, must be zero.
                EXPECT_TRUE(std::all_of(block.begin() + l.cdb + 12, block.begin() + l.size,
                                        [](std::uint8_t b) { return b == 0; }));
                EXPECT_EQ(block[l.size], 0xEE);
            }
        }
    }
}

TEST_F(AspiManagerTest, APendingCommandIsWaitedForOnItsEvent) {
    win::WindowsAspiManager manager(api);
    ASSERT_TRUE(manager.Load());
    const win::ExecScsiLayout& l = win::kNativeExecScsiLayout;
    // Returns 0 (pending) yet already writes the done status into byte 1, so after the one wait on
    // the event the manager reads the command as finished.
    Manager::answer = [&](std::uint8_t* b) -> std::uint32_t {
        b[1] = 0x01;
        return 0x00;  // pending; done by the time the event is waited for
    };
    std::array<std::uint8_t, 96> data{};
    const CommandBlock inquiry{0x12, 0, 0, 0, 96};
    auto connection = manager.Connect(DriveAddress{1, 0, 4, 0});
    const TransportResult result = connection->Execute(inquiry, kDirectionIn, data, 108000);
    EXPECT_TRUE(result.completed);
    // With no residue reported, the whole data span asked for counts as transferred.
    EXPECT_EQ(result.transferred, 96u);  // the length asked for
    // One wait, given the very time limit passed to Execute. The event is closed once afterwards.
    EXPECT_EQ(api.waits, (std::vector<std::uint32_t>{108000}));
    EXPECT_EQ(api.eventsClosed, 1);
    const auto& sent = Manager::requests.back();
    EXPECT_EQ(sent[3], 0x08 | 0x40);
    // The post-procedure field holds the event handle that the api created.
    EXPECT_EQ(GetLE(sent, l.PostProc(), l.pointerSize),
              reinterpret_cast<std::uintptr_t>(FakeWin32Api::EventHandle()));
    // The address's first field reaches byte 2 and its third field reaches byte 8.
    EXPECT_EQ(sent[2], 1);
    EXPECT_EQ(sent[8], 4);
}

TEST_F(AspiManagerTest, OutcomesOfACommand) {
    win::WindowsAspiManager manager(api);
    ASSERT_TRUE(manager.Load());
    const win::ExecScsiLayout& l = win::kNativeExecScsiLayout;
    auto connection = manager.Connect(DriveAddress{0, 0, 0, 0});
    const CommandBlock tur{};

    // Done at once: no wait.
    Manager::answer = [](std::uint8_t* b) -> std::uint32_t { return b[1] = 0x01; };
    EXPECT_TRUE(connection->Execute(tur, kDirectionNone, {}, 108000).completed);
    EXPECT_TRUE(api.waits.empty());

    // An error with sense data: the sense area comes back.
    Manager::answer = [&](std::uint8_t* b) -> std::uint32_t {
        b[1] = 0x04;
        b[l.SenseArea()] = 0x70;
        b[l.SenseArea() + 2] = 0x02;
        b[l.SenseArea() + 12] = 0x3A;
        b[l.SenseArea() + 13] = 0x01;
        return 0x04;
    };
    TransportResult failed = connection->Execute(tur, kDirectionNone, {}, 108000);
    EXPECT_FALSE(failed.completed);
    EXPECT_EQ(failed.transferred, 0u);
    EXPECT_EQ(failed.sense[2], 0x02);
    EXPECT_EQ(failed.sense[12], 0x3A);
    EXPECT_EQ(failed.sense[13], 0x01);

    // Still pending when the wait ends: a failure.
    Manager::answer = [](std::uint8_t*) -> std::uint32_t { return 0x00; };
    EXPECT_FALSE(connection->Execute(tur, kDirectionNone, {}, 108000).completed);
}

// The request's status, the host adapter's and the target's all have their say, as on every
// transport: a CHECK CONDITION without sense or an adapter error is no success.
TEST_F(AspiManagerTest, OnlyAFinishedRequestWithGoodStatusesCompletes) {
    // Each case sets the request status (byte 1), the host adapter and target statuses, and
    // optionally a sense key. `keyHandedOn` is the key the result must carry: a key from an
    // unfinished request ("aborted") is not handed on.
    struct Case {
        const char* name;
        std::uint8_t srbStatus, haStat, targStat, senseKey;
        bool completed;
        std::uint8_t keyHandedOn;
        const char* systemError = "";  // the manager's words when it did not carry the command
    };
    const Case cases[] = {
        {"finished", 0x01, 0x00, 0x00, 0, true, 0},
        {"finished, short data phase", 0x01, 0x12, 0x00, 0, true, 0},
        {"finished, yet check condition with empty sense", 0x01, 0x00, 0x02, 0, false, 0},
        {"finished, yet busy", 0x01, 0x00, 0x08, 0, false, 0},
        {"finished, yet selection time-out", 0x01, 0x11, 0x00, 0, false, 0,
         "the ASPI manager's host adapter reported status 0x11"},
        {"finished, yet bus reset", 0x01, 0x0E, 0x00, 0, false, 0,
         "the ASPI manager's host adapter reported status 0x0E"},
        {"finished, yet a sense key", 0x01, 0x00, 0x00, 0x03, false, 0x03},
        {"error with sense", 0x04, 0x00, 0x02, 0x02, false, 0x02},
        {"error without sense", 0x04, 0x00, 0x02, 0, false, 0},
        {"error, statuses good", 0x04, 0x00, 0x00, 0, false, 0},
        {"aborted", 0x02, 0x00, 0x00, 0x02, false, 0,
         "the ASPI manager did not finish the command (status 0x02)"},
        {"no device", 0x82, 0x00, 0x00, 0, false, 0,
         "the ASPI manager did not finish the command (status 0x82)"},
    };
    win::WindowsAspiManager manager(api);
    ASSERT_TRUE(manager.Load());
    const win::ExecScsiLayout& l = win::kNativeExecScsiLayout;
    auto connection = manager.Connect(DriveAddress{0, 0, 0, 0});
    std::array<std::uint8_t, 96> data{};
    const CommandBlock inquiry{0x12, 0, 0, 0, 96};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Captures `c` by reference. It stays valid because Execute runs within the same
        // iteration.
        Manager::answer = [&](std::uint8_t* b) -> std::uint32_t {
            b[l.HaStat()] = c.haStat;
            b[l.TargStat()] = c.targStat;
            if (c.senseKey) {
                b[l.SenseArea()] = 0x70;
                b[l.SenseArea() + 2] = c.senseKey;
            }
            // The request status is both written into the block and returned, so the immediate
            // reply and the status byte agree.
            return b[1] = c.srbStatus;
        };
        const TransportResult result = connection->Execute(inquiry, kDirectionIn, data, 108000);
        EXPECT_EQ(result.completed, c.completed);
        // Data counts as transferred only when the command completed, for example 96 bytes for a
        // finished inquiry and 0 otherwise.
        EXPECT_EQ(result.transferred, c.completed ? 96u : 0u);
        EXPECT_EQ(result.sense[2], c.keyHandedOn);
        EXPECT_EQ(result.systemError, c.systemError);
    }
}

TEST_F(AspiManagerTest, WithoutAnEventTheStatusIsPolledWithinTheTimeLimit) {
    // With event creation failing, the manager has no event to wait on and must poll the status
    // itself.
    api.eventsFail = true;
    win::WindowsAspiManager manager(api);
    ASSERT_TRUE(manager.Load());
    auto connection = manager.Connect(DriveAddress{0, 0, 0, 0});
    const CommandBlock tur{};
    Manager::answer = [](std::uint8_t*) -> std::uint32_t { return 0x00; };  // never completes
    EXPECT_FALSE(connection->Execute(tur, kDirectionNone, {}, 108000).completed);
    // The sleeps add up to the full limit of 108000 before the pending command counts as failed.
    EXPECT_EQ(api.slept, 108000u);
    EXPECT_EQ(Manager::requests.back()[3] & 0x40, 0);  // no event asked for

    api.slept = 0;
    Manager::answer = [](std::uint8_t* b) -> std::uint32_t { return b[1] = 0x01; };
    EXPECT_TRUE(connection->Execute(tur, kDirectionNone, {}, 108000).completed);
    // A command finished at once needs no sleep at all.
    EXPECT_EQ(api.slept, 0u);
}

// Before Load, Execute fails, a host adapter inquiry reports status 0, and no block ever reaches
// Send.
TEST_F(AspiManagerTest, NothingIsSentWithoutALoadedManager) {
    win::WindowsAspiManager manager(api);
    auto connection = manager.Connect(DriveAddress{0, 0, 0, 0});
    EXPECT_FALSE(connection->Execute(CommandBlock{}, kDirectionNone, {}, 108000).completed);
    EXPECT_EQ(manager.InquireHostAdapter(0).status, 0);
    EXPECT_TRUE(Manager::requests.empty());
}

}  // namespace
}  // namespace korvalend
