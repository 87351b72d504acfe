#include "Wrenbase/Rules/CleanupRules.h"
#include "Support/ChildProcess.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

#include <csignal>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace Wrenbase;
using namespace TestSupport;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The rules receive this moment as their clock, so age limits can be tested to the second,
// whatever the real time is.
const Date now = dateFromTimespec(1'750'000'000, 0);
constexpr auto day = 24h;

// Holds just the one key these tests need. The path is inserted without XML escaping, so it must
// not contain characters such as & or <.
std::string derivedDataRecord(const std::string& workspace) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<plist version=\"1.0\"><dict><key>WorkspacePath</key><string>" +
           workspace + "</string></dict></plist>\n";
}

// Members are initialised in the order they are declared, so dir has to stay first: library and
// applications are built from it.
struct RulesHome {
    TempDir dir;
    fs::path library = dir / "Library";
    fs::path applications = dir / "SystemApplications";

    // Each call makes a new CleanupRules, so a test can change files between two calls to
    // candidates() and see the effect of the change.
    CleanupRules rules() const {
        return CleanupRules{dir.path(), FileScanner{}, [] { return now; }, applications};
    }
    std::vector<CleanupCandidate> candidates() const { return rules().candidates(); }

    // A file, or a folder when the path ends in "/", dated `date`.
    fs::path item(const fs::path& path, Date date) const {
        // The trailing slash picks a folder, and it must be removed again for the returned path:
        // parent_path() of "a/b/" is "a/b". The date comes last because writing the item would
        // renew it. Creating a child later also renews the parent's date, so callers create
        // children first or set the parent's date again.
        if (path.native().ends_with("/")) {
            fs::create_directories(path);
        } else {
            writeFile(path, "x");
        }
        fs::path clean = path.native().ends_with("/") ? path.parent_path() : path;
        setModified(clean, date);
        return clean;
    }
};

// The candidates of one kind, by path relative to the home folder.
std::map<std::string, CleanupCandidate> ofKind(const RulesHome& home,
                                               const std::vector<CleanupCandidate>& all, CleanupKind kind) {
    // The map sorts by the bytes of the relative path, which is why expected lists put ".hidden"
    // before "Google" and "Google" before "com.spotify.client". The order in which the rules
    // offered the candidates is lost here; tests that care about it look at the full list instead.
    std::map<std::string, CleanupCandidate> result;
    for (const auto& candidate : all) {
        if (candidate.kind == kind) {
            result.emplace(fs::relative(candidate.url, home.dir.path()).native(), candidate);
        }
    }
    return result;
}

std::vector<std::string> keys(const std::map<std::string, CleanupCandidate>& map) {
    std::vector<std::string> result;
    for (const auto& [key, value] : map) {
        result.push_back(key);
    }
    return result;
}

using Names = std::vector<std::string>;

} // namespace

TEST(CleanupRules, OwnerOfAFolderName) {
    // A name already in reverse-domain form is its own owner, while other names have to be known
    // ones. The match is exact, so "Google" has an owner and "google" has none. The underscore in
    // "com.my_app.x" rules it out as an identifier even though it has dots.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"com.google.Chrome", "com.google.Chrome"},
        {"com.spotify.client", "com.spotify.client"},
        {"Google", "com.google"},
        {"Firefox", "org.mozilla"},
        {"zoom.us", "us.zoom"},
        {"Blackmagic Design", "com.blackmagic-design"},
        {"Homebrew", std::nullopt},
        {"google", std::nullopt},
        {"com.my_app.x", std::nullopt},
    };
    for (const auto& [name, owner] : cases) {
        EXPECT_EQ(CleanupRules::ownerBundleID(name), owner) << name;
    }
}

