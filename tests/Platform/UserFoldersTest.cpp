#include "Platform/UserFolders.h"
#include "Platform/UserDatabase.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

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
    for (const auto& c : cases) {
        {
            ScopedEnvironment set(c.variable, "/srv/moved/");
            EXPECT_EQ(c.folder(own), fs::path("/srv/moved")) << c.variable;
            EXPECT_EQ(c.folder(other), other / c.fallback) << c.variable;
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
