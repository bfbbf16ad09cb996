/*
 * Drives the ASPI manager library, loaded at run time through the Win32Api seam: it checks and
 * loads the library, sends host-adapter and device-type queries, and runs SCSI commands for
 * connections. The queries and Execute do nothing until Load has succeeded; without a loaded
 * module they return empty answers. Each AspiConnection only forwards to the manager's Execute
 * with its stored address, so the manager must outlive its connections. Execute fills one request
 * block kept in the manager, waits on an event or polls, and judges the block's statuses and sense
 * into a result.
 */
#include "device/windows/windows_aspi_manager.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "device/command_outcome.h"

namespace korvalend::win {
namespace {

constexpr const char* kSupportInfoName = "GetASPI32SupportInfo";
constexpr const char* kSendCommandName = "SendASPI32Command";
// The support statuses that SupportStatusMessage gives their own message.
constexpr std::uint8_t kSsOldManager = 0xE1;
constexpr std::uint8_t kSsIllegalMode = 0xE2;
constexpr std::uint8_t kSsNoAspi = 0xE3;
// Polling, when no event can be had, looks at the status this often.
constexpr std::uint32_t kPollMilliseconds = 10;
// Host adapter statuses of a finished request that are no error: none, and a data phase
// shorter or longer than the buffer (a drive answering fewer bytes than asked for).
constexpr std::uint8_t kHaStatusOk = 0x00;
constexpr std::uint8_t kHaStatusDataOverUnderrun = 0x12;

std::string HexByte(std::uint8_t value) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    // Two uppercase hex digits follow 0x, so 0x0A gives "0x0A".
    return std::string("0x") + kDigits[value >> 4] + kDigits[value & 0x0F];
}

std::uint8_t SupportStatus(std::uint32_t supportInfo) {
    // The status is the second-lowest byte of the support word: 0x0000E104 gives 0xE1.
    return static_cast<std::uint8_t>((supportInfo >> 8) & 0xFF);
}

// The status byte, as the manager may write it from another thread.
std::uint8_t ReadStatus(std::uint8_t& status) {
    // A plain read could be kept in a register across the polling loop, whereas the atomic load
    // fetches the byte from memory on every call.
    return std::atomic_ref<std::uint8_t>(status).load();
}

// Holds only the address; all work and all state stay in the manager.
class AspiConnection final : public DriveConnection {
  public:
    AspiConnection(WindowsAspiManager& manager, const DriveAddress& address)
        : manager_(&manager), address_(address) {}
    TransportResult Execute(std::span<const std::uint8_t, kCommandBlockSize> command,
                            std::uint8_t direction, std::span<std::uint8_t> data,
                            std::uint32_t timeoutMilliseconds) override {
        return manager_->Execute(address_, command, direction, data, timeoutMilliseconds);
    }

  private:
    WindowsAspiManager* manager_;
    DriveAddress address_;
};

}  // namespace

AspiMessage SupportStatusMessage(std::uint8_t status) {
    switch (status) {
        case kSsOldManager:
            return {"Old ASPI manager.", "GetASPISupportInfo:"};
        case kSsIllegalMode:
            return {"ASPI for Windows does not support real mode.", "GetASPISupportInfo:"};
        case kSsNoAspi:
            return {"Could not find the ASPI manager.", "GetASPISupportInfo:"};
        default:
            // Any other status that is not success gets the generic text.
            return {"Error initializing ASPI.", "GetASPISupportInfo:"};
    }
}

WindowsAspiManager::WindowsAspiManager(Win32Api& api, std::string libraryName,
                                       AspiMessageFunction showMessage)
    : api_(&api), libraryName_(std::move(libraryName)), showMessage_(std::move(showMessage)) {}

WindowsAspiManager::~WindowsAspiManager() {
    Unload();
}

