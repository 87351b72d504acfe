#pragma once

#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Services/FolderSource.h"
#include "Spacewren/Shell/LaunchArguments.h"
#include "Spacewren/Shell/MainWindow.h"

#include "Platform/UserDefaults.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace Spacewren {

class MenuBarExtra;
class QuitAfterWork;
class SoftwareUpdater;
class TrayPresence;

// What start-up takes from the system. Every member left empty gets the real one; tests replace them.
struct StartupServices {
    // The demo's own settings suite; absent when it cannot be made.
    std::function<std::optional<Platform::UserDefaults>()> demoSuite;
    // The application's settings.
    std::function<Platform::UserDefaults()> standardDefaults;
    // The application's folder, created on first use; "keep.json" lives there.
    std::function<std::filesystem::path()> applicationFolder;
    std::function<std::unique_ptr<DiskEngine>(AppSettings&)> makeLiveEngine;
    std::function<std::unique_ptr<DiskEngine>()> makeDemoEngine;
    std::function<std::shared_ptr<const FolderSource>(const std::filesystem::path& home)>
        makeDemoFolderSource;
    std::function<bool()> hasFullDiskAccess;
    // Starts the software updater; what it finds is told as a notification (none for a null updater).
    std::function<SoftwareUpdater*()> startUpdater;
    // Follows the desktop's tray (the session bus's StatusNotifierWatcher, else the toolkit's tray).
    std::function<std::unique_ptr<TrayPresence>()> makeTrayPresence;
    // Whether the desktop shows tray icons when the window closes; by default the tray presence's answer.
    std::function<bool()> hasSystemTray;
    // Ends the application.
    std::function<void()> quit;
    std::function<Wrenbase::Date()> now;
    // The real home folder.
    std::optional<std::filesystem::path> home;
    // Passed on to the model; its access probe, demo flag and folders are filled in by start-up.
    AppModel::Hooks modelHooks;
    // The waits of the demo's scripted tasks.
    std::chrono::milliseconds demoTaskDelay{4500};
    std::chrono::milliseconds autoplayTrashDelay{3000};
};

// Which onboarding a live launch shows: the whole flow until it has been finished once; none with Full Disk
// Access (a stored decline is then forgotten); else the access step alone when the last decline is more than
// three days old or was never made. `defaults` holds the decline record.
std::optional<Onboarding> initialOnboarding(const AppSettings& settings, Platform::UserDefaults defaults,
                                            const std::function<bool()>& hasFullDiskAccess,
                                            Wrenbase::Date now);

// The application: the settings, the engine and the one model, built in the order start-up needs, then the
// main window and the tray icon over that model.
class SpacewrenApp : public QObject {
    Q_OBJECT

  public:
    // The settings suite of demo mode, beside the application's own.
    static constexpr std::string_view demoSuiteName = "app.spacewren.Spacewren.demo";
    static constexpr std::chrono::seconds askAgainAfter{259'200};

    explicit SpacewrenApp(LaunchArguments arguments, StartupServices services = {},
                          QObject* parent = nullptr);
    ~SpacewrenApp() override;

    const LaunchArguments& arguments() const { return arguments_; }
    AppSettings& settings() const { return *settings_; }
    DiskEngine& engine() const { return *engine_; }
    AppModel& model() const { return *model_; }
    const Platform::UserDefaults& defaults() const { return *defaults_; }

    // Builds the main window (shown) and the tray icon.
    void showScenes();
    MainWindow* mainWindow() const { return mainWindow_; }
    MenuBarExtra* menuBarExtra() const { return menuBarExtra_.get(); }
    TrayPresence* trayPresence() const { return trayPresence_.get(); }
    // Holds a quit back while a cleanup runs.
    QuitAfterWork& quitAfterWork() const { return *quitAfterWork_; }

    // Brings the main window forward, opening it when closed, on `section` when given; a quit that waits for
    // a cleanup to end is called off.
    void openMainWindow(std::optional<AppSection> section);
    // The same for a page named by another launch or the desktop: a section's case name, else none. The
    // activation's platform data ("activation-token", "desktop-startup-id") go on to the window, so that the
    // desktop raises and focuses it.
    void openRequestedWindow(const QString& page, const QVariantMap& platformData = {});
    // Hands an activation's token to the platform for the window's next activation.
    static void useActivationToken(const QVariantMap& platformData);

    // The section a notification is about, by its identifier.
    static std::optional<AppSection> sectionForNotification(const QString& identifier);

    // The demo's scripted tasks. Each waits, then acts on the model; neither reports anything.
    void runAutoplay();
    void openRequestedPage(const QString& name);

  signals:
    // A page task has done its work (tests and the screenshot run wait on it).
    void requestedPageOpened();

  private:
    // Starts the duplicate search asked for by "--page=duplicates" so that the first scan cannot undo it.
    void searchDuplicatesPastTheFirstScan();
    void startDemo();
    void startLive();
    void makeModel(FolderMap* folderMap);
    void mainWindowClosed();

    LaunchArguments arguments_;
    StartupServices services_;
    std::filesystem::path home_;
    std::filesystem::path applicationFolder_;
    std::optional<Platform::UserDefaults> defaults_;
    std::unique_ptr<AppSettings> settings_;
    std::unique_ptr<DiskEngine> engine_;
    std::unique_ptr<FolderMap> folderMap_;
    std::unique_ptr<AppModel> model_;
    QPointer<MainWindow> mainWindow_;
    std::unique_ptr<TrayPresence> trayPresence_;
    std::unique_ptr<MenuBarExtra> menuBarExtra_;
    std::shared_ptr<NotificationCenter> notificationCenter_;
    std::unique_ptr<QuitAfterWork> quitAfterWork_;
};

} // namespace Spacewren
