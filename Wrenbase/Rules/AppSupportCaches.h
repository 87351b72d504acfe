#pragma once

#include "Platform/PropertyList.h"
#include "Wrenbase/Scan/CleanupCandidate.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Wrenbase {

// Finds the rebuildable caches that Chromium and Electron applications keep in ~/Library/Application Support
// (page, code, GPU, shader and service-worker caches) and offers one candidate per application.
struct AppSupportCaches {
    std::filesystem::path home;
    // Where installed applications are looked up, in order.
    std::vector<std::filesystem::path> applications;
    // The desktop's data folders, whose desktop entries name the programs that own the caches kept in the
    // user's settings folder. Default: Platform::desktopDataFolders().
    std::vector<std::filesystem::path> desktopFolders;

    // Without application folders: "/Applications", then home + "Applications".
    explicit AppSupportCaches(std::filesystem::path home,
                              std::optional<std::vector<std::filesystem::path>> applications = std::nullopt);

    static constexpr std::array<std::string_view, 12> cacheFolderNames = {
        "Cache",           "Code Cache",           "GPUCache",          "DawnCache",   "DawnGraphiteCache",
        "DawnWebGPUCache", "GrShaderCache",        "GraphiteDawnCache", "ShaderCache", "component_crx_cache",
        "CachedData",      "CachedExtensionVSIXs",
    };
    // The collectable parts of a "Service Worker" folder.
    static constexpr std::array<std::string_view, 2> serviceWorkerCacheNames = {"CacheStorage",
                                                                                "ScriptCache"};
    // A folder holding one of these is a browser profile (or a profile's parent).
    static constexpr std::array<std::string_view, 6> profileMarkers = {
        "GPUCache", "Code Cache", "DawnGraphiteCache", "DawnWebGPUCache", "GrShaderCache", "Local State",
    };
    // Never entered: the data in them is the user's.
    static constexpr std::array<std::string_view, 12> neverTouchNames = {
        "IndexedDB",  "Local Storage", "Session Storage", "blob_storage",    "databases", "File System",
        "WebStorage", "Extensions",    "Extension State", "shared_proto_db", "Sync Data", "MobileSync",
    };
    // Their subfolders are separate applications.
    static constexpr std::array<std::string_view, 4> vendorParents = {"Google", "BraveSoftware", "Microsoft",
                                                                      "Mozilla"};
    // Leaf folder name to title.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> displayNames = {{
        {"Chrome", "Google Chrome"},
        {"Brave-Browser", "Brave"},
        {"Code", "Visual Studio Code"},
        {"discord", "Discord"},
        {"obsidian", "Obsidian"},
        {"notion", "Notion"},
    }};
    // The same for the application folders of the user's settings folder, keyed by their Linux names.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> linuxDisplayNames = {{
        {"google-chrome", "Google Chrome"},
        {"google-chrome-beta", "Google Chrome Beta"},
        {"chromium", "Chromium"},
        {"microsoft-edge", "Microsoft Edge"},
        {"vivaldi", "Vivaldi"},
        {"Signal", "Signal"},
    }};
    // Group key in the user's settings folder to the desktop ID of its program, where the two differ in
    // more than letter case.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> linuxDesktopIDs = {{
        {"Signal", "signal-desktop"},
        {"Element", "element-desktop"},
        {"Microsoft/Microsoft Teams", "teams"},
    }};
    // Group key to the owning application's bundle identifier.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 19> bundleIDs = {{
        {"Google/Chrome", "com.google.Chrome"},
        {"Google/Chrome Beta", "com.google.Chrome.beta"},
        {"Google/Chrome Canary", "com.google.Chrome.canary"},
        {"BraveSoftware/Brave-Browser", "com.brave.Browser"},
        {"Microsoft Edge", "com.microsoft.edgemac"},
        {"Arc", "company.thebrowser.Browser"},
        {"Vivaldi", "com.vivaldi.Vivaldi"},
        {"Chromium", "org.chromium.Chromium"},
        {"Code", "com.microsoft.VSCode"},
        {"Cursor", "com.todesktop.230313mzl4w4u92"},
        {"Slack", "com.tinyspeck.slackmacgap"},
        {"discord", "com.hnc.Discord"},
        {"Claude", "com.anthropic.claudefordesktop"},
        {"Microsoft Teams", "com.microsoft.teams2"},
        {"obsidian", "md.obsidian"},
        {"Codex", "com.openai.codex"},
        {"Notion", "notion.id"},
        {"Figma", "com.figma.Desktop"},
        {"Spotify", "com.spotify.client"},
    }};
    // Groups smaller than this are not worth offering.
    static constexpr std::int64_t minimumBytes = 5'000'000;

    // One candidate per application folder that holds cache folders, ordered by group key: those of
    // ~/Library/Application Support, then those of the user's settings folder ($XDG_CONFIG_HOME, else
    // ~/.config), where Electron applications and Chromium browsers keep them on Linux. Never throws; a
    // stop request ends the walk quietly with what was collected so far.
    std::vector<CleanupCandidate> find(std::stop_token token = {}) const;

    // Whether the folded canonical components name a cache folder of a Chromium profile inside Application
    // Support whose profile folder still holds a profile marker. Callable from any thread.
    static bool isChromiumCacheFolder(const std::vector<std::string>& components);

  private:
    using Groups = std::map<std::string, std::vector<std::filesystem::path>>;
    using InstalledIndex = std::map<std::string, std::filesystem::path>;

    static void collectSupportFolder(const std::filesystem::path& support, Groups& groups,
                                     const std::stop_token& token);
    std::optional<CleanupCandidate> linuxCandidate(const std::string& key, const Groups& groups) const;
    static void collectCacheFolders(const std::filesystem::path& folder, int depth, const std::string& key,
                                    Groups& groups, const std::stop_token& token);
    static std::optional<CleanupCandidate> candidate(const std::string& key, const Groups& groups,
                                                     const InstalledIndex& installed);
    static InstalledIndex installedApps(const std::vector<std::filesystem::path>& applications);
    static std::string normalizedAppName(std::string_view text);
    static std::optional<Platform::PropertyList> installedInfoPlist(const std::string& leaf,
                                                                    const InstalledIndex& installed);
    static std::optional<std::string> installedBundleID(const std::string& leaf,
                                                        const InstalledIndex& installed);
    static std::optional<std::string> installedAppName(const std::string& leaf,
                                                       const InstalledIndex& installed);
};

} // namespace Wrenbase
