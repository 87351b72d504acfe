#pragma once

#include "Wrenbase/Scan/CleanupCandidate.h"
#include "Wrenbase/Scan/FileScanner.h"
#include "WrenbaseDirect/AppRegistry.h"
#include "WrenbaseDirect/InstalledApp.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace WrenbaseDirect {

class ProgramSource;

// Installed applications, what removing one should take along, and the leftovers of applications that are
// gone. The programs come from sources, one per way of installing (see "the desktop's programs" below); this
// type composes them. Immutable; reads the disk, the registry and the Flatpak tool, and changes nothing but
// through removeForGood and uninstallFlatpak; any number of calls may run at once.
struct Uninstaller {
    // What one bundle's Info.plist says.
    struct BundleInfo {
        enum class Kind { app, noID, unreadable };

        Kind kind = Kind::unreadable;
        std::string bundleID;            // non-empty for app
        std::optional<std::string> name; // CFBundleName, when it is a string

        static BundleInfo app(std::string bundleID, std::optional<std::string> name) {
            return {Kind::app, std::move(bundleID), std::move(name)};
        }
        static BundleInfo noID() { return {Kind::noID, {}, {}}; }
        static BundleInfo unreadable() { return {Kind::unreadable, {}, {}}; }

        bool operator==(const BundleInfo&) const = default;
    };

    // A child of a searched Library folder, named after a bundle identifier.
    struct OrphanEntry {
        std::string name;          // the file name without the folder's suffix, case kept
        std::filesystem::path url; // the child as it lies on disk

        bool operator==(const OrphanEntry&) const = default;
    };

    using Bundles = std::vector<std::pair<std::filesystem::path, BundleInfo>>;

    // Where the desktop's own programs are found beside the bundles, and the tool that manages Flatpaks.
    struct Desktop {
        // Data folders whose "applications" folder lists programs, the user's own first.
        std::vector<std::filesystem::path> dataFolders;
        // The variable that moved the user's own data folder away from its default place
        // (Platform::UserFolder::movedBy); empty when it is there.
        std::string dataMovedBy;
        // Folders searched for AppImage files (not their subfolders).
        std::vector<std::filesystem::path> appImageFolders;
        // Where bare program names are looked for ($PATH).
        std::vector<std::filesystem::path> pathFolders;
        // Folders whose subfolders are the Flatpaks installed for all users.
        std::vector<std::filesystem::path> systemFlatpakFolders = {"/var/lib/flatpak/app"};
        std::string flatpak = "/usr/bin/flatpak";
        double flatpakListLimit = 30;       // seconds a listing may take
        double flatpakUninstallLimit = 600; // seconds an uninstall may take
        std::vector<std::string> languages; // for localized names, most specific first

        // The user's Flatpak folder: the first data folder + "flatpak".
        std::filesystem::path userFlatpak() const;
        // dataMovedBy when `url` lies in the user's own data folder (once links are resolved), else empty;
        // what a moved one holds is offered, never preselected, and goes only to the Trash.
        std::string movedBy(const std::filesystem::path& url) const;
    };

    // One Flatpak application as the tool lists it.
    struct Flatpak {
        std::string id;
        std::string name;
        bool user = false; // installed for this user only (else for every user)

        bool operator==(const Flatpak&) const = default;
    };

    std::filesystem::path home;
    std::vector<std::filesystem::path> appRoots; // listed and removable applications
    std::vector<std::filesystem::path> idRoots;  // installed, but not listed
    Wrenbase::FileScanner scanner;
    AppRegistry registry;
    double orphanMinAge = 2'592'000; // seconds a leftover must have gone untouched
    // Defaults: the data folders of `home` (Platform::applicationDataFolders) and the variable that moved the
    // first, AppImages in home + "Applications", ".local/bin" and "Downloads", $PATH and the user's
    // languages.
    Desktop desktop;

