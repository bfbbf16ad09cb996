/*
 * Fills the system's pass-through request and reads its answer back, at offsets from the layout
 * for the chosen pointer width. The fill writes the command, the transfer, the data pointer and
 * where the system should place sense data. The read takes back the transfer length, SCSI status
 * and sense bytes from the same block, so both calls must use one layout.
 */
#include "device/windows/pass_through_block.h"

#include <algorithm>

#include "device/windows/le_bytes.h"

namespace korvalend::win {

void FillPassThroughBlock(std::span<std::uint8_t> block, const PassThroughLayout& layout,
                          const PassThroughRequest& request) {
    using L = PassThroughLayout;
    std::fill_n(block.begin(), layout.blockSize, std::uint8_t{0});
    PutLE(block, L::kLength, layout.structureSize, 2);
    block[L::kPathId] = request.pathId;
    block[L::kTargetId] = request.targetId;
    // The lun is always written as 0, whatever address the drive has.
    block[L::kLun] = 0;
    block[L::kCdbLength] = static_cast<std::uint8_t>(kCommandBlockSize);
    block[L::kSenseInfoLength] = kPassThroughSenseOffered;
    block[L::kDataIn] = request.direction;
    PutLE(block, L::kDataTransferLength, request.transferLength, 4);
    PutLE(block, L::kTimeOutValue, request.timeoutSeconds, 4);
    PutLE(block, layout.dataBuffer, AddressValue(request.dataBuffer), layout.pointerSize);
    // The sense offset is the layout's sense area, 48 on 32-bit and 56 on 64-bit, the same place
    // ReadPassThroughBlock copies sense from.
    PutLE(block, layout.senseInfoOffset, layout.senseArea, 4);
    std::copy(request.command.begin(), request.command.end(),
              block.begin() + static_cast<std::ptrdiff_t>(layout.cdb));
}

PassThroughAnswer ReadPassThroughBlock(std::span<const std::uint8_t> block,
                                       const PassThroughLayout& layout) {
    using L = PassThroughLayout;
    PassThroughAnswer answer;
    // The value is whatever the field holds after the call, not necessarily the length requested.
    answer.dataTransferLength = static_cast<std::uint32_t>(GetLE(block, L::kDataTransferLength, 4));
    answer.scsiStatus = block[L::kScsiStatus];
    // Only the 24 offered bytes are copied; the rest of the 32-byte sense array stays zero.
    std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(layout.senseArea),
                kPassThroughSenseOffered, answer.sense.begin());
    return answer;
}

}  // namespace korvalend::win
