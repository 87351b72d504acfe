/*
 * Keeps the sizes of folders, the listings of opened folders in display order, their totals and a
 * baseline to tell growth by. Scan results enter through loadSizes(); openFolder() lists a folder
 * in the pool, then listed(), startMeasuring(), measured() and finishMeasuring() fill in the
 * children still without a size, a few at a time. Removals, restored items and resizes adjust the
 * known sizes and rebuild the lists. Pool tasks read a shared snapshot of the sizes, which
 * writableSizes() copies before a change. generation_ and inputs_ tell late results from current
 * ones.
 */
#include "Spacewren/Services/FolderMap.h"

#include "Platform/ClockDate.h"
#include "Wrenbase/Removal/FreedSpace.h"

#include "Platform/URLPaths.h"
#include "Spacewren/Services/ObservedValue.h"
#include "Spacewren/Services/WatchFuture.h"
#include "Spacewren/Services/WorkPool.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <type_traits>
#include <utility>

namespace Spacewren {

namespace fs = std::filesystem;
using Wrenbase::FolderEntry;

// One openFolder: its folder, the generation it belongs to and its measurements.
struct FolderMap::OpenTask {
    fs::path url;
    std::string path;
    // Compared with generation_ by isCurrent(): a new scan makes all older tasks stale at once.
    qint64 generation = 0;
    // Set by stopMeasuring(); walks that still come back are then counted but their results
    // dropped.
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
    // The root already ends in the slash that the general test looks for after the folder's name,
    // so it needs a test of its own.
    if (folder == "/") {
        return path.size() > 1 && path.front() == '/';
    }
    // The character after the folder must be a slash: "/a/bc" starts with "/a/b" but does not lie
    // below it.
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

bool isAtOrUnder(const std::string& path, const std::string& folder) {
    return path == folder || isUnder(path, folder);
}

// A display list or listing this long is freed in the pool: tearing down a hundred thousand entries takes the
// main thread longer than a frame.
constexpr std::size_t longListing = 1'000;

void dropListing(std::vector<FolderEntry>&& entries) {
    dropInPoolIfLarge(std::move(entries), longListing);
}

// Empties a table of listings; the entries are freed in the pool.
void dropListings(FolderListings& listings) {
    if (!listings.empty()) {
        dropInPool(std::exchange(listings, {}));
    }
}

// Erases a folder and everything below it from a map or set keyed by path, testing each key; true
// when anything went.
template <typename Map> bool eraseSubtree(Map& map, const std::string& folder) {
    if (map.empty()) {
        return false;
    }
    if constexpr (std::is_same_v<Map, FolderListings>) {
        // The listings leave the table whole and are freed in the pool.
        FolderListings dropped;
        for (auto element = map.begin(); element != map.end();) {
            // Taking an element out invalidates its iterator, so the next one is fetched first.
            const auto next = std::next(element);
            if (isAtOrUnder(element->first, folder)) {
                dropped.insert(map.extract(element));
            }
            element = next;
        }
        const bool erased = !dropped.empty();
        dropListings(dropped);
        return erased;
    }
    return std::erase_if(map, [&](const auto& element) {
               if constexpr (requires { element.first; }) {
                   return isAtOrUnder(element.first, folder);
               } else {
                   return isAtOrUnder(element, folder);
               }
           }) > 0;
}

// Display order of two children by their sizes (looked up once each) and names.
bool orderedBefore(const std::optional<std::int64_t>& sa, const std::string& nameA,
                   const std::optional<std::int64_t>& sb, const std::string& nameB) {
    // Larger first, children of unknown size last, and by name where sizes are equal or both
    // unknown. Example: "b" with 5 bytes, "c" with 5, "a" with 1, then "d" without a size.
    if (sa && sb && *sa != *sb) {
        return *sa > *sb;
    }
    if (sa.has_value() != sb.has_value()) {
        return sa.has_value();
    }
    return nameA < nameB;
}

} // namespace

// A folder's children in display order and their total, worked out from its listing and the sizes known.
struct FolderMap::PreparedListing {
    std::optional<std::vector<FolderEntry>> listing; // absent when the folder could not be listed
    std::vector<FolderEntry> sorted;
    // Absent while a child that counts still has no size; 0 for an empty folder.
    std::optional<std::int64_t> total;
    // Readable children with no size of their own or known: the ones to measure, by index in the listing.
    std::vector<std::size_t> unsized;
    qint64 inputs = 0; // the map's inputs the preparation started from

