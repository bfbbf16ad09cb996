/*
 * Builds the media report of the current drive line by line into a ReportSink and collects the
 * same values in ReportFacts. RunMediaReport shows a wait line, waits for the unit, clears the
 * sink, then reports drive and disc type and follows the CD path (ATIP lead-in and lead-out,
 * material, capacity, maker, speeds) or the DVD path (maker identifier, capacity, maker, speeds).
 * Afterwards it records the last sense data and any system failure, and only without one looks for
 * a disc change by change count or by disagreeing type names.
 */
#include "app/core/media_report.h"

#include <array>
#include <cstdarg>
#include <cstdio>

#include "device/media_types.h"
#include "mediadb/media_lookup.h"
#include "mmc/atip_time.h"

namespace korvalend {
namespace {

constexpr std::int32_t kReportWaitSeconds = 10;

// Lines are formatted into a buffer of 256 characters; longer results are cut, never overrun.
[[gnu::format(printf, 2, 3)]] void AddFormatted(ReportSink& sink, const char* format, ...) {
    std::array<char, 256> line{};
    va_list args;
    va_start(args, format);
    std::vsnprintf(line.data(), line.size(), format, args);
    va_end(args);
    sink.AddLine(line.data());
}

void CdPath(AtapiDevice& device, const UserMediaLists* user, const ConfigurationBlockView& block,
            ReportSink& sink, ReportFacts& facts) {
    facts.leadIn = device.GetAtipTime(true);
    facts.leadOut = device.GetAtipTime(false);

    const SplitTime in = SplitAtipTime(facts.leadIn);
    // Rewritable CDs are Phase Change; otherwise the last digit of the lead-in frame decides, e.g.
    // lead-in 973425 splits to 97:34:25, 25 % 10 = 5, so Phthalocyanine.
    if (IsRewritableCd(facts.discType)) {
        sink.AddLine("          Material = Phase Change");
    } else if (in.f % 10 < 5) {
        sink.AddLine("          Material = Cyanine");
    } else {
        sink.AddLine("          Material = Phthalocyanine");
    }
    AddFormatted(sink, "           Lead In = %.2d:%.2d:%.2d", in.m, in.s, in.f);

    const SplitTime out = SplitAtipTime(facts.leadOut);
    AddFormatted(sink, "          Lead Out = %.2d:%.2d:%.2d", out.m, out.s, out.f);
    facts.lba = MsfToLba(out.m, out.s, out.f);
    // Each LBA counts as 2048 bytes, e.g. 359847 LBAs give 702.83MB.
    facts.capacityMb = facts.lba * 2048.0 * (1.0 / 1048576.0);
    AddFormatted(sink, "  Nominal Capacity = %.2fMB (%.2dm %.2ds %.2df/LBA:%d)", facts.capacityMb,
                 out.m, out.s, out.f, facts.lba);

    const char* maker =
        LookupMediaMaker(device, user, block, facts.discType, facts.leadIn, facts.leadOut);
    if (maker) {
        facts.maker = maker;
        AddFormatted(sink, "Manufacturer Maybe = %s", maker);
    } else {
        // Only an unknown disc type can reach here; name the drive's last word like a DVD.
        AddFormatted(sink, "Manufacturer Maybe = Unknown(%s)", device.SenseText().c_str());
    }

    // Both speeds are requested as 0xFFFF before the current ones are read; the multiples divide
    // kB/s by 176, e.g. 8448 gives 48X.
    device.SetCdSpeed(0, 0xFFFF, 0xFFFF, 0);
    facts.writeSpeed = device.GetCurrentWriteSpeed();
    facts.readSpeed = device.GetCurrentReadSpeed();
    facts.writeMultiple = facts.writeSpeed / kCdSpeedUnit;
    facts.readMultiple = facts.readSpeed / kCdSpeedUnit;
    AddFormatted(sink, "Korvalend Speed Limit = Wrt(%.0fX),Rd(%.0fX)", facts.writeMultiple,
                 facts.readMultiple);
}

void DvdPath(AtapiDevice& device, const UserMediaLists* user, const ConfigurationBlockView& block,
             ReportSink& sink, ReportFacts& facts) {
    std::array<char, 12> first{};
    std::array<char, 12> second{};
    // DVD+ discs fill the 12-byte identifier from 8 bytes of maker ID and 4 of media type ID, DVD-
    // discs from 12 bytes of maker ID; the buffers start zeroed, so bytes the drive does not fill
    // print as 00.
    if (IsDvdPlusDisc(facts.discType)) {
        device.ReadDvdPlusMakerId(std::span<char>(first.data(), 9));
        device.ReadDvdPlusMediaTypeId(std::span<char>(second.data(), 4));
        for (std::size_t i = 0; i < 8; ++i)
            facts.identifier[i] = static_cast<std::uint8_t>(first[i]);
        for (std::size_t i = 0; i < 4; ++i) {
            facts.identifier[8 + i] = static_cast<std::uint8_t>(second[i]);
        }
    } else {
        device.ReadDvdMinusMakerId(first);
        for (std::size_t i = 0; i < 12; ++i)
            facts.identifier[i] = static_cast<std::uint8_t>(first[i]);
    }
    const auto& id = facts.identifier;
    AddFormatted(
        sink, "   Manufacturer ID = %.2X %.2X %.2X %.2X %.2X %.2X %.2X %.2X %.2X %.2X %.2X %.2X",
        id[0], id[1], id[2], id[3], id[4], id[5], id[6], id[7], id[8], id[9], id[10], id[11]);

    facts.blocks = device.GetDiscCapacity();
    // Each block counts as 2 kB, e.g. 2295104 blocks give 4.38GB.
    facts.capacityGb = facts.blocks * 2.0 * (1.0 / 1048576.0);
    AddFormatted(sink, "  Nominal Capacity = %.2fGB (LBA:%d)", facts.capacityGb,
                 static_cast<std::int32_t>(facts.blocks));

    // The DVD lookup has no ATIP times and passes 0 for both.
    if (const char* maker = LookupMediaMaker(device, user, block, facts.discType, 0, 0)) {
        facts.maker = maker;
        AddFormatted(sink, "Manufacturer Maybe = %s", maker);
    } else {
        AddFormatted(sink, "Manufacturer Maybe = Unknown(%s)", device.SenseText().c_str());
    }

    device.SetMaxStreaming();
    device.SetCdSpeed(0, 0xFFFF, 0xFFFF, 0);
    // Only a DVD-writer drive type gets a write speed, others show Wrt(0.0X); multiples divide
    // kB/s by 1385, e.g. 11080 gives 8.0X.
    facts.writeSpeed = IsDvdWriter(facts.driveType) ? device.GetMaxWriteSpeed() : 0.0;
    facts.readSpeed = device.GetCurrentReadSpeed();
    facts.writeMultiple = facts.writeSpeed / kDvdSpeedUnit;
    facts.readMultiple = facts.readSpeed / kDvdSpeedUnit;
    AddFormatted(sink, "Korvalend Speed Limit = Wrt(%.1fX),Rd(%.1fX)", facts.writeMultiple,
                 facts.readMultiple);
}

// Where the record stands in the device's list; kMaxDrives for none.
unsigned IndexOfRecord(const AtapiDevice& device, const DriveRecord& record) {
    for (unsigned i = 0; i < kMaxDrives; ++i) {
        // Records are matched by address, not by contents.
        if (device.GetDriveRecord(i) == &record) return i;
    }
    return kMaxDrives;
}

}  // namespace

std::string PadText(const std::string& text, int width, char fill, bool left) {
    // Example: ("7", 3, '0', true) gives "007"; a width of 0 or less, or text already that long,
    // leaves it unchanged.
    if (width <= 0 || text.size() >= static_cast<std::size_t>(width)) return text;
    const std::string run(static_cast<std::size_t>(width) - text.size(), fill);
    return left ? run + text : text + run;
}

SplitTime SplitAtipTime(std::uint32_t time) {
    // The decimal digits are padded on the left to six or cut to the first six, e.g. 1234 gives
    // "001234", 00:12:34, and 1234567 gives "123456", 12:34:56.
    std::string digits = std::to_string(time);
    digits = digits.size() < 6 ? PadText(digits, 6, '0', true) : digits.substr(0, 6);
    return SplitTime{std::stoi(digits.substr(0, 2)), std::stoi(digits.substr(2, 2)),
                     std::stoi(digits.substr(4, 2))};
}

ReportFacts RunMediaReport(AtapiDevice& device, const DriveRecord* record,
                           const UserMediaLists* user, const ConfigurationBlockView& block,
                           ReportSink& sink) {
    ReportFacts facts;
    // Made before any command, so that only failures of this report are counted.
    const SystemFailureWatch watch(device);
    sink.Clear();
    sink.AddLine("Please wait ...");
    // Flush lets the front end show the wait line before WaitUnitReady blocks; the sink is cleared
    // again after the wait.
    sink.Flush();
    device.WaitUnitReady(kReportWaitSeconds);
    // A change the wait saw is the disc the report describes; one seen after it is not.
    const std::uint32_t changesBefore = device.MediumChangeCount();
    sink.Clear();

    // Without a record the sink stays empty and the facts keep their defaults.
    if (!record) return facts;
    // The drive type line appears only when the record's driveTypeName is set.
    if (record->driveTypeName) {
        facts.hasDriveLine = true;
        facts.driveTypeName = device.GetDriveTypeName();
        AddFormatted(sink, "        Drive Type = %s", facts.driveTypeName.c_str());
    }
    facts.driveType = device.GetDriveType();
    facts.discType = device.GetDiscType();
    facts.discTypeName = device.GetDiscTypeName();
    AddFormatted(sink, "         Disc Type = %s", facts.discTypeName.c_str());

    // Neither path runs for a disc that is neither CD nor DVD, leaving only the type lines.
    facts.isCd = IsCdDisc(facts.discType);
    facts.isDvd = IsDvdDisc(facts.discType);
    if (facts.isCd) CdPath(device, user, block, sink, facts);
    if (facts.isDvd) DvdPath(device, user, block, sink, facts);

    facts.lastSenseCode = device.SenseCode();
    facts.lastSenseText = device.SenseText();
    const unsigned index = IndexOfRecord(device, *record);
    // A drive the system could not open is checked first; only without that are failures since the
    // watch began looked for.
    facts.systemFailure = UnopenedDriveFailure(device, index);
    if (!facts.systemFailure) facts.systemFailure = watch.SinceFor(device, index);
    // Commands the system did not carry explain any disagreement; none tells of a disc then.
    if (facts.systemFailure) return facts;
    // A change counted after the wait wins over any comparison of names.
    if (device.MediumChangeCount() > changesBefore) {
        facts.discChange = DiscChangeOf(*record, device.LastMediumChange());
    } else if (facts.discTypeName != DiscTypeName(facts.discType)) {
        // The name comes from a classification of its own: when the two differ, the disc did
        // between them, though the drive's word of it may have gone to the system.
        facts.discChange =
            DiscChangeOf(*record, "disc", DiscTypeName(facts.discType), facts.discTypeName);
    } else if (facts.hasDriveLine && facts.driveTypeName != DriveTypeName(facts.driveType)) {
        facts.discChange =
            DiscChangeOf(*record, "drive", facts.driveTypeName, DriveTypeName(facts.driveType));
    }
    return facts;
}

}  // namespace korvalend
