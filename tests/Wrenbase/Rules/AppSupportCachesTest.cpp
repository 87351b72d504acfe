/*
 * Lays out application data in a temporary home and checks which Chromium-style cache folders are
 * collected, how they are grouped and who owns them. Each application or browser gives one
 * candidate: its first folder is the url, the others are companions. Title and owner come from
 * known names, an installed application's Info.plist or, in the Linux settings folder, a desktop
 * entry, and a candidate is ticked only when it has an owner. Several tests pass the collected
 * folders to isChromiumCacheFolder() too, because what the walk offers and what the guard allows
 * have to agree.
 */
#include "Wrenbase/Rules/AppSupportCaches.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"
#include "Wrenbase/Scan/PathUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Wrenbase;
using namespace TestSupport;
namespace fs = std::filesystem;

namespace {

std::string infoPlist(const std::string& bundleID) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>" +
           bundleID + "</string></dict></plist>\n";
}

// A home folder with its own two application folders. They are passed to the finder explicitly, so
// applications installed on the machine running the test cannot change owners or titles.
struct Home {
    // Has to be declared before the paths below, which are initialised from it.
    TempDir dir;
    fs::path support = dir / "Library/Application Support";
    fs::path applications = dir / "Applications";
    fs::path userApplications = dir / "UserApplications";

    void folders(std::initializer_list<const char*> relative) {
        for (const char* path : relative) {
            fs::create_directories(support / path);
        }
    }
    std::vector<CleanupCandidate> find() const {
        return AppSupportCaches(dir.path(), std::vector<fs::path>{applications, userApplications}).find();
    }
};

// Gives the first match, or nullptr. The pointer leads into `found`, so it must not be used after
// that vector is changed or destroyed.
const CleanupCandidate* byTitle(const std::vector<CleanupCandidate>& found, const std::string& title) {
    for (const auto& candidate : found) {
        if (candidate.title == title) {
            return &candidate;
        }
    }
    return nullptr;
}

} // namespace

TEST(AppSupportCaches, ChromeProfileBecomesOneCandidateWithCompanions) {
    Home home;
    // IndexedDB and the service worker's Database hold site data, not caches. They lie among the
    // caches here to show that they are left out of the candidate.
    home.folders({"Google/Chrome/GrShaderCache", "Google/Chrome/Default/Cache",
                  "Google/Chrome/Default/Code Cache", "Google/Chrome/Default/GPUCache",
                  "Google/Chrome/Default/IndexedDB", "Google/Chrome/Default/Service Worker/CacheStorage",
                  "Google/Chrome/Default/Service Worker/ScriptCache",
                  "Google/Chrome/Default/Service Worker/Database"});
    // This file marks a profile as well, here the folder above Default, where GrShaderCache lies.
    writeFile(home.support / "Google/Chrome/Local State", "{}");

    auto found = home.find();
    ASSERT_EQ(found.size(), 1u);
    const auto& chrome = found[0];
    fs::path base = home.support / "Google/Chrome";
    // The collected folders are in path order and the first becomes the url: Default/Cache comes
    // before Default/Code Cache, and GrShaderCache, one level higher, comes last.
    EXPECT_EQ(chrome.url, base / "Default/Cache");
    EXPECT_EQ(chrome.companions,
              (std::vector<fs::path>{base / "Default/Code Cache", base / "Default/GPUCache",
                                     base / "Default/Service Worker/CacheStorage",
                                     base / "Default/Service Worker/ScriptCache", base / "GrShaderCache"}));
    EXPECT_EQ(chrome.title, "Google Chrome");
    EXPECT_EQ(chrome.ownerBundleID, "com.google.Chrome");
    EXPECT_TRUE(chrome.preselected);
    EXPECT_EQ(chrome.kind, CleanupKind::appCaches);
    EXPECT_EQ(chrome.cost, RebuildCost::automatic);
    EXPECT_EQ(chrome.bytes, 0);
    // The walk only locates folders, so size, times and idle limit are left unset.
    EXPECT_FALSE(chrome.lastUsed || chrome.stamp || chrome.newestChange || chrome.minimumIdle);

    // Every collected folder is recognised by the guard's test, as long as its profile keeps its marker.
    std::vector<fs::path> collected = chrome.companions;
    // The url is one of the folders to be cleaned, so it has to pass the guard's test like its
    // companions.
    collected.push_back(chrome.url);
    for (const auto& folder : collected) {
        EXPECT_TRUE(AppSupportCaches::isChromiumCacheFolder(PathUtils::canonicalComponents(folder)))
            << folder;
    }
}

