/*
 * Checks how application identifiers are matched to desktop entry files in the XDG data folders.
 * The two environment variables are set first, Platform::desktopDataFolders() turns them into an
 * ordered list of folders, and that list and the live registry are then asked about entries
 * written below a temporary folder.
 */
#include "WrenbaseDirect/AppRegistry.h"
#include "Platform/ApplicationURLs.h"
#include "Platform/UserDatabase.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

using namespace TestSupport;
using WrenbaseDirect::AppRegistry;
namespace fs = std::filesystem;

TEST(AppRegistry, InertKnowsNothing) {
    AppRegistry registry = AppRegistry::inert();
    EXPECT_TRUE(registry.runningBundleIDs().empty());
    EXPECT_FALSE(registry.isRegistered("com.example.editor"));
}

TEST(AppRegistry, DesktopDataFoldersFollowTheBaseDirectories) {
    {
        ScopedEnvironment dataHome("XDG_DATA_HOME", "/data/home");
        // The relative item and the empty one between the two colons are dropped, so four items
        // give two folders. They keep their order behind the data home, which comes first.
        ScopedEnvironment dataDirs("XDG_DATA_DIRS", "/one:relative::/two");
        EXPECT_EQ(Platform::desktopDataFolders(), (std::vector<fs::path>{"/data/home", "/one", "/two"}));
    }
    // The home is the user database's, whatever $HOME says.
    ScopedEnvironment home("HOME", "/home/someone");
    // With null for both variables the default folders apply, again with the user's own in front.
    ScopedEnvironment dataHome("XDG_DATA_HOME", nullptr);
    ScopedEnvironment dataDirs("XDG_DATA_DIRS", nullptr);
    EXPECT_EQ(Platform::desktopDataFolders(), (std::vector<fs::path>{Platform::userHome() / ".local/share",
                                                                     "/usr/local/share", "/usr/share"}));
}

TEST(AppRegistry, LiveRegistryKnowsInstalledDesktopEntries) {
    TempDir dir;
    // This copy spells the identifier with a capital E. It still has to match the lower-case query
    // below, and it comes before the system's copy because the user's folder is searched first.
    writeFile(dir / "user/applications/com.Example.Editor.desktop", "[Desktop Entry]\n");
    writeFile(dir / "system/applications/org.example.Viewer.desktop", "[Desktop Entry]\n");
    writeFile(dir / "system/applications/com.example.Editor.desktop", "[Desktop Entry]\n");
    writeFile(dir / "system/applications/notes.txt", "");
    // A folder with the right suffix is no entry, hence the false for org.example.folder below.
    fs::create_directories(dir / "system/applications/org.example.folder.desktop");
    writeFile(dir / "outside.desktop", "");
    ScopedEnvironment dataHome("XDG_DATA_HOME", (dir / "user").c_str());
    ScopedEnvironment dataDirs("XDG_DATA_DIRS", (dir / "system").c_str());

    EXPECT_EQ(Platform::applicationURLs("com.example.editor", Platform::desktopDataFolders()),
              (std::vector<fs::path>{dir / "user/applications/com.Example.Editor.desktop",
                                     dir / "system/applications/com.example.Editor.desktop"}));

    // Created only after both variables point into the temporary folder, so that it sees these
    // entries and not the machine's own.
    AppRegistry registry = AppRegistry::live();
    struct Case {
        const char* identifier;
        bool registered;
    };
    const Case cases[] = {
        {"com.example.editor", true},
        {"ORG.EXAMPLE.VIEWER", true},
        {"org.example.gone", false},
        {"org.example.folder", false},
        {"notes.txt", false},
        {"../outside", false},
        {"applications/notes.txt", false},
        {"", false},
        {"..", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(registry.isRegistered(c.identifier), c.registered) << c.identifier;
    }
}
