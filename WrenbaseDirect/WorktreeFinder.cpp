/*
 * Finds linked git worktrees that look finished with and turns them into cleanup candidates. The
 * search goes down from the roots to repositories, reads the entries in each one's
 * `.git/worktrees`, and puts every entry through a chain of checks: not locked, linked in both
 * directions, idle, clean status, and merged or with its upstream gone. An entry that fails one
 * check is dropped. Every git command goes through one helper that adds the hardening options.
 * Sizes are measured in one pass over the survivors, which are then sorted largest first.
 */
#include "WrenbaseDirect/WorktreeFinder.h"

#include "Platform/FileRead.h"
#include "Platform/ToolPaths.h"
#include "Platform/URLPaths.h"
#include "Wrenbase/Removal/ReplacingInvalidUTF8.h"
#include "Wrenbase/Scan/FileScanner.h"
#include "Wrenbase/Scan/IdleCheck.h"
#include "Wrenbase/Scan/PathUtils.h"
#include "WrenbaseDirect/ExecutableFile.h"
#include "WrenbaseDirect/RunProcess.h"
#include "WrenbaseDirect/TextSplitting.h"
#include "WrenbaseDirect/TextTrimming.h"

#include <algorithm>
#include <chrono>
#include <sys/stat.h>

namespace WrenbaseDirect {

namespace {

namespace fs = std::filesystem;

constexpr double gitLimit = 15;
constexpr std::int64_t idleItemLimit = 50'000;
// ".git" files and "gitdir" entries hold one path; anything bigger is not one.
constexpr std::size_t pointerFileLimit = 64 * 1024;

// A repository's own configuration may name programs for git to run (a file-system monitor hook, hooks such
// as post-index-change when status refreshes the index). A background scan runs none of them.
// --no-optional-locks keeps status from refreshing the index: a scan never writes into a repository.
const std::vector<std::string> hardening = {"--no-optional-locks", "-c", "core.fsmonitor=false", "-c",
                                            "core.hooksPath=/dev/null"};

std::optional<Wrenbase::Date> modificationDate(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return Wrenbase::dateFromTimespec(info.st_mtim.tv_sec, static_cast<std::uint32_t>(info.st_mtim.tv_nsec));
}

// The name has a dot-suffix such as ".app" (a leading dot alone is no suffix).
bool hasExtension(const std::string& name) {
    // Just the last dot counts: `site.old` has a suffix, while `name.` has none because nothing
    // follows the dot.
    auto dot = name.rfind('.');
    return dot != std::string::npos && dot != 0 && dot + 1 < name.size();
}

// A path read from a pointer file: absolute, or relative to `base`.
fs::path pointedPath(const std::string& text, const fs::path& base) {
    return text.starts_with("/") ? fs::path(text) : base / text;
}

std::optional<std::string> readText(const fs::path& path) {
    auto bytes = Platform::readRegularFile(path, pointerFileLimit);
    if (!bytes) {
        return std::nullopt;
    }
    return Wrenbase::replacingInvalidUTF8(*bytes);
}

} // namespace

std::pair<bool, std::string> WorktreeFinder::statusOf(const fs::path& worktree) const {
    // Untracked files must show whatever the configuration prefers, or a worktree holding new work would look
    // clean.
    std::vector<std::string> settings = {"status.showUntrackedFiles=normal"};
    // Status hashes changed files through the clean filters the attributes name, and a repository chooses
    // those programs in its configuration. Each configured driver is emptied for this run.
    auto [listed, names] =
        runGit({"config", "--name-only", "--get-regexp", "^filter\\..+\\.(clean|process)$"}, worktree);
    (void)listed;
    // git config exits with a non-zero status when no key matches, so a false result is normal for
    // a repository without filters. The names alone decide what is emptied.
    for (const auto& name : splitDropping(names, '\n')) {
        // "-c" splits at the first "="; a driver named with one cannot be emptied, so the worktree is not
        // looked at.
        if (name.find('=') != std::string::npos) {
            return {false, ""};
        }
        // The key `filter.lfs.clean` becomes the setting `filter.lfs.clean=`, which replaces the
        // command with an empty string for this run.
        settings.push_back(name + "=");
    }
    // In this format the branch headers start with `#` and changed or untracked paths do not;
    // candidate relies on that difference.
    return runGitWith(settings, {"status", "--porcelain=v2", "--branch"}, worktree);
}

// Dot folders need no entry here, since repositories drops names with a leading dot before it
// looks at this set.
const std::set<std::string>& WorktreeFinder::searchSkipNames() {
    static const std::set<std::string> names = {"node_modules", "target", "DerivedData", "Pods"};
    return names;
}

// Dot folders such as `.build` have to be named here, because this set goes to the idle check and
// not through the name rules of repositories.
const std::set<std::string>& WorktreeFinder::idleSkipNames() {
    static const std::set<std::string> names = {"node_modules", ".build", "target",
                                                ".next",        ".venv",  "DerivedData"};
    return names;
}

// The order of the places is the preference, and the first executable one wins. The developer
// folder printed by the given tool ranks after the two fixed places and before the ToolPaths
// entry; when nothing is printed, that place is left out.
std::optional<fs::path> WorktreeFinder::locateGit(const std::string& xcodeSelect) {
    std::vector<std::string> places = {"/opt/homebrew/bin/git", "/usr/local/bin/git"};
    auto developer = runProcessLines(xcodeSelect, {"-p"}, gitLimit);
    if (!developer.empty()) {
        places.push_back(developer.front() + "/usr/bin/git");
    }
    places.push_back(Platform::ToolPaths::git);
    for (const auto& place : places) {
        if (isExecutableFile(place)) {
            return fs::path(place);
        }
    }
    return std::nullopt;
}

std::pair<bool, std::string> WorktreeFinder::runGit(const std::vector<std::string>& arguments,
                                                    const fs::path& folder) const {
    return runGitWith({}, arguments, folder);
}

// Global options must stand before the subcommand, so the `-c` pairs and `-C` are added first and
// the arguments last. Settings follow the hardening options, and git lets the later value win for
// the same key. The flag is true just for exit status 0. The output is trimmed at both ends, so a
// parser can't count on blanks or tabs at its very start or end.
std::pair<bool, std::string> WorktreeFinder::runGitWith(const std::vector<std::string>& settings,
                                                        const std::vector<std::string>& arguments,
                                                        const fs::path& folder) const {
    if (!git) {
        return {false, ""};
    }
    std::vector<std::string> all = hardening;
    for (const auto& setting : settings) {
        all.insert(all.end(), {"-c", setting});
    }
    all.insert(all.end(), {"-C", folder.native()});
    all.insert(all.end(), arguments.begin(), arguments.end());
    auto result = runProcess(git->native(), all, gitLimit);
    return {result.status == 0, trimmingWhitespaceAndNewlines(Wrenbase::replacingInvalidUTF8(result.output))};
}

// Goes breadth first, one level of folders per round, with the roots as the first level. With
// maxDepth 2 the roots and their direct children are tested; the grandchildren are collected but
// not looked at. A stop request returns what has been found so far.
std::vector<fs::path> WorktreeFinder::repositories(std::stop_token token) const {
    std::vector<fs::path> found;
    if (maxDepth <= 0) {
        return found;
    }
    std::vector<fs::path> level = roots;
    for (int depth = 0; depth < maxDepth && !level.empty(); ++depth) {
        std::vector<fs::path> next;
        for (const auto& folder : level) {
            if (token.stop_requested()) {
                return found;
            }
            // A repository ends the descent, so repositories nested inside it are not found. In a
            // linked worktree `.git` is a file, not a folder, so it isn't taken for a repository
            // of its own.
            if (Wrenbase::PathUtils::isFolder(folder / ".git")) {
                found.push_back(folder);
                continue;
            }
            for (const auto& child : Wrenbase::PathUtils::childrenWithKeys(folder)) {
                std::string name = child.filename().native();
                // These name rules apply to children; a root is searched whatever it is called.
                if (name.starts_with(".") || hasExtension(name) || searchSkipNames().contains(name)) {
                    continue;
                }
                next.push_back(child);
            }
        }
        level = std::move(next);
    }
    return found;
}

// The entry has already named the worktree, and this confirms the link the other way round.
// Without it, a stale entry could point at a folder that now belongs to something else, and that
// folder would be offered for removal.
bool WorktreeFinder::isLinkedWorktree(const fs::path& worktree, const fs::path& entry,
                                      const fs::path& repository) {
    if (Wrenbase::PathUtils::isInside(repository, worktree, true)) {
        return false;
    }
    auto text = readText(worktree / ".git");
    if (!text || !text->starts_with("gitdir:")) {
        return false;
    }
    // The 7 characters of `gitdir:` are cut off, and the trim removes the blank that follows them
    // and the final newline. A relative path is resolved from the worktree.
    auto target = pointedPath(trimmingWhitespaceAndNewlines(text->substr(7)), worktree);
    return Wrenbase::PathUtils::canonicalComponents(target) ==
           Wrenbase::PathUtils::canonicalComponents(entry);
}

WorktreeFinder::Branches WorktreeFinder::baseBranches(const fs::path& repository) const {
    auto [symbolicOK, remoteHead] =
        runGit({"symbolic-ref", "--short", "refs/remotes/origin/HEAD"}, repository);
    (void)symbolicOK;
    auto [refsOK, refs] =
        runGit({"for-each-ref", "--format=%(refname)%09%(upstream:track)", "refs/heads", "refs/remotes"},
               repository);
    (void)refsOK;
    std::set<std::string> existing;
    Branches branches;
    for (const auto& line : splitDropping(refs, '\n')) {
        std::vector<std::string> fields;
        auto tab = line.find('\t');
        // The tab can be missing: runGitWith trims the output, so a last ref without tracking text
        // loses its trailing tab. The whole line is then the name.
        for (auto field : {line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1)}) {
            if (!field.empty()) {
                fields.push_back(field);
            }
        }
        if (fields.empty()) {
            continue;
        }
        const std::string& name = fields[0];
        if (name.starts_with("refs/heads/")) {
            // Cuts the 11 characters of `refs/heads/`, so `refs/heads/main` becomes `main`. Remote
            // refs lose 13 below, so `refs/remotes/origin/main` becomes `origin/main`.
            std::string branch = name.substr(11);
            existing.insert(branch);
            // git prints `[gone]` when a branch has an upstream configured that no longer exists.
            // Other texts, such as `[ahead 1]`, do not count.
            if (fields.size() > 1 && fields[1] == "[gone]") {
                branches.gone.insert(branch);
            }
        } else if (name.starts_with("refs/remotes/")) {
            existing.insert(name.substr(13));
        }
    }
    std::set<std::string> bases;
    // The remote's head often repeats a fixed name such as `origin/main`; the set keeps it once.
    // Names without an existing ref are left out, including the empty text of a repository with no
    // remote head.
    for (const auto& name : {remoteHead, std::string("main"), std::string("master"),
                             std::string("origin/main"), std::string("origin/master")}) {
        if (!name.empty() && existing.contains(name)) {
            bases.insert(name);
        }
    }
    branches.bases.assign(bases.begin(), bases.end());
    return branches;
}