TEST(AppSupportCaches, WhatTheWalkLeavesAlone) {
    Home home;
    // Nearly every tree ends in a GPUCache with a Cache beside it, which would be collected if the
    // walk got there. A missing pair therefore means that the walk stopped earlier.
    home.folders({
        // Cache-named folder outside a profile: neither collected nor entered (inside it would be a profile).
        "Plain/Cache/Inner/GPUCache",
        "Plain/Cache/Inner/Cache",
        // Never-touch folders are not entered.
        "Keeper/IndexedDB/GPUCache",
        "Keeper/IndexedDB/Cache",
        // Apple's own folders are skipped.
        "com.apple.sharedfilelist/GPUCache",
        "com.apple.sharedfilelist/Cache",
        // Depth 5 is visited (Deep is 1), depth 6 is not.
        "Deep/a/b/c/d/GPUCache",
        "Deep/a/b/c/d/Cache",
        "Deeper/a/b/c/d/e/GPUCache",
        "Deeper/a/b/c/d/e/Cache",
        // A vendor's application starts at depth 2.
        "Google/x/a/b/c/GPUCache",
        "Google/x/a/b/c/Cache",
        "Google/y/a/b/c/d/GPUCache",
        "Google/y/a/b/c/d/Cache",
        // A profile's cache folder is not entered either.
        "Nested/GPUCache/Profile/GPUCache",
        "Nested/GPUCache/Profile/Cache",
    });
    auto found = home.find();
    std::vector<std::string> urls;
    for (const auto& candidate : found) {
        // Url and companions go into one list, so a folder collected by mistake shows up in either
        // role.
        urls.push_back(fs::relative(candidate.url, home.support).native());
        for (const auto& companion : candidate.companions) {
            urls.push_back(fs::relative(companion, home.support).native());
        }
    }
    // Deep/a/b/c/d and Google/x/a/b/c are both at depth 5, so a vendor folder counts as a level
    // and gains no extra depth. Nested gives its own GPUCache, but not the profile inside it.
    EXPECT_EQ(urls,
              (std::vector<std::string>{"Deep/a/b/c/d/Cache", "Deep/a/b/c/d/GPUCache", "Google/x/a/b/c/Cache",
                                        "Google/x/a/b/c/GPUCache", "Nested/GPUCache"}));
}

