#pragma once

#include "Wrenbase/Date.h"
#include "Wrenbase/Scan/CleanupCandidate.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace WrenbaseDirect {

// The user's own temporary items that have been left alone for a while: the direct children of temporary
// folders. Immutable; reads the disk only.
struct TempFilesFinder {
    // A folder whose direct children are examined.
    struct Root {
        std::filesystem::path url;
        // Absent: every child, except the names the skip rules leave out. Present: only these names, and the
        // skip rules do not apply.
        std::optional<std::set<std::string>> only;
        // Linux: the variable that moved this folder away from its default place (Platform::UserFolder);
        // its items are offered but never preselected. Empty for a default place.
        std::string movedBy;

        Root(std::filesystem::path url, std::optional<std::set<std::string>> only = std::nullopt,
             std::string movedBy = {})
            : url(std::move(url)), only(std::move(only)), movedBy(std::move(movedBy)) {}

        bool operator==(const Root&) const = default;
    };

    double idleHours = 0; // how long an item must have gone unmodified
    std::vector<Root> roots;
    std::function<Wrenbase::Date()> now; // the clock; called from the searching thread

    // Absent roots take defaultRoots().
    TempFilesFinder(
        double idleHours, std::optional<std::vector<Root>> roots = std::nullopt,
        std::function<Wrenbase::Date()> now = [] { return std::chrono::system_clock::now(); });

    // The shared temporary folder: its items are the only ones that may belong to work the user still needs.
    static constexpr std::string_view sharedTemporaryFolder = "/private/tmp";
    // Linux's shared temporary folders (Platform::sharedTemporaryFolders) are examined beside it with its
    // rules, and their session and system names (SafetyGuard::isSharedTemporaryName) are left alone. The
    // per-user cache folder's children that are compiler caches.
    static constexpr std::array<std::string_view, 3> cacheNames = {"clang", "com.apple.metal",
                                                                   "com.apple.metalfe"};
    // An idle walk visits at most this many items; a bigger tree is never a candidate.
    static constexpr std::int64_t itemLimit = 200'000;
    // Smaller items are not worth offering.
    static constexpr std::int64_t minimumBytes = 1'000'000;

    // The shared temporary folders, the user's temporary folder and the compiler caches of the user's cache
    // folder; a per-user folder the system does not name, or that is a shared folder, is left out.
    static std::vector<Root> defaultRoots();
    // The folder a configuration-string name (confstr) gives; absent when it gives nothing.
    static std::optional<std::filesystem::path> confstrFolder(std::int32_t name);

    // The idle items of at least minimumBytes, owned by the process's real user, largest first; a root
    // without `only` that is not the user's private folder (Platform::isPrivateFolder) is searched as the
    // shared folders are. Throws Wrenbase::Cancelled (before any child) once a stop is requested; nothing
    // else.
    std::vector<Wrenbase::CleanupCandidate> find(std::stop_token token = {}) const;

    // Whether a child of a root without `only` is passed over by name.
    static bool isSkippedName(std::string_view name);
    // Whether `folder` is one of the shared temporary folders (exact path).
    static bool isSharedFolder(const std::filesystem::path& folder);
    // The paths the processes this user can inspect hold open or work in (their open files and current
    // folders), read from the process table `table`; absent when it cannot be listed.
    static std::optional<std::set<std::string>> heldPaths(const std::filesystem::path& table = "/proc");
};

} // namespace WrenbaseDirect
