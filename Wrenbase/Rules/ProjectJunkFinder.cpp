/*
 * Searches project trees for dependency and build folders by a chain of tests, ordered from cheap
 * to costly, that a folder must pass in full. `find` fixes one cutoff date and walks the roots;
 * `walk` lists a folder, decides whether it is an idle project and tests the junk folders directly
 * inside it. `hasEvidence` must show that such a folder is generated before `isSafe` looks for
 * tracked files and protected content. The index cache created in `find` is passed down the whole
 * walk, so a repository's index is read once per search.
 */
#include "Wrenbase/Rules/ProjectJunkFinder.h"

#include "Platform/DirectoryEnumerator.h"
#include "Platform/DirectoryListing.h"
#include "Platform/FileRead.h"
#include "Platform/URLPaths.h"
#include "Wrenbase/Rules/GitIndex.h"
#include "Wrenbase/Scan/IdleCheck.h"
#include "Wrenbase/Scan/PathUtils.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <utf8proc.h>

namespace Wrenbase {

namespace fs = std::filesystem;

namespace {

// Caps for the outside files read whole: a cloned repository or unpacked archive may hold anything under
// these names, and a file over its cap counts as unreadable.
constexpr std::size_t gitignoreLimit = 1024 * 1024;
constexpr std::size_t gitFileLimit = 64 * 1024;

constexpr std::int64_t projectIdleLimit = 50'000;
// Counted in items below one candidate; a count above this keeps the folder.
constexpr std::int64_t contentLookLimit = 20'000;

bool isJunkName(std::string_view name) {
    return PathUtils::isOneOf(ProjectJunkFinder::dependencyNames, name) ||
           PathUtils::isOneOf(ProjectJunkFinder::buildNames, name);
}

// The pointer refers into the static rule table, so it stays valid; null means that the name is
// not a junk name and the folder may be walked.
const ProjectJunkFinder::FolderRule* ruleFor(std::string_view name) {
    for (const auto& rule : ProjectJunkFinder::markersByFolder) {
        if (rule.name == name) {
            return &rule;
        }
    }
    return nullptr;
}

// Built on first use and shared afterwards. Junk folders are left out for the same reason as in
// `walk`: a fresh build or install there does not count as work on the project.
const std::set<std::string>& notEnteredByIdleCheck() {
    static const std::set<std::string> names = [] {
        std::set<std::string> result = {".git"};
        result.insert(ProjectJunkFinder::dependencyNames.begin(), ProjectJunkFinder::dependencyNames.end());
        result.insert(ProjectJunkFinder::buildNames.begin(), ProjectJunkFinder::buildNames.end());
        return result;
    }();
    return names;
}

// Code points of valid UTF-8 text with the offset where each starts; absent when the bytes are not UTF-8.
struct CodePoint {
    std::size_t offset;
    // In bytes, as is the offset, so that a range of code points can be cut out of the original
    // text.
    std::size_t length;
    std::int32_t value;
};

// Empty text is valid and gives an empty list, which differs from the absent result for malformed
// bytes.
std::optional<std::vector<CodePoint>> decodeUTF8(std::string_view text) {
    std::vector<CodePoint> points;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    auto length = static_cast<utf8proc_ssize_t>(text.size());
    utf8proc_ssize_t offset = 0;
    while (offset < length) {
        utf8proc_int32_t value = 0;
        utf8proc_ssize_t used = utf8proc_iterate(bytes + offset, length - offset, &value);
        // A negative result marks an invalid sequence; stopping on zero as well guarantees that
        // the loop advances.
        if (used <= 0) {
            return std::nullopt;
        }
        points.push_back(CodePoint{static_cast<std::size_t>(offset), static_cast<std::size_t>(used), value});
        offset += used;
    }
    return points;
}

// Besides the tab this accepts the Unicode space separators, such as the no-break space U+00A0.
// Line ends are not among them, so trimming with this test stays within a line.
bool isHorizontalSpace(std::int32_t c) {
    return c == '\t' || (c >= 0 && utf8proc_category(c) == UTF8PROC_CATEGORY_ZS);
}

bool isNewline(std::int32_t c) {
    return c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The text without the leading and trailing code points that `strip` accepts.
template <class Predicate>
std::string_view trimmed(std::string_view text, const std::vector<CodePoint>& points, std::size_t first,
                         std::size_t end, Predicate strip) {
    while (first < end && strip(points[first].value)) {
        ++first;
    }
    while (end > first && strip(points[end - 1].value)) {
        --end;
    }
    // Nothing is left, and `first` may equal the number of points, so the lookups below would run
    // out of range. Otherwise the result is a view into `text`, which must outlive it.
    if (first == end) {
        return {};
    }
    std::size_t from = points[first].offset;
    std::size_t to = points[end - 1].offset + points[end - 1].length;
    return text.substr(from, to - from);
}

// Reads a small text file of the project (never through a link, never a FIFO or device, never past `limit`).
std::optional<std::string> readText(const fs::path& path, std::size_t limit) {
    auto bytes = Platform::readRegularFile(path, limit);
    // Validating here lets the callers dereference their own `decodeUTF8` result for the same text
    // without a check.
    if (!bytes || !decodeUTF8(*bytes)) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace

std::vector<CleanupCandidate> ProjectJunkFinder::find(const std::vector<fs::path>& roots,
                                                      std::stop_token token) const {
    // Taken once, so that every root is judged against the same moment. With 3 idle hours and a
    // clock at 12:00 the cutoff is 09:00.
    Date cutoff =
        now() - std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(idleHours * 3600));
    std::vector<Found> rows;
    IndexCache cache;
    for (const auto& root : roots) {
        if (token.stop_requested()) {
            break;
        }
        walk(root, 0, cutoff, false, rows, cache, token);
    }
    std::vector<CleanupCandidate> candidates;
    candidates.reserve(rows.size());
    for (const auto& row : rows) {
        // Sizes are not measured here. The last-used date is the newest modification date among
        // the project's own direct entries, not a date of the junk folder.
        candidates.emplace_back(row.url, 0, CleanupKind::developerJunk, row.cost, row.lastUsed, std::nullopt,
                                false, std::nullopt, std::vector<fs::path>{});
    }
    return candidates;
}

// Works in two passes over one listing: the first learns the names and the newest date, the second
// judges and descends. They can't be joined, because a marker such as "package.json" may be listed
// after the "node_modules" it vouches for.
void ProjectJunkFinder::walk(const fs::path& folder, std::int64_t depth, Date cutoff, bool insideIdleProject,
                             std::vector<Found>& rows, IndexCache& cache,
                             const std::stop_token& token) const {
    if (token.stop_requested() || depth >= maxDepth) {
        return;
    }
    Platform::DirectoryListing listing(folder);
    if (listing.error() != 0) {
        return;
    }
    std::vector<Entry> entries;
    for (const auto& item : listing.entries()) {
        Entry entry;
        entry.url = folder / item.name;
        struct stat info {};
        // Links are examined themselves, not their targets. If the call fails, the entry keeps its
        // defaults: it is neither entered nor offered and has no date, but its name still counts
        // as a marker and sibling.
        if (::fstatat(listing.descriptor(), item.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
            entry.isDirectory = S_ISDIR(info.st_mode);
            entry.isSymbolicLink = S_ISLNK(info.st_mode);
            entry.modified =
                dateFromTimespec(info.st_mtim.tv_sec, static_cast<std::uint32_t>(info.st_mtim.tv_nsec));
        }
        entries.push_back(std::move(entry));
    }

    bool project = false;
    std::optional<Date> newest;
    Siblings siblings;
    for (const auto& entry : entries) {
        std::string name = entry.url.filename().native();
        if (PathUtils::isOneOf(projectMarkers, name) || name.ends_with(".xcodeproj")) {
            project = true;
        }
        // Junk folders are left out of the newest date, so a build that touches "target" does not
        // make its project look active.
        if (!isJunkName(name) && entry.modified && (!newest || *entry.modified > *newest)) {
            newest = entry.modified;
        }
        siblings.insert(std::move(name));
    }
    // A date equal to the cutoff still counts as idle. Without a marker or a readable date the
    // folder is not idle, so junk folders directly inside it are not offered.
    bool idle = project && newest && *newest <= cutoff;
    // The dates of direct entries miss changes deeper down, hence the look through the tree. It
    // runs only after the cheap test passed, and is skipped below a project that already passed
    // it; a nested project must still have its own marker and old dates.
    if (idle && !insideIdleProject) {
        idle = IdleCheck::isIdle(folder, cutoff, projectIdleLimit, notEnteredByIdleCheck(), false);
    }

    for (const auto& entry : entries) {
        if (!entry.isDirectory || entry.isSymbolicLink) {
            continue;
        }
        std::string name = entry.url.filename().native();
        // A junk folder is never entered, whether accepted or refused, so packages inside
        // "node_modules" are not taken for projects.
        if (const FolderRule* rule = ruleFor(name)) {
            if (idle && hasEvidence(entry.url, siblings, folder) &&
                isSafe(entry.url, siblings, folder, cache, token)) {
                rows.push_back(Found{entry.url, rule->cost, *newest});
            }
            continue;
        }
        if (name.starts_with(".") || name.ends_with(".app") || name.ends_with(".xcodeproj") ||
            name.ends_with(".xcworkspace")) {
            continue; // ".git" and every other hidden folder, bundles, Xcode containers
        }
        // With a `maxDepth` of 6, a folder at depth 5 is listed and its junk folders are tested,
        // but its other subfolders are not walked.
        if (depth + 1 < maxDepth) {
            // The flag is handed on through folders that are no projects themselves, so a project
            // several levels below an idle one also skips the deep check.
            walk(entry.url, depth + 1, cutoff, insideIdleProject || idle, rows, cache, token);
        }
    }
}

// One sign is enough: a marker from the rule beside the folder, a tag file inside it, or a line in
// the project's ".gitignore". "dist" has no markers, so it depends on the last two.
bool ProjectJunkFinder::hasEvidence(const fs::path& candidate, const Siblings& siblings,
                                    const fs::path& project) {
    std::string name = candidate.filename().native();
    if (const FolderRule* rule = ruleFor(name)) {
        for (auto marker : rule->markers) {
            // Unused marker slots are empty texts and must not take part in the lookup.
            if (!marker.empty() && siblings.contains(marker)) {
                return true;
            }
        }
    }
    if (PathUtils::entryExists(candidate / "CACHEDIR.TAG") ||
        PathUtils::entryExists(candidate / "pyvenv.cfg")) {
        return true;
    }
    return isListedInGitignore(name, siblings, project);
}

bool ProjectJunkFinder::isListedInGitignore(std::string_view name, const Siblings& siblings,
                                            const fs::path& project) {
    if (!siblings.contains(std::string_view(".gitignore"))) {
        return false;
    }
    auto text = readText(project / ".gitignore", gitignoreLimit);
    if (!text) {
        return false;
    }
    auto points = decodeUTF8(*text);
    std::size_t lineStart = 0;
    // `end` is the index of the code point after the line, not a byte offset. One slash at most is
    // removed from each side, and a blank line or a lone "/" is rejected as empty.
    auto matches = [&](std::size_t end) {
        std::string_view line = trimmed(*text, *points, lineStart, end, isHorizontalSpace);
        if (line.starts_with('/')) {
            line.remove_prefix(1);
        }
        if (line.ends_with('/')) {
            line.remove_suffix(1);
        }
        return !line.empty() && line == name;
    };
    for (std::size_t i = 0; i < points->size(); ++i) {
        if (!isNewline((*points)[i].value)) {
            continue;
        }
        if (matches(i)) {
            return true;
        }
        // Carriage return and line feed together end one line, so the second is skipped before the
        // next line starts.
        if ((*points)[i].value == '\r' && i + 1 < points->size() && (*points)[i + 1].value == '\n') {
            ++i;
        }
        lineStart = i + 1;
    }
    // The last line may lack a line end, so it is tested after the loop.
    return matches(points->size());
}

// Outside a repository only the content look applies. Inside one, the index must show no tracked
// file below the candidate; when no index could be read, a ".gitignore" line is required instead,
// even if `hasEvidence` was satisfied by a marker.
bool ProjectJunkFinder::isSafe(const fs::path& candidate, const Siblings& siblings, const fs::path& project,
                               IndexCache& cache, const std::stop_token& token) const {
    if (auto repository = gitRepository(project)) {
        auto cached = cache.find(repository->root);
        if (cached == cache.end()) {
            std::optional<std::vector<std::string>> tracked;
            if (repository->gitDirectory) {
                if (auto bytes =
                        Platform::readRegularFile(*repository->gitDirectory / "index", GitIndex::sizeLimit)) {
                    tracked = trackedPaths(*bytes);
                }
            }
            // A failed read is cached too, as an absent list, so it is not tried again for the
            // next candidate of the repository.
            cached = cache.emplace(repository->root, std::move(tracked)).first;
        }
        if (const auto& tracked = cached->second) {
            // The repository root has its links resolved, so the candidate must be resolved as
            // well before the two can be compared as text.
            std::string path = Platform::resolvingSymlinksInPath(candidate).native();
            std::string prefix = repository->root + "/";
            if (!path.starts_with(prefix)) {
                return false;
            }
            // The closing slash limits the match to this folder. For root "/w/app" and candidate
            // "/w/app/web/dist", `inside` is "web/dist/": a tracked "web/dist/a.js" refuses the
            // folder, a tracked "web/dist2/a.js" does not.
            std::string inside = path.substr(prefix.size()) + "/";
            if (std::any_of(tracked->begin(), tracked->end(), [&](const std::string& trackedPath) {
                    return trackedPath.starts_with(inside);
                })) {
                return false;
            }
        } else if (!isListedInGitignore(candidate.filename().native(), siblings, project)) {
            return false;
        }
    }
    return !containsProtectedContent(candidate, contentLookLimit, contentLookBudget, token);
}

// Climbs from the folder to the file system root and stops at the nearest ".git". An absent result
// means no repository; a result without `gitDirectory` means that one exists but its pointer could
// not be understood, which leads `isSafe` to require the ".gitignore" line.
std::optional<ProjectJunkFinder::Repository> ProjectJunkFinder::gitRepository(const fs::path& folder) {
    fs::path current = Platform::resolvingSymlinksInPath(folder);
    for (;;) {
        fs::path dotGit = current / ".git";
        struct stat info {};
        if (::stat(dotGit.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            return Repository{current.native(), dotGit};
        }
        // Worktrees and submodules have a ".git" file that names the real directory.
        if (PathUtils::entryExists(dotGit)) {
            Repository repository{current.native(), std::nullopt};
            auto text = readText(dotGit, gitFileLimit);
            if (!text) {
                return repository;
            }
            auto points = decodeUTF8(*text);
            std::string_view content = trimmed(*text, *points, 0, points->size(), [](std::int32_t c) {
                return isHorizontalSpace(c) || isNewline(c);
            });
            constexpr std::string_view prefix = "gitdir:";
            if (!content.starts_with(prefix)) {
                return repository;
            }
            std::string_view rest = content.substr(prefix.size());
            while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
                rest.remove_prefix(1);
            }
            while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) {
                rest.remove_suffix(1);
            }
            fs::path gitDirectory(rest);
            // A relative target counts from the folder holding the ".git" file: in "/w/app",
            // "gitdir: ../.git/modules/app" leads to "/w/.git/modules/app".
            if (gitDirectory.is_relative()) {
                gitDirectory = current / gitDirectory;
            }
            repository.gitDirectory = Platform::standardizedPath(gitDirectory);
            return repository;
        }
        if (current.native() == "/" || !current.has_parent_path() || current.parent_path() == current) {
            return std::nullopt;
        }
        current = current.parent_path();
    }
}

std::optional<std::vector<std::string>> ProjectJunkFinder::trackedPaths(std::string_view index) {
    return GitIndex::trackedPaths(index);
}

// True means keep the folder, and covers doubt as well as a find: too many items, too little time,
// a stop request or an error. A stop during the look therefore can't let a half-examined folder
// through.
bool ProjectJunkFinder::containsProtectedContent(const fs::path& folder, std::int64_t limit,
                                                 std::chrono::duration<double> budget,
                                                 const std::stop_token& token) {
    // Package folders get a narrower look at their packages' top level, which the item limit and
    // time budget do not govern.
    if (folder.filename() == "node_modules") {
        return hasNestedCheckout(folder);
    }
    // A budget of time, not of the wall clock: a clock change must not cut the look short or stretch it.
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(budget);
    Platform::DirectoryEnumerator::Options options;
    // An error ends the walk early, and `hadError` at the end turns the incomplete look into a
    // refusal.
    options.stopsOnError = true;
    options.itemLimit = limit;
    Platform::DirectoryEnumerator walker(folder, options);
    const std::size_t base =
        folder.native().ends_with('/') ? folder.native().size() : folder.native().size() + 1;
    std::int64_t count = 0;
    while (const auto* item = walker.next()) {
        if (++count > limit) {
            return true;
        }
        // The clock and the stop request are tested on every 512th item, so a folder with fewer
        // items is looked through regardless of the budget.
        if (count % 512 == 0 && (std::chrono::steady_clock::now() > deadline || token.stop_requested())) {
            return true;
        }
        if (item->name == ".git") {
            return true;
        }
        if (item->name == "id.json" || item->name.ends_with("-keypair.json")) {
            // The folders between the candidate and the file, each followed by "/".
            std::string_view between(item->path);
            // For folder "/p/dist" `base` is 8, so "/p/dist/deploy/x/id.json" leaves "deploy/x/".
            // The two tests below need a whole folder name: "predeploy/" does not match, nor does
            // a key file lying directly in the candidate.
            between = between.substr(base, between.size() - base - item->name.size());
            if (between.starts_with("deploy/") || between.find("/deploy/") != std::string_view::npos) {
                return true;
            }
        }
        if (item->type == DT_UNKNOWN) {
            return true; // it could not be examined
        }
    }
    return walker.hadError();
}

// Looks for ".git" directly in each package and does not go deeper. A folder that can't be listed
// counts as holding a checkout.
bool ProjectJunkFinder::hasNestedCheckout(const fs::path& nodeModules) {
    Platform::DirectoryListing children(nodeModules);
    if (children.error() != 0) {
        return true;
    }
    for (const auto& child : children.entries()) {
        fs::path path = nodeModules / child.name;
        // Scoped packages lie one level lower, as in "@scope/name", so the scope folder is listed
        // and its children are tested instead.
        if (child.name.starts_with("@")) {
            Platform::DirectoryListing packages(path);
            if (packages.error() != 0) {
                return true;
            }
            for (const auto& package : packages.entries()) {
                if (PathUtils::entryExists(path / package.name / ".git")) {
                    return true;
                }
            }
        } else if (PathUtils::entryExists(path / ".git")) {
            return true;
        }
    }
    return false;
}

} // namespace Wrenbase
