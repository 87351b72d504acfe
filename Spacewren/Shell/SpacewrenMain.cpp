#include "Spacewren/Shell/SpacewrenMain.h"

#include "Spacewren/Design/ApplicationIcon.h"
#include "Spacewren/Design/FocusRing.h"
#include "Spacewren/Design/MenuKey.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Desktop/AppTranslations.h"
#include "Spacewren/Desktop/SingleInstance.h"
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Services/DuplicateSearch.h"
#include "Spacewren/Services/FirstFrame.h"
#include "Spacewren/Services/FolderMap.h"
#include "Spacewren/Services/WorkPool.h"
#include "Spacewren/Shell/DeferredIconStyle.h"
#include "Spacewren/Shell/FirstFrameWatch.h"
#include "Spacewren/Shell/MainWindow.h"
#include "Spacewren/Shell/QuitOnSignal.h"
#include "Spacewren/Shell/SpacewrenApp.h"
#include "Spacewren/Shell/StartupJob.h"

#include "Platform/ThreadPriority.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMenuBar>
#include <QPalette>
#include <QSaveFile>
#include <QStyleFactory>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace Spacewren {

namespace {

// How long a quit waits for the work still running in the application's pools.
constexpr std::chrono::milliseconds quitWait{2000};

// Marks the main thread's passes for the background threads that give way to it: from the first event it
// handles to the moment its event loop waits for the next (Qt's glib dispatcher says it is awake only after
// handling them).
class MainThreadPasses : public QObject {
  public:
    explicit MainThreadPasses(QCoreApplication& app) {
        app.installEventFilter(this);
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                [] { Platform::markMainThreadPass(false); });
    }
    ~MainThreadPasses() override { Platform::markMainThreadPass(false); }

  protected:
    bool eventFilter(QObject*, QEvent*) override {
        Platform::markMainThreadPass(true);
        return false;
    }
};

// The monotonic clock the scan's benchmark reads its passes by.
long long monotonicNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void applyDarkScheme(QApplication& app) {
    app.setStyle(new DeferredIconStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    QPalette palette;
    palette.setColor(QPalette::Window, Theme::window());
    palette.setColor(QPalette::WindowText, Theme::text());
    palette.setColor(QPalette::Base, Theme::card());
    palette.setColor(QPalette::AlternateBase, Theme::raised());
    palette.setColor(QPalette::Text, Theme::text());
    palette.setColor(QPalette::Button, Theme::raised());
    palette.setColor(QPalette::ButtonText, Theme::text());
    palette.setColor(QPalette::ToolTipBase, Theme::raised());
    palette.setColor(QPalette::ToolTipText, Theme::text());
    palette.setColor(QPalette::PlaceholderText, Theme::textTertiary());
    palette.setColor(QPalette::Highlight, hexColor(0x4F8FE8));
    palette.setColor(QPalette::HighlightedText, Theme::text());
    palette.setColor(QPalette::Disabled, QPalette::Text, Theme::textTertiary());
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, Theme::textTertiary());
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Theme::textTertiary());
    app.setPalette(palette);
}

// Fills the font database beside the start-up that follows, in the task pool, while the main thread builds
// the model: fontconfig reads its configuration and lists the fonts there, and the window's first texts find
// the fonts ready. The database is shared by all threads and belongs to the application object, which the
// job never outlives. At the main thread's priority, not in the background: the main thread waits for the
// database it fills.
StartupJob prepareFonts() {
    return StartupJob(taskPool(), [] {
        (void)QFontDatabase::families();
        (void)QFontMetricsF(QGuiApplication::font()).height();
    });
}

