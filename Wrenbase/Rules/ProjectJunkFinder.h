#pragma once

#include "Wrenbase/Date.h"
#include "Wrenbase/Scan/CleanupCandidate.h"
#include "Wrenbase/Scan/RebuildCost.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace Wrenbase {

// Finds dependency folders (installed packages, virtual environments, pods) and build output of code projects
// that nobody has touched for a while. Every doubt keeps a folder out: it must be generated, untracked by
// git, free of checkouts and deployment keys, and its project idle.
struct ProjectJunkFinder {
    // How long a project must have been unchanged.
    double idleHours = 3;
    // Folders at depths 0 to maxDepth - 1 below a root are listed.
    std::int64_t maxDepth = 6;
    std::function<Date()> now = [] { return std::chrono::system_clock::now(); };
    // How long the look for protected content inside one folder may take before the folder is kept.
    std::chrono::duration<double> contentLookBudget{1};

    static constexpr std::array<std::string_view, 4> dependencyNames = {"node_modules", ".venv", "venv",
                                                                        "Pods"};
    static constexpr std::array<std::string_view, 4> buildNames = {"target", ".build", ".next", "dist"};
    // A name ending in ".xcodeproj" marks a project too.
    static constexpr std::array<std::string_view, 9> projectMarkers = {
        "package.json", "Cargo.toml",   "Package.swift",    "pyproject.toml", "requirements.txt",
        "Podfile",      "build.gradle", "build.gradle.kts", "pom.xml",
    };
    // Which markers beside a folder show that it is generated, and what removing it costs.
    struct FolderRule {
        std::string_view name;
        bool dependency;
        RebuildCost cost;
        std::array<std::string_view, 2> markers; // empty texts are unused slots
    };
    static constexpr std::array<FolderRule, 8> markersByFolder = {{
        {"node_modules", true, RebuildCost::redownload, {"package.json", ""}},
        {".venv", true, RebuildCost::redownload, {"pyproject.toml", "requirements.txt"}},
        {"venv", true, RebuildCost::redownload, {"pyproject.toml", "requirements.txt"}},
        {"Pods", true, RebuildCost::redownload, {"Podfile", ""}},
        {"target", false, RebuildCost::slowerNextBuild, {"Cargo.toml", "pom.xml"}},
        {".build", false, RebuildCost::slowerNextBuild, {"Package.swift", ""}},
        {".next", false, RebuildCost::slowerNextBuild, {"package.json", ""}},
        {"dist", false, RebuildCost::slowerNextBuild, {"", ""}},
    }};

    // The accepted folders below `roots`, in walk order (depth first, listing order). Never fails; a stop
    // request ends the search early with what was found so far.
    std::vector<CleanupCandidate> find(const std::vector<std::filesystem::path>& roots,
                                       std::stop_token token = {}) const;

  private:
    struct Entry {
        std::filesystem::path url;
        bool isDirectory = false;
        bool isSymbolicLink = false;
        std::optional<Date> modified;
    };
    struct Found {
        std::filesystem::path url;
        RebuildCost cost;
        Date lastUsed;
    };
    struct Repository {
        std::string root;
        std::optional<std::filesystem::path> gitDirectory;
    };
    using IndexCache = std::map<std::string, std::optional<std::vector<std::string>>>;
    using Siblings = std::set<std::string, std::less<>>;

    void walk(const std::filesystem::path& folder, std::int64_t depth, Date cutoff, bool insideIdleProject,
              std::vector<Found>& rows, IndexCache& cache, const std::stop_token& token) const;
    static bool hasEvidence(const std::filesystem::path& candidate, const Siblings& siblings,
                            const std::filesystem::path& project);
    static bool isListedInGitignore(std::string_view name, const Siblings& siblings,
                                    const std::filesystem::path& project);
    bool isSafe(const std::filesystem::path& candidate, const Siblings& siblings,
                const std::filesystem::path& project, IndexCache& cache, const std::stop_token& token) const;
    static std::optional<Repository> gitRepository(const std::filesystem::path& folder);
    static std::optional<std::vector<std::string>> trackedPaths(std::string_view index);
    static bool containsProtectedContent(const std::filesystem::path& folder, std::int64_t limit,
                                         std::chrono::duration<double> budget, const std::stop_token& token);
    static bool hasNestedCheckout(const std::filesystem::path& nodeModules);
};

} // namespace Wrenbase