    // Absent roots take the defaults: "/Applications" and home + "Applications"; "/System/Applications",
    // "/opt/homebrew/Caskroom", "/usr/local/Caskroom" and home + "Library/Application Support/Setapp/
    // Applications".
    Uninstaller(std::filesystem::path home, std::optional<std::vector<std::filesystem::path>> appRoots,
                std::optional<std::vector<std::filesystem::path>> idRoots, Wrenbase::FileScanner scanner,
                AppRegistry registry, double orphanMinAge);

    // Editions that still are the same application, tried in this order.
    static constexpr std::array<std::string_view, 7> editionSuffixes = {
        "developer edition", "insiders", "nightly", "canary", "preview", "beta", "dev"};

    // The application's Library entries, below home + "Library": prefix + bundle identifier + suffix.
    struct RelatedLocation {
        std::string_view prefix;
        std::string_view suffix;
    };
    static constexpr std::array<RelatedLocation, 8> relatedLocations = {{
        {"Application Support/", ""},
        {"Caches/", ""},
        {"Preferences/", ".plist"},
        {"Containers/", ""},
        {"Saved Application State/", ".savedState"},
        {"HTTPStorages/", ""},
        {"WebKit/", ""},
        {"Logs/", ""},
    }};
    // The same for a name shaped like a bundle identifier.
    static constexpr std::array<RelatedLocation, 2> nameLocations = {{
        {"Application Support/", ""},
        {"Logs/", ""},
    }};
    // Library folders whose contents the system rebuilds: offered preselected.
    static constexpr std::array<std::string_view, 5> preselectedFolders = {
        "Caches", "Logs", "Saved Application State", "HTTPStorages", "WebKit"};

    // Library folders searched for leftovers, in order, with the suffix a name must end with (and loses).
    struct OrphanFolder {
        std::string_view folder;
        std::string_view suffix;
    };
    static constexpr std::array<OrphanFolder, 6> orphanFolders = {{
        {"Caches", ""},
        {"Logs", ""},
        {"Saved Application State", ".savedState"},
        {"HTTPStorages", ".binarycookies"},
        {"HTTPStorages", ""},
        {"WebKit", ""},
    }};
    // Leftovers never proposed: lower-cased names with these beginnings, or holding these words.
    static constexpr std::array<std::string_view, 9> excludedPrefixes = {
        "com.apple.",  "org.cups.",    "im.rime.",   "com.fabfilter.", "com.native-instruments",
        "com.paceap.", "com.izotope.", "com.waves.", "com.u-he.",
    };
    static constexpr std::array<std::string_view, 16> excludedWords = {
        "1password",    "bitwarden",   "keepass",     "ssh",     "gpg",     "inputmethod",
        "vpn",          "tailscale",   "wireguard",   "mullvad", "nordvpn", "protonvpn",
        "littlesnitch", "crowdstrike", "sentinelone", "jamf",
    };
    // Names of an application's own helper processes: base + one of these.
    static constexpr std::array<std::string_view, 6> processSuffixes = {"helper", "daemon",  "agent",
                                                                        "xpc",    "service", "launcher"};
    // Items an idle walk of one leftover visits at most.
    static constexpr std::int64_t orphanItemLimit = 20'000;

    // The applications of appRoots, sized, sorted by name as the Finder sorts. Never fails; a stop request
    // only ends the sizing (every size then stays 0).
    std::vector<InstalledApp> installedApps(std::stop_token token = {}) const;

    // The folder's entries (hidden ones included), in plain ascending name order; none when it cannot be
    // listed.
    static std::vector<std::filesystem::path> sortedChildren(const std::filesystem::path& folder);
    // The "*.app" bundles in `root` and, while `depth` > 1, in its subfolders (never inside a bundle).
    static std::vector<std::filesystem::path> findApps(const std::filesystem::path& root, int depth);
    // Every bundle of appRoots (depth 2), then of idRoots (depth 3), with its Info.plist.
    Bundles allApps() const;
    static BundleInfo bundleInfo(const std::filesystem::path& bundle);
    // ASCII letters, digits, "." and "-" only, no "..", 1 to 255 characters.
    static bool isSafeBundleID(std::string_view text);
    // Usable as one file name: 1 to 255 characters, not "." or "..", no "/", ":" or zero byte.
    static bool isSafePathComponent(std::string_view text);