TEST(AppSupportCaches, OwnersAndTitles) {
    Home home;
    // GPUCache makes the folder a profile; Cache is the second folder to collect and, being first
    // in path order, becomes the url.
    auto profile = [&](const std::string& key) {
        fs::create_directories(home.support / key / "GPUCache");
        fs::create_directories(home.support / key / "Cache");
    };
    for (const char* key : {"com.microsoft.teams", "MyTool", "Other Tool", "Slack", "Code",
                            "BraveSoftware/Brave-Browser", "Mozilla/Firefox", "Broken", "Trap", "Fifo"}) {
        profile(key);
    }
    // Installed applications: "Other.Tool" normalises like "Other Tool"; the first copy wins.
    writeFile(home.applications / "Other.Tool.app/Contents/Info.plist", infoPlist("com.example.other"));
    // Has the same normalised name as the application above but lies in the folder searched
    // second, so its identifier must not appear.
    writeFile(home.userApplications / "Other Tool.app/Contents/Info.plist", infoPlist("com.example.second"));
    writeFile(home.applications / "Slack.app/Contents/Info.plist", infoPlist("com.example.notslack"));
    writeFile(home.applications / "Broken.app/Contents/Info.plist", "not a property list");
    fs::create_directories(home.applications / "Trap.app/Contents");
    // Reading /dev/zero never reaches an end, so following this link and reading the whole file
    // would hang or use up the memory.
    fs::create_symlink("/dev/zero", home.applications / "Trap.app/Contents/Info.plist");
    fs::create_directories(home.applications / "Fifo.app/Contents");
    // Opening a FIFO for reading normally blocks until something opens it for writing, and here
    // nothing does. The finder must see that this is no regular file without waiting on it.
    ASSERT_EQ(::mkfifo((home.applications / "Fifo.app/Contents/Info.plist").c_str(), 0644), 0);

    struct Case {
        const char* title;
        std::optional<std::string> owner;
    };
    const Case cases[] = {
        {"com.microsoft.teams", "com.microsoft.teams"}, // bundle-identifier-shaped name owns itself
        {"MyTool", std::nullopt},                       // nothing installed, no table entry
        {"Other.Tool", "com.example.other"},            // installed; its Info.plist names the owner
        {"Slack", "com.tinyspeck.slackmacgap"},         // the table wins over the installed application
        {"Visual Studio Code", "com.microsoft.VSCode"},
        {"Brave", "com.brave.Browser"},
        {"Firefox", std::nullopt}, // vendor subfolder without a table entry
        {"Broken", std::nullopt},  // installed, but its Info.plist is unreadable
        {"Trap", std::nullopt},    // Info.plist is a link to a device
        {"Fifo", std::nullopt},    // Info.plist is a FIFO
    };
    auto found = home.find();
    // Together with the lookup by title below, the equal count rules out extra candidates.
    EXPECT_EQ(found.size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const auto* candidate = byTitle(found, c.title);
        ASSERT_NE(candidate, nullptr);
        EXPECT_EQ(candidate->ownerBundleID, c.owner);
        // A tick needs a known owner: without one nobody can tell whether the application is
        // running.
        EXPECT_EQ(candidate->preselected, c.owner.has_value());
    }
    // Ordered by group key.
    std::vector<std::string> keys;
    for (const auto& candidate : found) {
        // Each url lies directly in its group's folder, so the parent is the key:
        // "BraveSoftware/Brave-Browser/Cache" gives "BraveSoftware/Brave-Browser".
        keys.push_back(fs::relative(candidate.url.parent_path(), home.support).native());
    }
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << ::testing::PrintToString(keys);
}