void WindowsAspiManager::Show(const char* text, const char* caption) {
    // An injected message function takes precedence over the error box.
    if (showMessage_) {
        showMessage_(text, caption);
    } else {
        api_->ShowMessageBox(text, caption, kMessageBoxError);
    }
}

bool WindowsAspiManager::Probe() {
    // Probe shows no messages and leaves nothing loaded: it calls the support function at most
    // once and frees the library on every path.
    Module module = api_->LoadLib(libraryName_.c_str());
    if (!module) return false;
    const auto supportInfo =
        reinterpret_cast<SupportInfoFunction>(api_->ProcAddress(module, kSupportInfoName));
    const auto send = api_->ProcAddress(module, kSendCommandName);
    // Short-circuiting means supportInfo is called only after both entry points are found.
    const bool works = supportInfo && send && SupportStatus(supportInfo()) == kAspiStatusComplete;
    api_->FreeLib(module);
    return works;
}

bool WindowsAspiManager::Load() {
    // A repeated Load first frees any library already held, so only one module is ever kept.
    Unload();
    Module module = api_->LoadLib(libraryName_.c_str());
    if (!module) {
        Show("LoadLibrary:\nWNASPI32.DLL not found.", "Error FS 002");
        return false;
    }
    const auto supportInfo =
        reinterpret_cast<SupportInfoFunction>(api_->ProcAddress(module, kSupportInfoName));
    // Each failure path frees the module before showing its message, and the members stay null, so
    // Loaded() reports false.
    if (!supportInfo) {
        api_->FreeLib(module);
        Show("GetProcAddress:\nGetASPI32SupportInfo not fount.", "Error FS 003");
        return false;
    }
    const auto send =
        reinterpret_cast<SendCommandFunction>(api_->ProcAddress(module, kSendCommandName));
    if (!send) {
        api_->FreeLib(module);
        Show("GetProcAddress:\npfnSendASPI32Command not found.", "Error FS 004");
        return false;
    }
    const std::uint8_t status = SupportStatus(supportInfo());
    if (status != kAspiStatusComplete) {
        api_->FreeLib(module);
        const AspiMessage message = SupportStatusMessage(status);
        Show(message.text, message.caption);
        return false;
    }
    // The members are set only after every check has passed.
    module_ = module;
    supportInfo_ = supportInfo;
    sendCommand_ = send;
    return true;
}

void WindowsAspiManager::Unload() {
    // Resetting all three members means repeated calls, including the destructor's, free the
    // library only once.
    if (module_) api_->FreeLib(module_);
    module_ = nullptr;
    supportInfo_ = nullptr;
    sendCommand_ = nullptr;
}

std::uint8_t WindowsAspiManager::Send(void* request) {
    // Only the low byte of the manager's return is kept as the status. sendCommand_ must be set,
    // which the callers ensure by checking module_ first.
    return static_cast<std::uint8_t>(sendCommand_(request));
}

AspiHostAdapterAnswer WindowsAspiManager::InquireHostAdapter(std::uint8_t adapter) {
    if (!module_) return {};
    // The block starts zeroed, so every field not set below reaches the manager as zero.
    std::array<std::uint8_t, kHaInquirySize> block{};
    block[kSrbCmd] = kScHaInquiry;
    block[kSrbHaId] = adapter;
    Send(block.data());
    // The manager fills the status and count into the block in place, and they are read after the
    // call returns.
    return {ReadStatus(block[kSrbStatus]), block[kHaCount]};
}

AspiDeviceTypeAnswer WindowsAspiManager::QueryDeviceType(std::uint8_t adapter, std::uint8_t target,
                                                         std::uint8_t lun) {
    if (!module_) return {};
    std::array<std::uint8_t, kGetDevTypeSize> block{};
    block[kSrbCmd] = kScGetDevType;
    block[kSrbHaId] = adapter;
    block[kGdevTarget] = target;
    block[kGdevLun] = lun;
    Send(block.data());
    return {ReadStatus(block[kSrbStatus]), block[kGdevDeviceType]};
}

