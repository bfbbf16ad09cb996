/*
 * Replays recorded drives. Each SimulatedDrive indexes its capture's exchanges by command bytes,
 * direction and length, logs every command sent, answers from the matching script and spends the
 * recorded time on the clock. Opening is scripted too: every open attempt, including the one the
 * address query makes, takes the next state from a per-drive list. SimulatedPlatform owns the
 * drives, gives each a root no other drive has, and routes enumeration, address, bus-type and open
 * calls to the drive with that root.
 */
#include "device/sim/simulated_platform.h"

#include <algorithm>

namespace korvalend {
namespace {

class SimulatedConnection final : public DriveConnection {
  public:
    explicit SimulatedConnection(SimulatedDrive& drive) : drive_(&drive) {}
    TransportResult Execute(std::span<const std::uint8_t, kCommandBlockSize> command,
                            std::uint8_t direction, std::span<std::uint8_t> data,
                            std::uint32_t timeoutMilliseconds) override {
        // Holds a raw pointer to a drive the platform owns, so the connection must not outlive
        // that SimulatedPlatform.
        return drive_->Execute(command, direction, data, timeoutMilliseconds);
    }

  private:
    SimulatedDrive* drive_;
};

}  // namespace

SimulatedDrive::SimulatedDrive(DriveCapture capture, Clock& clock)
    : capture_(std::move(capture)), clock_(&clock) {
    for (const RecordedExchange& ex : capture_.exchanges) {
        // Scripts point into capture_.exchanges, so the capture is moved in before indexing and
        // its exchanges must not change afterwards; answers sharing a key keep their recorded
        // order.
        scripts_[Key{ex.command, ex.direction, ex.length}].answers.push_back(&ex);
    }
}

OpenError SimulatedDrive::StateOfOpen(std::size_t k) const {
    // Open k (from 0) gives the first state, then the later ones in order; the last repeats.
    if (k == 0 || capture_.laterOpens.empty()) return capture_.openError;
    // With laterOpens {Busy, None}, open 0 gives openError, open 1 Busy, open 2 None, and open 5
    // None again because k is capped at the list size.
    return capture_.laterOpens[std::min(k, capture_.laterOpens.size()) - 1];
}

OpenError SimulatedDrive::NextOpenState() const {
    return StateOfOpen(openAttempts_);
}

void SimulatedDrive::NoteOpenAttempt(bool opened) {
    // Failed attempts count too, so the next open state moves on either way; openCount_ counts
    // only attempts that gave a connection.
    ++openAttempts_;
    if (opened) ++openCount_;
}

void SimulatedDrive::SetOpenError(OpenError error) {
    // The opens made so far keep their states; every later one gives this one.
    if (openAttempts_ == 0) {
        capture_.openError = error;
        capture_.laterOpens.clear();
        return;
    }
    std::vector<OpenError> later;
    // After 3 attempts this gives {state of open 1, state of open 2, error}, so StateOfOpen(3) and
    // every later open give error, while open 0 keeps openError.
    for (std::size_t k = 1; k < openAttempts_; ++k) later.push_back(StateOfOpen(k));
    later.push_back(error);
    capture_.laterOpens = std::move(later);
}

std::size_t SimulatedDrive::CountSent(std::uint8_t opcode) const {
    return static_cast<std::size_t>(
        std::count_if(log_.begin(), log_.end(),
                      [opcode](const SentCommand& c) { return c.command[0] == opcode; }));
}

TransportResult SimulatedDrive::Execute(std::span<const std::uint8_t, kCommandBlockSize> command,
                                        std::uint8_t direction, std::span<std::uint8_t> data,
                                        std::uint32_t timeoutMilliseconds) {
    SentCommand sent;
    std::copy(command.begin(), command.end(), sent.command.begin());
    sent.direction = direction;
    sent.length = static_cast<std::uint32_t>(data.size());
    if (direction == kDirectionOut) sent.dataOut.assign(data.begin(), data.end());
    log_.push_back(sent);

    TransportResult result;
    // The key is the whole 12-byte block plus direction and length, so the same command with
    // another allocation length finds no script.
    auto it = scripts_.find(Key{sent.command, direction, sent.length});
    if (it == scripts_.end() || it->second.answers.empty()) {
        // An unscripted command spends no time and transfers nothing; it only carries the refusal
        // sense.
        result.sense = MakeFixedSense(SenseTriple{0x05, 0x20, 0x00});
        return result;
    }
    Script& script = it->second;
    const RecordedExchange& answer = *script.answers[script.next];
    // next stops at the last answer, so the final recorded answer repeats for every later call.
    if (script.next + 1 < script.answers.size()) ++script.next;

    // A recorded timeout costs the caller's whole limit, so 5000 ms delays 5.0 s, and the result
    // then stays not completed with no sense.
    const double seconds = answer.timeout ? timeoutMilliseconds / 1000.0 : answer.seconds;
    // The time actually spent, so that a sleep that wakes late counts as the drive's time.
    const std::int64_t before = clock_->Now();
    clock_->Delay(seconds);
    // A clock reporting frequency 0 cannot turn ticks into seconds, so busy time is left
    // unchanged.
    if (clock_->Frequency() > 0) {
        busySeconds_ +=
            static_cast<double>(clock_->Now() - before) / static_cast<double>(clock_->Frequency());
    }
    if (answer.timeout) return result;
    std::size_t copied = 0;
    if (direction == kDirectionIn) {
        // A short buffer truncates the recorded data; a longer one keeps its remaining bytes as
        // they were.
        copied = std::min(data.size(), answer.data.size());
        std::copy_n(answer.data.begin(), copied, data.begin());
    }
    // A recorded count wins; otherwise an in command reports the bytes copied and an out command
    // its full length.
    result.transferred = answer.transferred.value_or(
        direction == kDirectionIn ? static_cast<std::uint32_t>(copied) : sent.length);
    // A recorded sense triple takes precedence over raw sense bytes.
    if (answer.sense) {
        result.sense = MakeFixedSense(*answer.sense);
    } else if (!answer.rawSense.empty()) {
        result.sense = NormalizeSense(answer.rawSense);
    }
    if (answer.failure || !answer.systemError.empty()) {
        // A failure keeps any sense already set but reports no transfer and is never completed.
        result.transferred = 0;
        result.systemError = answer.systemError;
        return result;
    }
    // A drive may report success and still send sense data with key 0.
    result.completed = !answer.sense && TripleOf(result.sense).senseKey == 0;
    return result;
}

SimulatedDrive& SimulatedPlatform::AddDrive(DriveCapture capture) {
    // A third drive added with no root gets /dev/sr2.
    if (capture.root.empty()) capture.root = "/dev/sr" + std::to_string(drives_.size());
    // Two drives under one path could not be told apart: the later one takes a free name.
    for (std::size_t n = 0; Find(capture.root); ++n) capture.root = "/dev/sr" + std::to_string(n);
    // Each drive is its own heap object, so the returned reference and pointers held by
    // connections survive later additions.
    drives_.push_back(std::make_unique<SimulatedDrive>(std::move(capture), *clock_));
    return *drives_.back();
}

SimulatedDrive* SimulatedPlatform::Find(const std::string& root) {
    for (auto& drive : drives_) {
        if (drive->Capture().root == root) return drive.get();
    }
    return nullptr;
}

std::vector<std::string> SimulatedPlatform::EnumerateOpticalDrives() {
    std::vector<std::string> roots;
    for (const auto& drive : drives_) roots.push_back(drive->Capture().root);
    return roots;
}

AddressResult SimulatedPlatform::QueryAddress(const std::string& root) {
    SimulatedDrive* drive = Find(root);
    // An unknown root gives Unavailable with the default address and uses no open state.
    if (!drive) return {};
    // The address query opens the drive, as on a real system: it takes the next open state.
    const OpenError state = drive->NextOpenState();
    // The query's open is never counted as opened, but it uses up one state, which shifts the
    // state the next Open gets.
    drive->NoteOpenAttempt(false);
    if (state != OpenError::None) return {};
    return AddressResult{drive->Capture().addressStatus, drive->Capture().address};
}

std::uint32_t SimulatedPlatform::QueryBusType(const std::string& root) {
    SimulatedDrive* drive = Find(root);
    return drive ? drive->Capture().busType : kBusOther;
}

OpenResult SimulatedPlatform::Open(const std::string& root) {
    SimulatedDrive* drive = Find(root);
    OpenResult result;
    if (!drive) {
        result.error = OpenError::NotFound;
        result.message = root + ": no such device";
        return result;
    }
    const OpenError state = drive->NextOpenState();
    drive->NoteOpenAttempt(state == OpenError::None);
    switch (state) {
        case OpenError::None:
            result.connection = std::make_unique<SimulatedConnection>(*drive);
            return result;
        case OpenError::PermissionDenied:
            result.message = "No permission to open " + root +
                             ": membership of the drive's group is needed to use this drive";
            break;
        case OpenError::Busy:
            result.message = root + ": device busy";
            break;
        // NotFound and Other produce the same message.
        default:
            result.message = root + ": no such device";
            break;
    }
    // Reached only on failure, so a failed result carries the error and message but no connection.
    result.error = state;
    return result;
}

}  // namespace korvalend
