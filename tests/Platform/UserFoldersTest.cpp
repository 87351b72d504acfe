#include "Platform/UserFolders.h"
#include "Platform/UserDatabase.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using TestSupport::ScopedEnvironment;
namespace fs = std::filesystem;

// The variables move the folders of the user's own home only, and only to absolute places.
TEST(UserFolders, VariablesMoveTheOwnHomesFoldersOnly) {
    using Folder = fs::path (*)(const fs::path&);
    struct Case {
        const char* variable;
        Folder folder;
        const char* fallback;
    };
    const Case cases[] = {
        {"XDG_CACHE_HOME", Platform::cacheFolder, ".cache"},
        {"XDG_CONFIG_HOME", Platform::configFolder, ".config"},
        {"XDG_STATE_HOME", Platform::stateFolder, ".local/state"},
        {"XDG_DATA_HOME", Platform::dataFolder, ".local/share"},
    };
    const fs::path own = Platform::userHome();
    const fs::path other = "/home/someone-else";
    TestSupport::TempDir dir;
    fs::create_directory(dir / "moved");
    for (const auto& c : cases) {
        {
            ScopedEnvironment set(c.variable, (dir / "moved/").c_str());
            EXPECT_EQ(c.folder(own), dir / "moved") << c.variable;
            EXPECT_EQ(c.folder(other), other / c.fallback) << c.variable;
        }
        // A system folder, the home, a folder above it or one of the user's own folders is never one.
        for (const fs::path& refused :
             {fs::path("/srv/moved"), fs::path("/var"), fs::path("/usr/share"), own, own / "..",
              own / "Documents", own / "Pictures/cache", fs::path("/")}) {
            ScopedEnvironment set(c.variable, refused.c_str());
            EXPECT_EQ(c.folder(own), own / c.fallback) << c.variable << "=" << refused;
        }
        {
            ScopedEnvironment relative(c.variable, "relative");
            EXPECT_EQ(c.folder(own), own / c.fallback) << c.variable;
        }
        {
            ScopedEnvironment unset(c.variable, nullptr);
            EXPECT_EQ(c.folder(own), own / c.fallback) << c.variable;
        }
    }
}

// The desktop's names for the user's folders, each else its English name.
TEST(UserFolders, DesktopFoldersAsTheDesktopNamesThem) {
    TestSupport::TempDir dir;
    const fs::path home = dir / "home";
    EXPECT_EQ(Platform::desktopFolders(home),
              (Platform::DesktopFolders{home / "Desktop", home / "Documents", home / "Downloads",
                                        home / "Music", home / "Pictures", home / "Videos"}));
    TestSupport::writeFile(home / ".config/user-dirs.dirs",
                           "# written by xdg-user-dirs-update\n"
                           "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                           "  XDG_VIDEOS_DIR=\"$HOME/Vidéos\"  \r\n"
                           "XDG_PICTURES_DIR=\"" +
                               (home / "Bilder").native() +
                               "\"\n"
                               "XDG_DOWNLOAD_DIR=\"$HOME/\"\n"      // switched off: the home itself
                               "XDG_MUSIC_DIR=\"/srv/music\"\n"     // outside the home
                               "XDG_DOCUMENTS_DIR=$HOME/Unquoted\n" // malformed
                               "XDG_TEMPLATES_DIR=\"$HOME/Modèles\"\n");
    EXPECT_EQ(Platform::desktopFolders(home),
              (Platform::DesktopFolders{home / "Bureau", home / "Documents", home / "Downloads",
                                        home / "Music", home / "Bilder", home / "Vidéos"}));
}

TEST(UserFolders, TemporaryFolders) {
    {
        ScopedEnvironment set("TMPDIR", "/tmp/user/1000/");
        EXPECT_EQ(Platform::temporaryFolder(), fs::path("/tmp/user/1000"));
    }
    for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative"}) {
        ScopedEnvironment set("TMPDIR", unusable);
        EXPECT_EQ(Platform::temporaryFolder(), std::nullopt);
    }
    EXPECT_TRUE(Platform::isSharedTemporaryFolder("/tmp"));
    EXPECT_TRUE(Platform::isSharedTemporaryFolder("/var/tmp/"));
    EXPECT_FALSE(Platform::isSharedTemporaryFolder("/tmp/user"));
}

