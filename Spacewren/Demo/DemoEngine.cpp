/*
 * Answers disk and tool requests from constant tables and a little state in memory. Lookups return
 * a future that is already finished, most operations that stand for slow work go through
 * afterWait, and a scan is played by a ScanTask that feeds a stream step by step. Removal,
 * emptying and purging share log_, trashBytes_ and freedBytes_: volume() derives free space from
 * freedBytes_, and stillInTrash() works out what lies in the Trash from the order of log_ alone.
 * New log entries therefore have to go in at the front. Running timers and scans hang below
 * waits_, because their callbacks use the engine.
 */
#include "Spacewren/Demo/DemoEngine.h"

#include "Platform/Trash.h"

#include "Spacewren/Demo/DemoData.h"
#include "Spacewren/Demo/DemoDataExtras.h"
#include "Spacewren/Services/ExpandHome.h"
#include "Wrenbase/Scan/RealHome.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <stop_token>
#include <type_traits>
#include <utility>

namespace Spacewren {

using Wrenbase::Category;
using Wrenbase::CleanupCandidate;
using Wrenbase::Date;
using Wrenbase::DeletionLogEntry;
using Wrenbase::ScanEvent;
using namespace WrenbaseDirect;
using std::chrono::milliseconds;

namespace {

// Gives back a future that is finished before the caller sees it, so its result can be read
// without an event loop.
template <typename T> QFuture<T> ready(T value) {
    QPromise<T> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

// The void form has no result to add; starting and finishing is all a waiting caller needs.
QFuture<void> ready() {
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

} // namespace

// Produces the events of one demo scan on the main thread, one step after another: a step first waits (when
// it has a wait), then sends its event. Ends itself when the steps are done or the consumer stops the stream;
// the engine owns it, so it also ends with the engine.
class DemoEngine::ScanTask : public QObject {
  public:
    // The event is a function rather than a value, so it can be built when the step is reached.
    // The last step of a scan depends on this: its snapshot reads the engine's state after all the
    // waits, not when the scan was set up.
    struct Step {
        std::optional<milliseconds> wait;
        std::function<ScanEvent()> event;
    };

    ScanTask(QObject* parent, ScanStream::Sink sink, std::vector<Step> steps)
        : QObject(parent), sink_(std::move(sink)), steps_(std::move(steps)),
          // May run on the thread that stops the stream: deleteLater() is safe from any thread, and it also
          // ends a running wait at once, as the timer goes with this object.
          onStop_(sink_.stopToken(), [this] { deleteLater(); }) {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, [this] { advance(); });
    }

    // Runs through the steps until one needs a wait, starts the timer and returns; the timeout
    // calls it again for the same step. Steps without a wait are sent one after another in a
    // single call. The object removes itself with deleteLater() because this code may be running
    // inside its own timer's signal.
    void advance() {
        while (next_ < steps_.size()) {
            if (sink_.stopToken().stop_requested()) {
                return; // deleteLater() is on its way
            }
            const Step& step = steps_[next_];
            // The flag tells the two visits to a waiting step apart. On the first visit it is set
            // and the timer starts; on the second it is already set, so the step goes on to its
            // event. Without it the same wait would start over and over.
            if (step.wait && !waited_) {
                waited_ = true;
                timer_.start(*step.wait);
                return;
            }
            // The flag and the index are moved on before the event is sent, so the object already
            // stands at the next step while the consumer's side is at work. `step` stays valid, as
            // steps_ does not change after construction.
            waited_ = false;
            ++next_;
            // A refused event means that nobody is taking the stream any more, so the task goes
            // away without calling finish().
            if (!sink_.send(step.event())) {
                deleteLater();
                return;
            }
        }
        sink_.finish();
        deleteLater();
    }

  private:
    ScanStream::Sink sink_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool waited_ = false; // the wait of step `next_` is over
    QTimer timer_;
    // Has to stay the last member. It is built after sink_, whose token it needs, and destroyed
    // before the others; its destructor waits for a callback running on another thread, so
    // deleteLater() is not called on an object already gone.
    std::stop_callback<std::function<void()>> onStop_;
};

DemoEngine::DemoEngine() : DemoEngine(Wrenbase::RealHome::url(), 1) {}

// One reading of the clock dates the log, the devices and the runtimes, so their ages agree with
// each other. The reading is taken in the body, once clock_ has been set.
DemoEngine::DemoEngine(std::filesystem::path home, double delayScale, Clock clock)
    : home_(std::move(home)), delayScale_(delayScale),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })),
      trashBytes_(DemoData::demoTrashBytes), waits_(std::make_unique<QObject>()) {
    const Date created = now();
    log_ = DemoData::demoLog(created);
    devices_ = DemoDataExtras::demoDevices(created);
    runtimes_ = DemoDataExtras::demoRuntimes(created);
}