TEST(CleanupRules, CachesAndLogs) {
    RulesHome home;
    // Three of these must not appear as app caches: Yarn, which the package rule handles, the
    // e5bundlecache folder, and Holder, which is left out because of what it contains. A loose
    // file such as loose.db counts as a cache just as a folder does.
    for (const char* name :
         {"com.spotify.client/", "Google/", "zoom.us/", "Homebrew/", ".hidden/", "loose.db", "Yarn/",
          "com.apple.e5rt.e5bundlecache/", "Holder/com.apple.e5rt.e5bundlecache/"}) {
        home.item(home.library / "Caches" / name, now);
    }
    home.item(home.library / "Logs/DiagnosticReports/", now);
    home.item(home.library / "Logs/Google/", now);

    auto all = home.candidates();
    auto caches = ofKind(home, all, CleanupKind::appCaches);
    EXPECT_EQ(keys(caches), (Names{"Library/Caches/.hidden", "Library/Caches/Google",
                                   "Library/Caches/Homebrew", "Library/Caches/com.spotify.client",
                                   "Library/Caches/loose.db", "Library/Caches/zoom.us"}));
    for (const auto& [path, candidate] : caches) {
        EXPECT_EQ(candidate.cost, RebuildCost::automatic) << path;
        EXPECT_TRUE(candidate.preselected) << path;
        EXPECT_FALSE(candidate.minimumIdle || candidate.lastUsed || candidate.title) << path;
        // The rules only find candidates and leave the size at zero; measuring is not part of
        // candidates().
        EXPECT_EQ(candidate.bytes, 0);
    }
    EXPECT_EQ(caches.at("Library/Caches/Google").ownerBundleID, "com.google");
    EXPECT_EQ(caches.at("Library/Caches/com.spotify.client").ownerBundleID, "com.spotify.client");
    EXPECT_EQ(caches.at("Library/Caches/zoom.us").ownerBundleID, "us.zoom");
    EXPECT_EQ(caches.at("Library/Caches/Homebrew").ownerBundleID, std::nullopt);

    auto logs = ofKind(home, all, CleanupKind::logs);
    EXPECT_EQ(keys(logs), (Names{"Library/Logs/DiagnosticReports", "Library/Logs/Google"}));
    EXPECT_EQ(logs.at("Library/Logs/Google").ownerBundleID, "com.google");
    EXPECT_TRUE(logs.at("Library/Logs/DiagnosticReports").preselected);

    // Caches come first, then logs.
    ASSERT_EQ(all.size(), 8u);
    // Six caches fill indexes 0 to 5 and two logs fill 6 and 7, so these two checks sit on the
    // border between the kinds.
    EXPECT_EQ(all[5].kind, CleanupKind::appCaches);
    EXPECT_EQ(all[6].kind, CleanupKind::logs);
}

TEST(CleanupRules, MissingFoldersContributeNothing) {
    RulesHome home;
    EXPECT_TRUE(home.candidates().empty());
    home.item(home.library / "Caches/App/", now);
    // Eight days is past the age limit for installers, whereas the cache folder above is offered
    // although it is dated now. The other places the rules look in are still absent at this point.
    home.item(home.dir / "Downloads/old.dmg", now - 8 * day);
    EXPECT_EQ(home.candidates().size(), 2u);
}

