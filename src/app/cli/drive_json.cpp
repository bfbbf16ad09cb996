/*
 * Writes drives, system failures and reports as JSON through a JsonWriter, then prints each
 * finished document to standard output. WriteDriveJson and WriteSystemFailureJson add one object
 * to a document that is being built. WriteNoDriveJson and WriteReportJson each build a whole
 * document and print it. Keys whose facts are absent are written as null, not left out, so every
 * report has the same keys.
 */
#include "app/cli/drive_json.h"

#include <cstdio>

#include "app/cli/cli_output.h"
#include "app/core/drive_list.h"
#include "device/media_types.h"
#include "device/transport.h"

namespace korvalend::cli {
namespace {

const char* BusName(std::uint32_t bus) {
    // Any bus code other than the two known ones is named "other".
    return bus == kBusUsb ? "usb" : bus == kBus1394 ? "ieee1394" : "other";
}

}  // namespace

void WriteDriveJson(JsonWriter& json, std::string_view key, const DriveRecord& r,
                    std::optional<std::size_t> number) {
    json.BeginObject(key);
    // The index is written only when a number is passed, as the drive list does. A report's drive
    // object has none.
    if (number) json.Integer("number", static_cast<std::int64_t>(*number));
    json.String("device", r.rootPath.data());
    json.String("name", DeviceShortName(r));
    json.BeginObject("address");
    json.Integer("host", r.adapter);
    json.Integer("channel", r.pathId);
    json.Integer("target", r.target);
    json.Integer("lun", r.lun);
    json.EndObject();
    json.String("bus", BusName(r.busType));
    // The identification fields are padded to their column, so they are trimmed first.
    json.String("vendor", Trimmed(r.vendor.data()));
    json.String("product", Trimmed(r.product.data()));
    json.String("revision", Trimmed(r.revision.data()));
    // The drive type is written as the integer Code gives, and its name is written beside it.
    json.Integer("driveType", Code(r.driveType));
    // A drive with no type name gets an empty string, not null.
    json.String("driveTypeName", Trimmed(r.driveTypeName ? r.driveTypeName : ""));
    json.Bool("cdrWriter", r.cdrWriter);
    json.Bool("writer", IsListedWriter(r));
    json.String("line", FormatDriveLine(r));
    json.EndObject();
}

void WriteSystemFailureJson(JsonWriter& json, std::string_view key, const SystemFailure& failure) {
    json.BeginObject(key);
    json.String("device", failure.device);
    json.String("name", failure.name);
    json.String("words", failure.words);
    json.Integer("commands", failure.count);
    json.Bool("gone", failure.Gone());
    json.String("message", SystemFailureMessage(failure));
    json.EndObject();
}

void WriteNoDriveJson(const std::string& reason, const std::vector<std::string>& details,
                      const std::vector<SystemFailure>* failures) {
    JsonWriter json;
    json.BeginObject();
    // The "drives" key is always an empty array here, so a reader can treat the document like a
    // drive list.
    json.BeginArray("drives");
    json.EndArray();
    json.String("reason", reason);
    json.BeginArray("details");
    for (const std::string& line : details) json.String({}, line);
    json.EndArray();
    // With no failures pointer, the "systemErrors" key is left out entirely, unlike an empty
    // array.
    if (failures) {
        json.BeginArray("systemErrors");
        for (const SystemFailure& failure : *failures) WriteSystemFailureJson(json, {}, failure);
        json.EndArray();
    }
    json.EndObject();
    std::fputs(json.Text().c_str(), stdout);
}

namespace {

// The facts of a report that was made.
void WriteReportFactsJson(JsonWriter& json, const ReportFacts& facts) {
    json.Integer("discType", Code(facts.discType));
    json.String("discTypeName", Trimmed(DiscTypeName(facts.discType)));
    json.String("family", facts.isCd ? "cd" : facts.isDvd ? "dvd" : "none");
    if (facts.isCd) {
        json.BeginObject("atip");
        json.Integer("leadIn", facts.leadIn);
        json.Integer("leadOut", facts.leadOut);
        json.Integer("lba", facts.lba);
        json.Number("megabytes", facts.capacityMb, 2);
        json.EndObject();
    } else {
        json.Null("atip");
    }
    if (facts.isDvd) {
        std::string hex;
        // Each piece is a space, two hex digits and the terminating zero. The first byte has no
        // space, so 0x52 then 0x49 becomes "52 49".
        char pair[4];
        for (std::uint8_t b : facts.identifier) {
            std::snprintf(pair, sizeof pair, "%s%02X", hex.empty() ? "" : " ", b);
            hex += pair;
        }
        json.String("identifier", hex);
        json.Integer("blocks", facts.blocks);
        json.Number("gigabytes", facts.capacityGb, 2);
    } else {
        json.Null("identifier");
    }
    if (facts.maker) {
        json.String("maker", *facts.maker);
    } else {
        json.Null("maker");
    }
    if (facts.isCd || facts.isDvd) {
        json.BeginObject("speeds");
        json.Number("writeKBps", facts.writeSpeed, 0);
        json.Number("readKBps", facts.readSpeed, 0);
        // CD multiples are written with no decimals, DVD multiples with one.
        json.Number("writeMultiple", facts.writeMultiple, facts.isCd ? 0 : 1);
        json.Number("readMultiple", facts.readMultiple, facts.isCd ? 0 : 1);
        json.EndObject();
    } else {
        json.Null("speeds");
    }
    json.BeginObject("lastSense");
    json.String("code", facts.lastSenseCode);
    json.String("text", facts.lastSenseText);
    json.EndObject();
}

}  // namespace

void WriteReportJson(const DriveRecord* record, const ReportFacts& facts,
                     const std::vector<std::string>& lines, bool reported) {
    JsonWriter json;
    json.BeginObject();
    if (record) {
        WriteDriveJson(json, "drive", *record);
    } else {
        json.Null("drive");
    }
    json.BeginArray("lines");
    for (const std::string& line : lines) json.String({}, line);
    json.EndArray();
    if (reported) {
        WriteReportFactsJson(json, facts);
    } else {
        // With reported false, these eight keys are still written, as nulls, so readers see the
        // same shape as a made report.
        for (const char* key : {"discType", "discTypeName", "family", "atip", "identifier", "maker",
                                "speeds", "lastSense"}) {
            json.Null(key);
        }
    }
    if (facts.systemFailure) {
        WriteSystemFailureJson(json, "systemError", *facts.systemFailure);
    } else {
        json.Null("systemError");
    }
    if (facts.discChange) {
        json.BeginObject("discChange");
        json.String("device", facts.discChange->device);
        json.String("name", facts.discChange->name);
        // The "why" field of the disc change is written as it is, next to the full message.
        json.String("why", facts.discChange->why);
        json.String("message", DiscChangeMessage(*facts.discChange));
        json.EndObject();
    } else {
        json.Null("discChange");
    }
    json.EndObject();
    std::fputs(json.Text().c_str(), stdout);
}

}  // namespace korvalend::cli