DemoEngine::~DemoEngine() {
    // Every wait still running goes first; its promise, released with it, finishes as cancelled.
    waits_.reset();
}

Date DemoEngine::now() const {
    return clock_();
}

// Rounds to the nearest millisecond: 140 ms at a scale of 0.01 is 1.4 and becomes 1 ms, and a
// scale of 0 makes each wait zero. A zero wait still passes through the timer, so the result
// arrives from the event loop.
milliseconds DemoEngine::scaled(milliseconds wait) const {
    return milliseconds(std::llround(static_cast<double>(wait.count()) * delayScale_));
}

// The timer and the watcher on the caller's future race, and whichever signals first runs `act`.
// Both belong to `holder`, a child of waits_, so deleting it drops the connections and with them
// the last references to the promise. If the engine is destroyed during the wait, `act` does not
// run at all, not even as cancelled.
template <typename T, typename Act> QFuture<T> DemoEngine::afterWait(milliseconds wait, Act act) {
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QFuture<T> future = promise->future();

    auto* holder = new QObject(waits_.get());
    auto* timer = new QTimer(holder);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    auto* watcher = new QFutureWatcher<T>(holder);
    // Shared, because `finish` is copied into two connections. With a flag of its own in each
    // copy, a timeout followed by a cancellation would run `act` twice and, for a removal, count
    // the bytes twice.
    auto state = std::make_shared<std::pair<bool, Act>>(false, std::move(act));
    auto finish = [holder, promise, state](bool cancelled) {
        if (state->first) {
            return; // the timer and the cancellation may both arrive: the first one counts
        }
        state->first = true;
        // Deleted later, not at once: this runs inside a signal from the timer or the watcher, and
        // both are children of `holder`.
        holder->deleteLater();
        if constexpr (std::is_void_v<T>) {
            // `act` runs before the promise finishes, so whoever reacts to the finished future
            // already sees the engine's changed state.
            state->second(cancelled);
        } else {
            promise->addResult(state->second(cancelled)); // dropped by a cancelled future
        }
        promise->finish();
    };
    QObject::connect(timer, &QTimer::timeout, holder, [finish] { finish(false); });
    QObject::connect(watcher, &QFutureWatcherBase::canceled, holder, [finish] { finish(true); });
    // Set only after the signals are connected, so that a cancellation cannot slip by unseen.
    watcher->setFuture(future);
    timer->start(scaled(wait));
    return future;
}

// MARK: DiskEngine

Wrenbase::VolumeUsage DemoEngine::volumeUsage() {
    return volume();
}

Wrenbase::VolumeUsage DemoEngine::volume() const {
    std::int64_t used = 0;
    for (const auto& [category, bytes] : DemoData::demoCategorySizes()) {
        used += bytes;
    }
    // Replaces the table's Trash figure with the amount the demo Trash starts with, then takes off
    // what has been freed. trashBytes_ is left out on purpose of the sum: moving 1,000,000,000
    // bytes to the Trash changes nothing here, while deleting them adds that much to the available
    // bytes.
    used = used - DemoData::demoCategorySizes().at(Category::trash) + DemoData::demoTrashBytes - freedBytes_;
    return Wrenbase::VolumeUsage{DemoData::demoTotalBytes, DemoData::demoTotalBytes - used};
}

std::int64_t DemoEngine::availableCapacity() {
    return volumeUsage().availableBytes;
}

// `trash` is passed in, not read from trashBytes_, so a finished scan reports the amount it
// announced on its way even if the Trash changed meanwhile. The volume is read at the time of the
// call. The candidates' ages count from the same date that the snapshot carries.
Wrenbase::ScanSnapshot DemoEngine::snapshot(std::int64_t trash) const {
    Wrenbase::ScanSnapshot snapshot;
    snapshot.volume = volume();
    snapshot.categories = DemoData::demoCategorySizes();
    snapshot.categories[Category::trash] = trash;
    snapshot.date = now();
    snapshot.candidates = DemoData::demoCandidates(home_, snapshot.date);
    return snapshot;
}

