#include "Spacewren/Services/FolderMap.h"

#include "Platform/ClockDate.h"
#include "Wrenbase/Removal/FreedSpace.h"

#include "Platform/URLPaths.h"
#include "Spacewren/Services/ObservedValue.h"
#include "Spacewren/Services/WatchFuture.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>

namespace Spacewren {

namespace fs = std::filesystem;
using Wrenbase::FolderEntry;

// One openFolder: its folder, the generation it belongs to and its measurements.
struct FolderMap::OpenTask {
    fs::path url;
    std::string path;
    qint64 generation = 0;
    bool cancelled = false;
    // Stops the walks of this task: on cancellation and once a new scan makes them useless.
    std::stop_source walks;
    std::vector<FolderEntry> kept; // the children to measure, in listing order
    FolderPathSet selected;        // their paths
    std::size_t next = 0;          // index of the next child without a measurement
    std::size_t running = 0;
};

namespace {

// True when `path` lies below the folder `folder`.
bool isUnder(const std::string& path, const std::string& folder) {
    if (folder == "/") {
        return path.size() > 1 && path.front() == '/';
    }
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

bool isAtOrUnder(const std::string& path, const std::string& folder) {
    return path == folder || isUnder(path, folder);
}

template <typename Map> bool eraseSubtree(Map& map, const std::string& folder) {
    return std::erase_if(map, [&](const auto& element) {
               if constexpr (requires { element.first; }) {
                   return isAtOrUnder(element.first, folder);
               } else {
                   return isAtOrUnder(element, folder);
               }
           }) > 0;
}

} // namespace

FolderMap::FolderMap(fs::path home, std::shared_ptr<const FolderSource> source,
                     std::optional<fs::path> baselineURL, std::optional<FolderBaseline> baseline,
                     QObject* parent, Clock clock)
    : QObject(parent), home_(std::move(home)), current_(home_), source_(std::move(source)),
      baselineURL_(std::move(baselineURL)), clock_(std::move(clock)),
      baselineWrite_(QtFuture::makeReadyFuture()) {
    if (baseline) {
        baseline_ = std::move(baseline);
    } else if (baselineURL_) {
        baseline_ = FolderBaseline::read(*baselineURL_);
    }
}

FolderMap::~FolderMap() {
    if (openTask_) {
        openTask_->walks.request_stop();
    }
}

std::string FolderMap::pathKey(const fs::path& url) {
    std::string path = url.native();
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

Wrenbase::Date FolderMap::now() const {
    return clock_ ? clock_() : std::chrono::system_clock::now();
}

void FolderMap::setCurrent(const fs::path& url) {
    assignObserved(this, current_, url, &FolderMap::currentChanged);
}

void FolderMap::setSizes(FolderSizes sizes) {
    assignObserved(this, sizes_, std::move(sizes), &FolderMap::sizesChanged);
}

void FolderMap::setMeasuring(FolderPathSet measuring) {
    assignObserved(this, measuring_, std::move(measuring), &FolderMap::measuringChanged);
}

void FolderMap::setOpenMeasuring(FolderPathSet openMeasuring) {
    assignObserved(this, openMeasuring_, std::move(openMeasuring), &FolderMap::openMeasuringChanged);
}

void FolderMap::setClosed(FolderPathSet closed) {
    assignObserved(this, closed_, std::move(closed), &FolderMap::closedChanged);
}

void FolderMap::setUnmeasurable(FolderPathSet unmeasurable) {
    assignObserved(this, unmeasurable_, std::move(unmeasurable), &FolderMap::unmeasurableChanged);
}

void FolderMap::setOpenTask(std::shared_ptr<OpenTask> task) {
    assignObserved(this, openTask_, std::move(task), &FolderMap::openTaskChanged);
}

// MARK: - Sizes from scans and removals

void FolderMap::loadSizes(FolderSizes folders) {
    ++generation_;
    emit generationChanged();
    // The open task's results would be dropped; its walks need not go on.
    if (openTask_) {
        openTask_->walks.request_stop();
    }
    setSizes(std::move(folders));
    if (!listings_.empty()) {
        listings_.clear();
        emit listingsChanged();
    }
    if (!sorted_.empty()) {
        sorted_.clear();
        emit sortedChanged();
    }
    if (!totals_.empty()) {
        totals_.clear();
        emit totalsChanged();
    }
    setUnmeasurable({});
    childIndex_.reset();
    setClosed({});
    setMeasuring({});
    setOpenMeasuring({});

    if (!baseline_ ||
        Platform::secondsBetween(baseline_->date, now()) > static_cast<double>(baselineMaxAge)) {
        saveBaseline();
    }
    if (isShown_) {
        openFolder(current_);
    }
}

void FolderMap::applyRemoval(const std::vector<RemovedItem>& removed) {
    bool sizesChanged = false;
    bool listingsChanged = false;
    for (const auto& [url, given] : removed) {
        const std::string path = pathKey(url);
        const std::string parent = pathKey(fs::path(path).parent_path());
        std::int64_t freed = given;
        if (auto known = sizes_.find(path); known != sizes_.end()) {
            freed = known->second;
        } else if (auto listing = listings_.find(parent); listing != listings_.end()) {
            for (const FolderEntry& child : listing->second) {
                if (pathKey(child.url) == path && child.bytes) {
                    freed = *child.bytes;
                    break;
                }
            }
        }
        sizesChanged = sizes_.erase(path) > 0 || sizesChanged;
        // Every known ancestor, from the root down.
        for (std::size_t slash = path.find('/'); slash != std::string::npos;
             slash = path.find('/', slash + 1)) {
            std::string ancestor = slash == 0 ? std::string("/") : path.substr(0, slash);
            if (ancestor == path) {
                continue;
            }
            if (auto known = sizes_.find(ancestor); known != sizes_.end()) {
                std::int64_t lowered = std::max<std::int64_t>(0, known->second - freed);
                sizesChanged = sizesChanged || lowered != known->second;
                known->second = lowered;
            }
        }
        if (auto listing = listings_.find(parent); listing != listings_.end()) {
            listingsChanged =
                std::erase_if(listing->second,
                              [&](const FolderEntry& child) { return pathKey(child.url) == path; }) > 0 ||
                listingsChanged;
        }
    }
    settleChange(sizesChanged, listingsChanged);
}

void FolderMap::applyPutBack(const std::vector<RemovedItem>& restored) {
    bool sizesChanged = false;
    bool listingsChanged = false;
    bool currentForgotten = false;
    const std::string current = pathKey(current_);
    for (const auto& [url, bytes] : restored) {
        const std::string path = pathKey(url);
        const std::string parent = pathKey(fs::path(path).parent_path());
        // What was known inside the item dates from before it left: measure it again.
        sizesChanged = eraseSubtree(sizes_, path) || sizesChanged;
        listingsChanged = eraseSubtree(listings_, path) || listingsChanged;
        eraseSubtree(sorted_, path);
        eraseSubtree(totals_, path);
        eraseSubtree(unmeasurable_, path);
        eraseSubtree(closed_, path);
        for (std::size_t slash = path.find('/'); slash != std::string::npos;
             slash = path.find('/', slash + 1)) {
            std::string ancestor = slash == 0 ? std::string("/") : path.substr(0, slash);
            if (auto known = sizes_.find(ancestor); known != sizes_.end() && bytes > 0) {
                known->second = Wrenbase::FreedSpace::addingBytes(known->second, bytes);
                sizesChanged = true;
            }
        }
        // The folder it went back into is listed again.
        listingsChanged = listings_.erase(parent) > 0 || listingsChanged;
        currentForgotten = currentForgotten || parent == current || isAtOrUnder(current, path);
    }
    settleChange(sizesChanged, listingsChanged);
    if (isShown_ && currentForgotten) {
        openFolder(current_);
    }
}

void FolderMap::invalidateSubtree(const fs::path& url) {
    const std::string path = pathKey(url);
    if (eraseSubtree(sizes_, path)) {
        emit sizesChanged();
    }
    if (eraseSubtree(listings_, path)) {
        emit listingsChanged();
    }
    if (eraseSubtree(sorted_, path)) {
        emit sortedChanged();
    }
    if (eraseSubtree(totals_, path)) {
        emit totalsChanged();
    }
    if (eraseSubtree(unmeasurable_, path)) {
        emit unmeasurableChanged();
    }
    if (eraseSubtree(closed_, path)) {
        emit closedChanged();
    }
    childIndex_.reset();
    openFolder(url);
}

// MARK: - Display lists

void FolderMap::settleChange(bool sizesChanged, bool listingsChanged) {
    if (sizesChanged) {
        emit this->sizesChanged();
    }
    if (listingsChanged) {
        emit this->listingsChanged();
    }
    childIndex_.reset();
    std::vector<std::string> listed;
    listed.reserve(sorted_.size());
    for (const auto& element : sorted_) {
        listed.push_back(element.first);
    }
    for (const std::string& path : listed) {
        rebuildListing(path);
    }
}

void FolderMap::rebuildListing(const std::string& path) {
    auto listing = listings_.find(path);
    if (listing == listings_.end()) {
        if (sorted_.erase(path) > 0) {
            emit sortedChanged();
        }
        if (totals_.erase(path) > 0) {
            emit totalsChanged();
        }
        return;
    }
    std::optional<std::int64_t> total = 0;
    for (const FolderEntry& child : listing->second) {
        const std::string childPath = pathKey(child.url);
        if (!child.isReadable || unmeasurable_.contains(childPath)) {
            continue;
        }
        std::optional<std::int64_t> size = sizeOf(child);
        if (!size) {
            total.reset();
            break;
        }
        *total += *size;
    }
    if (total) {
        auto [slot, inserted] = totals_.try_emplace(path, *total);
        if (inserted || slot->second != *total) {
            slot->second = *total;
            emit totalsChanged();
        }
    } else if (totals_.erase(path) > 0) {
        emit totalsChanged();
    }

    std::vector<FolderEntry> ordered = listing->second;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [this](const FolderEntry& a, const FolderEntry& b) { return isOrderedBefore(a, b); });
    auto slot = sorted_.find(path);
    if (slot == sorted_.end() || slot->second != ordered) {
        sorted_.insert_or_assign(path, std::move(ordered));
        emit sortedChanged();
    }
    ++order_;
    emit orderChanged();
}

bool FolderMap::isOrderedBefore(const FolderEntry& a, const FolderEntry& b) const {
    std::optional<std::int64_t> sa = sizeOf(a);
    std::optional<std::int64_t> sb = sizeOf(b);
    if (sa && sb && *sa != *sb) {
        return *sa > *sb;
    }
    if (sa.has_value() != sb.has_value()) {
        return sa.has_value();
    }
    return a.name < b.name;
}

std::optional<std::vector<FolderEntry>> FolderMap::sortedChildren(const fs::path& url) const {
    auto found = sorted_.find(pathKey(url));
    if (found == sorted_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<std::int64_t> FolderMap::sizeOf(const FolderEntry& entry) const {
    if (entry.bytes) {
        return entry.bytes;
    }
    auto found = sizes_.find(pathKey(entry.url));
    if (found == sizes_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<std::int64_t> FolderMap::totalOf(const fs::path& url) const {
    const std::string path = pathKey(url);
    if (auto found = sizes_.find(path); found != sizes_.end()) {
        return found->second;
    }
    if (auto found = totals_.find(path); found != totals_.end()) {
        return found->second;
    }
    return std::nullopt;
}

std::vector<FolderMap::ChildSize> FolderMap::childEntries(const std::string& path) {
    if (!childIndex_) {
        std::unordered_map<std::string, std::vector<ChildSize>> index;
        for (const auto& [folder, bytes] : sizes_) {
            if (bytes < 1) {
                continue;
            }
            std::size_t slash = folder.rfind('/');
            if (slash == std::string::npos) {
                continue;
            }
            index[folder.substr(0, slash)].push_back({fs::path(folder), bytes});
        }
        for (auto& element : index) {
            std::sort(element.second.begin(), element.second.end(),
                      [](const ChildSize& a, const ChildSize& b) { return a.bytes > b.bytes; });
        }
        childIndex_ = std::move(index);
    }
    auto found = childIndex_->find(path);
    return found == childIndex_->end() ? std::vector<ChildSize>{} : found->second;
}

// MARK: - Baseline and growth

void FolderMap::saveBaseline() {
    const std::size_t depthLimit = Platform::standardizedComponents(home_).size() + baselineExtraDepth;
    FolderSizes kept;
    for (const auto& [path, bytes] : sizes_) {
        if (bytes >= baselineMinBytes && Platform::standardizedComponents(path).size() <= depthLimit) {
            kept.emplace(path, bytes);
        }
    }
    if (kept.empty()) {
        return;
    }
    baseline_ = FolderBaseline{now(), std::move(kept)};
    emit baselineChanged();
    if (!baselineURL_) {
        return;
    }
    std::string bytes = baseline_->encode();
    baselineWrite_ =
        baselineWrite_.then(QThreadPool::globalInstance(), [url = *baselineURL_, bytes = std::move(bytes)]() {
            FolderBaseline::write(url, bytes);
        });
}

std::optional<std::int64_t> FolderMap::growth(const FolderEntry& entry) const {
    if (!baseline_ || Platform::secondsBetween(baseline_->date, now()) < static_cast<double>(growthMinAge)) {
        return std::nullopt;
    }
    auto before = baseline_->sizes.find(pathKey(entry.url));
    // A negative size in the file was never measured; it would also overflow the difference below.
    if (before == baseline_->sizes.end() || before->second < 0) {
        return std::nullopt;
    }
    std::optional<std::int64_t> size = sizeOf(entry);
    if (!size) {
        return std::nullopt;
    }
    std::int64_t grown = *size - before->second;
    if (grown < growthMinBytes) {
        return std::nullopt;
    }
    return grown;
}

// MARK: - Opening and measuring

bool FolderMap::isCurrent(const OpenTask& task) const {
    return !task.cancelled && task.generation == generation_;
}

void FolderMap::openFolder(const fs::path& url) {
    stopMeasuring();
    setCurrent(url);
    auto task = std::make_shared<OpenTask>();
    task->url = url;
    task->path = pathKey(url);
    task->generation = generation_;
    setOpenTask(task);

    if (listings_.contains(task->path)) {
        startMeasuring(task);
        return;
    }
    // A slow folder never holds up the main thread; a listing under way is not stopped, only dropped.
    QFuture<std::optional<std::vector<FolderEntry>>> listing = QtConcurrent::run(
        QThreadPool::globalInstance(), [source = source_, url] { return source->listFolder(url); });
    watchFuture(this, listing, [this, task](const QFuture<std::optional<std::vector<FolderEntry>>>& done) {
        listed(task, done.result());
    });
}

void FolderMap::listed(const std::shared_ptr<OpenTask>& task,
                       std::optional<std::vector<FolderEntry>> listing) {
    if (!isCurrent(*task)) {
        return;
    }
    const bool readable = listing.has_value();
    listings_.insert_or_assign(task->path, listing ? std::move(*listing) : std::vector<FolderEntry>{});
    emit listingsChanged();
    FolderPathSet closed = closed_;
    if (readable) {
        closed.erase(task->path);
    } else {
        closed.insert(task->path);
    }
    setClosed(std::move(closed));
    rebuildListing(task->path);
    startMeasuring(task);
}

void FolderMap::startMeasuring(const std::shared_ptr<OpenTask>& task) {
    FolderPathSet measuring = measuring_;
    for (const FolderEntry& child : listings_.at(task->path)) {
        const std::string childPath = pathKey(child.url);
        if (child.bytes || !child.isReadable || sizes_.contains(childPath) ||
            measuring_.contains(childPath)) {
            continue;
        }
        task->kept.push_back(child);
        task->selected.insert(childPath);
        measuring.insert(childPath);
    }
    setMeasuring(std::move(measuring));
    setOpenMeasuring(task->selected);
    if (task->kept.empty()) {
        finishMeasuring(task);
        return;
    }
    while (task->next < task->kept.size() && task->running < measuringLimit) {
        addMeasurement(task);
    }
}

void FolderMap::addMeasurement(const std::shared_ptr<OpenTask>& task) {
    const FolderEntry& child = task->kept[task->next++];
    ++task->running;
    QFuture<FolderSizes> measurement =
        QtConcurrent::run(QThreadPool::globalInstance(), [source = source_, url = child.url, known = sizes_,
                                                          token = task->walks.get_token()] {
            return source->measureChildren(url, known, token);
        });
    watchFuture(this, measurement,
                [this, task](const QFuture<FolderSizes>& done) { measured(task, done.result()); });
}

void FolderMap::measured(const std::shared_ptr<OpenTask>& task, const FolderSizes& result) {
    --task->running;
    if (isCurrent(*task)) {
        bool changed = false;
        for (const auto& [path, bytes] : result) {
            auto [slot, inserted] = sizes_.try_emplace(path, bytes);
            if (inserted || slot->second != bytes) {
                slot->second = bytes;
                changed = true;
            }
        }
        if (changed) {
            emit sizesChanged();
        }
        childIndex_.reset();
        FolderPathSet measuring = measuring_;
        for (const auto& element : result) {
            measuring.erase(element.first);
        }
        setMeasuring(std::move(measuring));
        rebuildListing(task->path);
        if (task->next < task->kept.size()) {
            addMeasurement(task);
        }
    }
    if (task->running == 0) {
        finishMeasuring(task);
    }
}

void FolderMap::finishMeasuring(const std::shared_ptr<OpenTask>& task) {
    if (!isCurrent(*task)) {
        return;
    }
    FolderPathSet measuring = measuring_;
    FolderPathSet unmeasurable = unmeasurable_;
    bool missing = false;
    for (const std::string& path : task->selected) {
        measuring.erase(path);
        if (!sizes_.contains(path)) {
            unmeasurable.insert(path);
            missing = true;
        }
    }
    setMeasuring(std::move(measuring));
    setOpenMeasuring({});
    if (missing) {
        setUnmeasurable(std::move(unmeasurable));
        rebuildListing(task->path);
    }
}

void FolderMap::stopMeasuring() {
    if (openTask_) {
        openTask_->cancelled = true;
        openTask_->walks.request_stop();
        setOpenTask(nullptr);
    }
    FolderPathSet measuring = measuring_;
    for (const std::string& path : openMeasuring_) {
        measuring.erase(path);
    }
    setMeasuring(std::move(measuring));
    setOpenMeasuring({});
}

} // namespace Spacewren
