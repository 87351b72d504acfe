/*
 * Supplies the made-up figures of a demonstration: category sizes, paths shown for a scan, cleanup
 * candidates, a deletion log and duplicate groups. All come from constant tables, with times
 * counted back from a moment the caller passes in, so the same home and moment give the same
 * candidates and duplicates. Sizes and scan paths are built once and returned by reference; the
 * other functions build a new vector at each call. Table paths keep their "~": candidates and
 * duplicates expand it against the given home, the log takes its home from tildeHome, and scan
 * paths are returned unexpanded.
 */
#include "Spacewren/Demo/DemoData.h"

#include "Platform/UserDatabase.h"
#include "Spacewren/Services/ExpandHome.h"

#include <array>
#include <cstdlib>
#include <string>

namespace Spacewren::DemoData {

using std::chrono::seconds;
using Wrenbase::Category;
using Wrenbase::CleanupCandidate;
using Wrenbase::CleanupKind;
using Wrenbase::Date;
using Wrenbase::DeletionLogEntry;
using Wrenbase::DuplicateFile;
using Wrenbase::DuplicateGroup;
using Wrenbase::FileKind;
using Wrenbase::RebuildCost;

namespace {

// Both are in seconds: 7 × 86,400 = 604,800. They are 64-bit so that products such as 15 weeks
// (9,072,000) or 300 days (25,920,000) are computed in the same type as the ages.
constexpr std::int64_t day = 86'400;
constexpr std::int64_t week = 604'800;

// One row of the table below, filled by position, so the order of the fields must match the rows.
struct CandidateRow {
    std::string_view path;
    std::int64_t bytes;
    CleanupKind kind;
    RebuildCost cost;
    // In the table, each row whose cost is irreversible has false here, so a file that cannot be
    // had back is not ticked beforehand. Keep to that when adding rows.
    bool preselected;
    std::int64_t age;                 // seconds since last use
    // Stands last with a default so that rows for folders can leave it out; only rows for single
    // files name a kind.
    FileKind item = FileKind::folder; // what the item is
};

// The size must be kept equal to the number of rows: with too few rows the array is filled up with
// entries of empty path and zero bytes, which demoCandidates would pass on. Ages are in seconds,
// for example 172,800 for two days and 51,840,000 for 600 days.
constexpr std::array<CandidateRow, 18> candidateRows{{
    {"~/Library/Caches/com.spotify.client", 12'400'000'000, CleanupKind::appCaches, RebuildCost::automatic,
     true, 172'800},
    {"~/Library/Caches/Google", 9'800'000'000, CleanupKind::appCaches, RebuildCost::automatic, true, 172'800},
    {"~/Library/Caches/com.apple.Music", 6'100'000'000, CleanupKind::appCaches, RebuildCost::automatic, true,
     172'800},
    {"~/Library/Caches/Homebrew", 5'200'000'000, CleanupKind::appCaches, RebuildCost::automatic, true,
     172'800},
    {"~/Library/Caches/com.figma.Desktop", 4'700'000'000, CleanupKind::appCaches, RebuildCost::automatic,
     true, 172'800},
    {"~/Library/Caches/pip", 3'300'000'000, CleanupKind::appCaches, RebuildCost::automatic, true, 172'800},
    {"~/Library/Caches/com.microsoft.VSCode.ShipIt", 2'600'000'000, CleanupKind::appCaches,
     RebuildCost::automatic, true, 172'800},
    {"~/Library/Logs/DiagnosticReports", 1'500'000'000, CleanupKind::logs, RebuildCost::automatic, true,
     172'800},
    {"/private/tmp/claude-501/scratchpad", 9'400'000'000, CleanupKind::tempFiles, RebuildCost::automatic,
     true, 25'920},
    {"/private/var/folders/xx/T/playwright-chromium", 1'200'000'000, CleanupKind::tempFiles,
     RebuildCost::automatic, true, 86'400},
    {"~/Library/Developer/Xcode/DerivedData/Tidepool-fkdjw", 7'900'000'000, CleanupKind::developerJunk,
     RebuildCost::slowerNextBuild, true, 1'036'800},
    {"~/Library/Developer/Xcode/iOS DeviceSupport/iPhone16,2 18.4", 4'400'000'000, CleanupKind::developerJunk,
     RebuildCost::redownload, true, 6'912'000},
    {"~/Documents/Code/old-landing/node_modules", 1'100'000'000, CleanupKind::developerJunk,
     RebuildCost::redownload, false, 3'456'000},
    {"~/Downloads/Xcode_26.4.xip", 3'100'000'000, CleanupKind::installers, RebuildCost::redownload, true,
     5'184'000, FileKind::archive},
    {"~/Downloads/Figma.dmg", 400'000'000, CleanupKind::installers, RebuildCost::redownload, true, 2'592'000,
     FileKind::diskImage},
    {"~/Movies/Screen recording 2025-03-02.mov", 18'200'000'000, CleanupKind::largeFiles,
     RebuildCost::irreversible, false, 36'288'000, FileKind::video},
    {"~/Documents/Backups/iphone-2024.zip", 14'900'000'000, CleanupKind::largeFiles,
     RebuildCost::irreversible, false, 51'840'000, FileKind::archive},
    {"~/Downloads/ubuntu-22.04.iso", 4'700'000'000, CleanupKind::largeFiles, RebuildCost::irreversible, false,
     43'200'000, FileKind::diskImage},
}};

// Bytes removed in each of the fifteen weeks before launch, week 1 first.
constexpr std::array<std::int64_t, 15> weeklyBytes{
    400'000'000,   0, 1'200'000'000, 800'000'000,   0,           2'500'000'000, 600'000'000, 0, 3'100'000'000,
    1'400'000'000, 0, 900'000'000,   4'200'000'000, 700'000'000, 1'800'000'000,
};

// Unlike CandidateRow, the age here is in days. paths must not be empty, since demoDuplicates
// takes its first element.
struct DuplicateRow {
    std::int64_t size;
    std::int64_t baseAge; // days
    std::vector<std::string_view> paths;
};

// "~" the way a shell expands it: $HOME when it holds an absolute path, else the user database's home.
std::filesystem::path tildeHome() {
    const char* home = std::getenv("HOME");
    // The null test has to come first. An empty $HOME needs no test of its own: its first
    // character is the terminator, not '/', so it falls through to the user database.
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    return Platform::userHome();
}

} // namespace

// System data holds every part its page lists (swap, the update waiting in Preboot, the simulator runtimes
// and the virtual machines' disks) and a little besides, so that the page's parts add up to its headline.
const std::map<Category, std::int64_t>& demoCategorySizes() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. The eight figures written out here add up to 379.7 billion bytes; the Trash comes on
    // top.
    static const std::map<Category, std::int64_t> sizes{
        {Category::apps, 52'600'000'000},       {Category::developer, 36'300'000'000},
        {Category::photos, 58'600'000'000},     {Category::movies, 44'100'000'000},
        {Category::documents, 41'400'000'000},  {Category::music, 12'100'000'000},
        {Category::systemData, 88'600'000'000}, {Category::caches, 46'000'000'000},
        {Category::trash, demoTrashBytes},
    };
    return sizes;
}

const std::map<Category, std::vector<std::string_view>>& demoScanPaths() {
    // There is no entry for systemData, so a lookup must allow for a missing category. The views
    // point at string literals and stay valid. Some paths also appear in the candidate or
    // duplicate tables, so a file renamed there should be renamed here too.
    static const std::map<Category, std::vector<std::string_view>> paths{
        {Category::apps,
         {"/Applications/Xcode.app/Contents/Developer", "/Applications/Figma.app",
          "/Applications/Logic Pro.app"}},
        {Category::developer, {"~/.gradle/caches", "~/.npm/_cacache/content-v2", "~/.cargo/registry"}},
        {Category::photos, {"~/Pictures/Photos Library.photoslibrary", "~/Pictures/Exports/2026"}},
        {Category::movies, {"~/Movies/Final Cut/Trip.fcpbundle", "~/Movies/Screen recording 2025-03-02.mov"}},
        {Category::documents,
         {"~/Documents/Taxes", "~/Downloads/Xcode_26.4.xip", "~/Desktop/Trip to Lisbon copy.mov"}},
        {Category::music, {"~/Music/Music/Media.localized"}},
        {Category::caches, {"~/.cache/spotify", "~/.cache/google-chrome", "~/.cache/pip"}},
        {Category::trash, {"~/.local/share/Trash/files/Old exports"}},
    };
    return paths;
}

std::vector<CleanupCandidate> demoCandidates(const std::filesystem::path& home, Date now) {
    std::vector<CleanupCandidate> candidates;
    candidates.reserve(candidateRows.size());
    for (const CandidateRow& row : candidateRows) {
        // The reference is used only before the next emplace_back. The kind of file is set through
        // it because it is not among the constructor's arguments.
        CleanupCandidate& candidate =
            candidates.emplace_back(expandHome(row.path, home), row.bytes, row.kind, row.cost,
                                    now - seconds(row.age), std::nullopt, row.preselected);
        candidate.fileKind = row.item;
    }
    return candidates;
}

std::vector<DeletionLogEntry> demoLog(Date created) {
    // Every entry carries this one path; only the time and the byte count differ.
    const std::string path = (tildeHome() / "Library/Caches/com.spotify.client").native();
    std::vector<DeletionLogEntry> log;
    for (std::size_t index = 0; index < weeklyBytes.size(); ++index) {
        // A week with zero bytes gives no entry, so the fifteen weeks yield eleven entries, the
        // newest first.
        if (weeklyBytes[index] > 0) {
            const auto weeksBack = static_cast<std::int64_t>(index + 1);
            // Each at a clock time of its own, up to six hours before the launch's time of day.
            const auto earlier = static_cast<std::int64_t>((index * 4'919 + 1'800) % 21'600);
            // Index 0 gives 1,800 seconds, so its entry lies 604,800 + 1,800 = 606,600 seconds
            // before created. Index 5 gives 26,395 % 21,600 = 4,795 on top of six weeks. The extra
            // stays below six hours, so it cannot change the order of the weeks.
            log.push_back(DeletionLogEntry{created - seconds(weeksBack * week + earlier),
                                           Wrenbase::LogMode::delete_, weeklyBytes[index],
                                           Wrenbase::LogStatus::deleted, path, std::nullopt, std::nullopt});
        }
    }
    return log;
}

std::vector<DuplicateGroup> demoDuplicates(const std::filesystem::path& home, Date now) {
    static const std::array<DuplicateRow, 4> rows{{
        {3'100'000'000,
         300,
         {"~/Movies/Trip to Lisbon.mov", "~/Downloads/Trip to Lisbon.mov",
          "~/Desktop/Trip to Lisbon copy.mov"}},
        {1'400'000'000, 90, {"~/Documents/Design/Brand kit.zip", "~/Downloads/Brand kit (1).zip"}},
        {120'000'000, 40, {"~/Music/Podcast 41.mp3", "~/Downloads/Podcast 41.mp3"}},
        {4'000'000,
         12,
         {"~/Pictures/Exports/IMG_2041.heic", "~/Desktop/IMG_2041.heic", "~/Downloads/IMG_2041 2.heic"}},
    }};
    std::vector<DuplicateGroup> groups;
    // Each copy has a file identifier of its own, the same in every search: a stamp the removal can check
    // the kept copy against, as it does for the files of a real search.
    std::uint64_t file = 0;
    for (const DuplicateRow& row : rows) {
        // The group takes its first path as written, with "~" unexpanded, so that text is the same
        // for every home.
        DuplicateGroup group{std::string(row.paths.front()), row.size, {}};
        std::int64_t age = row.baseAge;
        for (std::string_view path : row.paths) {
            // The file counter runs on across groups: the first group gets 1 to 3, the second 4
            // and 5, up to 10 in the last. Starting again in each group would give unrelated files
            // the same identifier.
            group.files.push_back(DuplicateFile{expandHome(path, home), now - seconds(age * day),
                                                std::nullopt, row.size,
                                                Wrenbase::FileStamp{++file, std::nullopt}});
            // Each further copy is one day younger, so the first path is the oldest: 300, 299 and
            // 298 days in the first group. A baseAge smaller than the number of copies less one
            // would put a copy in the future.
            --age;
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

} // namespace Spacewren::DemoData