// Lays out the whole scan as steps before anything is sent. Each category gives one waiting
// progress step per folder, then its size with no wait. A category with two folders thus takes 280
// ms at scale 1, and one without folders sends its size straight after the step before it.
std::unique_ptr<ScanStream> DemoEngine::scan() {
    auto stream = std::make_unique<ScanStream>();
    const std::int64_t trash = trashBytes_;
    std::vector<ScanTask::Step> steps;
    std::int64_t scanned = 0;
    for (Category category : Wrenbase::allCategories) {
        if (category == Category::systemData) {
            continue; // its size comes with the snapshot only
        }
        const auto& paths = DemoData::demoScanPaths();
        if (auto row = paths.find(category); row != paths.end()) {
            for (std::string_view path : row->second) {
                // `scanned` is copied into the event now, so folders of one category all show the
                // total of the categories before it; the category's own bytes are added only after
                // its size step.
                ScanEvent event{ScanEvent::Progress{expandHome(path, home_).native(), scanned}};
                steps.push_back({scaled(scanStepWait), [event] { return event; }});
            }
        }
        // at() throws for a category missing from the size table, so a new category needs a row
        // there or has to be skipped like systemData.
        const std::int64_t bytes =
            category == Category::trash ? trash : DemoData::demoCategorySizes().at(category);
        ScanEvent event{ScanEvent::CategorySize{category, bytes}};
        steps.push_back({std::nullopt, [event] { return event; }});
        scanned += bytes;
    }
    steps.push_back(
        {scaled(scanFinishWait), [this, trash] { return ScanEvent{ScanEvent::Finished{snapshot(trash)}}; }});

    auto* task = new ScanTask(waits_.get(), stream->sink(), std::move(steps));
    // The first steps run before the caller has the stream, up to the first one with a wait; the
    // rest follow from the timer.
    task->advance();
    return stream;
}

QFuture<Wrenbase::RemovalResult> DemoEngine::remove(const std::vector<CleanupCandidate>& candidates,
                                                    Wrenbase::RemovalMode mode) {
    // A cancelled wait does not stop the removal.
    return afterWait<Wrenbase::RemovalResult>(removeWait, [this, candidates, mode](bool) {
        const bool deleting = mode == Wrenbase::RemovalMode::delete_;
        std::int64_t total = 0;
        std::vector<DeletionLogEntry> entries;
        const Date date = now();
        for (const CleanupCandidate& candidate : candidates) {
            total += candidate.bytes;
            entries.push_back(DeletionLogEntry{
                date, deleting ? Wrenbase::LogMode::delete_ : Wrenbase::LogMode::trash, candidate.bytes,
                deleting ? Wrenbase::LogStatus::deleted : Wrenbase::LogStatus::trashed,
                candidate.url.native(),
                deleting ? std::nullopt
                         : std::optional<std::string>(
                               (Platform::trashFolder(home_) / candidate.url.filename()).native()),
                std::nullopt});
        }
        (deleting ? freedBytes_ : trashBytes_) += total;
        // Goes in as one block at the front, which keeps log_ newest first and the entries of one
        // removal in the order of the candidates.
        log_.insert(log_.begin(), entries.begin(), entries.end());
        return Wrenbase::RemovalResult{candidates, {}, {}, 0, std::nullopt};
    });
}

QFuture<DemoEngine::Emptied> DemoEngine::emptyTrash(std::optional<std::int64_t> /*knownSize*/) {
    return afterWait<Emptied>(emptyTrashWait, [this](bool cancelled) {
        if (cancelled) {
            return Emptied{}; // nothing changes; the cancelled future carries no result
        }
        // The order matters: the log entry and the result both need the old trashBytes_, so it is
        // set to zero last. The entry also serves as a mark for stillInTrash(), which treats
        // everything older as gone.
        log_.insert(log_.begin(),
                    DeletionLogEntry{now(), Wrenbase::LogMode::emptyTrash, trashBytes_,
                                     Wrenbase::LogStatus::trashed, expandHome("~/.Trash", home_).native(),
                                     std::nullopt, std::nullopt});
        freedBytes_ += trashBytes_;
        const Emptied emptied{true, trashBytes_, {}};
        trashBytes_ = 0;
        return emptied;
    });
}

