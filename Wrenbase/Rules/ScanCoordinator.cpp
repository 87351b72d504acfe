#include "Wrenbase/Rules/ScanCoordinator.h"

#include "Platform/IOPolicy.h"
#include "Wrenbase/Cancelled.h"
#include "Wrenbase/Rules/AIModelsFinder.h"
#include "Wrenbase/Rules/AppSupportCaches.h"
#include "Wrenbase/Rules/CandidateMerge.h"
#include "Wrenbase/Rules/CleanupRules.h"
#include "Wrenbase/Rules/LargeFilesFinder.h"
#include "Wrenbase/Rules/ProjectJunkFinder.h"
#include "Wrenbase/Scan/CategoryClassifier.h"
#include "Wrenbase/Scan/ScanReport.h"
#include "Wrenbase/Scan/Volume.h"
#include "Wrenbase/Scan/WalkerPool.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <variant>

namespace Wrenbase {

namespace {

// Every one of the folders is empty or missing.
bool holdsNothing(const std::vector<std::filesystem::path>& folders) {
    return std::all_of(folders.begin(), folders.end(), [](const std::filesystem::path& folder) {
        std::error_code error;
        return std::filesystem::is_empty(folder, error) || error;
    });
}

// Application Support caches smaller than this are not worth offering.
constexpr std::int64_t minimumCacheBytes = 5'000'000;
// Folder sizes are recorded this many levels below each category root.
constexpr int folderDepth = 3;
// Project junk: how long a project must have been unchanged, and how deep projects are looked for.
constexpr double projectIdleHours = 3;
constexpr std::int64_t projectMaxDepth = 6;
// Large files must have gone unused this long.
constexpr int largeFileIdleDays = 365;

Date systemNow() {
    return std::chrono::system_clock::now();
}

// Waits for a group and cancels it on the way out, so that a failure elsewhere in the run never leaves a
// child running on after the run ended. The children run on the walkers' pool, as the passes do: a scan
// starts no threads of its own beyond its stream's.
class ChildTasks {
  public:
    ChildTasks(std::size_t limit, std::stop_token parent) : group_(limit, std::move(parent)) {}
    ~ChildTasks() { group_.cancel(); }

    void add(WalkerPool::Group::Task task) { group_.add(std::move(task)); }
    void wait() { group_.wait(); }

