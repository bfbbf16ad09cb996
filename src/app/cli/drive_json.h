#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/json_writer.h"
#include "app/core/media_report.h"
#include "device/drive_record.h"

namespace korvalend::cli {

// One drive of the list as a JSON object, with its number in the list when it has one.
void WriteDriveJson(JsonWriter& json, std::string_view key, const DriveRecord& record,
                    std::optional<std::size_t> number = std::nullopt);

// Why no drive is used, as a JSON document on standard output: an empty drive list, the reason
// and what to try.
void WriteNoDriveJson(const std::string& reason, const std::vector<std::string>& details);

// The report as a JSON document on standard output: the drive, the lines and the facts.
void WriteReportJson(const DriveRecord* record, const ReportFacts& facts,
                     const std::vector<std::string>& lines);

}  // namespace korvalend::cli