TEST(AppSupportCaches, InstalledApplicationsMatchByNormalisedName) {
    struct Case {
        const char* folder;      // in Application Support
        const char* application; // installed, without ".app"
        bool matches;
    };
    const Case cases[] = {
        {"MyTool", "My Tool", true},
        {"Caf\u00E9", "Cafe\u0301", true}, // the same name, composed and decomposed
        {"Cafe", "Cafe\u0301", false},     // an accent is part of its letter
        {"Na\u00EFve", "NA\u00CFVE!", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        Home home;
        home.folders({"x/GPUCache"});
        fs::rename(home.support / "x", home.support / c.folder);
        writeFile(home.applications / (std::string(c.application) + ".app/Contents/Info.plist"),
                  infoPlist("com.example.tool"));
        auto found = home.find();
        ASSERT_EQ(found.size(), 1u);
        // On a match the title is the installed application's name as written on disk, for example
        // "My Tool" for the folder "MyTool". Otherwise the folder's name is used and there is no
        // owner.
        EXPECT_EQ(found[0].title, c.matches ? c.application : c.folder);
        EXPECT_EQ(found[0].ownerBundleID,
                  c.matches ? std::optional<std::string>("com.example.tool") : std::nullopt);
        EXPECT_EQ(found[0].preselected, c.matches);
    }
}

TEST(AppSupportCaches, DefaultApplicationFoldersAndCancellation) {
    TempDir dir;
    // With no list given the finder uses the system's application folder and the one in the home
    // folder, in that order.
    AppSupportCaches finder(dir.path());
    EXPECT_EQ(finder.applications, (std::vector<fs::path>{"/Applications", dir / "Applications"}));

    fs::create_directories(dir / "Library/Application Support/Slack/GPUCache");
    std::stop_source stop;
    stop.request_stop();
    // A stop requested beforehand gives an empty result. The next call, without the token, finds
    // the folder, so it was the stop that emptied this one.
    EXPECT_TRUE(finder.find(stop.get_token()).empty());
    EXPECT_EQ(finder.find().size(), 1u);
    // A home folder that does not exist has no caches; it is not an error.
    EXPECT_TRUE(AppSupportCaches(dir / "missing").find().empty());
}

TEST(AppSupportCaches, RecognisesChromiumCacheFolders) {
    TempDir dir;
    fs::path support = dir / "Library/Application Support";
    fs::create_directories(support / "Slack/GPUCache");
    fs::create_directories(support / "Slack/IndexedDB");
    writeFile(support / "Electron/Local State", "{}");
    // A folder called Cache proves nothing by itself, since any application may use that name for
    // something else. No marker is placed beside this one.
    fs::create_directories(support / "NoMarker/Cache");
    fs::create_directories(support / "Chrome/Default/Code Cache");
    // Has the same marker as Slack, so only its place outside Application Support can rule it out.
    fs::create_directories(dir / "Elsewhere/GPUCache");

    struct Case {
        fs::path path;
        bool expected;
    };
    // Below "Service Worker" just CacheStorage and ScriptCache qualify. The same name under
    // another parent, as in "Other/CacheStorage", does not, and neither does the Database beside
    // them.
    const Case cases[] = {
        {support / "Slack/Cache", true}, // marker folder beside it (the cache itself need not exist)
        {support / "Slack/GPUCache", true},
        {support / "Electron/Code Cache", true}, // "Local State" file marks the profile
        {support / "Slack/IndexedDB", false},
        {support / "NoMarker/Cache", false},
        {support / "Chrome/Default/Service Worker/CacheStorage", true},
        {support / "Chrome/Default/Service Worker/ScriptCache", true},
        {support / "Chrome/Default/Service Worker/Database", false},
        {support / "Chrome/Default/Other/CacheStorage", false},
        {dir / "Elsewhere/Cache", false}, // outside Application Support
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppSupportCaches::isChromiumCacheFolder(PathUtils::canonicalComponents(c.path)), c.expected)
            << c.path;
    }
    // A path without components must be answered with false, not by reaching for a last element.
    EXPECT_FALSE(AppSupportCaches::isChromiumCacheFolder({}));
}

