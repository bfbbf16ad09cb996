/*
 * Sends one command to a drive through the SCSI pass-through direct control call on an open device
 * file and turns the answer into a transport result. Execute fills the member block from the
 * stored path and target numbers using the given layout, and passes that same block as both input
 * and output of the call. It then reads the answer back from the block and hands status, sense and
 * count to JudgeCommandOutcome. The connection owns the device handle and closes it in its
 * destructor.
 */
#include "device/windows/pass_through_connection.h"

#include <algorithm>
#include <utility>

#include "device/command_outcome.h"

namespace korvalend::win {

PassThroughConnection::PassThroughConnection(Win32Api& api, Handle device, std::string root,
                                             std::uint8_t portNumber, std::uint8_t targetId,
                                             const PassThroughLayout& layout)
    : api_(&api),
      device_(device),
      root_(std::move(root)),
      portNumber_(portNumber),
      targetId_(targetId),
      layout_(&layout) {}

PassThroughConnection::~PassThroughConnection() {
    // Only a real handle is closed, since InvalidHandle() stands for none.
    if (device_ != InvalidHandle()) api_->Close(device_);
}

TransportResult PassThroughConnection::Execute(
    std::span<const std::uint8_t, kCommandBlockSize> command, std::uint8_t direction,
    std::span<std::uint8_t> data, std::uint32_t timeoutMilliseconds) {
    PassThroughRequest request;
    request.pathId = portNumber_;
    request.targetId = targetId_;
    std::copy(command.begin(), command.end(), request.command.begin());
    request.direction = direction;
    request.transferLength = static_cast<std::uint32_t>(data.size());
    // A zero-length or no-direction command carries a null buffer, while transferLength still
    // records data.size().
    request.dataBuffer = data.empty() || direction == kDirectionNone ? nullptr : data.data();
    // The time limit is rounded down to whole seconds, so 2500 ms gives 2 and anything under 1000
    // ms gives 0.
    request.timeoutSeconds = timeoutMilliseconds / 1000;
    const auto blockSize = static_cast<std::uint32_t>(layout_->blockSize);
    FillPassThroughBlock(block_.bytes, *layout_, request);

    std::uint32_t returned = 0;
    const bool called = api_->IoControl(device_, kIoctlScsiPassThroughDirect, block_.bytes.data(),
                                        blockSize, block_.bytes.data(), blockSize, &returned);
    // The answer is read even after a failed call, so status, sense and count then come from
    // whatever the block holds.
    const PassThroughAnswer answer = ReadPassThroughBlock(block_.bytes, *layout_);
    CommandOutcome outcome;
    if (!called) {
        const std::uint32_t code = api_->LastError();
        // The first two characters of root_, such as "D:" from "D:\".
        const std::string drive = "the drive " + root_.substr(0, 2);
        const std::string reason = " (" + api_->ErrorText(code) + ")";
        outcome.systemWords = code == kErrorAccessDenied
                                  ? "Windows refused SCSI pass-through to " + drive + reason +
                                        ": it needs an administrator on this system"
                                  : "SCSI pass-through to " + drive + " failed" + reason;
    }

    // The system reports no adapter status of its own here: an adapter failure fails the call.
    outcome.carried = called;
    outcome.scsiStatus = answer.scsiStatus;
    outcome.sense = answer.sense;
    outcome.transferred = answer.dataTransferLength;
    return JudgeCommandOutcome(outcome);
}

}  // namespace korvalend::win
