#pragma once

#include "Spacewren/Services/FolderBaseline.h"
#include "Spacewren/Services/FolderSource.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Spacewren {

// The folders of demo mode: a small fabricated tree under the home folder, listed from fixed tables and
// measured by looking the size up after a random pause, so the Folders page fills in as it does on a real
// disk. Touches no file. What the demo removed, moved into the Trash or put back is kept beside the tables
// (shared by copies, locked), so a folder measured again shows the change.
class DemoFolderSource : public FolderSource {
  public:
    using Row = std::pair<std::string_view, std::int64_t>;

    // `delayScale` multiplies the measuring pause (tests run it short).
    explicit DemoFolderSource(std::filesystem::path home, double delayScale = 1);

    const std::filesystem::path& home() const { return home_; }

    // Absent outside the home folder and for the unreadable folder.
    std::optional<std::vector<Wrenbase::FolderEntry>>
    listFolder(const std::filesystem::path& url) const override;
    // After a pause of 300 to 1,200 ms, the folder's own path with its demo size (0 without a row). A stop
    // request ends the pause early; the size is still returned. `known` is not needed.
    FolderSizes measureChildren(const std::filesystem::path& url, const FolderSizes& known,
                                std::stop_token token = {}) const override;

    // An item the demo removed leaves its folder's listing; the folders above it lose its bytes.
    void noteRemoved(const std::filesystem::path& url, std::int64_t bytes) const override;
    // The folder (or an item back in place) and the folders above it change by `delta`.
    void noteResized(const std::filesystem::path& url, std::int64_t delta) const override;

    // The path of `url` relative to the home folder ("" for the home folder itself); absent outside it.
    std::optional<std::string> relativePath(const std::filesystem::path& url) const;
    // Whether `path` lies directly inside the folder `prefix` ("" or a relative path ending in "/").
    static bool isDirectChild(std::string_view path, std::string_view prefix);

    // Folder sizes and file sizes by path relative to the home folder, and the folders that cannot be read.
    static const std::vector<Row>& demoFolderSizes();
    static const std::vector<Row>& demoFiles();
    // The size of a folder or file of the tables, by relative path; absent for a path they do not hold.
    static std::optional<std::int64_t> demoSize(std::string_view relative);
    static const std::set<std::string, std::less<>>& demoUnreadableFolders();
    // The growth baseline of demo mode, 26 days old (not yet due for renewal) from its first use on: Movies,
    // Library, its Caches and Spotify's cache have grown by 6.3, 1.9, 4.8 and 4.7 GB since.
    static FolderBaseline demoBaseline(const std::filesystem::path& home);

    // One measuring pause, unscaled: 300 ms plus a whole number of milliseconds drawn uniformly from 0 to
    // 900.
    static std::chrono::milliseconds measuringPause();

  private:
    struct Changes;
    // The demo size of a relative path after the changes; absent for a removed item.
    std::optional<std::int64_t> changedSize(const std::string& relative, std::int64_t size) const;
    bool isRemoved(const std::string& relative) const;

    std::filesystem::path home_;
    double delayScale_ = 1;
    std::shared_ptr<Changes> changes_;
};

} // namespace Spacewren