// Electron applications and Chromium browsers on Linux keep their caches in the user's settings folder.
TEST(AppSupportCachesLinuxHome, SettingsFolderApplications) {
    TempDir dir;
    // The variable would move the settings folder elsewhere. Without it the folder is .config in
    // the home folder, where this test puts its files.
    ScopedEnvironment config("XDG_CONFIG_HOME", nullptr);
    const fs::path settings = dir / ".config";
    for (const char* folder :
         {"Code/Cache", "Code/Code Cache", "Code/GPUCache", "Code/CachedData", "Code/Local Storage/leveldb",
          "Code/IndexedDB", "Code/User/workspaceStorage", "google-chrome/Default/GPUCache",
          "google-chrome/Default/Service Worker/CacheStorage",
          "google-chrome/Default/Service Worker/Database", "google-chrome/GrShaderCache", "Signal/GPUCache",
          "SomeTool/Cache", "SomeTool/GPUCache", "plain/Cache"}) {
        fs::create_directories(settings / folder);
    }
    // Marks the google-chrome folder itself, one level above the Default profile.
    writeFile(settings / "google-chrome/Local State", "{}");
    // The desktop knows the editor, Chrome and Signal by their desktop IDs.
    const fs::path desktop = dir / "share";
    // The desktop ID is the file name without ".desktop"; the bare header is all the content these
    // entries need here.
    for (const char* entry : {"code.desktop", "google-chrome.desktop", "signal-desktop.desktop"}) {
        writeFile(desktop / "applications" / entry, "[Desktop Entry]\n");
    }
    // With no application folders and just this one desktop folder, owners cannot come from
    // whatever is installed on the machine.
    AppSupportCaches finder(dir.path(), std::vector<fs::path>{});
    finder.desktopFolders = {desktop};
    auto found = finder.find();

    // Code, google-chrome, Signal and SomeTool. "plain" has a Cache but no marker, so it gives no
    // candidate.
    ASSERT_EQ(found.size(), 4u);
    const CleanupCandidate* code = byTitle(found, "Visual Studio Code");
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->url, settings / "Code/Cache");
    // CachedData is collected along with the usual caches, while Local Storage, IndexedDB and User
    // hold the user's data and are left alone.
    EXPECT_EQ(code->companions,
              (std::vector<fs::path>{settings / "Code/CachedData", settings / "Code/Code Cache",
                                     settings / "Code/GPUCache"}));
    EXPECT_EQ(code->ownerBundleID, "code");
    EXPECT_TRUE(code->preselected);

    const CleanupCandidate* chrome = byTitle(found, "Google Chrome");
    ASSERT_NE(chrome, nullptr);
    // There is no Default/Cache this time, so the next folder in path order becomes the url.
    // GrShaderCache still joins the same candidate, not one of its own.
    EXPECT_EQ(chrome->url, settings / "google-chrome/Default/GPUCache");
    EXPECT_EQ(chrome->companions,
              (std::vector<fs::path>{settings / "google-chrome/Default/Service Worker/CacheStorage",
                                     settings / "google-chrome/GrShaderCache"}));
    EXPECT_EQ(chrome->ownerBundleID, "google-chrome");

    const CleanupCandidate* signal = byTitle(found, "Signal");
    ASSERT_NE(signal, nullptr);
    // The folder is called "Signal" but the desktop entry "signal-desktop", so the owner is not
    // simply the folder's name in lower case.
    EXPECT_EQ(signal->ownerBundleID, "signal-desktop");

    // No desktop entry names it: offered, not ticked.
    const CleanupCandidate* tool = byTitle(found, "SomeTool");
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->ownerBundleID, std::nullopt);
    EXPECT_FALSE(tool->preselected);

    for (const auto& candidate : found) {
        EXPECT_EQ(candidate.kind, CleanupKind::appCaches);
        EXPECT_EQ(candidate.cost, RebuildCost::automatic);
        // Every collected folder stays cleanable under the guard's browser-profile exemption.
        for (const auto& folder : [&] {
                 // Works on a copy, which is returned by value; the range-based loop keeps that
                 // temporary vector alive until it ends.
                 auto all = candidate.companions;
                 all.push_back(candidate.url);
                 return all;
             }()) {
            EXPECT_TRUE(AppSupportCaches::isChromiumCacheFolder(PathUtils::canonicalComponents(folder)))
                << folder;
        }
    }
    // Lies beside Code's caches in a recognised profile and is still refused: the folder's own
    // name has to be that of a cache as well.
    EXPECT_FALSE(AppSupportCaches::isChromiumCacheFolder(
        PathUtils::canonicalComponents(settings / "Code/Local Storage")));
    // The opposite case: a cache's name, but no marker beside it.
    EXPECT_FALSE(
        AppSupportCaches::isChromiumCacheFolder(PathUtils::canonicalComponents(settings / "plain/Cache")));
}