std::unique_ptr<DriveConnection> WindowsAspiManager::Connect(const DriveAddress& address) {
    return std::make_unique<AspiConnection>(*this, address);
}

TransportResult WindowsAspiManager::Execute(
    const DriveAddress& address, std::span<const std::uint8_t, kCommandBlockSize> command,
    std::uint8_t direction, std::span<std::uint8_t> data, std::uint32_t timeoutMilliseconds) {
    // Without a loaded module an empty result is returned and nothing is sent.
    if (!module_) return {};
    const ExecScsiLayout& layout = kNativeExecScsiLayout;
    // Only the native layout's size is used out of the larger member buffer.
    std::span<std::uint8_t> block(execBlock_.bytes.data(), layout.Size());

    ExecScsiRequest request;
    request.adapter = static_cast<std::uint8_t>(address.adapter);
    request.target = static_cast<std::uint8_t>(address.target);
    request.lun = static_cast<std::uint8_t>(address.lun);
    request.command = command;
    request.direction = direction;
    request.transferLength = static_cast<std::uint32_t>(data.size());
    request.buffer = data.empty() || direction == kDirectionNone ? nullptr : data.data();

    // With an event the wait ends as soon as the manager signals completion; if none can be
    // created, the loop below polls instead.
    const Handle event = api_->NewEvent();
    request.event = event;
    FillExecScsiBlock(block, layout, request);
    if (event) {
        // The wait happens only for a pending answer, and its result is not examined because the
        // status byte decides below. The event is closed in both cases.
        if (Send(block.data()) == kAspiStatusPending) api_->WaitFor(event, timeoutMilliseconds);
        api_->Close(event);
    } else {
        // No event: poll the status, within the same time limit rather than for ever.
        Send(block.data());
        // The limit counts sleep time in 10 ms steps: a 35 ms limit allows four sleeps, at 0, 10,
        // 20 and 30, before waited reaches 40.
        for (std::uint32_t waited = 0;
             ReadStatus(block[kSrbStatus]) == kAspiStatusPending && waited < timeoutMilliseconds;
             waited += kPollMilliseconds) {
            api_->SleepFor(kPollMilliseconds);
        }
    }

    // A request the manager finished, with or without error, brings its sense data back; only
    // one it finished without error, whose host adapter and target statuses agree, completed.
    const std::uint8_t status = ReadStatus(block[kSrbStatus]);
    const std::uint8_t adapterStatus = block[layout.HaStat()];
    CommandOutcome outcome;
    // Carried covers both a successful finish and a finish with an error status.
    outcome.carried = status == kAspiStatusComplete || status == kAspiStatusError;
    outcome.scsiStatus = block[layout.TargStat()];
    // Any status other than complete counts as an adapter error, and so does a complete request
    // whose host adapter status is neither none nor over/underrun, such as 0x11.
    outcome.adapterError =
        status != kAspiStatusComplete ||
        (adapterStatus != kHaStatusOk && adapterStatus != kHaStatusDataOverUnderrun);
    // The 16 sense bytes are taken from the layout's sense area of the block.
    outcome.sense = std::span<const std::uint8_t>(block).subspan(layout.SenseArea(), 16);
    // The manager's own words: a request it did not finish, or its host adapter's error (an
    // error status with the target's answer alone is the drive's).
    if (!outcome.carried) {
        outcome.systemWords =
            "the ASPI manager did not finish the command (status " + HexByte(status) + ")";
    } else if (adapterStatus != kHaStatusOk && adapterStatus != kHaStatusDataOverUnderrun) {
        outcome.systemWords =
            "the ASPI manager's host adapter reported status " + HexByte(adapterStatus);
    }
    // The manager tells no count: the length asked for is what a finished command moved.
    outcome.transferred = static_cast<std::uint32_t>(data.size());
    return JudgeCommandOutcome(outcome);
}

}  // namespace korvalend::win