// Walks from the newest entry to the oldest and remembers the purged paths it has passed. If the
// log holds trash /a, purge /a, trash /a, the first is still there and the last is not, as the
// purge came between them. Reaching an emptied Trash ends the walk and leaves the older entries
// false.
std::vector<bool> DemoEngine::stillInTrash(const std::vector<DeletionLogEntry>& newestFirst) {
    std::vector<bool> result(newestFirst.size(), false);
    std::set<std::string> gone;
    bool emptied = false;
    for (std::size_t i = 0; i < newestFirst.size() && !emptied; ++i) {
        const DeletionLogEntry& entry = newestFirst[i];
        if (entry.mode == Wrenbase::LogMode::emptyTrash) {
            emptied = true;
        } else if (entry.trashPath && entry.mode == Wrenbase::LogMode::purge) {
            gone.insert(*entry.trashPath);
        } else if (entry.trashPath && entry.mode == Wrenbase::LogMode::trash &&
                   (entry.status == Wrenbase::LogStatus::trashed ||
                    entry.status == Wrenbase::LogStatus::trashedWith)) {
            result[i] = !gone.contains(*entry.trashPath);
        }
    }
    return result;
}

QFuture<std::vector<std::string>> DemoEngine::trashFoldersLeftAlone() {
    // The demo's Trash is all its own.
    return QtFuture::makeReadyFuture(std::vector<std::string>{});
}

QFuture<DemoEngine::Purged> DemoEngine::purgeTrashed(PurgePredicate predicate) {
    // As the live Trash does: what the demo moved to its Trash and still lies there is deleted for good and
    // logged as purged.
    Purged purged;
    // Collected apart and inserted after the loop, because inTrash matches log_ by index and an
    // insertion would shift the two against each other.
    std::vector<DeletionLogEntry> written;
    const std::vector<bool> inTrash = stillInTrash(log_);
    const Date date = now();
    for (std::size_t i = 0; i < log_.size(); ++i) {
        const DeletionLogEntry& entry = log_[i];
        // An empty predicate purges nothing.
        if (!inTrash[i] || !predicate || !predicate(entry)) {
            continue;
        }
        // An item that went to the Trash along with another is logged as purged too, but adds
        // neither to the count nor to the bytes.
        const bool companion = entry.status == Wrenbase::LogStatus::trashedWith;
        if (!companion) {
            purged.count += 1;
            purged.bytes += entry.bytes;
        }
        // The Trash path is carried over, since that is what stillInTrash() compares; without it
        // the old entry would still count as lying in the Trash and could be purged again.
        written.push_back(
            DeletionLogEntry{date, Wrenbase::LogMode::purge, entry.bytes,
                             companion ? Wrenbase::LogStatus::deletedWith : Wrenbase::LogStatus::deleted,
                             entry.path, entry.trashPath, std::nullopt});
    }
    trashBytes_ = std::max<std::int64_t>(trashBytes_ - purged.bytes, 0);
    freedBytes_ += purged.bytes;
    log_.insert(log_.begin(), written.begin(), written.end());
    return ready(purged);
}

QFuture<std::vector<DeletionLogEntry>> DemoEngine::history(int limit) {
    // A negative limit is raised to 0 before the cast, as it would otherwise become a huge
    // unsigned number and return the whole log. A limit above the log's size returns all of it.
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(std::max(limit, 0)), log_.size());
    return ready(
        std::vector<DeletionLogEntry>(log_.begin(), log_.begin() + static_cast<std::ptrdiff_t>(count)));
}

QFuture<void> DemoEngine::putBack(const DeletionLogEntry& entry,
                                  const std::vector<DeletionLogEntry>& /*history*/) {
    DeletionLogEntry restored{now(),       Wrenbase::LogMode::putBack,
                              entry.bytes, Wrenbase::LogStatus::restored,
                              entry.path,  std::nullopt,
                              std::nullopt};
    // Removes the entries equal to the given one, so stillInTrash() no longer finds the item; the
    // new entry has no Trash path and records only the restore.
    std::erase(log_, entry);
    log_.insert(log_.begin(), std::move(restored));
    return ready();
}

std::set<std::string> DemoEngine::runningApps() {
    // The bundle ID of Slack in the demo's app list, so one installed app counts as running.
    return {"com.tinyspeck.slackmacgap"};
}

QFuture<std::vector<Wrenbase::DuplicateGroup>> DemoEngine::findDuplicates() {
    return afterWait<std::vector<Wrenbase::DuplicateGroup>>(
        findDuplicatesWait, [this](bool) { return DemoData::demoDuplicates(home_, now()); });
}

// Builds the duplicate table anew on each call and compares paths exactly, so `url` has to be
// spelled as findDuplicates() gave it. A path outside the table gets no stamp.
std::optional<Wrenbase::FileStamp> DemoEngine::fileStamp(const std::filesystem::path& url) {
    // The demo's files exist only in its tables: each copy the search found still has its stamp.
    for (const Wrenbase::DuplicateGroup& group : DemoData::demoDuplicates(home_, now())) {
        for (const Wrenbase::DuplicateFile& file : group.files) {
            if (file.url == url) {
                return file.stamp;
            }
        }
    }
    return std::nullopt;
}