TEST(CleanupRules, DerivedData) {
    RulesHome home;
    fs::path derived = home.library / "Developer/Xcode/DerivedData";
    fs::path existing = home.item(home.dir / "Projects/Live/Live.xcodeproj/", now);
    struct Case {
        const char* folder;
        std::optional<std::string> record; // info.plist contents
        Date date;                         // of the folder and its record
        std::optional<RebuildCost> cost;   // absent: not offered
    };
    // A workspace that is gone makes the folder an orphan, offered at once: Gone-a is only a
    // minute old. A missing path under /Volumes may just be on a disk that is not mounted, so it
    // proves nothing and the idle rule applies, as it does for live, relative, unreadable and
    // absent records. That rule needs three full hours: Ext-a at 10,799 seconds is held back,
    // Ext-b at 10,800 is offered.
    const Case cases[] = {
        {"Gone-a", derivedDataRecord((home.dir / "Projects/Gone/Gone.xcodeproj").native()), now - 1min,
         RebuildCost::automatic},
        {"Ext-a", derivedDataRecord("/Volumes/Ext/App/App.xcodeproj"), now - 3h + 1s, std::nullopt},
        {"Ext-b", derivedDataRecord("/Volumes/Ext/App/App.xcodeproj"), now - 3h,
         RebuildCost::slowerNextBuild},
        {"Live-a", derivedDataRecord(existing.native()), now - 4h, RebuildCost::slowerNextBuild},
        {"Live-b", derivedDataRecord(existing.native()), now - 1h, std::nullopt},
        {"Relative-a", derivedDataRecord("Projects/Gone/Gone.xcodeproj"), now - 1h, std::nullopt},
        {"Broken-a", std::string("not a plist"), now - 1h, std::nullopt},
        {"Bare-a", std::nullopt, now - 5h, RebuildCost::slowerNextBuild},
    };
    for (const auto& c : cases) {
        if (c.record) {
            // This call creates the folders on the way to the record. Writing the real contents
            // afterwards renews the record's date, so it is set once more.
            home.item(derived / c.folder / "info.plist", c.date);
            writeFile(derived / c.folder / "info.plist", *c.record);
            setModified(derived / c.folder / "info.plist", c.date);
        }
        // Appending an empty name gives the path a trailing slash, so item treats it as a folder.
        // It runs after the record is written, because creating that file renews the folder's
        // date.
        home.item(derived / c.folder / "", c.date);
    }
    // A record that is a link to a device is unreadable: the folder falls back to the idle rule.
    fs::create_directories(derived / "Trap-a");
    // Reading /dev/zero never reaches an end, so a rule that simply read the whole record would
    // not return. At one hour old the folder is too recent for the idle rule, so it must be
    // missing from the result; taking the record for a vanished workspace would offer it.
    fs::create_symlink("/dev/zero", derived / "Trap-a/info.plist");
    setModified(derived / "Trap-a/info.plist", now - 1h);
    setModified(derived / "Trap-a", now - 1h);

    auto found = ofKind(home, home.candidates(), CleanupKind::developerJunk);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        auto it = found.find("Library/Developer/Xcode/DerivedData/" + std::string(c.folder));
        ASSERT_EQ(it != found.end(), c.cost.has_value());
        if (!c.cost) {
            continue;
        }
        EXPECT_EQ(it->second.cost, *c.cost);
        EXPECT_TRUE(it->second.preselected);
        EXPECT_FALSE(it->second.lastUsed);
        EXPECT_FALSE(it->second.ownerBundleID);
        // An orphan has no idle time to wait for, so the field stays empty. The others carry the
        // three hours as 10,800 seconds.
        EXPECT_EQ(it->second.minimumIdle,
                  *c.cost == RebuildCost::automatic ? std::nullopt : std::optional<double>(10'800));
    }
    EXPECT_FALSE(found.contains("Library/Developer/Xcode/DerivedData/Trap-a"));
}

TEST(CleanupRules, DeviceSupportAndSimulatorCaches) {
    RulesHome home;
    fs::path xcode = home.library / "Developer/Xcode";
    // The limit is 30 days, inclusive: tvOS at exactly 30 days is offered and macOS at 29 is not.
    // watchOS is created before iOS on purpose, as the expected list has iOS first and so cannot
    // come from creation order.
    home.item(xcode / "watchOS DeviceSupport/10.0 (21R1)/", now - 31 * day);
    home.item(xcode / "iOS DeviceSupport/10.0 (21R1)/", now - 31 * day);
    home.item(xcode / "tvOS DeviceSupport/17.0/", now - 30 * day);
    home.item(xcode / "macOS DeviceSupport/14.0/", now - 29 * day);
    home.item(xcode / "visionOS DeviceSupport/1.0/", now - 40 * day);
    home.item(xcode / "visionOS DeviceSupport/1.0/Symbols/", now - 29 * day); // a newer child keeps it
    home.item(xcode / "iOS DeviceSupport/loose-file", now - 40 * day);        // files are not offered
    home.item(home.library / "Developer/CoreSimulator/Caches/dyld/", now);

    std::vector<std::string> offered;
    for (const auto& candidate : home.candidates()) {
        offered.push_back(fs::relative(candidate.url, xcode.parent_path()).native());
        // The cost tells the two sorts of candidate apart. Device support has to be downloaded
        // again and waits 30 days, which is 2,592,000 seconds; the simulator caches rebuild
        // themselves and are offered although they are dated now.
        if (candidate.cost == RebuildCost::redownload) {
            EXPECT_EQ(candidate.minimumIdle, 2'592'000);
        } else {
            EXPECT_EQ(candidate.cost, RebuildCost::automatic);
            EXPECT_FALSE(candidate.minimumIdle);
        }
        EXPECT_TRUE(candidate.preselected);
        EXPECT_EQ(candidate.kind, CleanupKind::developerJunk);
    }
    // Platform order, then the simulator caches.
    EXPECT_EQ(offered,
              (Names{"Xcode/iOS DeviceSupport/10.0 (21R1)", "Xcode/watchOS DeviceSupport/10.0 (21R1)",
                     "Xcode/tvOS DeviceSupport/17.0", "CoreSimulator/Caches"}));

    // A file named like the simulator caches is not a folder.
    RulesHome other;
    other.item(other.library / "Developer/CoreSimulator/Caches", now);
    EXPECT_TRUE(other.candidates().empty());
}

TEST(CleanupRules, PackageCaches) {
    RulesHome home;
    // The limit is seven days, inclusive: npm at exactly 604,800 seconds is offered, pip one
    // second short of that is not. The Go download folder is 30 days old itself, but its
    // two-day-old child counts as recent use and keeps it.
    home.item(home.dir / ".npm/_cacache/", now - 7 * day);
    home.item(home.dir / ".cache/pip/", now - 7 * day + 1s);
    home.item(home.dir / "go/pkg/mod/cache/download/recent/", now - 2 * day);
    home.item(home.dir / "go/pkg/mod/cache/download/", now - 30 * day);
    home.item(home.dir / ".cargo/registry/cache/index.crates.io/", now - 9 * day);
    home.item(home.dir / ".cargo/registry/cache/", now - 8 * day); // after its child, which renews it
    home.item(home.dir / ".cache/uv", now - 30 * day);             // a file, not a folder
    home.item(home.library / "Caches/Yarn/", now - 8 * day);
    fs::create_directories(home.dir / ".bun/install");
    // A link in the place of a package cache must not be offered. If it were, the key would read
    // ".cargo", because fs::relative resolves links before it compares.
    fs::create_directory_symlink(home.dir / ".cargo", home.dir / ".bun/install/cache");
    setModified(home.dir / ".bun/install/cache", now - 30 * day);

    auto all = home.candidates();
    auto found = ofKind(home, all, CleanupKind::developerJunk);
    EXPECT_EQ(keys(found), (Names{".cargo/registry/cache", ".npm/_cacache", "Library/Caches/Yarn"}));
    EXPECT_EQ(found.at(".npm/_cacache").lastUsed, now - 7 * day);
    // The folder is eight days old and its child nine, so the newer of the two dates is reported
    // as the last use.
    EXPECT_EQ(found.at(".cargo/registry/cache").lastUsed, now - 8 * day);
    for (const auto& [path, candidate] : found) {
        EXPECT_EQ(candidate.cost, RebuildCost::redownload) << path;
        EXPECT_EQ(candidate.minimumIdle, 604'800) << path;
        EXPECT_TRUE(candidate.preselected) << path;
    }
    // Table order, the Yarn cache last; never an app cache.
    EXPECT_EQ(all.back().url, home.library / "Caches/Yarn");
    EXPECT_TRUE(ofKind(home, all, CleanupKind::appCaches).empty());
}

TEST(CleanupRules, InstallersAndPartialDownloads) {
    RulesHome home;
    fs::path mail = home.library / "Containers/com.apple.mail/Data/Library/Mail Downloads";
    struct Case {
        fs::path path;
        Date date;
        std::optional<CleanupKind> kind;
    };
    // Extensions match in any letter case, so setup.DMG counts, but ".dmg" alone is a hidden name
    // without an extension. The age limit is seven days, inclusive: exact.iso is offered, big.part
    // one second short is not. For the macOS installers both the "Install macOS " beginning and
    // the ".app" ending must match in exact case.
    const Case cases[] = {
        {home.dir / "Downloads/setup.DMG", now - 8 * day, CleanupKind::installers},
        {home.dir / "Downloads/tool.pkg", now - 6 * day, std::nullopt},
        {home.dir / "Downloads/exact.iso", now - 7 * day, CleanupKind::installers},
        {home.dir / "Downloads/notes.txt", now - 100 * day, std::nullopt},
        {home.dir / "Downloads/.dmg", now - 100 * day, std::nullopt},
        {home.dir / "Downloads/Bundle.mpkg/", now - 9 * day, CleanupKind::installers},
        {home.dir / "Desktop/movie.mp4.crdownload", now - 7 * day, CleanupKind::tempFiles},
        {home.dir / "Desktop/big.part", now - 7 * day + 1s, std::nullopt},
        {mail / "1A2B/Xcode.xip", now - 10 * day, CleanupKind::installers},
        {home.library / "iTunes/iPhone Software Updates/iPhone.ipsw", now - 10 * day,
         CleanupKind::installers},
        {home.applications / "Install macOS Sequoia.app/", now - 12 * day, CleanupKind::installers},
        {home.applications / "install macOS x.app/", now - 12 * day, std::nullopt},
        {home.applications / "Install macOS x.APP/", now - 12 * day, std::nullopt},
        {home.applications / "Install macOS Busy.app/", now - 12 * day, std::nullopt},
    };
    for (const auto& c : cases) {
        home.item(c.path, c.date);
    }
    home.item(home.applications / "Install macOS Sequoia.app/Contents/", now - 10 * day);
    // Adding Contents renewed the date of the app folder, so it is set back. Sequoia is then 12
    // days old with a child of 10 days, and Busy is 12 days old with a child of 2, which alone
    // keeps Busy from being offered.
    setModified(home.applications / "Install macOS Sequoia.app", now - 12 * day);
    home.item(home.applications / "Install macOS Busy.app/Contents/", now - 2 * day);
    setModified(home.applications / "Install macOS Busy.app", now - 12 * day);

    auto all = home.candidates();
    for (const auto& c : cases) {
        // Candidates carry no trailing slash, and "a/b/" and "a/b" are different paths when
        // compared, so the slash is taken off first.
        fs::path path = c.path.native().ends_with("/") ? c.path.parent_path() : c.path;
        SCOPED_TRACE(path.filename().native());
        auto it = std::find_if(all.begin(), all.end(),
                               [&](const auto& candidate) { return candidate.url == path; });
        ASSERT_EQ(it != all.end(), c.kind.has_value());
        if (!c.kind) {
            continue;
        }
        EXPECT_EQ(it->kind, *c.kind);
        EXPECT_EQ(it->cost, RebuildCost::redownload);
        // Partial downloads are ticked in advance; a complete installer is offered but left for
        // the user to choose.
        EXPECT_EQ(it->preselected, *c.kind == CleanupKind::tempFiles);
        EXPECT_FALSE(it->minimumIdle);
    }
    auto sequoia = std::find_if(all.begin(), all.end(), [&](const auto& candidate) {
        return candidate.url.filename() == "Install macOS Sequoia.app";
    });
    ASSERT_NE(sequoia, all.end());
    EXPECT_EQ(sequoia->lastUsed, now - 10 * day);                     // its newest child
    EXPECT_EQ(all.front().url.parent_path(), home.dir / "Downloads"); // Downloads before Desktop and the rest
}

TEST(CleanupRules, SupersededAgentVersions) {
    struct Case {
        const char* what;
        const char* launcherTarget; // relative to the versions folder; nullptr: no launcher
        Names offered;
    };
    // Two versions are kept: the one the launcher points to and the newest. With the launcher on
    // 1.0.0 only 1.1.0 is left to offer; when it points at the newest, or there is no launcher,
    // both older ones are offered. A target deep inside 1.1.0 protects that whole version folder.
    const Case cases[] = {
        {"launcher points at the oldest", "1.0.0", {"1.1.0"}},
        {"launcher points into the middle one", "1.1.0/bin/claude", {"1.0.0"}},
        {"launcher points at the newest", "1.2.0", {"1.0.0", "1.1.0"}},
        {"no launcher", nullptr, {"1.0.0", "1.1.0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RulesHome home;
        fs::path versions = home.dir / ".local/share/claude/versions";
        home.item(versions / "1.0.0", now - 30 * day);
        // The order runs from the inside out, file, then bin, then the version folder, so that
        // each folder gets its date after its contents exist.
        home.item(versions / "1.1.0/bin/claude", now - 20 * day);
        home.item(versions / "1.1.0/bin/", now - 20 * day);
        home.item(versions / "1.1.0/", now - 20 * day);
        home.item(versions / "1.2.0", now - 10 * day);
        if (c.launcherTarget) {
            fs::create_directories(home.dir / ".local/bin");
            fs::create_symlink(versions / c.launcherTarget, home.dir / ".local/bin/claude");
        }
        // One version only: nothing to offer.
        home.item(home.dir / ".local/share/cursor-agent/versions/0.1", now - 30 * day);

        Names offered;
        for (const auto& candidate : home.candidates()) {
            offered.push_back(candidate.url.filename().native());
            EXPECT_EQ(candidate.kind, CleanupKind::developerJunk);
            EXPECT_EQ(candidate.cost, RebuildCost::recreatable);
            EXPECT_TRUE(candidate.preselected);
            // 1.2.0 appears in none of the expected lists, so a name other than 1.0.0 can only be
            // 1.1.0, dated 20 days ago.
            EXPECT_EQ(candidate.lastUsed,
                      candidate.url.filename() == "1.0.0" ? now - 30 * day : now - 20 * day);
        }
        // Sorted because this test is about which versions are offered, not their order.
        std::sort(offered.begin(), offered.end());
        EXPECT_EQ(offered, c.offered);
    }
}

TEST(CleanupRulesLinuxHome, UserCacheFolder) {
    RulesHome home;
    // An XDG_CACHE_HOME inherited from the user's session would move the cache folder out of the
    // temporary home. The guard is a named variable so that it lasts until the end of the test.
    ScopedEnvironment cacheHome("XDG_CACHE_HOME", nullptr);
    fs::path cache = home.dir / ".cache";
    for (const char* name :
         {"mozilla/", "spotify/", "org.gnome.Maps/", "google-chrome/", "pip/", "uv/", "huggingface/",
          "clang/", "ms-playwright/", "Some Tool/", "event-sound-cache.tdb"}) {
        home.item(cache / name, now);
    }
    // Offered just like the entries dated now: age plays no part for app caches.
    home.item(cache / "stale/", now - 400 * day);

    auto caches = ofKind(home, home.candidates(), CleanupKind::appCaches);
    // pip and uv are package caches, huggingface an AI model store and clang the compiler's temporary
    // files: their own rules offer them. Protected places are still listed (the scan marks them).
    EXPECT_EQ(keys(caches), (Names{".cache/Some Tool", ".cache/event-sound-cache.tdb", ".cache/google-chrome",
                                   ".cache/mozilla", ".cache/ms-playwright", ".cache/org.gnome.Maps",
                                   ".cache/spotify", ".cache/stale"}));
    for (const auto& [path, candidate] : caches) {
        EXPECT_EQ(candidate.cost, RebuildCost::automatic) << path;
        EXPECT_TRUE(candidate.preselected) << path;
        EXPECT_FALSE(candidate.minimumIdle || candidate.lastUsed || candidate.title) << path;
    }
    // The owner is what the running-program check matches: a desktop ID or the program's name.
    const std::pair<const char*, std::optional<std::string>> owners[] = {
        {".cache/spotify", "spotify"},
        {".cache/google-chrome", "google-chrome"},
        {".cache/org.gnome.Maps", "org.gnome.Maps"},
        {".cache/Some Tool", std::nullopt},
    };
    for (const auto& [path, owner] : owners) {
        EXPECT_EQ(caches.at(path).ownerBundleID, owner) << path;
    }
}

// Compiler and build caches cost a slower build: developer junk as DerivedData, never ticked.
TEST(CleanupRulesLinuxHome, BuildCaches) {
    RulesHome home;
    ScopedEnvironment cacheHome("XDG_CACHE_HOME", nullptr);
    const fs::path cache = home.dir / ".cache";
    // The three-hour limit of DerivedData applies, inclusive: ccache at exactly three hours is
    // offered, and sccache, one second short, is held back.
    home.item(cache / "ccache/", now - 3h);
    home.item(cache / "go-build/", now - 10 * day);
    home.item(cache / "mesa_shader_cache/", now - 10 * day);
    home.item(cache / "sccache/", now - 3h + 1s); // in use a moment ago
    home.item(cache / "bazel", now - 10 * day);   // a file, not the tool's folder: not offered at all

    const auto all = home.candidates();
    // The recent sccache and the file named bazel must not slip back in as ordinary app caches,
    // which have no age limit and are ticked in advance.
    EXPECT_TRUE(ofKind(home, all, CleanupKind::appCaches).empty());
    auto junk = ofKind(home, all, CleanupKind::developerJunk);
    EXPECT_EQ(keys(junk), (Names{".cache/ccache", ".cache/go-build", ".cache/mesa_shader_cache"}));
    for (const auto& [path, candidate] : junk) {
        EXPECT_EQ(candidate.cost, RebuildCost::slowerNextBuild) << path;
        EXPECT_FALSE(candidate.preselected) << path;
        EXPECT_EQ(candidate.minimumIdle, CleanupRules::derivedDataIdle) << path;
        EXPECT_FALSE(candidate.ownerBundleID) << path;
    }
}

TEST(CleanupRulesLinuxHome, SessionAndStateLogs) {
    RulesHome home;
    ScopedEnvironment stateHome("XDG_STATE_HOME", nullptr);
    fs::path state = home.dir / ".local/state";
    home.item(home.dir / ".xsession-errors", now);
    home.item(home.dir / ".xsession-errors.old", now - 30 * day);
    home.item(home.dir / ".xsession-errors-folder/", now);
    // Inside a program's state folder, a folder called log or logs and a file ending in .log are
    // offered. Other data such as shada stays out, and so does undo.log, as it is a folder.
    home.item(state / "wireplumber/logs/", now);
    home.item(state / "nvim/log/", now);
    home.item(state / "nvim/lsp.log", now);
    home.item(state / "nvim/shada/", now);
    home.item(state / "nvim/undo.log/", now); // a folder, not a log file
    home.item(state / "loose.log", now);      // not inside a program's folder

    // The running session writes .xsession-errors: only its rotated copy is offered.
    EXPECT_EQ(keys(ofKind(home, home.candidates(), CleanupKind::logs)),
              (Names{".local/state/nvim/log", ".local/state/nvim/lsp.log", ".local/state/wireplumber/logs",
                     ".xsession-errors.old"}));
    // The live session log is offered once it has been untouched for a full day. One second less
    // still withholds it; the same file dated exactly a day back is then offered.
    home.item(home.dir / ".xsession-errors", now - day + 1s);
    EXPECT_FALSE(ofKind(home, home.candidates(), CleanupKind::logs).contains(".xsession-errors"));
    home.item(home.dir / ".xsession-errors", now - day);
    auto logs = ofKind(home, home.candidates(), CleanupKind::logs);
    EXPECT_EQ(keys(logs),
              (Names{".local/state/nvim/log", ".local/state/nvim/lsp.log", ".local/state/wireplumber/logs",
                     ".xsession-errors", ".xsession-errors.old"}));
    for (const auto& [path, candidate] : logs) {
        EXPECT_EQ(candidate.cost, RebuildCost::automatic) << path;
        EXPECT_TRUE(candidate.preselected) << path;
        EXPECT_FALSE(candidate.minimumIdle) << path;
    }
    // The owner is the name of the program's folder under the state folder, not that of the log
    // itself, so lsp.log belongs to nvim.
    EXPECT_EQ(logs.at(".local/state/wireplumber/logs").ownerBundleID, "wireplumber");
    EXPECT_EQ(logs.at(".local/state/nvim/lsp.log").ownerBundleID, "nvim");
    EXPECT_EQ(logs.at(".xsession-errors").ownerBundleID, std::nullopt);
}

TEST(CleanupRulesLinuxHome, PackagesAndAppImages) {
    RulesHome home;
    struct Case {
        const char* path;
        Date date;
        bool offered;
    };
    // Running.AppImage is in Downloads and 80 days old, so by age and place it would be offered
    // like Old.AppImage. The process started from it below is the only thing that holds it back.
    const Case cases[] = {
        {"Downloads/tool_1.0_amd64.deb", now - 8 * day, true},
        {"Downloads/tool-1.0.x86_64.RPM", now - 30 * day, true},
        {"Downloads/fresh.deb", now - 2 * day, false},
        {"Downloads/org.example.App.flatpakref", now - 8 * day, true},
        {"Downloads/flathub.flatpakrepo", now - 8 * day, true},
        {"Downloads/app.snap", now - 8 * day, true},
        {"Desktop/driver.run", now - 8 * day, true},
        {"Downloads/Old.AppImage", now - 8 * day, true},
        {"Downloads/New.AppImage", now - 1 * day, false},
        {"Desktop/Tool.AppImage", now - 80 * day, false}, // only Downloads holds installers of this kind
        {"Downloads/Running.AppImage", now - 80 * day, false},
    };
    for (const auto& c : cases) {
        home.item(home.dir / c.path, c.date);
    }
    // A program runs from the old AppImage: its executable is that file.
    fs::path running = home.dir / "Downloads/Running.AppImage";
    // The placeholder text written by item cannot be executed, so a real program takes its place.
    // Copying renews the date, which therefore has to be set again; otherwise the file would be
    // withheld for being recent and the test would prove nothing.
    fs::copy_file("/bin/sleep", running, fs::copy_options::overwrite_existing);
    fs::permissions(running, fs::perms::owner_all);
    setModified(running, now - 80 * day);
    // The program sleeps for 30 seconds, far longer than the wait below, which gives up after 200
    // rounds of 10 ms, about two seconds. Exit code 127 is reached only if execl fails, since on
    // success it does not return.
    pid_t child = startChild([&] {
        ::execl(running.c_str(), "Running.AppImage", "30", static_cast<char*>(nullptr));
        return 127;
    });
    // Wait until the child runs the AppImage rather than the test's own image.
    for (int i = 0; i < 200 && fs::read_symlink("/proc/" + std::to_string(child) + "/exe") != running; ++i) {
        ::usleep(10'000);
    }

    // Has to run while the child is alive, because the running process is what is being tested.
    auto all = home.candidates();
    ::kill(child, SIGKILL);
    // The child is killed and reaped before the checks, since a failing ASSERT leaves the test at
    // once and would skip this.
    waitForExitCode(child);
    for (const auto& c : cases) {
        auto it = std::find_if(all.begin(), all.end(),
                               [&](const auto& candidate) { return candidate.url == home.dir / c.path; });
        ASSERT_EQ(it != all.end(), c.offered) << c.path;
        if (c.offered) {
            EXPECT_EQ(it->kind, CleanupKind::installers) << c.path;
            EXPECT_EQ(it->cost, RebuildCost::redownload) << c.path;
            EXPECT_FALSE(it->preselected) << c.path;
            // These are plain files with no children, so the last use is simply the date the table
            // gave them.
            EXPECT_EQ(it->lastUsed, c.date) << c.path;
        }
    }
}
