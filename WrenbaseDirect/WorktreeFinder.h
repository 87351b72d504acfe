#pragma once

#include "Wrenbase/Date.h"
#include "Wrenbase/Scan/CleanupCandidate.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace WrenbaseDirect {

// Finds stale linked git worktrees under the project folders: unlocked, idle, clean, and merged into a base
// branch (or with their upstream gone). Each is offered with its registration entry as a companion. Only
// reads; runs git queries one after another on the calling thread.
struct WorktreeFinder {
    std::vector<std::filesystem::path> roots; // where the repository search starts
    double idleHours = 0;                     // hours without change that make a worktree stale
    int maxDepth = 0;                         // folder levels searched, the roots being the first
    std::optional<std::filesystem::path> git; // no executable means no candidates
    std::function<Wrenbase::Date()> now;      // the clock; safe to call from any thread

    // A repository's base branches (sorted) and its local branches whose upstream is gone.
    struct Branches {
        std::vector<std::string> bases;
        std::set<std::string> gone;
    };

    // Folders the repository search does not enter.
    static const std::set<std::string>& searchSkipNames();
    // Folders the idle test does not look into.
    static const std::set<std::string>& idleSkipNames();

    // The first executable git of the usual places; `xcodeSelect` is the developer-directory query.
    static std::optional<std::filesystem::path>
    locateGit(const std::string& xcodeSelect = "/usr/bin/xcode-select");

    // The stale worktrees, largest first. On a stop request, what was found so far, unmeasured. Throws what
    // the size measurement throws.
    std::vector<Wrenbase::CleanupCandidate> find(std::stop_token token = {}) const;

    // Breadth-first search for folders with a ".git" folder, at most `maxDepth` levels.
    std::vector<std::filesystem::path> repositories(std::stop_token token = {}) const;
    // The candidate for one registration entry of `repository`, if the worktree is stale.
    std::optional<Wrenbase::CleanupCandidate> candidate(const std::filesystem::path& entry,
                                                        const std::filesystem::path& repository,
                                                        Wrenbase::Date cutoff,
                                                        std::optional<Branches>& cache) const;
    // The worktree's ".git" file points back at `entry`, and the repository does not lie inside it.
    static bool isLinkedWorktree(const std::filesystem::path& worktree, const std::filesystem::path& entry,
                                 const std::filesystem::path& repository);
    // Runs git in `folder`; success when it exited 0, with its output trimmed.
    std::pair<bool, std::string> runGit(const std::vector<std::string>& arguments,
                                        const std::filesystem::path& folder) const;
    Branches baseBranches(const std::filesystem::path& repository) const;
    bool isMerged(const std::filesystem::path& worktree, const std::string& branch,
                  const std::vector<std::string>& bases, const std::set<std::string>& gone) const;

  private:
    std::pair<bool, std::string> runGitWith(const std::vector<std::string>& settings,
                                            const std::vector<std::string>& arguments,
                                            const std::filesystem::path& folder) const;
    // The porcelain status of a worktree, with the content filters it names switched off.
    std::pair<bool, std::string> statusOf(const std::filesystem::path& worktree) const;
};

} // namespace WrenbaseDirect
