/*
 * Builds drive captures from profiles and sets up a machine with one selected drive.
 */
#include "support/sim_machine.h"

namespace korvalend::test {

DriveCapture WriterCapture(const sim::DriveProfile& profile, std::vector<RecordedExchange> extra) {
    DriveCapture capture;
    capture.exchanges = std::move(extra);
    sim::AddDriveAnswers(capture, profile);
    return capture;
}

DriveCapture ReaderCapture() {
    sim::DriveProfile reader;
    reader.vendor = "READCO";
    reader.product = "CD-ROM CR-52";
    reader.dvdRomRead = false;
    reader.cdrWrite = false;
    reader.cdrwWrite = false;
    // A reader with no writing features and a single profile, placed at host 0 by its address.
    reader.profiles = {0x0008};
    DriveCapture capture = WriterCapture(reader);
    capture.address = DriveAddress{0, 0, 0, 0};
    return capture;
}

AtapiDevice& SelectedDrive(SimMachine& machine, std::vector<RecordedExchange> answers,
                           const sim::DriveProfile& profile) {
    // StartSelected makes drive 0 current, so the added drive is the selected one only when the
    // machine had no drives before.
    machine.Add(WriterCapture(profile, std::move(answers)));
    return machine.StartSelected();
}

}  // namespace korvalend::test
