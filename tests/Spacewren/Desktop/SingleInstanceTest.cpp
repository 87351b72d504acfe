// One application per user, the way back to it without a tray, and notifications that open it.
#include "Spacewren/Desktop/SingleInstance.h"
#include "Spacewren/Demo/DemoEngine.h"
#include "Spacewren/Demo/DemoFolderSource.h"
#include "Spacewren/Desktop/DBusNotificationCenter.h"
#include "Spacewren/Pages/SettingsPage.h"
#include "Spacewren/Pages/UpdateSettings.h"
#include "Spacewren/Shell/MainView.h"
#include "Spacewren/Shell/SpacewrenApp.h"

#include "Support/App/PrivateBus.h"
#include "Support/App/RecordingNotificationCenter.h"
#include "Support/App/VirtualDisplay.h"
#include "Support/TempDir.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Spacewren;

namespace {

// A path set at build time wins; otherwise the executable is looked for in the folder next to the
// one this test program runs from.
QString spacewrenExecutable() {
#ifdef SPACEWREN_EXECUTABLE
    return QStringLiteral(SPACEWREN_EXECUTABLE);
#else
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Spacewren/spacewren");
#endif
}

// A second launch of the real executable, on `bus` (none: an address nothing listens on), with its own
// runtime folder and settings.
struct SecondLaunch {
    QProcess process;