bool WorktreeFinder::isMerged(const fs::path& worktree, const std::string& branch,
                              const std::vector<std::string>& bases,
                              const std::set<std::string>& gone) const {
    for (const auto& base : bases) {
        // Succeeds when the base already contains HEAD, which is also the case for a worktree that
        // never got a commit of its own.
        if (runGit({"merge-base", "--is-ancestor", "HEAD", base}, worktree).first) {
            return true;
        }
        auto [ok, output] = runGit({"cherry", base, "HEAD"}, worktree);
        // git cherry marks a commit `-` when the base holds an equivalent patch and `+` when it
        // does not, so a rebased branch passes but one `+` fails it. Merge commits are not listed,
        // so empty output proves nothing; all_of would accept it, hence the separate test.
        if (ok && !output.empty()) {
            auto lines = splitDropping(output, '\n');
            if (std::all_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.starts_with("-"); })) {
                return true;
            }
        }
    }
    // When no base holds the work, a vanished upstream is enough to count the branch as merged. A
    // detached HEAD arrives here with an empty name and can't match.
    return !branch.empty() && gone.contains(branch);
}

std::optional<Wrenbase::CleanupCandidate> WorktreeFinder::candidate(const fs::path& entry,
                                                                    const fs::path& repository,
                                                                    Wrenbase::Date cutoff,
                                                                    std::optional<Branches>& cache) const {
    // git keeps a `locked` file in the entry of a worktree that the user has locked.
    if (Wrenbase::PathUtils::entryExists(entry / "locked")) {
        return std::nullopt;
    }
    auto gitdir = readText(entry / "gitdir");
    if (!gitdir) {
        return std::nullopt;
    }
    // The entry's `gitdir` names the worktree's `.git` file, not its folder: `/w/feat/.git` gives
    // the worktree `/w/feat`.
    auto dotGit = Platform::standardizedPath(pointedPath(trimmingWhitespaceAndNewlines(*gitdir), entry));
    fs::path worktree = dotGit.parent_path();
    if (!isLinkedWorktree(worktree, entry, repository)) {
        return std::nullopt;
    }
    if (!Wrenbase::IdleCheck::isIdle(worktree, cutoff, idleItemLimit, idleSkipNames(), true)) {
        return std::nullopt;
    }
    auto [ok, status] = statusOf(worktree);
    if (!ok) {
        return std::nullopt;
    }
    std::string branch;
    bool branchFound = false;
    for (const auto& line : splitDropping(status, '\n')) {
        // A line that is not a header stands for a changed, unmerged or untracked path, so one is
        // enough to keep the worktree.
        if (!line.starts_with("#")) {
            return std::nullopt;
        }
        if (!branchFound && line.starts_with("# branch.head ")) {
            // The prefix is 14 characters long, so `# branch.head topic` gives `topic`.
            branch = line.substr(14);
            branchFound = true;
        }
    }
    if (branch == "(detached)") {
        branch.clear();
    }
    // Filled by the first entry that gets this far and reused for the repository's later ones, so
    // the refs are listed at most once per repository.
    if (!cache) {
        cache = baseBranches(repository);
    }
    if (!isMerged(worktree, branch, cache->bases, cache->gone)) {
        return std::nullopt;
    }
    std::string title = repository.filename().native() + " \u00B7 " +
                        (branch.empty() ? worktree.filename().native() : branch);
    // The size stays 0 until find has measured the survivors. The entry goes along with the
    // worktree because it is the repository's own record of it.
    return Wrenbase::CleanupCandidate(worktree, 0, Wrenbase::CleanupKind::developerJunk,
                                      Wrenbase::RebuildCost::recreatable, modificationDate(worktree),
                                      std::nullopt, true, title, {entry});
}

