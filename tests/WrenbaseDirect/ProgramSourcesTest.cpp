#include "Support/FakeTool.h"
#include "Support/TempDir.h"
#include "WrenbaseDirect/BundleFixtures.h"
#include "WrenbaseDirect/Uninstaller.h"

#include <gtest/gtest.h>

using namespace TestSupport;
using Wrenbase::CleanupCandidate;
using WrenbaseDirect::InstalledApp;
namespace fs = std::filesystem;

namespace {

// A home with a bundle, an AppImage that a link and a menu entry of the user also reach, the user's own
// program with a menu entry, a Flatpak deployed for the user, and a Flatpak tool that fails.
struct MixedHome {
    TempDir dir;
    fs::path home = dir / "home";
    fs::path appImage = home / "Applications/Viewer-1.0.AppImage";
    fs::path tool = home / "opt/tool/run";
    fs::path flatpak = home / ".local/share/flatpak/app/org.example.Flat";
    WrenbaseDirect::Uninstaller uninstaller = TestSupport::uninstaller(home, {home / "Applications"});

    MixedHome() {
        writeApp(home / "Applications/Editor.app", "org.example.Editor", "Editor");
        writeFileOfSize(appImage, 4000);
        fs::create_directories(home / ".local/bin");
        fs::create_symlink(appImage, home / ".local/bin/Viewer.AppImage");
        writeFakeTool(tool, "exit 0\n");
        const fs::path applications = home / ".local/share/applications";
        writeFile(applications / "viewer.desktop",
                  "[Desktop Entry]\nType=Application\nName=Picture Viewer\nExec=" +
                      (home / ".local/bin/Viewer.AppImage").native() + "\n");
        writeFile(applications / "org.example.Tool.desktop",
                  "[Desktop Entry]\nType=Application\nName=Home Tool\nExec=" + tool.native() + "\n");
        writeFileOfSize(flatpak / "current/files/bin", 100);
        uninstaller.desktop.dataFolders = {home / ".local/share"};
        uninstaller.desktop.appImageFolders = {home / "Applications", home / ".local/bin"};
        uninstaller.desktop.pathFolders = {dir / "bin"};
        uninstaller.desktop.systemFlatpakFolders = {dir / "var/flatpak/app"};
        uninstaller.desktop.flatpak = writeFakeTool(dir / "flatpak", "exit 3\n");
    }
};

} // namespace

// Each program once, by the first source that finds it; a failing Flatpak tool hides only the Flatpaks.
TEST(ProgramSources, AProgramTwoSourcesFindIsListedOnceAndAFailingSourceHidesNoOther) {
    MixedHome mixed;
    std::vector<std::string> found;
    for (const InstalledApp& app : mixed.uninstaller.installedApps()) {
        found.push_back(app.bundleID + " | " + app.name + " | " +
                        app.url.lexically_relative(mixed.home).native());
    }
    EXPECT_EQ(found, (std::vector<std::string>{
                         "org.example.Editor | Editor | Applications/Editor.app",
                         "org.example.Tool | Home Tool | opt/tool/run",
                         "viewer | Picture Viewer | Applications/Viewer-1.0.AppImage",
                     }));
}

// The files of a program are what every source knows of it, ticked when any source rebuilds them.
TEST(ProgramSources, EverySourcesFilesOfAProgramAreItsCandidates) {
    MixedHome mixed;
    const fs::path& home = mixed.home;
    writeFile(home / "Library/Caches/org.example.Tool/a", "x");
    writeFile(home / ".config/org.example.Tool/a", "x");
    writeFile(home / ".cache/home tool/a", "x");
    InstalledApp tool;
    for (const InstalledApp& app : mixed.uninstaller.installedApps()) {
        if (app.bundleID == "org.example.Tool") {
            tool = app;
        }
    }
    ASSERT_EQ(tool.url, mixed.tool);
    std::vector<std::string> offered;
    for (const CleanupCandidate& c : mixed.uninstaller.candidates(tool)) {
        offered.push_back(c.url.lexically_relative(home).native() + (c.preselected ? " +" : ""));
    }
    EXPECT_EQ(offered, (std::vector<std::string>{
                           "opt/tool/run +",
                           "Library/Caches/org.example.Tool +",
                           ".config/org.example.Tool",
                           ".cache/home tool +",
                           ".local/share/applications/org.example.Tool.desktop +",
                       }));
}

// Only the user's Flatpak is removed for good by its tool, even while the tool cannot list it.
TEST(ProgramSources, OnlyTheSourceThatRemovesAProgramForGoodTakesIt) {
    MixedHome mixed;
    EXPECT_TRUE(mixed.uninstaller.removesForGood(mixed.flatpak));
    for (const fs::path& url : {mixed.appImage, mixed.tool, mixed.home / "Applications/Editor.app"}) {
        EXPECT_FALSE(mixed.uninstaller.removesForGood(url)) << url;
        EXPECT_FALSE(mixed.uninstaller.removeForGood(url)) << url;
    }
    EXPECT_FALSE(mixed.uninstaller.removeForGood(mixed.flatpak)); // the tool fails
    EXPECT_TRUE(fs::exists(mixed.flatpak));
}
