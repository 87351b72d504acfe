#include "Spacewren/Shell/SpacewrenApp.h"

#include "Spacewren/Demo/DemoEngine.h"
#include "Spacewren/Demo/DemoFolderSource.h"
#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/PrivacySettings.h"
#include "Spacewren/Desktop/DBusNotificationCenter.h"
#include "Spacewren/Desktop/StartupNotification.h"
#include "Spacewren/Desktop/TrayPresence.h"
#include "Spacewren/Desktop/Workspace.h"
#include "Spacewren/Onboarding/FullDiskAccess.h"
#include "Spacewren/Pages/SettingsPage.h"
#include "Spacewren/Services/BackgroundDuty.h"
#include "Spacewren/Services/DuplicateSearch.h"
#include "Spacewren/Services/LiveEngine.h"
#include "Spacewren/Services/SettingsTable.h"
#include "Spacewren/Shell/MainView.h"
#include "Spacewren/Shell/MainWindow.h"
#include "Spacewren/Shell/MenuBarExtra.h"
#include "Spacewren/Shell/QuitAfterWork.h"
#include "Spacewren/Updates/SoftwareUpdater.h"

#include "Wrenbase/Removal/KeepList.h"
#include "Wrenbase/Scan/RealHome.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace Spacewren {

namespace fs = std::filesystem;

namespace {

// 1 January 2001, 00:00 UTC, in seconds since 1970.
constexpr double referenceDate = 978'307'200;

StartupServices completed(StartupServices services) {
    if (!services.demoSuite) {
        services.demoSuite = [] { return Platform::UserDefaults::suite(SpacewrenApp::demoSuiteName); };
    }
    if (!services.standardDefaults) {
        services.standardDefaults = [] { return Platform::UserDefaults::standard(); };
    }
    if (!services.applicationFolder) {
        services.applicationFolder = [] { return applicationSupportDirectory(); };
    }
    if (!services.makeLiveEngine) {
        services.makeLiveEngine = [](AppSettings& settings) {
            return std::make_unique<LiveEngine>(settings);
        };
    }
    if (!services.makeDemoEngine) {
        services.makeDemoEngine = [] { return std::make_unique<DemoEngine>(); };
    }
    if (!services.makeDemoFolderSource) {
        services.makeDemoFolderSource = [](const fs::path& home) {
            return std::make_shared<DemoFolderSource>(home);
        };
    }
    if (!services.hasFullDiskAccess) {
        services.hasFullDiskAccess = [] { return hasFullDiskAccess(); };
    }
    if (!services.startUpdater) {
        services.startUpdater = [] { return &SoftwareUpdater::shared(); };
    }
    if (!services.makeTrayPresence) {
        services.makeTrayPresence = [] {
            return std::make_unique<TrayPresence>(QDBusConnection::sessionBus(),
                                                  TrayPresence::defaultToolkitTray());
        };
    }
    if (!services.quit) {
        services.quit = [] { QCoreApplication::quit(); };
    }
    if (!services.now) {
        services.now = [] { return std::chrono::system_clock::now(); };
    }
    if (!services.home) {
        services.home = Wrenbase::RealHome::url();
    }
    return services;
}

// Runs `action` on the main thread after `wait` on the monotonic clock.
void after(std::chrono::milliseconds wait, QObject* context, std::function<void()> action) {
    QTimer::singleShot(wait, Qt::PreciseTimer, context, std::move(action));
}

} // namespace

std::optional<Onboarding> initialOnboarding(const AppSettings& settings, Platform::UserDefaults defaults,
                                            const std::function<bool()>& hasFullDiskAccess,
                                            Wrenbase::Date now) {
    if (!settings.onboardingCompleted()) {
        return Onboarding::full;
    }
    if (hasFullDiskAccess()) {
        defaults.remove(Settings::fullDiskAccessDeclinedAt.key);
        return std::nullopt;
    }
    const double declinedAt = defaults.real(Settings::fullDiskAccessDeclinedAt.key)
                                  .value_or(Settings::fullDiskAccessDeclinedAt.fallback);
    const double seconds = std::chrono::duration<double>(now.time_since_epoch()).count() - referenceDate;
    if (seconds - declinedAt > static_cast<double>(SpacewrenApp::askAgainAfter.count())) {
        return Onboarding::accessOnly;
    }
    return std::nullopt;
}

SpacewrenApp::SpacewrenApp(LaunchArguments arguments, StartupServices services, QObject* parent)
    : QObject(parent), arguments_(std::move(arguments)), services_(completed(std::move(services))),
      home_(*services_.home) {
    sendNameChangesWithTheirName();
    if (arguments_.demo) {
        startDemo();
    } else {
        startLive();
    }
}

SpacewrenApp::~SpacewrenApp() {
    // The views go before the model they read, the model before its engine and settings.
    quitAfterWork_.reset();
    menuBarExtra_.reset();
    trayPresence_.reset();
    delete mainWindow_;
    model_.reset();
    folderMap_.reset();
    engine_.reset();
    settings_.reset();
}

