#pragma once

#include "Wrenbase/Date.h"
#include "Wrenbase/Scan/CleanupCandidate.h"
#include "Wrenbase/Scan/FileScanner.h"

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Wrenbase {

// The built-in rules for the well-known places where the system, Xcode, package managers, browsers and
// self-updating tools leave rebuildable or stale data. They only read listings, dates, existence and a few
// property lists; they never size or remove anything.
struct CleanupRules {
    std::filesystem::path home;
    FileScanner scanner; // handed in by the scan; the rules do not consult it
    std::function<Date()> now = [] { return std::chrono::system_clock::now(); };
    // Where "Install macOS" applications are looked for.
    std::filesystem::path applications = "/Applications";
    // The process table, asked whether a downloaded AppImage is running.
    std::filesystem::path processTable = "/proc";

    // Compared with the lower-cased path extension.
    static constexpr std::array<std::string_view, 6> installerExtensions = {"dmg", "pkg", "mpkg",
                                                                            "xip", "iso", "ipsw"};
    // The package and installer files of Linux desktops, offered like the installers above.
    static constexpr std::array<std::string_view, 6> linuxInstallerExtensions = {
        "deb", "rpm", "flatpakref", "flatpakrepo", "snap", "run"};
    // A self-contained program: an installer only in Downloads, when it is not running.
    static constexpr std::string_view appImageExtension = "appimage";
    static constexpr std::array<std::string_view, 4> partialDownloadExtensions = {"crdownload", "part",
                                                                                  "download", "opdownload"};
    // Folder name to the bundle-identifier prefix of its owner.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> vendorBundlePrefixes = {{
        {"Adobe", "com.adobe"},
        {"Arc", "company.thebrowser"},
        {"Blackmagic Design", "com.blackmagic-design"},
        {"BraveSoftware", "com.brave"},
        {"Claude", "com.anthropic"},
        {"Docker", "com.docker"},
        {"Figma", "com.figma"},
        {"Firefox", "org.mozilla"},
        {"Google", "com.google"},
        {"JetBrains", "com.jetbrains"},
        {"Microsoft", "com.microsoft"},
        {"Mozilla", "org.mozilla"},
        {"Slack", "com.tinyspeck.slackmacgap"},
        {"Steam", "com.valvesoftware"},
        {"Unity", "com.unity3d"},
        {"zoom.us", "us.zoom"},
    }};
    // Package-manager caches relative to the home folder; the Yarn cache in the Library folder follows them.
    static constexpr std::array<std::string_view, 8> packageCaches = {
        ".npm/_cacache", ".npm/_npx",         ".cargo/registry/cache", ".cache/uv",
        ".cache/pip",    ".yarn/berry/cache", ".bun/install/cache",    "go/pkg/mod/cache/download",
    };
    static constexpr std::string_view libraryPackageCache = "Caches/Yarn";
    // Children of the user cache folder that other rules and finders offer (package caches, models,
    // compiler caches); the caches rule leaves them to those.
    static constexpr std::array<std::string_view, 4> cacheFolderOwnRules = {"pip", "uv", "huggingface",
                                                                            "clang"};
    // Linux: children of the user cache folder that compilers and build tools keep; losing one makes the next
    // build slower, so they are offered as DerivedData is, never ticked, and refused while their tool runs.
    static constexpr std::array<std::string_view, 6> buildCacheFolders = {
        "ccache", "sccache", "go-build", "bazel", "mesa_shader_cache", "mesa_shader_cache_db"};
    // Inside an application folder of the user state folder: the folders that hold its logs.
    static constexpr std::array<std::string_view, 2> stateLogFolderNames = {"log", "logs"};
    // Files directly in the home folder that hold the log of the desktop session. The one without a suffix is
    // the running session's own: offered only once it has been left alone for sessionLogIdle.
    static constexpr std::string_view sessionLogPrefix = ".xsession-errors";
    // Each names the folder "Xcode/<platform> DeviceSupport" inside the Developer folder.
    static constexpr std::array<std::string_view, 5> deviceSupportPlatforms = {"iOS", "watchOS", "tvOS",
                                                                               "visionOS", "macOS"};
    // Command-line agents that keep every version they install; relative to the home folder.
    struct Agent {
        std::string_view versions;
        std::string_view launcher;
    };
    static constexpr std::array<Agent, 2> agents = {{
        {".local/share/claude/versions", ".local/bin/claude"},
        {".local/share/cursor-agent/versions", ".local/bin/cursor-agent"},
    }};

    // Idle spans, in seconds.
    static constexpr double derivedDataIdle = 10'800;
    static constexpr double packageIdle = 604'800; // package caches, installers, partial downloads
    static constexpr double deviceSupportIdle = 2'592'000;
    static constexpr double sessionLogIdle = 86'400;

    // Every rule's candidates, unsized, in rule order. Never throws.
    std::vector<CleanupCandidate> candidates() const;

    // The folder name itself when it is bundle-identifier-shaped, else its vendor's prefix, else absent.
    static std::optional<std::string> ownerBundleID(std::string_view folderName);
    // The owner of a folder in the user cache or state folder: as ownerBundleID, else the name itself when it
    // can name a program (its desktop ID or command name), else absent.
    static std::optional<std::string> programOwner(std::string_view folderName);

  private:
    struct Spec {
        std::filesystem::path url;
        CleanupKind kind;
        RebuildCost cost;
        bool ownsAppCacheName = false;
        std::optional<Date> lastUsed;
        bool preselected = false;
        std::optional<double> minimumIdle;
        // The name the owner comes from when it is not the item's own (a log folder inside its program's).
        std::optional<std::string> ownerName;
        // Owned by a program named after its folder in the cache or state folder.
        bool programOwned = false;
        // Found in a folder a variable moved (Platform::UserFolder::movedBy): shown, never preselected.
        std::string movedBy; // empty at the default place

        Spec(std::filesystem::path url, CleanupKind kind, RebuildCost cost, bool ownsAppCacheName,
             std::optional<Date> lastUsed, bool preselected, std::optional<double> minimumIdle)
            : url(std::move(url)), kind(kind), cost(cost), ownsAppCacheName(ownsAppCacheName),
              lastUsed(lastUsed), preselected(preselected), minimumIdle(minimumIdle) {}
    };

    std::vector<Spec> specs(Date now) const;
    std::vector<Spec> libraryCacheAndLogSpecs(const std::filesystem::path& library) const;
    std::vector<Spec> userCacheAndLogSpecs(Date now) const;
    std::vector<Spec> developerSpecs(const std::filesystem::path& library, Date now) const;
    std::vector<Spec> installerSpecs(const std::filesystem::path& library, Date now) const;
    std::vector<Spec> oldToolVersionSpecs() const;
    static std::optional<Date> newestModification(const std::filesystem::path& url);
    static bool isOrphanedDerivedData(const std::filesystem::path& folder);
    static bool isFolder(const std::filesystem::path& url);
    // The real paths of the executables that the user's processes run.
    std::vector<std::string> runningExecutables() const;
};

} // namespace Wrenbase
