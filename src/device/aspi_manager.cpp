/*
 * Builds the decimal name "aspi:ADAPTER:TARGET:LUN"; adapter 1, target 0 and LUN 0 give
 * "aspi:1:0:0".
 */
#include "device/aspi_manager.h"

namespace korvalend {

std::string AspiDriveName(const DriveAddress& address) {
    return "aspi:" + std::to_string(address.adapter) + ":" + std::to_string(address.target) + ":" +
           std::to_string(address.lun);
}

}  // namespace korvalend
