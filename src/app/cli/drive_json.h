#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/json_writer.h"
#include "app/core/media_report.h"
#include "app/core/system_failure.h"
#include "device/drive_record.h"

namespace korvalend::cli {

// One drive of the list as a JSON object, with its number in the list when it has one.
void WriteDriveJson(JsonWriter& json, std::string_view key, const DriveRecord& record,
                    std::optional<std::size_t> number = std::nullopt);

// A drive the system refused or failed to carry commands to, as a JSON object.
void WriteSystemFailureJson(JsonWriter& json, std::string_view key, const SystemFailure& failure);

// Why no drive is used, as a JSON document on standard output: an empty drive list, the reason
// and what to try; and, from list, the drives the system failed meanwhile.
void WriteNoDriveJson(const std::string& reason, const std::vector<std::string>& details,
                      const std::vector<SystemFailure>* failures = nullptr);

// The report as a JSON document on standard output: the drive, the lines, the facts, and what
// the system failed to carry or the drive said of a disc change. reported false for a drive that
// could not be reached at all, whose facts are all null.
void WriteReportJson(const DriveRecord* record, const ReportFacts& facts,
                     const std::vector<std::string>& lines, bool reported = true);

}  // namespace korvalend::cli