    // Only starts the process and returns. The launch then needs this thread's event loop for its
    // hand-over, so a test goes on with finished() or another wait that runs the loop.
    SecondLaunch(const TestSupport::TempDir& dir, const QString& bus, const QStringList& arguments,
                 const std::map<QString, QString>& extra = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The tests may themselves run on a desktop that set these. Removed here, they reach the
        // launch only when a test passes them in `extra`.
        env.remove("XDG_ACTIVATION_TOKEN");
        env.remove("DESKTOP_STARTUP_ID");
        // The socket "no-bus" is never made in the folder, so connecting to it fails and the
        // launch has to do without a bus.
        env.insert("DBUS_SESSION_BUS_ADDRESS",
                   bus.isEmpty() ? "unix:path=" + QString::fromStdString((dir / "no-bus").string()) : bus);
        // The folder in which launches without a bus meet. A SingleInstance made in the test finds
        // them only when it is given the same folder.
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(dir.path().string()));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString((dir / "config").string()));
        env.insert("XDG_DATA_HOME", QString::fromStdString((dir / "data").string()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // A leak report at exit would change the exit code, which the tests compare with 0.
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        env.remove("SPACEWREN_SCREENSHOT");
        // Applied last, so an entry here replaces a default from above, such as "xcb" for the
        // platform "offscreen".
        for (const auto& [name, value] : extra) {
            env.insert(name, value);
        }
        process.setProcessEnvironment(env);
        process.start(spacewrenExecutable(), arguments);
    }

    // Runs the event loop meanwhile: the first instance answers from this thread.
    bool finished() {
        // The three minutes are only an upper limit; the wait ends as soon as the process has.
        return QTest::qWaitFor([this] { return process.state() == QProcess::NotRunning; }, 180'000);
    }
};

class SingleInstanceHandover : public testing::Test {
  protected:
    TestSupport::TempDir dir;

    // A second launch over `busAddress` (none: the socket) hands its page, activation token and startup id to
    // `first`, and exits 0.
    void expectLaunchDataHandedOver(SingleInstance& first, const QString& busAddress) {
        // Set up before the launch, since a spy records only what is emitted after it was made.
        // Each record holds the page first and the platform data second.
        QSignalSpy activated(&first, &SingleInstance::activated);
        SecondLaunch second(dir, busAddress, {"--page=trash"},
                            {{"XDG_ACTIVATION_TOKEN", "token-7"}, {"DESKTOP_STARTUP_ID", "launcher_TIME42"}});
        ASSERT_TRUE(second.finished());
        EXPECT_EQ(second.process.exitCode(), 0) << second.process.readAllStandardError().toStdString();
        ASSERT_EQ(activated.size(), 1);
        EXPECT_EQ(activated[0][0].toString(), "trash");
        // The keys are those of the desktop's Application interface, not the names of the
        // environment variables the values came from.
        const QVariantMap platformData = activated[0][1].toMap();
        EXPECT_EQ(platformData.value("activation-token").toString(), "token-7");
        EXPECT_EQ(platformData.value("desktop-startup-id").toString(), "launcher_TIME42");
    }
};

TEST_F(SingleInstanceHandover, ASecondLaunchHandsItsPageToTheFirstOverTheBusAndExitsZero) {
    TestSupport::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    // The empty runtime folder leaves the bus as the only meeting point, so the hand-over below
    // cannot have come through the socket.
    SingleInstance first(QDBusConnection::connectToBus(bus.address(), "first"), QString());
    ASSERT_EQ(first.claim(QString()), SingleInstance::Claim::first);
    QSignalSpy activated(&first, &SingleInstance::activated);

    // The second launch names no page, and an empty page must still arrive as an activation.
    for (const auto& [arguments, page] :
         std::vector<std::pair<QStringList, QString>>{{{"--page=largeFiles"}, "largeFiles"}, {{}, ""}}) {
        SecondLaunch second(dir, bus.address(), arguments);
        ASSERT_TRUE(second.finished());
        EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.process.exitCode(), 0) << second.process.readAllStandardError().toStdString();
        ASSERT_FALSE(activated.isEmpty());
        // Taking the record out leaves the spy empty, so the next round cannot pass on the
        // activation of this one.
        EXPECT_EQ(activated.takeFirst().at(0).toString(), page);
    }
    // Qt keeps connections by name for the whole process. Without this, the next test asking for
    // "first" would get this connection, to a bus that is gone, whatever address it passes.
    QDBusConnection::disconnectFromBus("first");
}

TEST_F(SingleInstanceHandover, ASecondLaunchPassesItsActivationTokenOnToTheWindow) {
    TestSupport::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    SingleInstance first(QDBusConnection::connectToBus(bus.address(), "first"), QString());
    ASSERT_EQ(first.claim(QString()), SingleInstance::Claim::first);
    // With a bus address the launch data travel over the bus.
    expectLaunchDataHandedOver(first, bus.address());
    QDBusConnection::disconnectFromBus("first");
}

TEST_F(SingleInstanceHandover, OnX11TheStartupIdIsHandedOverBeforeTheToolkitTakesIt) {
    TestSupport::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    TestSupport::VirtualDisplay display;
    if (display.name().isEmpty()) {
        // The display is a tool that the machine may lack, so its absence skips the test, while a
        // missing bus fails it.
        GTEST_SKIP() << "no X display (Xvfb) to run on";
    }
    SingleInstance first(QDBusConnection::connectToBus(bus.address(), "first"), QString());
    ASSERT_EQ(first.claim(QString()), SingleInstance::Claim::first);
    QSignalSpy activated(&first, &SingleInstance::activated);

    // Qt's xcb plugin reads the startup id and removes it from the environment when the
    // application object is made. The launch therefore has to take its copy earlier, or the map
    // would arrive without "desktop-startup-id". The platform given here replaces the offscreen
    // one, under which nothing would take the id.
    SecondLaunch second(
        dir, bus.address(), {},
        {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", display.name()}, {"DESKTOP_STARTUP_ID", "launcher_TIME42"}});
    ASSERT_TRUE(second.finished());
    EXPECT_EQ(second.process.exitCode(), 0) << second.process.readAllStandardError().toStdString();
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated[0][1].toMap().value("desktop-startup-id").toString(), "launcher_TIME42");
    QDBusConnection::disconnectFromBus("first");
}

TEST_F(SingleInstanceHandover, OnX11TheRunningApplicationEndsTheLaunchersStartupNotification) {
    TestSupport::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    TestSupport::VirtualDisplay display;
    const QString xev = QStandardPaths::findExecutable("xev");
    if (display.name().isEmpty() || xev.isEmpty()) {
        GTEST_SKIP() << "no X display (Xvfb) or no xev to watch it";
    }
    // What the desktop's launcher would see: the messages sent to the root window.
    QProcess watcher;
    // Startup messages are sent to the root window under the property event mask, so that is what
    // xev has to select to see them.
    watcher.start(xev, {"-display", display.name(), "-root", "-event", "property"});
    ASSERT_TRUE(watcher.waitForStarted(30'000));
    // Collects the output over all reads, because the text looked for can be split between two of
    // them.
    QByteArray seen;
    const std::map<QString, QString> x11{{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", display.name()}};
    // The first one on the display, the second handing over to it with the launcher's startup id.
    SecondLaunch first(dir, bus.address(), {}, x11);
    // The second launch must not start earlier: two launches side by side would race for being the
    // first, and the wrong one might stay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return display.showsWindow("Spacewren"); }, 120'000));
    auto launch = x11;
    // The id belongs to the second launch only, so a message on the display concerns the launch
    // that has already ended, not the start of the first.
    launch["DESKTOP_STARTUP_ID"] = "launcher-42_TIME42";
    SecondLaunch second(dir, bus.address(), {}, launch);
    ASSERT_TRUE(second.finished());
    EXPECT_EQ(second.process.exitCode(), 0) << second.process.readAllStandardError().toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            seen += watcher.readAllStandardOutput();
            return seen.contains("_NET_STARTUP_INFO_BEGIN");
        },
        60'000))
        << "the launch is completed on the display";
    // The first application keeps running with its window open and xev keeps watching, so neither
    // ends on its own. Both are stopped and waited for before the display and the bus go away.
    first.process.kill();
    first.process.waitForFinished(30'000);
    watcher.kill();
    watcher.waitForFinished(30'000);
}

TEST_F(SingleInstanceHandover, ALockThatIsALinkIsRefused) {
    const auto target = dir / "elsewhere";
    // The link's target does not exist. Opening the lock for creation while following the link
    // would make a file at `target`, which the last check rules out.
    std::filesystem::create_symlink(target, dir / "app.spacewren.Spacewren.lock");
    // Nothing listens at this address, so the claim cannot be settled on the bus and has to turn
    // to the lock in the folder.
    SingleInstance instance(QDBusConnection::connectToBus("unix:path=/nonexistent/spacewren-bus", "none"),
                            QString::fromStdString(dir.path().string()));
    // Refused is a result of its own: the instance is not the first, and there is no first one to
    // hand over to either.
    EXPECT_EQ(instance.claim(QString()), SingleInstance::Claim::refused);
    EXPECT_FALSE(std::filesystem::exists(target)) << "nothing is made through the link";
    QDBusConnection::disconnectFromBus("none");
}

TEST_F(SingleInstanceHandover, WithoutABusALockInTheRuntimeFolderDoesTheSameJob) {
    // Uses the folder that SecondLaunch sets as XDG_RUNTIME_DIR, so both sides come upon the same
    // lock.
    SingleInstance first(QDBusConnection::connectToBus("unix:path=/nonexistent/spacewren-bus", "none"),
                         QString::fromStdString(dir.path().string()));
    ASSERT_EQ(first.claim(QString()), SingleInstance::Claim::first);
    QSignalSpy activated(&first, &SingleInstance::activated);

    // The empty address makes the launch start without a bus.
    SecondLaunch second(dir, QString(), {"--page=trash"});
    ASSERT_TRUE(second.finished());
    EXPECT_EQ(second.process.exitCode(), 0) << second.process.readAllStandardError().toStdString();
    // Exactly one activation: a launch that repeated its message would show here.
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated[0][0].toString(), "trash");
    QDBusConnection::disconnectFromBus("none");
}

TEST_F(SingleInstanceHandover, WithoutABusTheActivationDataGoOverTheSocketToo) {
    SingleInstance first(QDBusConnection::connectToBus("unix:path=/nonexistent/spacewren-bus", "none"),
                         QString::fromStdString(dir.path().string()));
    ASSERT_EQ(first.claim(QString()), SingleInstance::Claim::first);
    // The same expectations as over the bus, so page, token and startup id must survive the
    // socket's own format as well.
    expectLaunchDataHandedOver(first, QString());
    QDBusConnection::disconnectFromBus("none");
}

// Needs both mechanisms at once. A first instance that owns the bus name must also be reachable in
// the runtime folder, or a launch without a bus would become a second application. In the other
// direction, a launch that finds the bus name free must still look into the folder before it takes
// itself for the first.
TEST_F(SingleInstanceHandover, ALaunchWithABusAndOneWithoutAreOneApplication) {
    TestSupport::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    const QString noBus = "unix:path=/nonexistent/spacewren-bus";
    for (const bool firstHasBus : {true, false}) {
        SCOPED_TRACE(firstHasBus ? "the first on the bus, the second without"
                                 : "the first without, the second on it");
        // Made anew for each round in the same folder, so the instance of the first round has to
        // give up its lock when it is destroyed, or the claim below would fail.
        SingleInstance first(QDBusConnection::connectToBus(firstHasBus ? bus.address() : noBus, "first"),
                             QString::fromStdString(dir.path().string()));
        ASSERT_EQ(first.claim(QString()), SingleInstance::Claim::first);
        QSignalSpy activated(&first, &SingleInstance::activated);

        // The launch gets the opposite of what the first instance has.
        SecondLaunch second(dir, firstHasBus ? QString() : bus.address(), {"--page=history"});
        ASSERT_TRUE(second.finished()) << "a second application";
        EXPECT_EQ(second.process.exitCode(), 0) << second.process.readAllStandardError().toStdString();
        ASSERT_EQ(activated.size(), 1);
        EXPECT_EQ(activated[0][0].toString(), "history");
        // The name is used again in the next round with the other address, and connectToBus would
        // otherwise return the connection of this round.
        QDBusConnection::disconnectFromBus("first");
    }
}

// A launch that hands over stops at once, while the font job of its start-up may still read fontconfig's
// configuration: here a pipe that the test fills only after the hand-over. The launch waits for that job and
// ends cleanly; the job never reads the fonts of an application object that is gone.
TEST_F(SingleInstanceHandover, ALaunchThatHandsOverWhileItsFontJobRunsEndsCleanly) {
    TestSupport::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    SingleInstance first(QDBusConnection::connectToBus(bus.address(), "first"), QString());
    ASSERT_EQ(first.claim(QString()), SingleInstance::Claim::first);
    QSignalSpy activated(&first, &SingleInstance::activated);
    const auto configuration = dir / "fonts.conf";
    // Opening a pipe for reading waits for a writer, and reading then waits for data, so the test
    // decides how long the font job runs.
    ASSERT_EQ(::mkfifo(configuration.c_str(), 0600), 0);

    SecondLaunch second(dir, bus.address(), {"--page=trash"},
                        {{"FONTCONFIG_FILE", QString::fromStdString(configuration.string())}});
    // Its font job reads the pipe before the launch can hand over: this thread answers the hand-over only
    // once the pipe has its reader, within the ten seconds the launch waits for an answer.
    int pipe = -1;
    // Eight seconds stay below the ten that the launch waits, so that even a late reader leaves
    // time for the answer.
    const auto budget = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    // Sleeps without running the event loop, because running it would answer the launch too early.
    // The loop also ends when the launch has ended, since no reader can come any more.
    while (pipe < 0 && second.process.state() != QProcess::NotRunning &&
           std::chrono::steady_clock::now() < budget) {
        // Without a reader, a non-blocking open for writing fails at once. The first success
        // therefore proves that the job has the pipe open.
        pipe = ::open(configuration.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (pipe < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ASSERT_GE(pipe, 0) << "the font job never read the pipe";
    // From here the event loop runs and the hand-over is answered, while the job still waits for
    // its data.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !activated.isEmpty(); }, 180'000))
        << second.process.readAllStandardError().toStdString();
    // The job still reads: the launch has handed over with it running.
    const std::string fonts =
        "<?xml version=\"1.0\"?>\n<fontconfig><dir>/usr/share/fonts</dir></fontconfig>\n";
    // The text is far smaller than a pipe's buffer, so a single write takes it whole. Closing the
    // pipe afterwards gives the reader its end of file.
    EXPECT_EQ(::write(pipe, fonts.data(), fonts.size()), static_cast<ssize_t>(fonts.size()));
    ::close(pipe);

    ASSERT_TRUE(second.finished());
    // Read once and kept, since reading empties the process's buffer and several checks below
    // print the text.
    const std::string errors = second.process.readAllStandardError().toStdString();
    // A crash in the font job would show as an abnormal exit, which the exit code alone does not
    // tell.
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit) << errors;
    EXPECT_EQ(second.process.exitCode(), 0) << errors;
    // Qt names this class in its warning when fonts are used without an application object.
    EXPECT_EQ(errors.find("QFontDatabase"), std::string::npos) << errors;
    EXPECT_EQ(activated[0][0].toString(), "trash");
    QDBusConnection::disconnectFromBus("first");
}

// The application over the demo engine, with the tray and quitting under the test's control.
class ShellLifeTest : public testing::Test {
  protected:
    TestSupport::TempDir home;
    // The application asks through a callback that reads this field, so the answer is the value at
    // the time of asking. A test sets it before start().
    bool tray = false;
    // Counted by the quit callback, which ends nothing: the application object stays usable after
    // it has asked to quit.
    int quits = 0;
    // Copied into the services by start(), so a test that needs another center has to replace it
    // before that call.
    std::shared_ptr<NotificationCenter> center = std::make_shared<TestSupport::RecordingNotificationCenter>();

    // Builds the application from callbacks and shows it. Several callbacks hold a pointer to the
    // fixture, so the returned application must not outlive it; the tests keep it in a local
    // variable.
    std::unique_ptr<SpacewrenApp> start() {
        StartupServices services;
        // Settings live in memory only, so nothing is left for the next start or written to the
        // user's own.
        services.demoSuite = [] { return Platform::UserDefaults::inMemory(); };
        services.makeDemoEngine = [this] { return std::make_unique<DemoEngine>(home.path(), 0.01); };
        services.makeDemoFolderSource = [](const std::filesystem::path& root) {
            return std::make_shared<DemoFolderSource>(root, 0.01);
        };
        services.hasFullDiskAccess = [] { return true; };
        services.hasSystemTray = [this] { return tray; };
        services.quit = [this] { ++quits; };
        services.home = home.path();
        services.modelHooks.notificationCenter = center;
        // Both this delay and the one for demo tasks are zero, so that the tests do not have to
        // wait for them.
        services.modelHooks.settleDelay = std::chrono::milliseconds(0);
        services.demoTaskDelay = std::chrono::milliseconds(0);
        auto app = std::make_unique<SpacewrenApp>(LaunchArguments::parse({"spacewren", "--demo"}), services);
        app->showScenes();
        return app;
    }
};

// Each case needs a window closed by the user and then the right count of quits. One duty is
// enough to keep the application running, and a tray is enough without a duty. The value 0 stands
// for a duty that is off, both for the alert and for the Trash.
TEST_F(ShellLifeTest, ClosingWithoutATrayQuitsOnlyWithoutABackgroundDuty) {
    struct Case {
        const char* name;
        bool tray;
        bool autopilot;
        double fillRateGB;
        double trashKeepDays;
        bool quits;
    };
    for (const Case& c : std::vector<Case>{
             {"no tray, no duty", false, false, 0, 0, true},
             {"no tray, Autopilot", false, true, 0, 0, false},
             {"no tray, fill-rate alerts", false, false, 5, 0, false},
             {"no tray, Trash purge", false, false, 0, 7, false},
             {"a tray, no duty", true, false, 0, 0, false},
         }) {
        SCOPED_TRACE(c.name);
        tray = c.tray;
        // The fixture is shared by the cases of the loop, so a quit of the first case would be
        // counted in the second.
        quits = 0;
        auto app = start();
        // Set before the window closes, because closing is the moment at which the duties are
        // weighed.
        app->settings().setAutopilotEnabled(c.autopilot);
        app->settings().setFillRateAlertGB(c.fillRateGB);
        app->settings().setTrashKeepDays(c.trashKeepDays);
        ASSERT_TRUE(app->mainWindow()->isVisible());
        app->mainWindow()->close();
        EXPECT_FALSE(app->mainWindow()->isVisible());
        // After a counted quit the application is still there, which lets the first case take part
        // in the reopening below.
        EXPECT_EQ(quits, c.quits ? 1 : 0);
        // Kept running, it comes back on the page another launch asks for.
        app->openRequestedWindow("history");
        EXPECT_TRUE(app->mainWindow()->isVisible());
        EXPECT_EQ(app->model().section(), AppSection::history);
    }
}

TEST_F(ShellLifeTest, AnActivationTokenGoesToThePlatformForTheWindow) {
    auto app = start();
    app->mainWindow()->close();
    // Cleared first, so that the values found later can only come from the call and not from the
    // desktop the tests run on.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    qunsetenv("DESKTOP_STARTUP_ID");
    app->openRequestedWindow("trash", {{"activation-token", "token-1"}, {"desktop-startup-id", "id_TIME5"}});
    EXPECT_TRUE(app->mainWindow()->isVisible());
    EXPECT_EQ(app->model().section(), AppSection::trash);
    // The environment is where Qt's platform plugins look for the token when a window asks for
    // activation.
    EXPECT_EQ(qgetenv("XDG_ACTIVATION_TOKEN"), "token-1");
    EXPECT_EQ(qgetenv("DESKTOP_STARTUP_ID"), "id_TIME5");
    // Anything but a short printable text is no token.
    app->openRequestedWindow("", {{"activation-token", "bad\ntoken"}});
    // The text with a line break is dropped and does not clear what was there, so the token of the
    // earlier request remains.
    EXPECT_EQ(qgetenv("XDG_ACTIVATION_TOKEN"), "token-1");
    // The environment belongs to the whole process, and a token left behind would reach later
    // tests.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    qunsetenv("DESKTOP_STARTUP_ID");
}

TEST_F(ShellLifeTest, ARequestForAPageThatIsNoSectionOnlyRaisesTheWindow) {
    auto app = start();
    // A page other than the start page, so that falling back to a default would be noticed.
    app->model().select(AppSection::trash);
    app->mainWindow()->close();
    app->openRequestedWindow("nonsense");
    EXPECT_TRUE(app->mainWindow()->isVisible());
    EXPECT_EQ(app->model().section(), AppSection::trash);
}

// The mapping is static and needs no application. An unknown id gives no section, rather than some
// default page.
TEST_F(ShellLifeTest, EachNotificationOpensThePageItIsAbout) {
    EXPECT_EQ(SpacewrenApp::sectionForNotification("low-space"), AppSection::overview);
    EXPECT_EQ(SpacewrenApp::sectionForNotification("fill-rate"), AppSection::folders);
    EXPECT_EQ(SpacewrenApp::sectionForNotification("update"), AppSection::settings);
    EXPECT_EQ(SpacewrenApp::sectionForNotification("other"), std::nullopt);
}

TEST_F(ShellLifeTest, TheUpdateNotificationOpensTheSettingsWithTheUpdateRowInView) {
    auto app = start();
    // Small enough for the update row to lie below the visible part, which the last check relies
    // on.
    app->mainWindow()->resize(1020, 700);
    app->mainWindow()->close();
    // Stands in for the user's click on the notification, while the window is closed.
    emit center->activated("update");
    ASSERT_TRUE(app->mainWindow()->isVisible());
    // The cast gives null when another page is shown, so it also checks that the settings were
    // opened.
    auto* page = qobject_cast<SettingsPage*>(app->mainWindow()->mainView().page());
    ASSERT_NE(page, nullptr);
    QWidget* viewport = page->scrollArea()->viewport();
    // Maps the section's corner into the viewport, so the result changes as the page scrolls. True
    // only when the corner is visible and in the upper half: in a viewport 600 high, a top at 290
    // passes and one at 310 does not.
    const auto inView = [page, viewport] {
        const QRect section(page->updateSettings()->mapTo(viewport, QPoint(0, 0)),
                            page->updateSettings()->size());
        return viewport->rect().contains(section.topLeft()) && section.top() < viewport->height() / 2;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return inView(); }, 30'000));
    // Shows that the page was scrolled, and that the row was not simply in view from the start.
    EXPECT_GT(page->scrollArea()->verticalScrollBar()->value(), 0) << "the row is below the fold at first";
}

// The desktop's notification server: hands out ids and, asked by the test, reports a click.
class ClickableNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

  public:
    uint lastID = 0;
    QVariantMap lastHints;
    QString lastIcon;

  public slots:
    // Ids count up from 1, since 0 is not a valid notification id. The id of a notification to
    // replace is ignored, so each call counts as a new one.
    uint Notify(const QString&, uint, const QString& icon, const QString&, const QString&, const QStringList&,
                const QVariantMap& hints, int) {
        lastIcon = icon;
        lastHints = hints;
        return ++lastID;
    }
};

TEST_F(ShellLifeTest, ClickingAFillRateNotificationOnTheBusShowsTheFolders) {
    TestSupport::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    ClickableNotificationServer server;
    {
        // The handle ends with the block, but the connection stays open under its name until it is
        // disconnected at the end of the test.
        QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), "notifications");
        ASSERT_TRUE(connection.registerService("org.freedesktop.Notifications"));
        ASSERT_TRUE(connection.registerObject("/org/freedesktop/Notifications", &server,
                                              QDBusConnection::ExportAllSlots));
    }
    // Replaces the recording center before start() copies the pointer, so that this application
    // talks to the server above.
    center = std::make_shared<DBusNotificationCenter>(QDBusConnection::connectToBus(bus.address(), "app"));
    auto app = start();
    // Not the page the click should open, and the window is closed next, so both later checks need
    // the click to have worked.
    app->model().select(AppSection::trash);
    app->mainWindow()->close();

    app->model().notifier().alertFillRate(6'000'000'000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.lastID == 1u; }, 30'000));
    // The desktop knows whose notification it is.
    EXPECT_EQ(server.lastIcon, "app.spacewren.Spacewren");
    EXPECT_EQ(server.lastHints.value("desktop-entry").toString(), "app.spacewren.Spacewren");
    // The click below carries only the id. The application must have received that id first, or it
    // could not tell which notification was meant.
    QTest::qWait(200); // the reply with the id

    QDBusMessage click = QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                                    "org.freedesktop.Notifications", "ActionInvoked");
    // Id 1 is the one the server gave out, and "default" is the action key for a click on the
    // notification itself.
    click << 1u << QStringLiteral("default");
    // The name is already in use, so this returns the open connection of the server and the signal
    // comes from the owner of the service.
    ASSERT_TRUE(QDBusConnection::connectToBus(bus.address(), "notifications").send(click));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->mainWindow()->isVisible(); }, 30'000));
    EXPECT_EQ(app->model().section(), AppSection::folders);
    // The application goes first because it shares the center. The center is then released while
    // its connection is still open, and the connections are closed last.
    app.reset();
    center.reset();
    for (const char* name : {"notifications", "app"}) {
        QDBusConnection::disconnectFromBus(name);
    }
}

} // namespace

#include "SingleInstanceTest.moc"