    // Each child's size is looked up once, not in every comparison of the sort: a folder of a hundred
    // thousand children would otherwise take seconds.
    void arrange(const std::vector<FolderEntry>& children, const FolderSizes& sizes,
                 const FolderPathSet& unmeasurable) {
        // Sizes by index in the listing, so that the sort below moves small indices and the
        // entries are copied just once, at the end.
        std::vector<std::optional<std::int64_t>> known(children.size());
        total = 0;
        unsized.clear();
        for (std::size_t i = 0; i < children.size(); ++i) {
            const FolderEntry& child = children[i];
            std::optional<std::string> key;
            if (child.bytes) {
                known[i] = child.bytes;
            } else {
                key = pathKey(child.url);
                if (auto found = sizes.find(*key); found != sizes.end()) {
                    known[i] = found->second;
                } else if (child.isReadable) {
                    unsized.push_back(i);
                }
            }
            // Skipped are a total already given up, an unreadable child and one that could not be
            // measured. Example: children of 3 and 4 bytes and an unmeasurable one total 7; if the
            // third is merely not measured yet, there is no total.
            if (!total || !child.isReadable ||
                (!unmeasurable.empty() && unmeasurable.contains(key ? *key : pathKey(child.url)))) {
                continue;
            }
            if (known[i]) {
                *total += *known[i];
            } else {
                total.reset();
            }
        }
        std::vector<std::size_t> order(children.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return orderedBefore(known[a], children[a].name, known[b], children[b].name);
        });
        sorted.clear();
        sorted.reserve(children.size());
        for (std::size_t i : order) {
            sorted.push_back(children[i]);
        }
    }
};

FolderMap::FolderMap(fs::path home, std::shared_ptr<const FolderSource> source,
                     std::optional<fs::path> baselineURL, std::optional<FolderBaseline> baseline,
                     QObject* parent, Clock clock)
    : QObject(parent), home_(std::move(home)), current_(home_), sizes_(std::make_shared<FolderSizes>()),
      source_(std::move(source)), baselineURL_(std::move(baselineURL)), clock_(std::move(clock)),
      baselineWrite_(QtFuture::makeReadyFuture()) {
    if (baseline) {
        baseline_ = std::move(baseline);
    } else if (baselineURL_) {
        baseline_ = FolderBaseline::read(*baselineURL_);
    }
}

FolderMap::~FolderMap() {
    // The walks hold the source and the sizes by shared pointers and nothing of this object, so
    // they may outlive it; they are asked to stop, not waited for.
    if (openTask_) {
        openTask_->walks.request_stop();
    }
}

// The form in which the tables are looked up: trailing slashes go, the root stays "/". "/a/b//"
// and "/a/b" give the same key; nothing else is normalised, so ".." stays as it is.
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
    if (*sizes_ == sizes) {
        return;
    }
    // The sizes of a whole scan are many: the old table is freed in the pool.
    dropInPool(std::exchange(sizes_, std::make_shared<FolderSizes>(std::move(sizes))));
    inputsChanged();
    emit sizesChanged();
}

