#include "app/core/stoppable_query.h"

#include <exception>

#include "app/core/system_failure.h"

namespace korvalend {
namespace {

// Thrown out of the report when the drives are stopped; the report ends silently.
struct ReportStopped {};

class StoppableSink final : public ReportSink {
  public:
    StoppableSink(const StoppableDrives& drives, const ReportLineHandlers& handlers)
        : drives_(&drives), handlers_(&handlers) {}

    void Clear() override {
        if (drives_->Stopped()) throw ReportStopped{};
        handlers_->cleared();
    }
    void AddLine(const std::string& line) override {
        if (drives_->Stopped()) throw ReportStopped{};
        handlers_->line(line);
    }

  private:
    const StoppableDrives* drives_;
    const ReportLineHandlers* handlers_;
};

}  // namespace

void QueryUntilStopped(MediaCheckApp& app, const StoppableDrives& drives,
                       const ReportLineHandlers& handlers) {
    StoppableSink sink(drives, handlers);
    try {
        const ReportFacts facts = app.Query(sink);
        // Below the lines as they were made: the drive stopped answering while they were.
        if (facts.systemFailure && !drives.Stopped()) {
            handlers.line(StoppedAnsweringLine(*facts.systemFailure));
        }
    } catch (const ReportStopped&) {
        // The window is closing.
    } catch (const std::exception&) {
        // Whatever goes wrong while the report is made ends it; its lines so far stay.
    }
}

}  // namespace korvalend