void SpacewrenApp::startDemo() {
    // Without a suite of its own the demo keeps its settings in memory: it must never write into the user's
    // settings, least of all remove their lifetime total.
    defaults_ = services_.demoSuite();
    if (!defaults_) {
        defaults_ = Platform::UserDefaults::inMemory();
    }
    defaults_->remove(Settings::freedTotal.key);
    settings_ = std::make_unique<AppSettings>(
        *defaults_, [] { return std::vector<std::string>{}; }, [](const std::vector<std::string>&) {}, home_);
    engine_ = services_.makeDemoEngine();
    folderMap_ = std::make_unique<FolderMap>(home_, services_.makeDemoFolderSource(home_), std::nullopt,
                                             DemoFolderSource::demoBaseline(home_));
    makeModel(folderMap_.get());

    if (arguments_.onboarding) {
        model_->setOnboarding(Onboarding::full);
    }
    if (arguments_.autoplay) {
        runAutoplay();
    }
    if (arguments_.page) {
        openRequestedPage(*arguments_.page);
    }
}

void SpacewrenApp::startLive() {
    applicationFolder_ = services_.applicationFolder();
    const Wrenbase::KeepList keepList(applicationFolder_ / "keep.json");
    defaults_ = services_.standardDefaults();
    settings_ = std::make_unique<AppSettings>(
        *defaults_, [keepList] { return keepList.load(); },
        [keepList](const std::vector<std::string>& paths) { keepList.save(paths); }, home_);
    // The unreadable-list notice names the copy only where it exists.
    settings_->setKeepListBackup(keepList.brokenURL());
    engine_ = services_.makeLiveEngine(*settings_);
    makeModel(nullptr);
    model_->setOnboarding(
        initialOnboarding(*settings_, *defaults_, services_.hasFullDiskAccess, services_.now()));
    // A launcher or script that names a page opens on it, as a later launch does with a running application.
    if (arguments_.page) {
        if (const auto section = appSectionFromRaw(arguments_.page->toStdString())) {
            model_->select(*section);
        }
    }
    // A newer version, and its verified download, are told as a notification that opens the settings.
    SoftwareUpdater* updater = services_.startUpdater();
    if (updater == nullptr) {
        return;
    }
    connect(updater, &SoftwareUpdater::updateFound, this, [this](const QString& version) {
        notificationCenter_->deliver("update", tr("Spacewren %1 is available").arg(version),
                                     tr("Open Spacewren to get it."));
    });
    connect(updater, &SoftwareUpdater::updateDownloaded, this,
            [this](const QString& version, const QString& file) {
                //: The body of the notification of a verified update; the placeholder is the name it was
                //: saved as
                notificationCenter_->deliver(
                    "update", tr("Spacewren %1 is downloaded").arg(version),
                    tr("It is in your Downloads folder as “%1”, checked against the update feed.")
                        .arg(QFileInfo(file).fileName()));
            });
}

void SpacewrenApp::makeModel(FolderMap* folderMap) {
    AppModel::Hooks hooks = services_.modelHooks;
    hooks.isDemo = arguments_.demo;
    hooks.hasFullDiskAccess = services_.hasFullDiskAccess;
    hooks.home = home_;
    hooks.now = services_.now;
    if (!hooks.openPrivacySettings) {
        hooks.openPrivacySettings = [](const QString& list) {
            openPrivacySettings(list == QLatin1String("Automation"));
        };
    }
    if (!hooks.openURL) {
        hooks.openURL = [](const QUrl& url) { Workspace::shared().openURL(url); };
    }
    if (!hooks.applicationSupportDirectory && !arguments_.demo) {
        hooks.applicationSupportDirectory = applicationFolder_;
    }
    if (!hooks.notificationCenter) {
        hooks.notificationCenter = std::make_shared<DBusNotificationCenter>();
    }
    notificationCenter_ = hooks.notificationCenter;
    connect(notificationCenter_.get(), &NotificationCenter::activated, this,
            [this](const QString& identifier) {
                openMainWindow(sectionForNotification(identifier));
                // The update's notification is about one row of the settings: it is brought into view.
                if (identifier == QLatin1String("update") && mainWindow_) {
                    if (auto* page = qobject_cast<SettingsPage*>(mainWindow_->mainView().page())) {
                        page->showUpdates();
                    }
                }
            });
    model_ = std::make_unique<AppModel>(*engine_, *settings_, folderMap, std::move(hooks));
    quitAfterWork_ = std::make_unique<QuitAfterWork>(
        *model_,
        [this] {
            if (mainWindow_) {
                mainWindow_->hide();
            }
            if (menuBarExtra_) {
                menuBarExtra_->hidePanel();
            }
        },
        [this] { services_.quit(); });
}

