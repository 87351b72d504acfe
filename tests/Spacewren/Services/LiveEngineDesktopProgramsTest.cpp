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

template <typename T> T awaitResult(QFuture<T> future) {
    QElapsedTimer timer;
    timer.start();
    while (!future.isFinished() && timer.elapsed() < 120'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_TRUE(future.isFinished()) << "the engine's operation did not end";
    return future.result();
}

struct DesktopEngineHome {
    TempDir dir;
    fs::path home = dir / "home";
    fs::path userData = home / ".local/share";
    fs::path calls = dir / "flatpak.calls";
    AppSettings settings{Platform::UserDefaults(dir / "defaults/settings.json"),
                         [] { return std::vector<std::string>{}; }, [](const std::vector<std::string>&) {},
                         dir / "home"};
    LiveEngine::Environment environment;

    explicit DesktopEngineHome(const std::string& uninstallStatus) {
        fs::create_directories(home);
        environment.home = home;
        environment.volume = home;
        environment.applicationFolder = dir / "support";
        environment.registry = WrenbaseDirect::AppRegistry::inert();
        environment.appRoots = std::vector<fs::path>{};
        environment.idRoots = std::vector<fs::path>{};
        environment.tempRoots = std::vector<WrenbaseDirect::TempFilesFinder::Root>{};
        WrenbaseDirect::Uninstaller::Desktop desktop;
        desktop.dataFolders = {userData, dir / "usr/share"};
        desktop.appImageFolders = {home / "Applications"};
        desktop.systemFlatpakFolders = {dir / "var/flatpak/app"};
        desktop.flatpak =
            writeFakeTool(dir / "flatpak",
                          "echo \"$@\" >> '" + calls.native() +
                              "'\ncase \"$1\" in\nlist) printf 'org.example.Flat\\tFlat Notes\\tuser\\n' ;;\n"
                              "uninstall) [ " +
                              uninstallStatus + " = 0 ] && rm -rf '" + (userData / "flatpak/app").native() +
                              "'/\"$6\"; exit " + uninstallStatus + " ;;\nesac\n");
        environment.desktop = desktop;
        writeFileOfSize(userData / "flatpak/app/org.example.Flat/current/files/bin/flat", 5000);
        writeFileOfSize(home / ".var/app/org.example.Flat/data/notes", 3000);
        writeFileOfSize(home / "Applications/Editor-1.2-x86_64.AppImage", 7000);
        writeFileOfSize(home / ".cache/editor/cache", 100);
        // Programs and their settings live in ~/.local and ~/.config, which this protection keeps by default.
        settings.setDisabledProtections({"configs"});
    }

    // The app of that name, its candidates removed through the engine as the uninstaller page does.
    RemovalResult uninstall(LiveEngine& engine, const std::string& name) {
        for (const auto& app : awaitResult(engine.installedApps())) {
            if (app.name == name) {
                return awaitResult(
                    engine.remove(awaitResult(engine.uninstallCandidates(app)), RemovalMode::trash));
            }
        }
        ADD_FAILURE() << name << " is not listed";
        return {};
    }
};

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
    EXPECT_EQ(names(awaitResult(engine.installedApps())), (std::vector<std::string>{"Editor", "Flat Notes"}));

    RemovalResult image = fixture.uninstall(engine, "Editor");
    EXPECT_EQ(image.trashed.size(), 2u);
    EXPECT_TRUE(fs::exists(Platform::trashFolder(fixture.home) / "Editor-1.2-x86_64.AppImage"));
    EXPECT_FALSE(fs::exists(fixture.home / ".cache/editor"));

    RemovalResult flat = fixture.uninstall(engine, "Flat Notes");
    EXPECT_EQ(flat.trashed.size(), 2u);
    EXPECT_TRUE(flat.failed.empty());
    EXPECT_FALSE(fs::exists(fixture.userData / "flatpak/app/org.example.Flat"));
    EXPECT_TRUE(fs::exists(Platform::trashFolder(fixture.home) / "org.example.Flat"))
        << "its data goes to the Trash";
    EXPECT_NE(readFile(fixture.calls).find("uninstall --user --noninteractive -y -- org.example.Flat\n"),
              std::string::npos);

    auto history = awaitResult(engine.history(10));
    auto flatpakEntry = std::find_if(history.begin(), history.end(), [&](const DeletionLogEntry& entry) {
        return entry.path == (fixture.userData / "flatpak/app/org.example.Flat").native();
    });
    ASSERT_NE(flatpakEntry, history.end());
    EXPECT_EQ(flatpakEntry->status, LogStatus::deleted);
    EXPECT_EQ(names(awaitResult(engine.installedApps())), std::vector<std::string>{});
}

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
TEST(LiveEngineDesktopPrograms, TheSettingsFoldersProtectionKeepsAUsersFlatpak) {
    DesktopEngineHome fixture("0");
    fixture.settings.setDisabledProtections({});
    LiveEngine engine(fixture.settings, fixture.environment);
    RemovalResult flat = fixture.uninstall(engine, "Flat Notes");
    ASSERT_EQ(flat.skipped.size(), 1u);
    EXPECT_EQ(flat.skipped[0].candidate.url, fixture.userData / "flatpak/app/org.example.Flat");
    EXPECT_EQ(flat.skipped[0].reason, SkipReason::denylisted());
    EXPECT_EQ(readFile(fixture.calls).find("uninstall"), std::string::npos) << "the tool is not run";
    EXPECT_TRUE(fs::exists(fixture.userData / "flatpak/app/org.example.Flat"));
}