// The window content's size for a screenshot, from SPACEWREN_SCREENSHOT_SIZE ("1020x700"); absent when the
// variable is unset or not two positive numbers.
std::optional<QSize> screenshotSize() {
    const QStringList parts = qEnvironmentVariable("SPACEWREN_SCREENSHOT_SIZE").split(QLatin1Char('x'));
    if (parts.size() != 2) {
        return std::nullopt;
    }
    bool widthRead = false;
    bool heightRead = false;
    const int width = parts[0].toInt(&widthRead);
    const int height = parts[1].toInt(&heightRead);
    if (!widthRead || !heightRead || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    return QSize(width, height);
}

// Whether the shown page has what it fetches on its own: the Folders page its open folder listed and
// measured, the Duplicates page the sets of its search.
bool pageSettled(AppModel& model) {
    if (model.onboarding()) {
        return true;
    }
    if (model.section() == AppSection::folders) {
        const FolderMap& map = model.folderMap();
        return map.sortedChildren(map.current()).has_value() && map.measuring().empty() &&
               map.openMeasuring().empty();
    }
    if (model.section() == AppSection::duplicates) {
        const DuplicateSearch& search = model.duplicates();
        return !search.isSearching() && search.groups().has_value();
    }
    return true;
}

// Writes the main window to `path` once the first scan has ended and a requested page is open and settled,
// then quits.
// With a size asked for, the window's content takes that size from the moment the window exists.
void screenshotWhenSettled(SpacewrenApp& application, const QString& path, std::optional<QSize> size) {
    // Only the demo's page task is waited for: a live launch opens its page at once.
    auto pageOpened = std::make_shared<bool>(!application.arguments().demo || !application.arguments().page);
    QObject::connect(&application, &SpacewrenApp::requestedPageOpened, &application,
                     [pageOpened] { *pageOpened = true; });
    auto* poll = new QTimer(&application);
    QObject::connect(poll, &QTimer::timeout, &application, [&application, path, pageOpened, poll, size] {
        if (MainWindow* window = application.mainWindow(); window && size) {
            // The menu bar comes on top of the content, as at the default size.
            const QSize wanted = *size + QSize(0, window->menuBar()->sizeHint().height());
            if (window->size() != wanted) {
                window->resize(wanted);
            }
        }
        AppModel& model = application.model();
        const bool scanned = model.onboarding() || (model.hasScanned() && !model.isScanning());
        if (!scanned || !*pageOpened || model.isWorking() || !pageSettled(model)) {
            return;
        }
        poll->stop();
        // Time for the page's dissolve and its own entrance to finish.
        QTimer::singleShot(1500, &application, [&application, path] {
            // Written whole or not at all: whoever waits for the file never reads half of it.
            QSaveFile file(path);
            const bool saved = application.mainWindow() && file.open(QIODevice::WriteOnly) &&
                               application.mainWindow()->grab().save(&file, "PNG") && file.commit();
            if (!saved) {
                std::fprintf(stderr, "spacewren: cannot write %s\n", qPrintable(path));
            }
            QCoreApplication::exit(saved ? 0 : 1);
        });
    });
    poll->start(100);
}

} // namespace

