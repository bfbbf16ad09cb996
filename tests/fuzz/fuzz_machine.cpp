/*
 * Builds the drives of the drive fuzzer. ReadDrives turns four input bytes per drive into a path,
 * address, bus and open result, and FuzzMachine serves these as a platform that lists, addresses
 * and opens them. Each opened drive is a FuzzConnection that passes every command to
 * FuzzMachine::Answer. Answer reads a code byte from the shared answer bytes to choose the reply,
 * and once those bytes run out it gives the built-in drive's usual answer from a SimulatedDrive.
 * All drives share one answer stream and one clock, so the order in which commands reach the
 * drives decides which bytes each one gets.
 */
#include "fuzz_machine.h"

#include <algorithm>
#include <map>

#include "app/core/demo_captures.h"
#include "device/sense_data.h"

namespace korvalend::fuzz {
namespace {

// Holds a pointer back to its machine and the drive's index in drives_, so the machine has to
// outlive every connection it opens.
class FuzzConnection final : public DriveConnection {
  public:
    FuzzConnection(FuzzMachine& machine, std::size_t drive) : machine_(&machine), drive_(drive) {}
    TransportResult Execute(std::span<const std::uint8_t, kCommandBlockSize> command,
                            std::uint8_t direction, std::span<std::uint8_t> data,
                            std::uint32_t timeoutMilliseconds) override {
        return machine_->Answer(drive_, command, direction, data, timeoutMilliseconds);
    }

  private:
    FuzzMachine* machine_;
    std::size_t drive_;
};

// The low three bits of a code byte select one of these eight kinds, so every code reaches a kind;
// bits 3 and 4 are flags for some kinds.
enum AnswerKind : std::uint8_t {
    kUsual,
    kUsualChanged,  // the usual answer with one data byte changed
    kData,          // success with data from the input
    kSense,         // CHECK CONDITION with a key, ASC and ASCQ from the input
    kRawSense,      // sense bytes from the input, in any format
    kFailure,       // the transport failed without sense data (0x10: the system did not carry it)
    kTimeout,       // the transport gave up at its time limit
    kOddCount,      // the usual answer with another byte count
};

// Extra time a command takes: none, 1 ms, 10 ms, 0.3 s, 1 s, 10 s, 60 s, or up to 255 s.
double ExtraSeconds(std::uint8_t code, ByteReader& reader) {
    constexpr double kSeconds[] = {0.0, 0.001, 0.01, 0.3, 1.0, 10.0, 60.0};
    // Codes 0 to 6 index the table; code 7 reads one more byte as whole seconds, so 7 followed by
    // 200 gives 200 s.
    return code < 7 ? kSeconds[code] : static_cast<double>(reader.Byte());
}

// The built-in drives, made once: every run builds up to 17 drives several times over.
const DriveCapture& UsualCapture(const std::string& demo) {
    // The function-local static is built on the first call, so a demo without a capture fails
    // Require once, there, and not for every drive.
    static const auto captures = [] {
        std::map<std::string, DriveCapture, std::less<>> made;
        for (const std::string_view name : DemoNames()) {
            auto capture = DemoCaptures(name);
            Require(capture && !capture->empty(), "a built-in drive", name);
            made.emplace(std::string(name), capture->front());
        }
        return made;
    }();
    // at() throws for a name that is not in the map; ReadDrives only picks names from DemoNames.
    return captures.at(demo);
}

}  // namespace

std::vector<FuzzDriveSetup> ReadDrives(ByteReader& reader) {
    // Taking the byte modulo kMaxFuzzDrives + 1 maps any byte to a count from 0 to kMaxFuzzDrives.
    const std::size_t count = reader.Byte() % (kMaxFuzzDrives + 1);
    const auto demos = DemoNames();
    std::vector<FuzzDriveSetup> drives;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t kind = reader.Byte();
        const std::uint8_t state = reader.Byte();
        const std::uint8_t high = reader.Byte();
        const std::uint8_t low = reader.Byte();
        FuzzDriveSetup d;
        // Bits 0 to 2 of kind choose the demo by modulo, bits 3 and 4 choose the kind of path, and
        // bits 5 to 7 lengthen the long path.
        d.demo = std::string(demos[kind % demos.size()]);
        switch ((kind >> 3) & 3) {
            case 2:  // the same path as the drive before, as two captures of one device give
                // The first drive has no drive before it, so it gets /dev/sr0, the same path the
                // default case would give it.
                d.root = drives.empty() ? "/dev/sr0" : drives.back().root;
                break;
            case 3:  // a long path, near or past what the drive list keeps
                // kind >> 5 runs from 0 to 7, so the run of 'p' is 40 to 61 characters and the
                // whole path is 58 to 79.
                d.root = "/dev/disk/by-path/" + std::string(40 + (kind >> 5) * 3, 'p');
                break;
            default:
                d.root = "/dev/sr" + std::to_string(i);
                break;
        }
        switch (state & 3) {
            case 2:
                d.address.status = AddressStatus::Refused;
                break;
            case 3:
                d.address.status = AddressStatus::Unavailable;
                break;
            default:
                d.address.status = AddressStatus::Known;
                break;
        }
        // Hosts above 15, negative numbers and the whole 16-bit range all occur.
        d.address.address.adapter = (state & 0x80)
                                        ? static_cast<std::int16_t>(high << 8 | low)
                                        : static_cast<std::int16_t>(static_cast<std::int8_t>(high));
        // One byte gives three fields: bit 3 is the path id, bits 4 to 7 the target (0 to 15) and
        // bits 0 to 2 the lun (0 to 7), so 0x5B gives target 5, path 1 and lun 3.
        d.address.address.pathId = static_cast<std::int16_t>((low >> 3) & 1);
        d.address.address.target = static_cast<std::int16_t>(low >> 4);
        d.address.address.lun = static_cast<std::int16_t>(low & 7);
        const std::uint32_t buses[] = {kBusOther, kBusUsb, kBus1394, kBusOther};
        d.bus = buses[(state >> 2) & 3];
        // Bits 4 to 6 of state pick the open result, and four of the eight values open normally.
        constexpr OpenError kOpen[] = {OpenError::None,
                                       OpenError::None,
                                       OpenError::None,
                                       OpenError::None,
                                       OpenError::PermissionDenied,
                                       OpenError::Busy,
                                       OpenError::NotFound,
                                       OpenError::Other};
        d.openError = kOpen[(state >> 4) & 7];
        drives.push_back(std::move(d));
    }
    return drives;
}