// The cache, data and state folders hold what Spacewren deletes or trashes, and the settings folder its own
// settings: each must be the user's own and writable by no one else, as must a folder still to be made in
// one.
TEST(UserFolders, TheBaseFoldersMustBeTheUsersOwn) {
    TestSupport::TempDir dir;
    const fs::path own = Platform::userHome();
    fs::create_directory(dir / "open");
    fs::permissions(dir / "open", fs::perms::all);
    fs::create_directory(dir / "group");
    fs::permissions(dir / "group", fs::perms::owner_all | fs::perms::group_all);
    // Another user's settings, with their own settings file in it.
    TestSupport::writeFile(dir / "someone/spacewren/settings.json", "{\"autopilotEnabled\": true}");
    for (const char* part : {"someone", "someone/spacewren", "someone/spacewren/settings.json"}) {
        ASSERT_EQ(::chown((dir / part).c_str(), 4242, 4242), 0);
    }
    fs::permissions(dir / "someone", fs::perms::owner_all);
    const std::pair<const char*, fs::path (*)(const fs::path&)> folders[] = {
        {"XDG_CACHE_HOME", Platform::cacheFolder},
        {"XDG_CONFIG_HOME", Platform::configFolder},
        {"XDG_DATA_HOME", Platform::dataFolder},
        {"XDG_STATE_HOME", Platform::stateFolder},
    };
    for (const auto& [variable, folder] : folders) {
        for (const fs::path& refused : {dir / "open", dir / "group", dir / "open/missing", dir / "someone",
                                        dir / "someone/spacewren", fs::path("/var/tmp")}) {
            ScopedEnvironment set(variable, refused.c_str());
            EXPECT_TRUE(folder(own).native().starts_with(own.native())) << variable << "=" << refused;
        }
        ScopedEnvironment set(variable, (dir / "missing/cache").c_str());
        EXPECT_EQ(folder(own), dir / "missing/cache") << variable;
    }
}

// A value the system would read cut short at a NUL, or a folder that leads out of the home by a link, is not
// the desktop's folder.
TEST(UserFolders, DesktopFoldersStayInTheHome) {
    TestSupport::TempDir dir;
    const fs::path home = dir / "home";
    fs::create_directories(home);
    fs::create_directory_symlink("/usr/share", home / "share-link");
    fs::create_directory_symlink(home / "Media", home / "media-link");
    const std::string contents = std::string("XDG_PICTURES_DIR=\"$HOME/..") + std::string(1, '\0') +
                                 "x\"\nXDG_MUSIC_DIR=\"$HOME/share-link\"\nXDG_VIDEOS_DIR=\"$HOME/Vi\x01" +
                                 "deos\"\nXDG_DOCUMENTS_DIR=\"$HOME/media-link/Docs\"\n";
    EXPECT_EQ(Platform::desktopFolders(contents, home),
              (Platform::DesktopFolders{home / "Desktop", home / "media-link/Docs", home / "Downloads",
                                        home / "Music", home / "Pictures", home / "Videos"}));
}