  private:
    WalkerPool::Group group_;
};

void append(std::vector<CleanupCandidate>& to, std::vector<CleanupCandidate>&& from) {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

} // namespace

ScanCoordinator::ScanCoordinator(std::filesystem::path home, ScanSettings settings, FileScanner scanner,
                                 TrashSize trashSize, ExtraCandidates extraCandidates,
                                 TrashMeasure trashMeasure)
    : home(std::move(home)), settings(std::move(settings)), scanner(std::move(scanner)),
      trashSize(std::move(trashSize)), extraCandidates(std::move(extraCandidates)),
      trashMeasure(std::move(trashMeasure)) {}

ScanSnapshot ScanCoordinator::runScan(const std::filesystem::path& root, const Emit& emit,
                                      std::stop_token token) const {
    // Reading must never download cloud placeholders; the setting lasts for the process, its result is moot.
    Platform::setiopolicy_np(Platform::IOPOL_TYPE_VFS_MATERIALIZE_DATALESS_FILES,
                             Platform::IOPOL_SCOPE_PROCESS, Platform::IOPOL_MATERIALIZE_DATALESS_FILES_OFF);

    const VolumeUsage volume = Volume::usage(root);
    const CategoryClassifier classifier(home);
    std::map<Category, std::int64_t> sizes;
    std::set<Category> unreadable;
    std::set<Category> partial;

    emit(ScanEvent{ScanEvent::Progress{home.native(), 0}});

    // Results of the child tasks; each is written by its own task only and read after that task was awaited.
    std::vector<CleanupCandidate> caches;
    std::vector<CleanupCandidate> rules;
    std::vector<CleanupCandidate> projectJunk;
    std::vector<CleanupCandidate> listedModels;

    // The engine's measure of the Trash runs beside the passes from the start, in place of the Trash's own:
    // the Trash is walked once, and its figure is ready by the time the passes reach it, the last.
    std::optional<FinderTrashing::Measured> measuredTrash;
    ChildTasks trashTask(1, token);
    if (trashMeasure) {
        trashTask.add([this, &measuredTrash](std::stop_token) { measuredTrash = trashMeasure(); });
    }

    // The Application Support caches are listed and measured beside the category passes.
    ChildTasks cachesTask(1, token);
    cachesTask.add([this, &caches](std::stop_token childToken) {
        AppSupportCaches finder(home,
                                std::vector<std::filesystem::path>{"/Applications", home / "Applications"});
        std::vector<CleanupCandidate> found = finder.find(childToken);
        std::vector<CleanupCandidate> measured =
            scanner.measure(found, ScanReport{}, systemNow(), childToken);
        for (auto& candidate : measured) {
            if (candidate.bytes >= minimumCacheBytes) {
                caches.push_back(std::move(candidate));
            }
        }
    });
    {
        ChildTasks finders(3, token);
        finders.add([this, &rules](std::stop_token) {
            rules = CleanupRules{home, scanner, systemNow}.candidates();
        });
        finders.add([this, &projectJunk](std::stop_token childToken) {
            ProjectJunkFinder finder;
            finder.idleHours = projectIdleHours;
            finder.maxDepth = projectMaxDepth;
            finder.now = systemNow;
            projectJunk = finder.find(settings.projectRoots, childToken);
        });
        finders.add([this, &listedModels](std::stop_token) {
            listedModels = AIModelsFinder{home, scanner}.huggingFaceAndLMStudioModels();
        });
        finders.wait();
    }

    // The passes measure the listed candidates on their way, so that sizing them walks nothing again.
    std::unordered_set<std::string> tracked;
    for (const auto* list : {&rules, &projectJunk, &listedModels}) {
        for (const auto& candidate : *list) {
            tracked.insert(FileScanner::realPath(candidate.url));
            for (const auto& companion : candidate.companions) {
                tracked.insert(FileScanner::realPath(companion));
            }
        }
    }

    ScanReport accumulated;
    std::vector<std::filesystem::path> scannedRoots;
    const FileScanner::Progress progress = [&emit](const std::string& path, std::int64_t bytes) {
        emit(ScanEvent{ScanEvent::Progress{path, bytes}});
    };
    for (Category category : allCategories) {
        if (category == Category::systemData) {
            continue;
        }
        if (category == Category::trash && trashMeasure) {
            trashTask.wait();
            if (token.stop_requested()) {
                throw Cancelled();
            }
            if (!measuredTrash) {
                unreadable.insert(category);
                continue;
            }
            if (measuredTrash->partial) {
                partial.insert(category);
            }
            sizes[category] = measuredTrash->bytes;
            emit(ScanEvent{ScanEvent::CategorySize{category, measuredTrash->bytes}});
            continue;
        }
        std::vector<std::filesystem::path> roots;
        for (const CategoryRoot& categoryRoot : classifier.roots) {
            if (categoryRoot.category == category) {
                roots.push_back(categoryRoot.url);
            }
        }
        const ScanReport report =
            scanner.runPass(roots, tracked, settings.largeFileMinBytes, folderDepth, {}, progress, token);
        const bool hasUnreadableRoot = !report.unreadableRoots.empty();
        accumulated.merge(report);
        if (hasUnreadableRoot) {
            unreadable.insert(category);
        } else {
            scannedRoots.insert(scannedRoots.end(), roots.begin(), roots.end());
            if (report.deniedDirectories > 0) {
                partial.insert(category);
            }
        }

        std::int64_t bytes = 0;
        for (const auto& [url, rootBytes] : report.sizes) {
            bytes += rootBytes;
        }
        std::optional<std::int64_t> recorded = bytes;
        if (category == Category::trash && (bytes == 0 || holdsNothing(roots))) {
            // An empty pass may only mean that the Trash could not be read: the engine may know better. A
            // readable empty Trash measures its own folder's blocks.
            std::optional<std::int64_t> measured = trashSize ? trashSize() : std::nullopt;
            if (!measured && hasUnreadableRoot) {
                recorded = std::nullopt;
            } else {
                recorded = measured.value_or(0);
            }
        }
        if (recorded) {
            sizes[category] = *recorded;
            emit(ScanEvent{ScanEvent::CategorySize{category, *recorded}});
        }
    }

    const std::int64_t systemData = CategoryClassifier::systemDataBytes(
        volume.totalBytes, volume.availableBytes, sizes, volume.reservedBytes);
    sizes[Category::systemData] = systemData;
    emit(ScanEvent{ScanEvent::CategorySize{Category::systemData, systemData}});

    // Sizing and merging. The accumulated report is only read from here on, so the children share it.
    std::vector<CleanupCandidate> sizedRules;
    std::vector<CleanupCandidate> sizedJunk;
    std::vector<CleanupCandidate> largeFiles;
    std::vector<CleanupCandidate> models;
    std::vector<CleanupCandidate> extras;
    {
        ChildTasks merging(4, token);
        merging.add([&](std::stop_token childToken) {
            sizedRules = scanner.measure(rules, accumulated, systemNow(), childToken);
            CandidateMerge::sortBySizeThenPath(sizedRules);
        });
        merging.add([&](std::stop_token childToken) {
            sizedJunk = scanner.measure(projectJunk, accumulated, systemNow(), childToken);
            CandidateMerge::sortBySize(sizedJunk);
        });
        merging.add([&](std::stop_token childToken) {
            LargeFilesFinder finder{settings.largeFileMinBytes, largeFileIdleDays, systemNow};
            largeFiles =
                finder.find(settings.largeFileRoots, scannedRoots, accumulated.largeFiles, childToken);
        });
        merging.add([&](std::stop_token childToken) {
            models = AIModelsFinder{home, scanner}.find(listedModels, accumulated, childToken);
        });
        // The extra candidates run system tools: here, not on a walker, whose scheduling class a tool would
        // inherit.
        if (extraCandidates) {
            extras = extraCandidates();
        }
        merging.wait();
    }
    cachesTask.wait();

    std::vector<CleanupCandidate> merged;
    append(merged, std::move(sizedRules));
    append(merged, std::move(caches));
    append(merged, std::move(sizedJunk));
    append(merged, std::move(largeFiles));
    append(merged, std::move(models));
    append(merged, std::move(extras));
    std::vector<CleanupCandidate> candidates = CandidateMerge::deduplicated(merged);
    CandidateMerge::restamp(candidates);

    ScanSnapshot snapshot;
    snapshot.volume = volume;
    snapshot.categories = std::move(sizes);
    snapshot.candidates = std::move(candidates);
    snapshot.date = systemNow();
    snapshot.unreadable = std::move(unreadable);
    snapshot.partial = std::move(partial);
    snapshot.folders.insert(accumulated.folders.begin(), accumulated.folders.end());
    return snapshot;
}

// The queue between the scan's thread and the delivery thread.
struct ScanCoordinator::Stream::State {
    Emit consumer;
    End end;

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<ScanEvent> queue;
    bool producerDone = false;
    std::exception_ptr producerError;
    std::thread scan; // joined by the delivery thread before it reports the end

