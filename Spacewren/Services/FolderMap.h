#pragma once

#include "Spacewren/Services/FolderBaseline.h"
#include "Spacewren/Services/FolderSource.h"
#include "Wrenbase/Date.h"
#include "Wrenbase/Scan/FolderEntry.h"

#include <QFuture>
#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Spacewren {

using FolderPathSet = std::unordered_set<std::string>;
using FolderListings = std::unordered_map<std::string, std::vector<Wrenbase::FolderEntry>>;
using OptionalFolderBaseline = std::optional<FolderBaseline>;

// The folder-size tree behind the Folders page: the scan's folder sizes, folders listed on demand and their
// unsized children measured (at most three at a time), display order and totals per listed folder, growth
// against a stored baseline. Lives on the main thread; listing, measuring and writing the baseline run in
// the thread pool and come back here, where results of an outdated folder or scan are dropped.
class FolderMap : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::filesystem::path current READ current WRITE setCurrent NOTIFY currentChanged)
    Q_PROPERTY(Spacewren::FolderSizes sizes READ sizes NOTIFY sizesChanged)
    Q_PROPERTY(Spacewren::FolderPathSet measuring READ measuring NOTIFY measuringChanged)
    Q_PROPERTY(Spacewren::FolderListings listings READ listings NOTIFY listingsChanged)
    Q_PROPERTY(Spacewren::FolderListings sorted READ sorted NOTIFY sortedChanged)
    Q_PROPERTY(qint64 order READ order NOTIFY orderChanged)
    Q_PROPERTY(Spacewren::FolderPathSet closed READ closed NOTIFY closedChanged)
    Q_PROPERTY(Spacewren::FolderSizes totals READ totals NOTIFY totalsChanged)
    Q_PROPERTY(Spacewren::FolderPathSet unmeasurable READ unmeasurable NOTIFY unmeasurableChanged)
    Q_PROPERTY(Spacewren::OptionalFolderBaseline baseline READ baseline NOTIFY baselineChanged)
    Q_PROPERTY(qint64 generation READ generation NOTIFY generationChanged)
    Q_PROPERTY(bool hasOpenTask READ hasOpenTask NOTIFY openTaskChanged)
    Q_PROPERTY(Spacewren::FolderPathSet openMeasuring READ openMeasuring NOTIFY openMeasuringChanged)

  public:
    using Clock = std::function<Wrenbase::Date()>;
    // One folder of the treemap index: its URL and size.
    struct ChildSize {
        std::filesystem::path url;
        std::int64_t bytes = 0;
        bool operator==(const ChildSize&) const = default;
    };
    // An item a removal took away, with the bytes the removal reported for it.
    using RemovedItem = std::pair<std::filesystem::path, std::int64_t>;

    // Measurements running at once for one opened folder.
    static constexpr std::size_t measuringLimit = 3;
    // A baseline older than this (in seconds) is renewed by the next scan.
    static constexpr std::int64_t baselineMaxAge = 2'592'000;
    // Growth is reported once the baseline is this old (in seconds) ...
    static constexpr std::int64_t growthMinAge = 86'400;
    // ... and only from this many bytes.
    static constexpr std::int64_t growthMinBytes = 1'000'000'000;
    // The baseline keeps folders from this size, at most this many levels below the home folder.
    static constexpr std::int64_t baselineMinBytes = 50'000'000;
    static constexpr std::size_t baselineExtraDepth = 4;

    // Without `baseline`, reads one from `baselineURL` (none when absent or unreadable). `clock` gives "now"
    // for the baseline's age.
    FolderMap(std::filesystem::path home, std::shared_ptr<const FolderSource> source,
              std::optional<std::filesystem::path> baselineURL, std::optional<FolderBaseline> baseline,
              QObject* parent = nullptr, Clock clock = {});
    ~FolderMap() override;

    const std::filesystem::path& home() const { return home_; }
    const std::filesystem::path& current() const { return current_; }
    void setCurrent(const std::filesystem::path& url);
    const FolderSizes& sizes() const { return *sizes_; }
    const FolderPathSet& measuring() const { return measuring_; }
    const FolderListings& listings() const { return listings_; }
    const FolderListings& sorted() const { return sorted_; }
    qint64 order() const { return order_; }
    const FolderPathSet& closed() const { return closed_; }
    const FolderSizes& totals() const { return totals_; }
    const FolderPathSet& unmeasurable() const { return unmeasurable_; }
    const std::optional<FolderBaseline>& baseline() const { return baseline_; }
    const std::optional<std::filesystem::path>& baselineURL() const { return baselineURL_; }
    qint64 generation() const { return generation_; }
    bool hasOpenTask() const { return openTask_ != nullptr; }
    const FolderPathSet& openMeasuring() const { return openMeasuring_; }
    bool isShown() const { return isShown_; }
    void setShown(bool shown) { isShown_ = shown; }

    // The folder sizes of a finished scan: starts a new generation, empties every cache, renews the baseline
    // when there is none or it is old, and lists the current folder again while the page is shown.
    void loadSizes(FolderSizes folders);
    // Forgets what a removal took away and lowers the sizes of the known folders above it.
    void applyRemoval(const std::vector<RemovedItem>& removed);
    // Takes in items put back from the Trash: raises the known folders above each by its bytes and forgets
    // what is known of the item and of its folder's listing, so both are listed and measured afresh (at once
    // when the page shows that folder).
    void applyPutBack(const std::vector<RemovedItem>& restored);
    // Something the listings do not show changed inside `folder` by `delta` bytes (items moved into the
    // Trash, deleted from it, the Trash emptied): raises or lowers the known sizes of the folder and of every
    // folder above it, and forgets what is known below it, so it is listed and measured afresh.
    void resizeFolder(const std::filesystem::path& folder, std::int64_t delta);
    // Shows `url`: lists it unless cached, then measures its unsized readable children.
    void openFolder(const std::filesystem::path& url);
    // Cancels the running open task and its walks.
    void stopMeasuring();
    // Forgets everything known at and below `url`, then opens it again.
    void invalidateSubtree(const std::filesystem::path& url);

    // The children of a listed folder in display order; absent when it was never listed.
    std::optional<std::vector<Wrenbase::FolderEntry>> sortedChildren(const std::filesystem::path& url) const;
    std::optional<std::int64_t> sizeOf(const Wrenbase::FolderEntry& entry) const;
    // The folder's own known size, else the sum of its listed children once all are sized.
    std::optional<std::int64_t> totalOf(const std::filesystem::path& url) const;
    // Known folders directly inside `path` with at least 1 byte, largest first.
    std::vector<ChildSize> childEntries(const std::string& path);
    // Bytes the entry has grown by since a baseline at least a day old; absent under 1,000,000,000 bytes.
    std::optional<std::int64_t> growth(const Wrenbase::FolderEntry& entry) const;

    // Display order: larger known size first, a known size before an unknown one, then by name.
    bool isOrderedBefore(const Wrenbase::FolderEntry& a, const Wrenbase::FolderEntry& b) const;

    // The path text of a URL, without trailing slashes: the key of every table here.
    static std::string pathKey(const std::filesystem::path& url);

  signals:
    void currentChanged();
    void sizesChanged();
    void measuringChanged();
    void listingsChanged();
    void sortedChanged();
    void orderChanged();
    void closedChanged();
    void totalsChanged();
    void unmeasurableChanged();
    void baselineChanged();
    void generationChanged();
    void openTaskChanged();
    void openMeasuringChanged();

  private:
    struct OpenTask;

    // Tells what changed and sorts every listing again after items left or came back.
    void settleChange(bool sizesChanged, bool listingsChanged);
    void rebuildListing(const std::string& path);
    // After a measurement of `path`'s children: moves the children it sized into place and sums the total.
    void resettleListing(const std::string& path, const FolderSizes& result);
    // Stores a folder's total, or forgets it when absent; observers hear only of a change.
    void storeTotal(const std::string& path, std::optional<std::int64_t> total);
    // Stores a folder's total and display list; `compare` spares observers a list that did not change.
    void storeArranged(const std::string& path, std::optional<std::int64_t> total,
                       std::vector<Wrenbase::FolderEntry> ordered, bool compare);
    void saveBaseline();
    Wrenbase::Date now() const;

    struct PreparedListing;
    void listed(const std::shared_ptr<OpenTask>& task, PreparedListing prepared);
    void startMeasuring(const std::shared_ptr<OpenTask>& task,
                        const std::vector<std::size_t>* unsized = nullptr);
    void addMeasurement(const std::shared_ptr<OpenTask>& task);
    void measured(const std::shared_ptr<OpenTask>& task, const FolderSizes& result);
    void finishMeasuring(const std::shared_ptr<OpenTask>& task);
    bool isCurrent(const OpenTask& task) const;

    void setSizes(FolderSizes sizes);
    // The sizes to change in place: copied first while a task in the pool still reads them.
    FolderSizes& writableSizes();
    // Raised with every change of what a display list is worked out from, besides the listing itself.
    void inputsChanged() { ++inputs_; }
    void setMeasuring(FolderPathSet measuring);
    void setOpenMeasuring(FolderPathSet openMeasuring);
    void setClosed(FolderPathSet closed);
    void setUnmeasurable(FolderPathSet unmeasurable);
    void setOpenTask(std::shared_ptr<OpenTask> task);

    std::filesystem::path home_;
    std::filesystem::path current_;
    // Shared with the tasks in the pool, which read them without a copy; never changed while shared.
    std::shared_ptr<FolderSizes> sizes_;
    // Counts the changes of `sizes_` and `unmeasurable_`: a display list prepared in the pool is taken only
    // when neither changed while it was prepared.
    qint64 inputs_ = 0;
    FolderPathSet measuring_;
    FolderListings listings_;
    FolderListings sorted_;
    qint64 order_ = 0;
    FolderPathSet closed_;
    FolderSizes totals_;
    FolderPathSet unmeasurable_;
    std::optional<std::unordered_map<std::string, std::vector<ChildSize>>> childIndex_;
    std::optional<FolderBaseline> baseline_;
    std::shared_ptr<const FolderSource> source_;
    std::optional<std::filesystem::path> baselineURL_;
    qint64 generation_ = 0;
    std::shared_ptr<OpenTask> openTask_;
    FolderPathSet openMeasuring_;
    bool isShown_ = false;
    Clock clock_;
    // The last baseline write; each write waits for the one before, so the newest lands last.
    QFuture<void> baselineWrite_;
};

} // namespace Spacewren