FuzzMachine::FuzzMachine(const MachineSetup& setup, Clock& clock)
    : clock_(&clock), answers_(setup.answers) {
    for (const FuzzDriveSetup& d : setup.drives) {
        // Each drive gets its own SimulatedDrive of its demo on the shared clock, which gives its
        // usual answers.
        drives_.push_back(Drive{d, std::make_unique<SimulatedDrive>(UsualCapture(d.demo), clock)});
    }
}

FuzzMachine::~FuzzMachine() = default;

// Returns the first drive with a matching path, so when two drives share a path the later one is
// never found. When index is given, it receives the drive's position.
FuzzMachine::Drive* FuzzMachine::Find(const std::string& root, std::size_t* index) {
    for (std::size_t i = 0; i < drives_.size(); ++i) {
        if (drives_[i].setup.root == root) {
            if (index) *index = i;
            return &drives_[i];
        }
    }
    return nullptr;
}

// Lists every drive's path in setup order, repeated paths included.
std::vector<std::string> FuzzMachine::EnumerateOpticalDrives() {
    std::vector<std::string> roots;
    for (const Drive& d : drives_) roots.push_back(d.setup.root);
    return roots;
}

AddressResult FuzzMachine::QueryAddress(const std::string& root) {
    const Drive* d = Find(root);
    // An unknown path gets a default-constructed AddressResult.
    return d ? d->setup.address : AddressResult{};
}

std::uint32_t FuzzMachine::QueryBusType(const std::string& root) {
    const Drive* d = Find(root);
    return d ? d->setup.bus : kBusOther;
}