    std::stop_source stop;
    std::optional<std::stop_callback<std::function<void()>>> wakeOnStop;
    std::optional<std::stop_callback<std::function<void()>>> callerLink;

    void push(ScanEvent event, bool last) {
        {
            std::lock_guard lock(mutex);
            if (!stop.stop_requested()) {
                queue.push_back(std::move(event));
            }
            producerDone = producerDone || last;
        }
        wake.notify_all();
    }

    void fail(std::exception_ptr error) {
        {
            std::lock_guard lock(mutex);
            producerError = std::move(error);
            producerDone = true;
        }
        wake.notify_all();
    }

    void deliver() {
        bool finishedDelivered = false;
        std::exception_ptr consumerError;
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return !queue.empty() || producerDone || stop.stop_requested(); });
            if (stop.stop_requested()) {
                queue.clear();
                break;
            }
            if (queue.empty()) {
                break; // the producer is done and everything was delivered
            }
            ScanEvent event = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            const bool isFinished = std::holds_alternative<ScanEvent::Finished>(event.value);
            try {
                consumer(event);
                finishedDelivered = isFinished;
            } catch (...) {
                // A consumer that fails has stopped listening; its error ends the stream.
                consumerError = std::current_exception();
                stop.request_stop();
            }
            lock.lock();
        }
        lock.unlock();
        scan.join();

        std::exception_ptr error;
        if (consumerError) {
            error = consumerError;
        } else if (!finishedDelivered) {
            error = stop.stop_requested() ? std::make_exception_ptr(Cancelled()) : producerError;
        }
        if (end) {
            end(error);
        }
    }
};

ScanCoordinator::Stream::Stream(std::shared_ptr<State> state) : state_(std::move(state)) {
    delivery_ = std::thread([state = state_] { state->deliver(); });
}

ScanCoordinator::Stream::~Stream() {
    cancel();
    std::lock_guard lock(joinMutex_);
    if (delivery_.joinable()) {
        if (delivery_.get_id() == std::this_thread::get_id()) {
            delivery_.detach(); // destroyed from its own callback: the thread keeps the state alive
        } else {
            delivery_.join();
        }
    }
}

void ScanCoordinator::Stream::cancel() {
    state_->stop.request_stop();
}

void ScanCoordinator::Stream::wait() {
    std::lock_guard lock(joinMutex_);
    if (delivery_.joinable() && delivery_.get_id() != std::this_thread::get_id()) {
        delivery_.join();
    }
}

std::unique_ptr<ScanCoordinator::Stream> ScanCoordinator::events(const std::filesystem::path& root,
                                                                 Emit consumer, End end,
                                                                 std::stop_token token) const {
    using State = Stream::State;
    auto state = std::make_shared<State>();
    state->consumer = std::move(consumer);
    state->end = std::move(end);
    State* raw = state.get();
    state->wakeOnStop.emplace(state->stop.get_token(), std::function<void()>([raw] {
                                  { std::lock_guard lock(raw->mutex); }
                                  raw->wake.notify_all();
                              }));
    if (token.stop_possible()) {
        state->callerLink.emplace(token, std::function<void()>([raw] { raw->stop.request_stop(); }));
    }
    state->scan = std::thread([state, coordinator = *this, root] {
        try {
            ScanSnapshot snapshot = coordinator.runScan(
                root, [&state](const ScanEvent& event) { state->push(event, false); },
                state->stop.get_token());
            state->push(ScanEvent{ScanEvent::Finished{std::move(snapshot)}}, true);
        } catch (...) {
            state->fail(std::current_exception());
        }
    });
    return std::unique_ptr<Stream>(new Stream(std::move(state)));
}

} // namespace Wrenbase
