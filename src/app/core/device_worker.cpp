/*
 * Runs jobs on one thread of its own. Public calls queue lambdas under jobsMutex_, and Run takes
 * them one at a time in order. Each job reports through Emit, which queues a WorkerEvent under
 * eventsMutex_ and calls wake so the window's thread can collect them with TakeEvents. SelectLine,
 * Query and the user file act on the drives only after the Start job has made app_.
 */
#include "app/core/device_worker.h"

#include "app/core/stoppable_query.h"

namespace korvalend {
namespace {

WorkerEvent Event(WorkerEvent::Kind kind, std::string text = {}, std::string error = {}) {
    WorkerEvent event;
    event.kind = kind;
    event.text = std::move(text);
    event.error = std::move(error);
    return event;
}

}  // namespace

DeviceWorker::DeviceWorker(std::unique_ptr<DriveSource> source, ConfigurationBlockView block,
                           std::function<void()> wake)
    : source_(std::move(source)), block_(block), wake_(std::move(wake)) {
    // Without a source there are no drives and no app, so the jobs only emit their events, such as
    // a Started event with its default status, or QueryFinished.
    if (source_) drives_ = std::make_unique<StoppableDrives>(*source_->platform, *source_->clock);
    thread_ = std::thread([this] { Run(); });
}

DeviceWorker::~DeviceWorker() {
    // Stopping the drives first lets a query in flight end after its current command, so the join
    // below need not wait out the whole report.
    RequestStop();
    {
        std::lock_guard lock(jobsMutex_);
        quitting_ = true;
    }
    jobsReady_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void DeviceWorker::RequestStop() {
    if (drives_) drives_->Stop();
}

void DeviceWorker::Post(std::function<void()> job) {
    {
        std::lock_guard lock(jobsMutex_);
        jobs_.push_back(std::move(job));
    }
    jobsReady_.notify_one();
}

void DeviceWorker::Run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(jobsMutex_);
            jobsReady_.wait(lock, [this] { return quitting_ || !jobs_.empty(); });
            // Once quitting_ is set, any jobs still queued are dropped without running.
            if (quitting_) break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
    // The device object goes on the thread that used it.
    app_.reset();
}

void DeviceWorker::Emit(WorkerEvent event) {
    {
        std::lock_guard lock(eventsMutex_);
        events_.push_back(std::move(event));
    }
    // wake is called after the lock is released, so it may take the events at once without
    // blocking on eventsMutex_.
    if (wake_) wake_();
}

std::vector<WorkerEvent> DeviceWorker::TakeEvents() {
    std::lock_guard lock(eventsMutex_);
    std::vector<WorkerEvent> taken(std::make_move_iterator(events_.begin()),
                                   std::make_move_iterator(events_.end()));
    events_.clear();
    return taken;
}

void DeviceWorker::Start() {
    Post([this] { DoStart(); });
}

void DeviceWorker::SelectLine(int line) {
    Post([this, line] {
        if (app_) app_->SelectLine(line);
    });
}

void DeviceWorker::Query() {
    Post([this] { DoQuery(); });
}

void DeviceWorker::ApplyUserFileChoice(std::optional<std::string> picked) {
    Post([this, picked = std::move(picked)] {
        UserMediaLists scratch;
        // With no app yet, the choice is applied to throwaway lists, so the user still gets the
        // outcome's message.
        UserMediaLists& lists = app_ ? app_->UserLists() : scratch;
        const UserFileChoiceOutcome outcome = korvalend::ApplyUserFileChoice(picked, lists);
        Emit(Event(WorkerEvent::Kind::UserFileApplied, outcome.message, outcome.load.ErrorText()));
    });
}

void DeviceWorker::DoStart() {
    WorkerEvent started = Event(WorkerEvent::Kind::Started);
    if (drives_) {
        app_ = std::make_unique<MediaCheckApp>(*drives_, drives_->GetClock(), block_);
        started.status = app_->Start();
        started.lines = app_->Drives().lines;
        started.error = app_->LoadUserMediaFile().ErrorText();
    }
    Emit(std::move(started));
}

void DeviceWorker::DoQuery() {
    // Both must exist; without them the query is skipped but its end is still reported below.
    if (app_ && drives_) {
        // Each report line goes to the window as it is made.
        QueryUntilStopped(*app_, *drives_,
                          {[this] { Emit(Event(WorkerEvent::Kind::ReportCleared)); },
                           [this](const std::string& line) {
                               Emit(Event(WorkerEvent::Kind::ReportLine, line));
                           }});
    }
    // QueryFinished is emitted whether or not a query ran, so the window always learns that the
    // job is over.
    Emit(Event(WorkerEvent::Kind::QueryFinished));
}

}  // namespace korvalend