std::optional<AppSection> SpacewrenApp::sectionForNotification(const QString& identifier) {
    if (identifier == QLatin1String("low-space")) {
        return AppSection::overview;
    }
    // "Open Spacewren to see what is growing": the folders show each one's growth.
    if (identifier == QLatin1String("fill-rate")) {
        return AppSection::folders;
    }
    if (identifier == QLatin1String("update")) {
        return AppSection::settings;
    }
    return std::nullopt;
}

void SpacewrenApp::runAutoplay() {
    after(services_.demoTaskDelay, this, [this] {
        model_->performSuggestion();
        after(services_.autoplayTrashDelay, this, [this] { model_->emptyTrash(true); });
    });
}

void SpacewrenApp::openRequestedPage(const QString& name) {
    after(services_.demoTaskDelay, this, [this, name] {
        if (name == QLatin1String("cleanup")) {
            QTimer::singleShot(0, this,
                               [this] { model_->clearCaches(model_->quickCleanCandidates(), true); });
        }
        if (const auto section = appSectionFromRaw(name.toStdString())) {
            model_->select(*section);
        }
        // Once the page is in place: its entrance hides it for a moment, and a page that is hidden cancels
        // its search.
        if (name == QLatin1String("duplicates")) {
            searchDuplicatesPastTheFirstScan();
        }
        emit requestedPageOpened();
    });
}

void SpacewrenApp::searchDuplicatesPastTheFirstScan() {
    if (!model_->isScanning()) {
        model_->duplicates().start(model_->engine());
    }
    // A scan resets the search: on a slow machine the first scan may start after it, so the search runs
    // (again) once that scan is through, unless it already has results.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(model_.get(), &AppModel::isScanningChanged, this, [this, connection] {
        if (model_->isScanning()) {
            return;
        }
        disconnect(*connection);
        DuplicateSearch& search = model_->duplicates();
        if (!search.isSearching() && !search.groups()) {
            search.start(model_->engine());
        }
    });
}

void SpacewrenApp::showScenes() {
    if (!mainWindow_) {
        mainWindow_ = new MainWindow(*model_, arguments_);
        connect(mainWindow_, &MainWindow::closed, this, &SpacewrenApp::mainWindowClosed);
    }
    if (!trayPresence_) {
        trayPresence_ = services_.makeTrayPresence();
        // A tray that goes while the window is closed would leave nothing to bring Spacewren back from.
        connect(trayPresence_.get(), &TrayPresence::availabilityChanged, this, [this](bool available) {
            if (!available && (!mainWindow_ || !mainWindow_->isVisible())) {
                mainWindowClosed();
            }
        });
    }
    if (!menuBarExtra_) {
        menuBarExtra_ = std::make_unique<MenuBarExtra>(
            *model_, [this](std::optional<AppSection> section) { openMainWindow(section); }, *trayPresence_);
    }
    mainWindow_->show();
}

void SpacewrenApp::openMainWindow(std::optional<AppSection> section) {
    quitAfterWork_->cancel();
    if (section) {
        model_->select(*section);
    }
    if (!mainWindow_) {
        mainWindow_ = new MainWindow(*model_, arguments_);
        connect(mainWindow_, &MainWindow::closed, this, &SpacewrenApp::mainWindowClosed);
    }
    mainWindow_->showNormal();
    mainWindow_->raise();
    mainWindow_->activateWindow();
}

void SpacewrenApp::openRequestedWindow(const QString& page, const QVariantMap& platformData) {
    useActivationToken(platformData);
    openMainWindow(appSectionFromRaw(page.toStdString()));
}

void SpacewrenApp::useActivationToken(const QVariantMap& platformData) {
    // A token is a short printable text; anything else from the bus is not one.
    const auto token = [&platformData](const char* key) {
        const QString value = platformData.value(QLatin1String(key)).toString();
        const bool plain = value.size() <= 512 && std::all_of(value.begin(), value.end(), [](QChar c) {
                               return c.unicode() > 0x20 && c.unicode() < 0x7f;
                           });
        return plain ? value.toLatin1() : QByteArray();
    };
    // The platform plugins read these when the window is next shown or activated: the Wayland plugin
    // hands the activation token to the compositor, so the desktop lets the window come forward.
    if (const QByteArray activation = token("activation-token"); !activation.isEmpty()) {
        qputenv("XDG_ACTIVATION_TOKEN", activation);
    }
    if (const QByteArray startup = token("desktop-startup-id"); !startup.isEmpty()) {
        qputenv("DESKTOP_STARTUP_ID", startup);
        // The launch that handed over shows no window: its startup notification ends here, with this one.
        StartupNotification::complete(startup);
    }
}

// With a tray icon the closed window comes back from there. Without one the application stays only for a
// background duty; a relaunch, the launcher or a notification then brings the window back. The tray is the
// one there at this moment: a panel may have come or gone since start-up.
void SpacewrenApp::mainWindowClosed() {
    const bool tray =
        services_.hasSystemTray ? services_.hasSystemTray() : trayPresence_ && trayPresence_->isAvailable();
    if (!tray && !hasBackgroundDuty(*settings_)) {
        services_.quit();
    }
}

} // namespace Spacewren