    // The bundle, then (unless another copy shares them) its Library entries and launch agents. None for an
    // Apple application. Never fails. A related file in a moved data folder is demoted (Desktop::movedBy).
    std::vector<Wrenbase::CleanupCandidate> candidates(const InstalledApp& app,
                                                       std::stop_token token = {}) const;
    // The first other copy or edition of `app` in `apps`.
    static std::optional<InstalledApp> sibling(const InstalledApp& app,
                                               const std::vector<InstalledApp>& apps);
    // Lower-cased, trimmed, without one edition suffix.
    static std::string normalizedAppName(std::string_view name);
    // The application's Library entries and launch agents that exist, inside home or "/Applications".
    std::vector<std::filesystem::path> relatedFiles(const InstalledApp& app) const;
    // Whether the launch agent is the application's own or starts a program inside its bundle.
    static bool launchAgentBelongs(const std::filesystem::path& plist, const InstalledApp& app);
    static bool isPreselectedLeftover(const std::filesystem::path& url, const std::filesystem::path& library);

    // Idle Library entries of applications that are neither installed, nor running, nor known to the
    // system. None when what is installed cannot be told, or when the sizing fails or is stopped. One in a
    // moved data folder is demoted (Desktop::movedBy).
    std::vector<Wrenbase::CleanupCandidate> orphans(const std::set<std::string>& alsoInstalled,
                                                    std::stop_token token = {}) const;
    std::vector<OrphanEntry> orphanEntries() const;
    // The running identifiers and those of every readable bundle; absent when one bundle is unreadable.
    std::optional<std::set<std::string>> installedBundleIDs(const Bundles& bundles) const;

    // MARK: the desktop's programs
    // Programs come from sources (ProgramSource), asked in this order: application bundles (BundleSource),
    // AppImages (AppImageSource), Flatpaks (FlatpakSource) and desktop entries (DesktopEntrySource). The
    // members above compose them: a program two sources find is given by the first; every source's related
    // files, leftovers and installed identifiers count.

    // The Flatpak applications (system and user); empty when the tool is not installed, absent when it
    // fails, hangs or prints nothing usable though it ran.
    std::optional<std::vector<Flatpak>> flatpaks() const;
    // Every program of the desktop: the removable ones (AppImages, the user's Flatpaks, the user's desktop
    // entries whose program lies in the home), then the Flatpaks for all users and every other displayed
    // desktop entry. 0 bytes. `flatpaks` is the Flatpak tool's listing.
    std::vector<InstalledApp> desktopPrograms(const std::optional<std::vector<Flatpak>>& flatpaks) const;
    // Identifiers of everything installed on the desktop: every desktop entry, Flatpak, GSettings schema,
    // D-Bus service and AppStream record. Absent when the Flatpak tool fails.
    std::optional<std::set<std::string>> installedProgramIDs() const;
    // Names of the executables on $PATH: a leftover of exactly such a name is no leftover.
    std::set<std::string> pathExecutables() const;
    // Whether a candidate's url is a program that its own tool removes for good (a user's Flatpak) rather
    // than the Trash.
    bool removesForGood(const std::filesystem::path& url) const;
    // Removes it with that tool; whether the tool reported success.
    bool removeForGood(const std::filesystem::path& url) const;
    // The Flatpak of the user that a candidate's url stands for: its deployment folder.
    std::optional<std::string> userFlatpakID(const std::filesystem::path& url) const;
    // Runs "flatpak uninstall --user" for one application; whether the tool reported success.
    bool uninstallFlatpak(const std::string& id) const;

  private:
    std::filesystem::path library() const { return home / "Library"; }
    // The sources in their order, the bundles' first unless left out; the Flatpak source with `listing`
    // when one is given, else asking the tool on first use.
    std::vector<std::unique_ptr<ProgramSource>>
    sources(bool withBundles, const std::optional<std::vector<Flatpak>>* listing = nullptr) const;
};

} // namespace WrenbaseDirect