// The way to change sizes_ in place. Pool tasks read the same table through shared pointers, so a
// shared one is copied first and the tasks keep their snapshot; changing it under them would be a
// data race. The reference is good only until sizes_ is next replaced or shared with a task.
FolderSizes& FolderMap::writableSizes() {
    inputsChanged();
    if (sizes_.use_count() > 1) {
        sizes_ = std::make_shared<FolderSizes>(*sizes_);
    } else {
        // The last task that shared them is done: see everything it did before letting go.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *sizes_;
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
    // Unmeasurable children are left out of totals, so this set is an input of a prepared listing
    // just as the sizes are.
    if (assignObserved(this, unmeasurable_, std::move(unmeasurable), &FolderMap::unmeasurableChanged)) {
        inputsChanged();
    }
}

void FolderMap::setOpenTask(std::shared_ptr<OpenTask> task) {
    assignObserved(this, openTask_, std::move(task), &FolderMap::openTaskChanged);
}

// MARK: - Sizes from scans and removals

void FolderMap::loadSizes(FolderSizes folders) {
    // Done first, so that results of tasks from before this scan fail isCurrent() whenever they
    // arrive.
    ++generation_;
    emit generationChanged();
    // The open task's results would be dropped; its walks need not go on.
    if (openTask_) {
        openTask_->walks.request_stop();
    }
    setSizes(std::move(folders));
    if (!listings_.empty()) {
        dropListings(listings_);
        emit listingsChanged();
    }
    if (!sorted_.empty()) {
        dropListings(sorted_);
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

    // An existing baseline is kept until it is older than baselineMaxAge, since growth is measured
    // against it; replacing it at each scan would leave no earlier state to compare with.
    if (!baseline_ ||
        Platform::secondsBetween(baseline_->date, now()) > static_cast<double>(baselineMaxAge)) {
        saveBaseline();
    }
    if (isShown_) {
        openFolder(current_);
    }
}

// Takes items that left the disk out of the sizes and listings and lowers the known folders above
// them. Each item works on the table as the one before left it: once "/a/b/c" is removed, "/a/b"
// is already smaller, so removing "/a/b" next takes only the rest off "/a".
void FolderMap::applyRemoval(const std::vector<RemovedItem>& removed) {
    bool sizesChanged = false;
    bool listingsChanged = false;
    if (removed.empty()) {
        settleChange(false, false);
        return;
    }
    FolderSizes& sizes = writableSizes();
    for (const auto& [url, given] : removed) {
        const std::string path = pathKey(url);
        const std::string parent = pathKey(fs::path(path).parent_path());
        std::int64_t freed = given;
        // The size in the table comes before the one given: it is the figure the map worked with,
        // so the ancestors are lowered by the same amount. Next comes the size in the parent's
        // listing, and last the given one.
        if (auto known = sizes.find(path); known != sizes.end()) {
            freed = known->second;
        } else if (auto listing = listings_.find(parent); listing != listings_.end()) {
            for (const FolderEntry& child : listing->second) {
                if (pathKey(child.url) == path && child.bytes) {
                    freed = *child.bytes;
                    break;
                }
            }
        }
        source_->noteRemoved(url, freed);
        // The erase stands left of ||: the other way round it would be skipped once the flag is
        // true. The same holds for the listing below.
        sizesChanged = sizes.erase(path) > 0 || sizesChanged;
        // Every known ancestor, from the root down.
        for (std::size_t slash = path.find('/'); slash != std::string::npos;
             slash = path.find('/', slash + 1)) {
            // For "/a/b/c" the slashes give "/", "/a" and "/a/b"; the item itself ends without one
            // and is not reached.
            std::string ancestor = slash == 0 ? std::string("/") : path.substr(0, slash);
            if (ancestor == path) {
                continue;
            }
            if (auto known = sizes.find(ancestor); known != sizes.end()) {
                // An ancestor known at 3 bytes that loses 5 stops at 0.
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

// Adds restored items to the known folders above them. The item's own size and all that was known
// below it are forgotten, and its parent loses its listing, so both are read again when next
// opened. If the map is shown and the open folder is the parent, the item or below it, that
// happens at once.
void FolderMap::applyPutBack(const std::vector<RemovedItem>& restored) {
    bool sizesChanged = false;
    bool listingsChanged = false;
    bool currentForgotten = false;
    const std::string current = pathKey(current_);
    if (!restored.empty()) {
        inputsChanged();
    }
    for (const auto& [url, bytes] : restored) {
        const std::string path = pathKey(url);
        const std::string parent = pathKey(fs::path(path).parent_path());
        source_->noteResized(url, bytes);
        // What was known inside the item dates from before it left: measure it again.
        FolderSizes& sizes = writableSizes();
        sizesChanged = eraseSubtree(sizes, path) || sizesChanged;
        listingsChanged = eraseSubtree(listings_, path) || listingsChanged;
        eraseSubtree(sorted_, path);
        eraseSubtree(totals_, path);
        eraseSubtree(unmeasurable_, path);
        eraseSubtree(closed_, path);
        for (std::size_t slash = path.find('/'); slash != std::string::npos;
             slash = path.find('/', slash + 1)) {
            std::string ancestor = slash == 0 ? std::string("/") : path.substr(0, slash);
            if (auto known = sizes.find(ancestor); known != sizes.end() && bytes > 0) {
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

// Adds delta, which may be negative, to a folder and the known folders above it, with 0 as the
// lowest result, then forgets what was listed or measured inside. If the open folder is this one
// or below it, a shown map opens it again.
void FolderMap::resizeFolder(const fs::path& folder, std::int64_t delta) {
    const std::string path = pathKey(folder);
    source_->noteResized(folder, delta);
    inputsChanged();
    FolderSizes& sizes = writableSizes();
    bool sizesChanged = false;
    for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string ancestor = slash == 0 ? std::string("/") : path.substr(0, slash);
        if (auto known = sizes.find(ancestor); known != sizes.end() && delta != 0) {
            known->second =
                std::max<std::int64_t>(0, Wrenbase::FreedSpace::addingBytes(known->second, delta));
            sizesChanged = true;
        }
    }
    if (auto known = sizes.find(path); known != sizes.end() && delta != 0) {
        known->second = std::max<std::int64_t>(0, Wrenbase::FreedSpace::addingBytes(known->second, delta));
        sizesChanged = true;
    }
    // Inside the folder nothing known still holds: list and measure it again.
    const bool listingsChanged = eraseSubtree(listings_, path);
    // Only keys strictly below go; eraseSubtree() would also take the folder's own size, just
    // corrected above.
    for (auto known = sizes.begin(); known != sizes.end();) {
        if (isUnder(known->first, path)) {
            known = sizes.erase(known);
            sizesChanged = true;
        } else {
            ++known;
        }
    }
    eraseSubtree(sorted_, path);
    eraseSubtree(totals_, path);
    eraseSubtree(unmeasurable_, path);
    eraseSubtree(closed_, path);
    settleChange(sizesChanged, listingsChanged);
    if (isShown_ && isAtOrUnder(pathKey(current_), path)) {
        openFolder(current_);
    }
}

// Forgets a folder and all below it, its own size included, and then opens it, whether or not it
// was open before. The sizes of the folders above stay as they are.
void FolderMap::invalidateSubtree(const fs::path& url) {
    const std::string path = pathKey(url);
    inputsChanged();
    if (eraseSubtree(writableSizes(), path)) {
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
    // The index is made from the sizes and may be out of date now; childEntries() builds it again
    // when asked.
    childIndex_.reset();
    // The paths are copied first, because rebuildListing() may erase from sorted_, which must not
    // happen while it is being walked.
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
    PreparedListing prepared;
    prepared.arrange(listing->second, *sizes_, unmeasurable_);
    // Compared with the list in place, so a folder whose order did not change sends no
    // sortedChanged().
    storeArranged(path, prepared.total, std::move(prepared.sorted), true);
}

void FolderMap::storeTotal(const std::string& path, std::optional<std::int64_t> total) {
    if (total) {
        // try_emplace() leaves an existing total alone, so the test below covers a new total and a
        // changed one, and an equal one sends no signal.
        auto [slot, inserted] = totals_.try_emplace(path, *total);
        if (inserted || slot->second != *total) {
            slot->second = *total;
            emit totalsChanged();
        }
    } else if (totals_.erase(path) > 0) {
        emit totalsChanged();
    }
}

void FolderMap::storeArranged(const std::string& path, std::optional<std::int64_t> total,
                              std::vector<FolderEntry> ordered, bool compare) {
    // With compare false a list already there is replaced unseen, which spares comparing long
    // lists when the folder was just read. order_ goes up either way.
    storeTotal(path, total);
    auto slot = sorted_.find(path);
    if (slot == sorted_.end()) {
        sorted_.emplace(path, std::move(ordered));
        emit sortedChanged();
    } else if (!compare || slot->second != ordered) {
        dropListing(std::exchange(slot->second, std::move(ordered)));
        emit sortedChanged();
    } else {
        dropListing(std::move(ordered));
    }
    ++order_;
    emit orderChanged();
}

// Does the work of rebuildListing() for the result of one measurement. Its sizes must already be
// in sizes_: the search for the new places and the total both read them there, not in result.
void FolderMap::resettleListing(const std::string& path, const FolderSizes& result) {
    auto listing = listings_.find(path);
    auto slot = sorted_.find(path);
    // The children the result gave a size to; a few at a time, as one measurement brings.
    constexpr std::size_t fewChildren = 8;
    // For "/a" the prefix is "/a/": "/a/b" is a child, while "/a/b/c" has a further slash and is
    // not. The root already ends in one.
    const std::string prefix = path == "/" ? path : path + "/";
    std::vector<std::string> sized;
    for (const auto& element : result) {
        const std::string& key = element.first;
        if (key.size() > prefix.size() && key.starts_with(prefix) &&
            key.find('/', prefix.size()) == std::string::npos) {
            sized.push_back(key);
        }
    }
    if (listing == listings_.end() || slot == sorted_.end() || sized.size() > fewChildren) {
        rebuildListing(path);
        return;
    }
    // Only the sized children change places: each is taken out and put back where it now belongs, so a folder
    // of many children is not sorted anew for every measurement.
    std::vector<FolderEntry>& ordered = slot->second;
    std::vector<FolderEntry> moved;
    const auto isSized = [&](const FolderEntry& child) {
        // A child whose size came with the listing keeps its place, since sizeOf() prefers that
        // size to a measured one.
        if (child.bytes) {
            return false;
        }
        for (const std::string& key : sized) {
            // Length and name are compared first, so pathKey() builds a string only for a likely
            // match.
            if (child.name.size() + prefix.size() == key.size() &&
                key.compare(prefix.size(), std::string::npos, child.name) == 0 && pathKey(child.url) == key) {
                return true;
            }
        }
        return false;
    };
    for (const FolderEntry& child : ordered) {
        if (isSized(child)) {
            moved.push_back(child);
        }
    }
    if (!moved.empty()) {
        // All moved children leave before the first goes back: upper_bound() needs the rest in
        // order, and a child left at its old place with a new size would break that.
        std::erase_if(ordered, isSized);
        for (FolderEntry& child : moved) {
            auto place = std::upper_bound(
                ordered.begin(), ordered.end(), child,
                [this](const FolderEntry& a, const FolderEntry& b) { return isOrderedBefore(a, b); });
            ordered.insert(place, std::move(child));
        }
        emit sortedChanged();
    }

    // The same rule as in arrange(): unreadable and unmeasurable children do not count, and one
    // other child without a size leaves no total.
    std::optional<std::int64_t> total = 0;
    std::string key;
    for (const FolderEntry& child : listing->second) {
        if (!child.isReadable) {
            continue;
        }
        // One buffer for every key: no allocation per child.
        key.assign(child.url.native());
        while (key.size() > 1 && key.back() == '/') {
            key.pop_back();
        }
        if (!unmeasurable_.empty() && unmeasurable_.contains(key)) {
            continue;
        }
        std::optional<std::int64_t> size = child.bytes;
        if (!size) {
            if (auto found = sizes_->find(key); found != sizes_->end()) {
                size = found->second;
            }
        }
        if (!size) {
            total.reset();
            break;
        }
        *total += *size;
    }
    storeTotal(path, total);
    ++order_;
    emit orderChanged();
}

bool FolderMap::isOrderedBefore(const FolderEntry& a, const FolderEntry& b) const {
    return orderedBefore(sizeOf(a), a.name, sizeOf(b), b.name);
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
    auto found = sizes_->find(pathKey(entry.url));
    if (found == sizes_->end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<std::int64_t> FolderMap::totalOf(const fs::path& url) const {
    const std::string path = pathKey(url);
    // A size known for the folder as a whole wins over the sum of its listed children, which
    // serves for folders without one.
    if (auto found = sizes_->find(path); found != sizes_->end()) {
        return found->second;
    }
    if (auto found = totals_.find(path); found != totals_.end()) {
        return found->second;
    }
    return std::nullopt;
}

// The subfolders of path with a known size of at least 1 byte, largest first. The first call after
// a reset builds an index of all folders and later calls reuse it, so only that one goes through
// the whole table. Code that changes sizes_ must therefore reset childIndex_.
std::vector<FolderMap::ChildSize> FolderMap::childEntries(const std::string& path) {
    if (!childIndex_) {
        std::unordered_map<std::string, std::vector<ChildSize>> index;
        for (const auto& [folder, bytes] : *sizes_) {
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
    // Depth is counted from the root: a home of 3 components and an extra depth of 2 would keep
    // folders of up to 5 components.
    const std::size_t depthLimit = Platform::standardizedComponents(home_).size() + baselineExtraDepth;
    FolderSizes kept;
    for (const auto& [path, bytes] : *sizes_) {
        if (bytes >= baselineMinBytes && Platform::standardizedComponents(path).size() <= depthLimit) {
            kept.emplace(path, bytes);
        }
    }
    // With nothing large enough to keep, the earlier baseline stays, in memory and in the file.
    if (kept.empty()) {
        return;
    }
    baseline_ = FolderBaseline{now(), std::move(kept)};
    emit baselineChanged();
    if (!baselineURL_) {
        return;
    }
    std::string bytes = baseline_->encode();
    // Chained to the write before, so two saves do not write the file at once and the later one
    // comes last. The task owns its path and bytes and touches nothing of this object.
    baselineWrite_ =
        baselineWrite_.then(&taskPool(), inBackground([url = *baselineURL_, bytes = std::move(bytes)]() {
            FolderBaseline::write(url, bytes);
        }));
}

std::optional<std::int64_t> FolderMap::growth(const FolderEntry& entry) const {
    // A baseline younger than growthMinAge gives no growth at all, not even for a folder that grew
    // a lot since.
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
    // The two differ: opening another folder cancels the task, while loadSizes() makes it stale
    // through the generation alone.
    return !task.cancelled && task.generation == generation_;
}

// Cancels the task of the folder before, makes url current and starts a new task. A folder listed
// earlier goes straight to measuring with that listing; any other is read in the pool and carried
// on by listed().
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
    // Neither a slow folder nor a huge one holds up the main thread: the listing is read and put in display
    // order in the pool. A listing under way is not stopped, only dropped.
    QFuture<PreparedListing> listing = QtConcurrent::run(
        &workPool(), inBackground([source = source_, url, sizes = std::shared_ptr<const FolderSizes>(sizes_),
                                   unmeasurable = unmeasurable_, inputs = inputs_] {
            PreparedListing prepared;
            // The number travels with the snapshot it belongs to: if it still equals inputs_ in
            // listed(), the order and total were made from the sizes and unmeasurable set in
            // force.
            prepared.inputs = inputs;
            prepared.listing = source->listFolder(url);
            if (prepared.listing) {
                prepared.arrange(*prepared.listing, *sizes, unmeasurable);
            }
            return prepared;
        }));
    watchFuture(this, listing,
                [this, task](QFuture<PreparedListing> done) { listed(task, done.takeResult()); });
}

void FolderMap::listed(const std::shared_ptr<OpenTask>& task, PreparedListing prepared) {
    // A listing that arrives after another folder was opened, or after a new scan, is dropped
    // whole.
    if (!isCurrent(*task)) {
        return;
    }
    const bool readable = prepared.listing.has_value();
    // An unreadable folder gets an empty listing, so openFolder() finds it there and does not read
    // it again; closed_ tells it from a folder that is really empty.
    std::vector<FolderEntry>& listing = listings_[task->path];
    dropListing(std::exchange(listing, readable ? std::move(*prepared.listing) : std::vector<FolderEntry>{}));
    emit listingsChanged();
    FolderPathSet closed = closed_;
    if (readable) {
        closed.erase(task->path);
    } else {
        closed.insert(task->path);
    }
    setClosed(std::move(closed));
    if (!readable) {
        // The preparation left it absent; 0 is also what rebuildListing() works out from the empty
        // listing.
        prepared.total = 0;
    }
    if (prepared.inputs == inputs_) {
        storeArranged(task->path, prepared.total, std::move(prepared.sorted), false);
        // The indices still fit, as the listing was moved into listings_ without changing its
        // order.
        startMeasuring(task, &prepared.unsized);
    } else {
        // Sizes changed while it was prepared: put it in order again here.
        rebuildListing(task->path);
        startMeasuring(task);
    }
}

// Chooses the children to measure and starts the first walks, up to measuringLimit; measured()
// starts another as each comes back. The folder must already be in listings_, else at() throws.
void FolderMap::startMeasuring(const std::shared_ptr<OpenTask>& task,
                               const std::vector<std::size_t>* unsized) {
    const std::vector<FolderEntry>& children = listings_.at(task->path);
    const auto select = [&](const FolderEntry& child) {
        if (child.bytes || !child.isReadable) {
            return;
        }
        std::string childPath = pathKey(child.url);
        if (sizes_->contains(childPath) || measuring_.contains(childPath)) {
            return;
        }
        task->kept.push_back(child);
        task->selected.insert(std::move(childPath));
    };
    // A listing prepared in the pool names its unsized children: the others need not be looked at here.
    if (unsized) {
        for (std::size_t i : *unsized) {
            select(children[i]);
        }
    } else {
        for (const FolderEntry& child : children) {
            select(child);
        }
    }
    if (!task->selected.empty()) {
        FolderPathSet measuring = measuring_;
        measuring.insert(task->selected.begin(), task->selected.end());
        setMeasuring(std::move(measuring));
    }
    // Kept apart from measuring_ so that stopMeasuring() can take back just what this task added.
    setOpenMeasuring(task->selected);
    if (task->kept.empty()) {
        finishMeasuring(task);
        return;
    }
    while (task->next < task->kept.size() && task->running < measuringLimit) {
        addMeasurement(task);
    }
}

// Starts the walk of the next child; the caller must know that one is left. The walk shares the
// table of sizes as it is now, so while it runs writableSizes() works on a copy.
void FolderMap::addMeasurement(const std::shared_ptr<OpenTask>& task) {
    const FolderEntry& child = task->kept[task->next++];
    ++task->running;
    QFuture<FolderSizes> measurement =
        QtConcurrent::run(&workPool(), inBackground([source = source_, url = child.url,
                                                     known = std::shared_ptr<const FolderSizes>(sizes_),
                                                     token = task->walks.get_token()] {
            return source->measureChildren(url, *known, token);
        }));
    watchFuture(this, measurement,
                [this, task](const QFuture<FolderSizes>& done) { measured(task, done.result()); });
}

void FolderMap::measured(const std::shared_ptr<OpenTask>& task, const FolderSizes& result) {
    // Counted for stale tasks too: the last walk to come back is the one that calls
    // finishMeasuring().
    --task->running;
    if (isCurrent(*task)) {
        bool changed = false;
        if (!result.empty()) {
            FolderSizes& sizes = writableSizes();
            for (const auto& [path, bytes] : result) {
                auto [slot, inserted] = sizes.try_emplace(path, bytes);
                if (inserted || slot->second != bytes) {
                    slot->second = bytes;
                    changed = true;
                }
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
        resettleListing(task->path, result);
        // The next walk starts before running is tested below, so for a current task the count
        // reaches 0 only when no child is left.
        if (task->next < task->kept.size()) {
            addMeasurement(task);
        }
    }
    if (task->running == 0) {
        finishMeasuring(task);
    }
}

// Ends a task once all its walks are back. A selected child that still has no size could not be
// measured: it joins unmeasurable_, so it no longer keeps the folder from having a total, and the
// list is rebuilt for that.
void FolderMap::finishMeasuring(const std::shared_ptr<OpenTask>& task) {
    if (!isCurrent(*task)) {
        return;
    }
    FolderPathSet measuring = measuring_;
    FolderPathSet unmeasurable = unmeasurable_;
    bool missing = false;
    for (const std::string& path : task->selected) {
        measuring.erase(path);
        if (!sizes_->contains(path)) {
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

// Cancels the open task without waiting for its walks: they are asked to stop, and what they still
// return is dropped. Only the paths this task was measuring leave measuring_.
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
