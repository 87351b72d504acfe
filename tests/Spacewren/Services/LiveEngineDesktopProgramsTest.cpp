// Uninstalling the desktop's own programs end to end on a temporary home.
#include "Spacewren/Services/LiveEngine.h"

#include "Support/FakeTool.h"
#include "Support/TempDir.h"

#include "Platform/Trash.h"
#include "Platform/UserDefaults.h"
#include "Wrenbase/Removal/SkipReason.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace Spacewren;
using namespace Wrenbase;
using namespace TestSupport;
namespace fs = std::filesystem;

namespace {

// Turns the event loop instead of blocking, so that work the engine hands to the main thread can
// run. An error stored in the future is thrown again by result().
template <typename T> T awaitResult(QFuture<T> future) {
    QElapsedTimer timer;
    timer.start();
    while (!future.isFinished() && timer.elapsed() < 120'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_TRUE(future.isFinished()) << "the engine's operation did not end";
    return future.result();
}

// A temporary home with two AppImages and one Flatpak of the user's, each with data of its own.
// `dir` comes first because the paths after it are built from it, and it is destroyed last, once
// nothing uses the folder any more.
struct DesktopEngineHome {
    TempDir dir;
    fs::path home = dir / "home";
    fs::path userData = home / ".local/share";
    fs::path calls = dir / "flatpak.calls";
    AppSettings settings{Platform::UserDefaults(dir / "defaults/settings.json"),
                         [] { return std::vector<std::string>{}; }, [](const std::vector<std::string>&) {},
                         dir / "home"};
    LiveEngine::Environment environment;

    // The status is a string because it is pasted into the fake tool's script: "0" makes an
    // uninstall delete the deployment, "1" leaves it and fails.
    explicit DesktopEngineHome(const std::string& uninstallStatus) {
        fs::create_directories(home);
        environment.home = home;
        environment.volume = home;
        environment.applicationFolder = dir / "support";
        environment.registry = WrenbaseDirect::AppRegistry::inert();
        // With these lists empty, only what the desktop part finds in the folders below is listed.
        environment.appRoots = std::vector<fs::path>{};
        environment.idRoots = std::vector<fs::path>{};
        environment.tempRoots = std::vector<WrenbaseDirect::TempFilesFinder::Root>{};
        WrenbaseDirect::Uninstaller::Desktop desktop;
        desktop.dataFolders = {userData, dir / "usr/share"};
        desktop.appImageFolders = {home / "Applications", home / ".local/bin"};
        desktop.systemFlatpakFolders = {dir / "var/flatpak/app"};
        // The script logs its arguments first, then answers `list` with one tab-separated line. In
        // `uninstall --user --noninteractive -y -- org.example.Flat` the sixth argument is the
        // application's id, so "$6" names the folder it deletes.
        desktop.flatpak =
            writeFakeTool(dir / "flatpak",
                          "echo \"$@\" >> '" + calls.native() +
                              "'\ncase \"$1\" in\nlist) printf 'org.example.Flat\\tFlat Notes\\tuser\\n' ;;\n"
                              "uninstall) [ " +
                              uninstallStatus + " = 0 ] && rm -rf '" + (userData / "flatpak/app").native() +
                              "'/\"$6\"; exit " + uninstallStatus + " ;;\nesac\n");
        // The environment takes a copy, so `desktop` must be complete by this line.
        environment.desktop = desktop;
        writeFileOfSize(userData / "flatpak/app/org.example.Flat/current/files/bin/flat", 5000);
        writeFileOfSize(home / ".var/app/org.example.Flat/data/notes", 3000);
        // Listed as "Editor": the version, architecture and extension are dropped from the name.
        // The lower-case cache folder below still counts as its data.
        writeFileOfSize(home / "Applications/Editor-1.2-x86_64.AppImage", 7000);
        writeFileOfSize(home / ".cache/editor/cache", 100);
        writeFileOfSize(home / ".local/bin/Sketch-2.0-x86_64.AppImage", 6000);
        writeFileOfSize(home / ".config/Sketch/sketch.conf", 200);
        writeFileOfSize(home / ".local/share/sketch/brushes", 300);
        // Every protection is in force, as at first: "Settings folders" covers ~/.config and ~/.local.
    }

    // The app of that name, its candidates removed through the engine as the uninstaller page does.
    RemovalResult uninstall(LiveEngine& engine, const std::string& name) {
        for (const auto& app : awaitResult(engine.installedApps())) {
            if (app.name == name) {
                return awaitResult(
                    engine.remove(awaitResult(engine.uninstallCandidates(app)), RemovalMode::trash));
            }
        }
        // This failure does not end the test; the empty result returned next makes the caller's
        // size checks fail as well.
        ADD_FAILURE() << name << " is not listed";
        return {};
    }
};

// Keeps the order of the list, so comparing with it checks the engine's sorting too.
std::vector<std::string> names(const std::vector<WrenbaseDirect::InstalledApp>& apps) {
    std::vector<std::string> result;
    for (const auto& app : apps) {
        result.push_back(app.name);
    }
    return result;
}

} // namespace

TEST(LiveEngineDesktopPrograms, AnAppImageAndAUsersFlatpakAreUninstalledWithTheirData) {
    DesktopEngineHome fixture("0");
    LiveEngine engine(fixture.settings, fixture.environment);
    EXPECT_EQ(names(awaitResult(engine.installedApps())),
              (std::vector<std::string>{"Editor", "Flat Notes", "Sketch"}));

    RemovalResult image = fixture.uninstall(engine, "Editor");
    // The image and its folder in ~/.cache.
    EXPECT_EQ(image.trashed.size(), 2u);
    EXPECT_TRUE(fs::exists(Platform::trashFolder(fixture.home) / "Editor-1.2-x86_64.AppImage"));
    EXPECT_FALSE(fs::exists(fixture.home / ".cache/editor"));

    RemovalResult flat = fixture.uninstall(engine, "Flat Notes");
    // The deployment, which the tool deletes, and the data folder, which is moved. Both are
    // counted as trashed, so the history is asked below for what really happened to each.
    EXPECT_EQ(flat.trashed.size(), 2u);
    EXPECT_TRUE(flat.failed.empty());
    EXPECT_FALSE(fs::exists(fixture.userData / "flatpak/app/org.example.Flat"));
    EXPECT_TRUE(fs::exists(Platform::trashFolder(fixture.home) / "org.example.Flat"))
        << "its data goes to the Trash";
    // The newline at the end of the text sought shows that nothing follows the id on the command
    // line.
    EXPECT_NE(readFile(fixture.calls).find("uninstall --user --noninteractive -y -- org.example.Flat\n"),
              std::string::npos);

    auto history = awaitResult(engine.history(10));
    auto flatpakEntry = std::find_if(history.begin(), history.end(), [&](const DeletionLogEntry& entry) {
        return entry.path == (fixture.userData / "flatpak/app/org.example.Flat").native();
    });
    ASSERT_NE(flatpakEntry, history.end());
    // Logged as deleted although the removal asked for the Trash, because the tool leaves nothing
    // to put back.
    EXPECT_EQ(flatpakEntry->status, LogStatus::deleted);
    EXPECT_FALSE(fs::exists(fixture.home / ".var/app/org.example.Flat"));

    RemovalResult sketch = fixture.uninstall(engine, "Sketch");
    // The image, ~/.config/Sketch and ~/.local/share/sketch. The last two lie under the settings
    // protection, which lets a program's own folders go when that program is uninstalled.
    EXPECT_EQ(sketch.trashed.size(), 3u);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(sketch.skipped.empty()) << sketch.skipped.front().reason.code();
    EXPECT_TRUE(fs::exists(Platform::trashFolder(fixture.home) / "Sketch-2.0-x86_64.AppImage"));
    EXPECT_FALSE(fs::exists(fixture.home / ".config/Sketch"));
    EXPECT_FALSE(fs::exists(fixture.home / ".local/share/sketch"));
    // Flat Notes is gone from the list even though the fake tool goes on printing it.
    EXPECT_EQ(names(awaitResult(engine.installedApps())), std::vector<std::string>{});
}

// With status 1 the tool deletes nothing, so the deployment must be reported as failed, stay on
// disk and leave a log line with the reason.
TEST(LiveEngineDesktopPrograms, AFailedFlatpakUninstallIsReportedAndLogged) {
    DesktopEngineHome fixture("1");
    LiveEngine engine(fixture.settings, fixture.environment);
    RemovalResult flat = fixture.uninstall(engine, "Flat Notes");
    ASSERT_EQ(flat.failed.size(), 1u);
    EXPECT_EQ(flat.failed[0].url, fixture.userData / "flatpak/app/org.example.Flat");
    EXPECT_TRUE(fs::exists(fixture.userData / "flatpak/app/org.example.Flat"));
    auto history = awaitResult(engine.history(10));
    EXPECT_TRUE(std::any_of(history.begin(), history.end(), [](const DeletionLogEntry& entry) {
        return entry.status == LogStatus::failed && entry.reason == "error:flatpak uninstall failed";
    }));
}
TEST(LiveEngineDesktopPrograms, TheSettingsFoldersProtectionKeepsWhatIsNotTheProgramsOwn) {
    DesktopEngineHome fixture("0");
    writeFileOfSize(fixture.home / ".config/other/settings", 100);
    // A folder named after the program's id, directly in the data folder; it is offered below as a
    // cache, not as a leftover.
    writeFileOfSize(fixture.userData / "org.example.Flat/cache", 100);
    LiveEngine engine(fixture.settings, fixture.environment);
    const fs::path deployment = fixture.userData / "flatpak/app/org.example.Flat";
    // Builds a candidate by hand, so the test can pair a path with a kind and an owner that the
    // uninstaller itself would not pair.
    auto item = [](const fs::path& url, CleanupKind kind, const std::string& owner) {
        return CleanupCandidate(url, 100, kind, RebuildCost::irreversible, std::nullopt, owner);
    };
    // Each item misses the exception for a program's own files in one way: the first folder does
    // not bear the owner's name, the second has the wrong kind, and the third is a deployment
    // claimed by another program.
    RemovalResult result = awaitResult(engine.remove(
        {item(fixture.home / ".config/other", CleanupKind::appLeftovers, "org.example.Flat"),
         item(fixture.userData / "org.example.Flat", CleanupKind::appCaches, "org.example.Flat"),
         item(deployment, CleanupKind::appLeftovers, "org.example.Other")},
        RemovalMode::trash));
    EXPECT_TRUE(result.trashed.empty());
    ASSERT_EQ(result.skipped.size(), 3u);
    for (const SkippedItem& skipped : result.skipped) {
        EXPECT_EQ(skipped.reason, SkipReason::denylisted()) << skipped.candidate.url;
        EXPECT_TRUE(fs::exists(skipped.candidate.url)) << skipped.candidate.url;
    }
    // The refusal has to come before the tool is called, as the tool deletes for good.
    EXPECT_EQ(readFile(fixture.calls).find("uninstall"), std::string::npos) << "the tool is not run";

    // Switched off, the protection keeps none of them.
    fixture.settings.setDisabledProtections({"configs"});
    // The same engine serves this removal, so a change of the settings takes effect without a new
    // engine.
    result = awaitResult(
        engine.remove({item(fixture.home / ".config/other", CleanupKind::appLeftovers, "org.example.Flat")},
                      RemovalMode::trash));
    EXPECT_EQ(result.trashed.size(), 1u);
}

TEST(LiveEngineDesktopPrograms, AnUninstalledFlatpaksLeftoversGoWhileTheProtectionIsOn) {
    DesktopEngineHome fixture("0");
    // The three places where a Flatpak's data may remain, for an id that the fake tool does not
    // list.
    const fs::path gone[] = {fixture.home / ".var/app/org.example.Gone",
                             fixture.home / ".config/org.example.Gone",
                             fixture.userData / "org.example.Gone"};
    const auto untouched = std::chrono::system_clock::now() - std::chrono::hours(24 * 40);
    for (const fs::path& folder : gone) {
        writeFileOfSize(folder / "data", 2000);
        // Set after the file is written, because writing gives the file and its folder the present
        // time.
        setModifiedTree(folder, untouched);
    }
    LiveEngine engine(fixture.settings, fixture.environment);
    WrenbaseDirect::Uninstaller uninstaller(fixture.home, fixture.environment.appRoots,
                                            fixture.environment.idRoots, FileScanner{},
                                            *fixture.environment.registry, 2'592'000);
    // The uninstaller needs the same desktop folders and tool as the engine, or it could not tell
    // which Flatpaks are installed.
    uninstaller.desktop = *fixture.environment.desktop;
    std::vector<CleanupCandidate> leftovers = uninstaller.orphans({});
    // Exactly three: the folders of the installed Flatpak and of both AppImages are not taken for
    // leftovers.
    ASSERT_EQ(leftovers.size(), 3u);
    RemovalResult result = awaitResult(engine.remove(leftovers, RemovalMode::trash));
    EXPECT_EQ(result.trashed.size(), 3u);
    EXPECT_TRUE(result.skipped.empty()) << result.skipped.front().reason.code();
    for (const fs::path& folder : gone) {
        EXPECT_FALSE(fs::exists(folder)) << folder;
    }
    EXPECT_TRUE(fs::exists(fixture.home / ".var/app/org.example.Flat"))
        << "the installed Flatpak's data stays";
}

// The AppImage's own menu entry goes with it; an item the guard would refuse anyway is never ticked.
TEST(LiveEngineDesktopPrograms, AnAppImagesOwnMenuEntryGoesWithIt) {
    DesktopEngineHome fixture("0");
    const fs::path image = fixture.home / "Applications/Editor-1.2-x86_64.AppImage";
    const fs::path entry = fixture.userData / "applications/appimagekit_5e1f-Editor.desktop";
    // The Exec line holds the image's full path and so ties the entry to the image, while the
    // entry's Name differs from the image's.
    writeFile(entry, "[Desktop Entry]\nType=Application\nName=Text Editor\nExec=" + image.native() + " %U\n");
    fs::create_directories(fixture.home / ".config/editor");
    // A kept folder is still found as the program's data, which gives the test a candidate that
    // must carry a refusal.
    fixture.settings.setKeepPaths({(fixture.home / ".config/editor").native()});
    LiveEngine engine(fixture.settings, fixture.environment);

    std::optional<WrenbaseDirect::InstalledApp> editor;
    for (const auto& app : awaitResult(engine.installedApps())) {
        // Found by path, so the test does not depend on which name the list shows for a program
        // with a menu entry.
        if (app.url == image) {
            editor = app;
        }
    }
    ASSERT_TRUE(editor);
    const auto candidates = awaitResult(engine.uninstallCandidates(*editor));
    std::map<fs::path, CleanupCandidate> byURL;
    for (const auto& candidate : candidates) {
        byURL.emplace(candidate.url, candidate);
    }
    // Stops the test here if the entry is missing, because at() would throw on the next line.
    ASSERT_TRUE(byURL.contains(entry));
    EXPECT_TRUE(byURL.at(entry).preselected);
    EXPECT_FALSE(byURL.at(entry).refusal);
    ASSERT_TRUE(byURL.contains(fixture.home / ".config/editor"));
    EXPECT_FALSE(byURL.at(fixture.home / ".config/editor").preselected) << "kept: never ticked";
    EXPECT_EQ(byURL.at(fixture.home / ".config/editor").refusal, SkipReason::kept().code());

    // Passes the refused candidate too. The engine judges it again at removal, and it comes back
    // as the one skipped item.
    RemovalResult result = awaitResult(engine.remove(candidates, RemovalMode::trash));
    EXPECT_FALSE(fs::exists(entry)) << "the menu keeps no entry for a program in the Trash";
    EXPECT_FALSE(fs::exists(image));
    ASSERT_EQ(result.skipped.size(), 1u);
    EXPECT_EQ(result.skipped.front().candidate.url, fixture.home / ".config/editor");
}
