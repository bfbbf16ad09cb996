#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "device/aspi_manager.h"
#include "device/clock.h"
#include "device/drive_probe.h"
#include "device/drive_record.h"
#include "device/hi_timer.h"
#include "device/sense_data.h"
#include "device/transport.h"
#include "sysinfo/os_info.h"

namespace korvalend {

inline constexpr std::uint32_t kTransferBufferSize = 81920;
inline constexpr std::uint32_t kCommandTimeoutMs = 108000;
inline constexpr int kApplicationTag = 32767;

// Outcome of the last command that was actually sent.
struct LastCommandRecord {
    SenseTriple senseTriple;
    double elapsedSeconds = 0.0;
    std::uint32_t transferred = 0;
    bool timedOut = false;
};

// Why the last SelectDrive could not open its drive.
struct OpenFailure {
    OpenError error = OpenError::None;
    std::string root;
    std::string message;
};

// Commands the system refused or failed to carry to one drive of the list (not the drive's own
// answers), and opens of it that failed once discovery had found it.
struct SystemFailures {
    std::uint32_t count = 0;
    std::string words;                      // what the system said, the last time
    OpenError openError = OpenError::None;  // the last failure was an open that gave this
};

// The one object through which the program reaches optical drives. It owns the drive list,
// the two transfer buffers and the current drive; every command goes through ExecuteCommand.
class AtapiDevice {
  public:
    // Runs drive discovery on the platform's drives; may take long.
    // osInfo tells the system's family; tests pass one to choose the other family's roads.
    // This constructor belongs to the command layer (mmc/mmc_drive_probe.cpp), which supplies
    // the questions discovery puts to the drives; it is the one the programs use.
    explicit AtapiDevice(DevicePlatform& platform, Clock& clock = SystemClock(),
                         int applicationTag = kApplicationTag, OSInfo osInfo = OSInfo());
    // The same with the probe given: the device layer's own constructor.
    AtapiDevice(const DriveProbe& probe, DevicePlatform& platform, Clock& clock, int applicationTag,
                OSInfo osInfo);
    ~AtapiDevice();
    AtapiDevice(const AtapiDevice&) = delete;
    AtapiDevice& operator=(const AtapiDevice&) = delete;

    // --- Drive list and selection ---
    std::uint16_t DriveCount() const { return driveCount_; }
    const DriveRecord* GetDriveRecord(unsigned index) const;
    bool SelectDrive(std::int16_t index);
    void CloseDrive();
    std::int16_t CurrentIndex() const { return currentIndex_; }
    bool HasOpenDrive() const { return connection_ != nullptr; }
    const OpenFailure& LastOpenFailure() const { return lastOpenFailure_; }

    // --- Buffers ---
    std::span<const std::uint8_t> DataInBuffer() const;
    std::span<std::uint8_t> DataOutBuffer();
    std::uint32_t ReadBE32(std::uint32_t offset) const;
    std::uint16_t ReadBE16(std::uint32_t offset) const;
    void WriteBE32(std::uint32_t offset, std::uint32_t value);

    // --- Transport ---
    bool ExecuteCommand(std::span<const std::uint8_t, kCommandBlockSize> commandBlock,
                        std::uint8_t direction, std::uint32_t transferLength);
    const LastCommandRecord& LastCommand() const { return lastCommand_; }
    // The system's words the last time it refused to carry a command; empty when it never did.
    const std::string& TransportError() const { return transportError_; }
    // What the system failed to carry to the drive of a list entry so far; none for an index
    // outside the list.
    const SystemFailures& SystemFailuresOf(unsigned index) const;
    // Answers that say the disc was changed or taken out since the command before: a unit
    // attention of a medium change (ASC 28h) or removal (3Ah), or medium not present for a
    // command other than TEST UNIT READY. How many so far, and the last one.
    std::uint32_t MediumChangeCount() const { return mediumChanges_; }
    SenseTriple LastMediumChange() const { return lastMediumChange_; }
    // True for the operation codes (and vendor blocks) of the command set; nothing else is sent.
    static bool IsPermittedCommand(std::span<const std::uint8_t, kCommandBlockSize> commandBlock);

    // --- Unit-ready wait and sense texts ---
    bool WaitUnitReady(std::int32_t limitSeconds);
    bool SenseIs(std::uint8_t key, std::uint8_t asc) const;
    std::string SenseCode() const;
    std::string SenseText() const;