OpenResult FuzzMachine::Open(const std::string& root) {
    std::size_t index = 0;
    const Drive* d = Find(root, &index);
    OpenResult result;
    if (!d) {
        result.error = OpenError::NotFound;
        result.message = root + ": no such device";
    } else if (d->setup.openError != OpenError::None) {
        result.error = d->setup.openError;
        result.message = root + ": cannot be opened";
    } else {
        result.connection = std::make_unique<FuzzConnection>(*this, index);
    }
    return result;
}

TransportResult FuzzMachine::Answer(std::size_t drive,
                                    std::span<const std::uint8_t, kCommandBlockSize> command,
                                    std::uint8_t direction, std::span<std::uint8_t> data,
                                    std::uint32_t timeoutMilliseconds) {
    SimulatedDrive& usual = *drives_.at(drive).usual;
    // Once the answer bytes are spent, every command gets the built-in drive's usual answer with
    // no extra time.
    if (answers_.Exhausted()) return usual.Execute(command, direction, data, timeoutMilliseconds);

    const std::uint8_t code = answers_.Byte();
    // The extra time passes before the kind is chosen, so it comes before every kind of answer.
    clock_->Delay(ExtraSeconds(code >> 5, answers_));
    TransportResult result;
    switch (static_cast<AnswerKind>(code & 7)) {
        case kUsual:
            return usual.Execute(command, direction, data, timeoutMilliseconds);
        case kUsualChanged: {
            result = usual.Execute(command, direction, data, timeoutMilliseconds);
            const std::size_t at = answers_.Word();
            const std::uint8_t value = answers_.Byte();
            // The position is taken modulo the buffer size, so 300 on a 96-byte buffer changes
            // byte 12. Transfers out, or into an empty buffer, still read both values but change
            // nothing.
            if (direction == kDirectionIn && !data.empty()) data[at % data.size()] = value;
            return result;
        }
        case kData: {
            // A length byte of 255 reads a Word as the length, so longer data can be given.
            std::size_t length = answers_.Byte();
            if (length == 255) length = answers_.Word();
            const auto bytes = answers_.Bytes(length);
            std::size_t copied = 0;
            if (direction == kDirectionIn) {
                copied = std::min(bytes.size(), data.size());
                std::copy_n(bytes.begin(), copied, data.begin());
            }
            result.completed = true;
            // Only as much data as the buffer holds is copied in; for other directions the whole
            // buffer counts as transferred.
            result.transferred =
                static_cast<std::uint32_t>(direction == kDirectionIn ? copied : data.size());
            return result;
        }
        case kSense: {
            const std::uint8_t key = answers_.Byte();
            const std::uint8_t asc = answers_.Byte();
            const std::uint8_t ascq = answers_.Byte();
            result.sense = MakeFixedSense(SenseTriple{key, asc, ascq});
            return result;
        }
        case kRawSense: {
            // Up to kSenseBufferSize raw bytes go through NormalizeSense, and bit 3 of the code
            // decides whether the command counts as completed.
            const auto raw = answers_.Bytes(answers_.Byte() % (kSenseBufferSize + 1));
            result.sense = NormalizeSense(raw);
            result.completed = (code & 0x08) != 0;
            return result;
        }
        case kFailure:
            // Bit 3 makes a failed transport report a transferred count read from the input.
            result.transferred = (code & 0x08) ? answers_.Word() : 0;
            // Not carried at all, in the system's words: a drive pulled out.
            if (code & 0x10) result.systemError = "SG_IO failed: No such device";
            return result;
        case kTimeout:
            // The clock moves on by the caller's whole time limit, converted from milliseconds to
            // seconds, before an otherwise empty result returns.
            clock_->Delay(timeoutMilliseconds / 1000.0);
            return result;
        case kOddCount:
            result = usual.Execute(command, direction, data, timeoutMilliseconds);
            // The data stays as the usual drive left it, but the reported count is any word from
            // the input, larger or smaller than the buffer.
            result.transferred = answers_.Word();
            return result;
    }
    return result;
}

}  // namespace korvalend::fuzz