int runSpacewren(int argc, char** argv, StartupServices services,
                 const std::function<void(SpacewrenApp&)>& started) {
    // Before the toolkit starts: on X11 it takes the startup id for its own first window, and a launch that
    // hands over has none, so the running application must get it.
    const QVariantMap launchData = SingleInstance::launchPlatformData();
    // Before any other thread is made: the toolkit's fill threads inherit the main thread's slices.
    Platform::shortenCurrentThreadSlices();
    QApplication app(argc, argv);
    const MainThreadPasses passes(app);
    keepGlobalPoolForFills();
    // Made after the application object, so it ends before that goes.
    const StartupJob fonts = prepareFonts();
    installTranslations(app);
    QApplication::setApplicationName(QStringLiteral("Spacewren"));
    QApplication::setDesktopFileName(QString::fromLatin1(SingleInstance::busName));
    applyDarkScheme(app);
    FocusRing::install();
    MenuKey::install();
    QuitOnSignal quitOnSignal;

    QApplication::setWindowIcon(applicationIcon());
    const LaunchArguments arguments = LaunchArguments::parse(QCoreApplication::arguments());
    const QString screenshot = qEnvironmentVariable("SPACEWREN_SCREENSHOT");

    // One application per user: a second launch hands its page to the first and stops. The demo and the
    // screenshot runs are showcases that may run side by side.
    SingleInstance instance(QDBusConnection::sessionBus(), SingleInstance::defaultRuntimeFolder());
    QObject::connect(&instance, &SingleInstance::waiting, [] {
        std::fprintf(stderr,
                     "spacewren: another Spacewren holds the lock but does not answer (it may be ending); "
                     "waiting up to %lld seconds for it to end\n",
                     static_cast<long long>(SingleInstance::lockWait.count()));
        std::fflush(stderr);
    });
    if (!arguments.demo && screenshot.isEmpty()) {
        switch (instance.claim(arguments.page.value_or(QString()), launchData)) {
        case SingleInstance::Claim::first:
            break;
        case SingleInstance::Claim::handedOver:
            return 0;
        case SingleInstance::Claim::failed:
            std::fprintf(
                stderr,
                "spacewren: another Spacewren is running but does not answer, and did not end within "
                "%lld seconds\n",
                static_cast<long long>(SingleInstance::lockWait.count()));
            return 1;
        case SingleInstance::Claim::refused:
            std::fprintf(stderr, "spacewren: the single-instance lock in %s is a link; refusing to use it\n",
                         qPrintable(SingleInstance::defaultRuntimeFolder()));
            return 1;
        }
    }

    int status = 0;
    {
        SpacewrenApp application(arguments, std::move(services));
        QObject::connect(&instance, &SingleInstance::activated, &application,
                         &SpacewrenApp::openRequestedWindow);
        application.showScenes();
        // The application decides on each close whether to go on (SpacewrenApp::mainWindowClosed).
        QApplication::setQuitOnLastWindowClosed(false);

        // The start-up benchmark times a launch up to the first frame on the screen, as it times a bare
        // window's.
        if (qEnvironmentVariableIsSet("SPACEWREN_BENCH_FIRST_FRAME") && application.mainWindow()) {
            watchFirstFrame(application.mainWindow(), [] {
                waitForWindowSystem();
                std::fflush(nullptr);
                std::_Exit(0);
            });
        }
        // The scan's benchmark times the main thread's passes up to the Overview filled by the first scan,
        // and tells them apart by when the window's first frame was drawn (and the scan set off).
        if (qEnvironmentVariableIsSet("SPACEWREN_BENCH_FILLED_OVERVIEW")) {
            FirstFrame::whenDrawn(
                [] { std::fprintf(stderr, "bench: first frame %lld\n", monotonicNanoseconds()); });
            AppModel& model = application.model();
            QObject::connect(&model, &AppModel::isScanningChanged, &model, [&model] {
                if (!model.isScanning() && model.hasScanned()) {
                    std::fprintf(stderr, "bench: scan ended %lld\n", monotonicNanoseconds());
                    // What the end of the scan starts and the Overview's frame come within a moment.
                    QTimer::singleShot(250, [] {
                        std::fflush(nullptr);
                        std::_Exit(0);
                    });
                }
            });
        }
        if (!screenshot.isEmpty()) {
            screenshotWhenSettled(application, screenshot, screenshotSize());
        }
        if (started) {
            started(application);
        }
        status = QApplication::exec();
        // From here on a later launch waits for the lock rather than handing over to a process that ends.
        instance.release();
    }
    // The application went with its scan and its other work told to stop. What still runs in the pools ends
    // before the lock goes with `instance`, so a later launch starts after it; but only for a while: a thread
    // slow to reach its stop (a listing held by an unanswering mount, a walker that gets little of the cores
    // beside busy programs) would keep the process and the lock. The process then ends without it, and the
    // lock goes with the process.
    QElapsedTimer waited;
    waited.start();
    const bool done =
        taskPool().waitForDone(static_cast<int>(quitWait.count())) &&
        workPool().waitForDone(static_cast<int>(std::max<qint64>(quitWait.count() - waited.elapsed(), 0)));
    if (!done) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

} // namespace Spacewren