    // --- Command set ---
    bool TestUnitReady();
    bool Inquiry(unsigned cmdDt, unsigned evpd, unsigned pageCode, unsigned allocationLength,
                 unsigned control);
    bool ReadFormatCapacities(std::uint32_t allocationLength, unsigned control);
    bool ReadTocPmaAtip(unsigned msf, unsigned format, unsigned trackSessionNumber,
                        std::uint32_t allocationLength, unsigned control);
    bool GetConfiguration(unsigned requestType, unsigned startingFeature,
                          std::uint32_t allocationLength, unsigned control);
    bool ReadDiscInformation(std::uint32_t allocationLength, unsigned control);
    bool ModeSense10(unsigned dbd, unsigned pageControl, unsigned pageCode,
                     std::uint32_t allocationLength, unsigned control);
    bool GetPerformance(unsigned dataType, std::uint32_t startingLba, unsigned maxDescriptors,
                        unsigned type, unsigned control, std::uint32_t transferLength);
    bool ReadDvdStructure(std::uint32_t address, unsigned layer, unsigned format,
                          std::uint32_t allocationLength, unsigned agid, unsigned control);
    bool SetStreaming(std::uint32_t parameterListLength, unsigned control);
    bool SetCdSpeed(unsigned rotationControl, unsigned readSpeed, unsigned writeSpeed,
                    unsigned control);
    bool VendorReadMediaId();
    bool VendorProbe();

    // --- Classification ---
    DriveType GetDriveType();
    DiscType GetDiscType();
    const char* GetDriveTypeName();
    const char* GetDiscTypeName();
    bool StoreDriveType(unsigned index);
    bool CanWriteCdR();

    // --- Identification, capacity and speeds ---
    std::uint32_t GetAtipTime(bool leadIn);
    char* ReadDvdPlusMakerId(std::span<char> out);
    char* ReadDvdPlusMediaTypeId(std::span<char> out);
    char* ReadDvdMinusMakerId(std::span<char> out);
    std::uint32_t GetDiscCapacity();
    std::uint16_t GetCurrentWriteSpeed();
    std::uint16_t GetCurrentReadSpeed();
    double GetMaxWriteSpeed();
    bool SetMaxStreaming();

    // --- Maker tables ---
    const char* FindDiscMaker(DiscType discType);

    Clock& GetClock() { return *clock_; }
    const OSInfo& GetOSInfo() const { return osInfo_; }
    // A working ASPI manager was found at construction; commands go through it.
    bool AspiPresent() const { return aspiPresent_; }
    bool UsesAspi() const { return useAspi_; }

  private:
    void DiscoverDrives();
    void EnumeratePassThroughDrives();
    void ScanAspiDrives();
    void UnloadAspi();
    void SortDrives();
    bool IdentifyDrive();
    bool Send(const CommandBlock& block, std::uint8_t direction, std::uint32_t length);
    void NoteSystemFailure(std::int16_t index, const std::string& words, OpenError openError);

    const DriveProbe* probe_;
    DevicePlatform* platform_;
    AspiManager* aspi_ = nullptr;  // the platform's manager, loaded while aspiLoaded_
    bool aspiLoaded_ = false;
    Clock* clock_;
    int applicationTag_;
    HiTimer waitTimer_;
    HiTimer commandTimer_;
    OSInfo osInfo_;
    std::uint16_t driveCount_ = 0;
    std::int16_t currentIndex_ = -1;
    // Identity of the current drive; the staging area of discovery.
    std::array<char, 9> vendor_{};
    std::array<char, 17> product_{};
    std::array<char, 5> revision_{};
    std::array<char, 17> vendorSpecific_{};
    std::array<DriveRecord, kMaxDrives> drives_{};
    std::uint32_t commandTimeout_ = kCommandTimeoutMs;
    std::int16_t adapter_ = -1;
    std::int16_t target_ = -1;
    std::int16_t lun_ = -1;
    std::int16_t pathId_ = -1;
    std::unique_ptr<DriveConnection> connection_;
    std::unique_ptr<std::uint8_t[]> dataIn_;
    std::uint32_t dataInLength_ = 0;
    std::unique_ptr<std::uint8_t[]> dataOut_;
    std::uint32_t dataOutLength_ = 0;
    bool useAspi_ = false;
    bool aspiPresent_ = false;
    LastCommandRecord lastCommand_;
    OpenFailure lastOpenFailure_;
    std::string transportError_;
    std::array<SystemFailures, kMaxDrives> systemFailures_{};
    std::uint32_t mediumChanges_ = 0;
    SenseTriple lastMediumChange_;
};

}  // namespace korvalend