// The temporary folder never names a system folder, the home or above it; the runtime folder must be private.
TEST(UserFolders, TemporaryAndRuntimeFoldersAreChecked) {
    const fs::path own = Platform::userHome();
    for (const fs::path& refused : {fs::path("/var"), fs::path("/opt"), fs::path("/dev"), fs::path("/run"),
                                    fs::path("/"), own, own / "..", own / "Documents"}) {
        ScopedEnvironment set("TMPDIR", refused.c_str());
        EXPECT_EQ(Platform::temporaryFolder(), std::nullopt) << refused;
    }
    TestSupport::TempDir dir;
    fs::create_directory(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
    {
        ScopedEnvironment set("XDG_RUNTIME_DIR", (dir / "run").c_str());
        EXPECT_EQ(Platform::runtimeFolder(), dir / "run");
    }
    fs::permissions(dir / "run", fs::perms::all);
    for (const fs::path& refused : {dir / "run", dir / "missing", fs::path("/run"), fs::path("relative")}) {
        ScopedEnvironment set("XDG_RUNTIME_DIR", refused.c_str());
        EXPECT_EQ(Platform::runtimeFolder(), std::nullopt) << refused;
    }
    EXPECT_TRUE(Platform::isSystemFolder("/var/lib", own));
    EXPECT_FALSE(Platform::isSystemFolder("/var/tmp/me", own));
    EXPECT_FALSE(Platform::isSystemFolder(own / ".cache", own));
}

// A variable may move where Spacewren looks; the reader says which variable moved a folder, so that what is
// found there is never removed on Spacewren's own. A default place named by a variable is still the default.
TEST(UserFolders, SaysWhichVariableMovedAFolder) {
    TestSupport::TempDir dir;
    const fs::path own = Platform::userHome();
    fs::create_directory(dir / "moved");
    fs::create_directory_symlink(own / ".cache", dir / "cache-link");
    const std::pair<const char*, Platform::UserFolder (*)(const fs::path&)> folders[] = {
        {"XDG_CACHE_HOME", Platform::cacheFolderInUse},
        {"XDG_CONFIG_HOME", Platform::configFolderInUse},
        {"XDG_DATA_HOME", Platform::dataFolderInUse},
        {"XDG_STATE_HOME", Platform::stateFolderInUse},
    };
    for (const auto& [variable, folder] : folders) {
        ScopedEnvironment unset(variable, nullptr);
        const fs::path standard = folder(own).path;
        EXPECT_EQ(folder(own), (Platform::UserFolder{standard, ""})) << variable;
        {
            ScopedEnvironment set(variable, (standard.native() + "/").c_str());
            EXPECT_EQ(folder(own), (Platform::UserFolder{standard, ""})) << variable;
        }
        ScopedEnvironment set(variable, (dir / "moved").c_str());
        EXPECT_EQ(folder(own), (Platform::UserFolder{dir / "moved", variable})) << variable;
        // Another home's folders are never moved.
        EXPECT_EQ(folder("/home/someone-else").movedBy, "") << variable;
    }
    {
        ScopedEnvironment set("XDG_CACHE_HOME", (dir / "cache-link").c_str());
        EXPECT_EQ(Platform::cacheFolderInUse(own), (Platform::UserFolder{own / ".cache", ""}));
    }

    const std::string uid = std::to_string(::getuid());
    for (const std::string& usual :
         std::vector<std::string>{"/tmp", "/var/tmp/", "/tmp/user/" + uid, "/var/tmp/me/tmp",
                                  "/run/user/" + uid, "/run/user/" + uid + "/tmp"}) {
        ScopedEnvironment set("TMPDIR", usual.c_str());
        const auto folder = Platform::temporaryFolderInUse();
        ASSERT_TRUE(folder) << usual;
        EXPECT_EQ(folder->movedBy, "") << usual;
    }
    for (const fs::path& moved : {own / "Projects", own / "src", own / ".var/app"}) {
        ScopedEnvironment set("TMPDIR", moved.c_str());
        EXPECT_EQ(Platform::temporaryFolderInUse(), (Platform::UserFolder{moved, "TMPDIR"})) << moved;
    }
    // A link in /tmp that leads out of it moves the folder as well.
    fs::create_directory_symlink(own, dir / "home-link");
    ScopedEnvironment set("TMPDIR", (dir / "home-link/Projects").c_str());
    EXPECT_EQ(Platform::temporaryFolderInUse()->movedBy, "TMPDIR");
}

// Each refused or moved variable is written to standard error once, however often the folder is asked for.
// The reports of a process are its own: the check runs in a fresh one.
TEST(UserFolders, EachRefusedOrMovedVariableIsReportedOnce) {
    if (std::getenv("SPACEWREN_REPORT_ONCE") != nullptr) {
        for (int i = 0; i < 3; ++i) {
            (void)Platform::cacheFolder(Platform::userHome());
            (void)Platform::stateFolder(Platform::userHome());
            (void)Platform::dataFolder(Platform::userHome());
            (void)Platform::temporaryFolder();
        }
        return;
    }
    TestSupport::TempDir dir;
    fs::create_directory(dir / "moved");
    fs::create_directory(dir / "moved-data");
    const std::string command =
        "env SPACEWREN_REPORT_ONCE=1 XDG_CACHE_HOME=" + (dir / "moved").native() +
        " XDG_DATA_HOME=" + (dir / "moved-data").native() +
        " XDG_STATE_HOME=relative TMPDIR=" + (Platform::userHome() / "Projects").native() + " /proc/" +
        std::to_string(::getpid()) +
        "/exe --gtest_filter=UserFolders.EachRefusedOrMovedVariableIsReportedOnce 2>&1 "
        ">/dev/null";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, got);
    }
    EXPECT_EQ(::pclose(pipe), 0) << output;
    auto count = [&](const std::string& text) {
        std::size_t found = 0;
        for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) {
            ++found;
        }
        return found;
    };
    EXPECT_EQ(count("spacewren: XDG_CACHE_HOME=\"" + (dir / "moved").native() + "\" is searched"), 1U)
        << output;
    EXPECT_EQ(count("spacewren: XDG_STATE_HOME=\"relative\" is not used"), 1U) << output;
    EXPECT_EQ(count("spacewren: TMPDIR=\""), 1U) << output;
    // A moved data folder is reported as the other moved folders are.
    EXPECT_EQ(count("spacewren: XDG_DATA_HOME=\"" + (dir / "moved-data").native() + "\" is searched"), 1U)
        << output;
    EXPECT_EQ(count("spacewren: "), 4U) << output;
}