// MARK: DirectEngine

QFuture<std::vector<InstalledApp>> DemoEngine::installedApps() {
    return ready(DemoDataExtras::demoApps(now()));
}

QFuture<std::vector<CleanupCandidate>> DemoEngine::uninstallCandidates(const InstalledApp& app) {
    return ready(DemoDataExtras::demoUninstallCandidates(app, home_));
}

QFuture<bool> DemoEngine::simulatorsAvailable() {
    return ready(true);
}

QFuture<std::vector<SimulatorDevice>> DemoEngine::simulatorDevices() {
    return ready(devices_);
}

QFuture<std::vector<SimulatorRuntime>> DemoEngine::simulatorRuntimes() {
    return ready(runtimes_);
}

QFuture<void> DemoEngine::deleteSimulators(const std::vector<std::string>& deviceIDs) {
    // The IDs are copied for the time after the wait. Unknown IDs match nothing and are passed
    // over, and a cancelled call leaves the list whole.
    return afterWait<void>(deleteSimulatorsWait, [this, deviceIDs](bool cancelled) {
        if (!cancelled) {
            std::erase_if(devices_, [&](const SimulatorDevice& device) {
                return std::find(deviceIDs.begin(), deviceIDs.end(), device.udid) != deviceIDs.end();
            });
        }
    });
}

QFuture<void> DemoEngine::deleteSimulatorRuntime(const std::string& runtimeID) {
    return afterWait<void>(deleteSimulatorsWait, [this, runtimeID](bool cancelled) {
        if (!cancelled) {
            std::erase_if(runtimes_,
                          [&](const SimulatorRuntime& runtime) { return runtime.identifier == runtimeID; });
        }
    });
}

// Takes effect at once, with no wait. The devices stay in the list, and the next
// systemDataReport() counts no booted ones.
QFuture<void> DemoEngine::shutdownSimulators() {
    for (SimulatorDevice& device : devices_) {
        device.isBooted = false;
    }
    return ready();
}

QFuture<SystemDataReport> DemoEngine::systemDataReport() {
    // Uses the engine's current lists, so deleting a runtime lowers the reported runtime bytes.
    return ready(DemoDataExtras::demoSystemDataReport(devices_, runtimes_, home_));
}

QFuture<std::set<std::string>> DemoEngine::simulatorSDKVersions() {
    return ready(DemoDataExtras::demoSDKVersions());
}

QFuture<int> DemoEngine::deleteLocalSnapshots(const std::vector<std::string>& snapshotNames) {
    const int count = static_cast<int>(snapshotNames.size());
    return afterWait<int>(deleteSnapshotsWait, [count](bool) { return count; });
}

QFuture<std::vector<Wrenbase::DeviceBackup>> DemoEngine::deviceBackups() {
    return ready(DemoDataExtras::demoBackups(home_, now()));
}

QFuture<std::vector<Wrenbase::CloudFile>> DemoEngine::iCloudDownloads() {
    return ready(DemoDataExtras::demoCloudFiles(home_, now()));
}

QFuture<std::int64_t> DemoEngine::evictICloudDownloads(const std::vector<Wrenbase::CloudFile>& files) {
    // Added up before the wait, so the closure holds one number and not the list of files.
    std::int64_t total = 0;
    for (const Wrenbase::CloudFile& file : files) {
        total += file.bytes;
    }
    return afterWait<std::int64_t>(evictWait, [total](bool) { return total; });
}

QFuture<std::vector<Wrenbase::CloudFile>> DemoEngine::mailAttachments() {
    return ready(DemoDataExtras::demoAttachments(home_));
}

QFuture<std::vector<VMDisk>> DemoEngine::vmDisks() {
    return ready(DemoDataExtras::demoVMDisks(home_));
}

QFuture<std::optional<DockerUsage>> DemoEngine::dockerUsage() {
    return ready(std::optional<DockerUsage>(DemoDataExtras::demoDockerUsage()));
}

QFuture<bool> DemoEngine::dockerPrune(DockerUsage::Part /*part*/) {
    return afterWait<bool>(dockerPruneWait, [](bool) { return true; });
}

QFuture<HealthReport> DemoEngine::healthReport() {
    return ready(DemoDataExtras::demoHealthReport(now()));
}

} // namespace Spacewren