std::vector<Wrenbase::CleanupCandidate> WorktreeFinder::find(std::stop_token token) const {
    if (!git) {
        return {};
    }
    // The hours pass through a floating-point duration, so fractions count: 1.5 hours puts the
    // cutoff 5400 seconds back.
    auto cutoff = now() - std::chrono::duration_cast<Wrenbase::Date::duration>(
                              std::chrono::duration<double>(idleHours * 3600));
    std::vector<Wrenbase::CleanupCandidate> found;
    for (const auto& repository : repositories(token)) {
        // Must start empty for each repository, or one repository's branches would decide for
        // another's worktrees.
        std::optional<Branches> cache;
        for (const auto& entry : Wrenbase::PathUtils::childrenWithKeys(repository / ".git" / "worktrees")) {
            // Stopping here returns early, with sizes still 0 and the list in the order of
            // discovery.
            if (token.stop_requested()) {
                return found;
            }
            if (auto item = candidate(entry, repository, cutoff, cache)) {
                found.push_back(std::move(*item));
            }
        }
    }
    std::vector<fs::path> urls;
    for (const auto& item : found) {
        urls.push_back(item.url);
    }
    Wrenbase::FileScanner scanner;
    scanner.progressInterval = std::chrono::milliseconds(50);
    auto sizes = scanner.itemSizes(urls, token);
    for (auto& item : found) {
        auto size = sizes.find(item.url);
        // A worktree the scanner gives no size for stays in the list with 0 bytes.
        item.bytes = size == sizes.end() ? 0 : size->second;
    }
    // Has to follow the loop that fills in the sizes; equal sizes keep the order of discovery.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.bytes > b.bytes; });
    return found;
}

} // namespace WrenbaseDirect
