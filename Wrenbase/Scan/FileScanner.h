#pragma once

#include "Wrenbase/Date.h"
#include "Wrenbase/Scan/CleanupCandidate.h"
#include "Wrenbase/Scan/LinkTable.h"
#include "Wrenbase/Scan/ScanReport.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Wrenbase {

// The disk walk: measures roots by allocated bytes over bulk directory listings, never following symbolic
// links or crossing mount points, counting a file with several hard links once per pass. Immutable; any
// number of passes may run at once. Every operation throws only Cancelled.
struct FileScanner {
    // Least time between two progress reports of one pass.
    std::chrono::steady_clock::duration progressInterval = std::chrono::milliseconds(50);

    // Called from the pass's worker threads with the folder being read and the pass's running byte total.
    using Progress = std::function<void(const std::string& path, std::int64_t bytes)>;

    // One walk over `roots` (at most 4 at a time, at most 8 subfolder walks under each). `tracking` holds
    // real paths whose freeable bytes and newest dates are wanted; files of at least `largeFileMin` allocated
    // bytes are collected; folder sizes are recorded down to `folderDepth` levels below each root; folders in
    // `knownFolders` are not walked but count their given size. `progress` may be empty.
    ScanReport runPass(const std::vector<std::filesystem::path>& roots,
                       const std::unordered_set<std::string>& tracking,
                       std::optional<std::int64_t> largeFileMin, int folderDepth,
                       const std::unordered_map<std::string, std::int64_t>& knownFolders,
                       const Progress& progress, std::stop_token token = {}) const;

    // The path with every symbolic link resolved, or the URL's path unchanged when that fails.
    static std::string realPath(const std::filesystem::path& url);

    // Allocated bytes of one folder or file; 0 when it is missing, a symbolic link or unreadable.
    std::int64_t size(const std::filesystem::path& url, std::stop_token token = {}) const;

    // Allocated bytes of several roots in one pass.
    std::map<std::filesystem::path, std::int64_t> rootSizes(const std::vector<std::filesystem::path>& roots,
                                                            const Progress& progress,
                                                            std::stop_token token = {}) const;

    // What removing each item would free, also when one item lies inside another; one entry per distinct URL.
    std::map<std::filesystem::path, std::int64_t> itemSizes(const std::vector<std::filesystem::path>& urls,
                                                            std::stop_token token = {}) const;

    // Fills bytes and newest change of the candidates (what `known` tracked is taken from it, the rest is
    // measured in one pass), then drops those that free nothing or have not been idle `minimumIdle` seconds.
    std::vector<CleanupCandidate> measure(const std::vector<CleanupCandidate>& candidates,
                                          const ScanReport& known, Date now,
                                          std::stop_token token = {}) const;

  private:
    struct Pass;
    struct State;
    struct Tally;
    struct File;
    struct Folder;
    struct Figure;
    struct Lane;
    struct Root;
    struct Batch;
    struct Walk;
    struct Subfolder;

    // Lists one root and walks it with up to 8 tasks that share its folders; `index` is its place in the
    // pass.
    void tallyFolder(const std::filesystem::path& root, std::size_t index, Root& walked, const Pass& pass,
                     std::stop_token token) const;
    // One walking task of a root: walks its own stack, then folders taken from the other tasks' stacks.
    void walkPieces(Root& root, std::size_t lane, unsigned char* buffer, std::stop_token token) const;
    void startWalker(Root& root) const;
    // Takes the pending subfolder nearest the root from another task's stack and reads it; false when none.
    bool takeWork(Walk& walk) const;
    // Counts a file with several links where its counting link lies; safe to call for many links at once.
    static void creditLink(Root& root, const LinkTable& table, const LinkTable::Link& link, const Pass& pass);
    // Lists one folder and pushes it onto the task's stack; answers the error of its listing, or 0.
    int readFolder(Subfolder&& listed, int level, bool facts, bool piece, Walk& walk) const;
    void finishFolder(Folder& done, Walk& walk) const;
    // One file listed in `folder`: recorded when large or tracked, then added to the folder and the batch.
    void takeFile(Walk& walk, Folder& folder, bool trackedParent, const char* name, const File& file) const;
    void flushBatch(Batch& batch, const Pass& pass) const;
    static void recordFile(State& state, const std::string& fullPath, bool large, bool tracked,
                           const File& file);
};

} // namespace Wrenbase
