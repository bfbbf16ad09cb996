/*
 * Builds the manager library's execute-SCSI request block in a buffer the caller supplies, using
 * the layout for the chosen pointer width so that members after each address land at the right
 * offsets.
 */
#include "device/windows/aspi_request_blocks.h"

#include <algorithm>

#include "device/windows/le_bytes.h"

namespace korvalend::win {

void FillExecScsiBlock(std::span<std::uint8_t> block, const ExecScsiLayout& layout,
                       const ExecScsiRequest& request) {
    // Members not set below, the status bytes and sense area among them, stay zero; the block must
    // hold layout.Size() bytes, 80 or 88.
    std::fill_n(block.begin(), layout.Size(), std::uint8_t{0});
    block[kSrbCmd] = kScExecScsiCmd;
    block[kSrbHaId] = request.adapter;
    // A direction other than 0 or 1 sets no direction bit.
    std::uint8_t flags = request.direction == 1   ? kSrbDirIn
                         : request.direction == 0 ? kSrbDirOut
                                                  : std::uint8_t{0};
    if (request.event) flags |= kSrbEventNotify;
    block[kSrbFlags] = flags;
    block[ExecScsiLayout::kTarget] = request.target;
    block[ExecScsiLayout::kLun] = request.lun;
    PutLE(block, ExecScsiLayout::kBufLen, request.transferLength, 4);
    PutLE(block, ExecScsiLayout::kBufPointer, AddressValue(request.buffer), layout.pointerSize);
    block[layout.SenseLen()] = kAspiSenseLength;
    // The length written is the command's own size, not a fixed 12.
    block[layout.CdbLen()] = static_cast<std::uint8_t>(request.command.size());
    PutLE(block, layout.PostProc(), AddressValue(request.event), layout.pointerSize);
    std::copy(request.command.begin(), request.command.end(),
              block.begin() + static_cast<std::ptrdiff_t>(layout.Cdb()));
}

}  // namespace korvalend::win
