// The tray icon follows the desktop's tray as panels come and go, and closing the window goes by the tray
// that is there at that moment.
#include "Spacewren/Desktop/TrayPresence.h"
#include "Spacewren/Demo/DemoEngine.h"
#include "Spacewren/Demo/DemoFolderSource.h"
#include "Spacewren/Pages/FormSection.h"
#include "Spacewren/Pages/SettingsPage.h"
#include "Spacewren/Services/ByteText.h"
#include "Spacewren/Shell/MenuBarExtra.h"
#include "Spacewren/Shell/SpacewrenApp.h"

#include "Support/App/PrivateBus.h"
#include "Support/App/RecordingNotificationCenter.h"
#include "Support/App/VirtualDisplay.h"
#include "Support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

using namespace Spacewren;

namespace {

// A panel going away: the watcher's name and object first, then its connection, waited for on Qt's D-Bus
// thread so that nothing of it outlives the test's bus.
void stopWatcher(const QString& connectionName) {
    if (QDBusConnection connection(connectionName); connection.isConnected()) {
        connection.unregisterService(QString::fromLatin1(TrayPresence::watcherName));
        connection.unregisterObject(QString::fromLatin1(TrayPresence::watcherPath));
    }
    TestSupport::PrivateBus::endConnection(connectionName);
}

// A panel's StatusNotifierWatcher on a connection of its own on the test's bus: it owns the watcher's name
// while the panel runs and says whether a host (the panel's tray) is registered, as a panel's watcher does.
class FakeWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isStatusNotifierHostRegistered)

  public:
    explicit FakeWatcher(const QString& address) : address_(address) {}
    ~FakeWatcher() override { stop(); }

    bool start(bool host) {
        host_ = host;
        QDBusConnection connection = QDBusConnection::connectToBus(address_, name_);
        return connection.registerObject(QString::fromLatin1(TrayPresence::watcherPath), this,
                                         QDBusConnection::ExportAllProperties |
                                             QDBusConnection::ExportAllSignals |
                                             QDBusConnection::ExportAllSlots) &&
               connection.registerService(QString::fromLatin1(TrayPresence::watcherName));
    }
    void stop() { stopWatcher(name_); }
    void setHost(bool host) {
        host_ = host;
        if (host) {
            emit StatusNotifierHostRegistered();
        } else {
            emit StatusNotifierHostUnregistered();
        }
    }
    bool isStatusNotifierHostRegistered() const {
        ++reads;
        return host_;
    }

    mutable int reads = 0;
    QStringList items;

  public slots:
    // An application's icon asks to be shown.
    void RegisterStatusNotifierItem(const QString& service) { items.push_back(service); }

  signals:
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

  private:
    QString address_;
    QString name_ = QStringLiteral("panel");
    bool host_ = false;
};

constexpr std::chrono::milliseconds quickPoll{50};

// A panel's watcher that takes its time: each read of whether a host is registered is answered `delay` after
// it came, later than the next poll asks, as on a busy desktop.
class SlowWatcher : public QDBusVirtualObject {
  public:
    SlowWatcher(const QString& address, std::chrono::milliseconds delay) : address_(address), delay_(delay) {}
    ~SlowWatcher() override { stop(); }

    bool start() {
        QDBusConnection connection = QDBusConnection::connectToBus(address_, name_);
        return connection.registerVirtualObject(QString::fromLatin1(TrayPresence::watcherPath), this) &&
               connection.registerService(QString::fromLatin1(TrayPresence::watcherName));
    }
    void stop() { stopWatcher(name_); }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        if (message.interface() != QLatin1String("org.freedesktop.DBus.Properties") ||
            message.member() != QLatin1String("Get") ||
            message.arguments().value(1).toString() != QLatin1String("IsStatusNotifierHostRegistered")) {
            return false;
        }
        ++reads;
        message.setDelayedReply(true);
        const QDBusMessage answer = message.createReply(QVariant::fromValue(QDBusVariant(host.load())));
        QTimer::singleShot(delay_, this, [this, answer] {
            QDBusConnection(name_).send(answer);
            ++answered;
        });
        return true;
    }

    std::atomic_bool host{true};
    std::atomic_int reads{0};
    std::atomic_int answered{0};

  private:
    QString address_;
    QString name_ = QStringLiteral("slow panel");
    std::chrono::milliseconds delay_;
};

class TrayPresenceTest : public testing::Test {
  protected:
    TestSupport::PrivateBus bus;
    TestSupport::TempDir home;
    int quits = 0;

    QDBusConnection appBus() { return QDBusConnection::connectToBus(bus.address(), "application"); }

    // Before the bus goes, and before the application object at the end of the run.
    void TearDown() override { TestSupport::PrivateBus::endConnection("application"); }

    // The demo application over the test's bus; `toolkitTray` stands for X11's own tray (none elsewhere).
    std::unique_ptr<SpacewrenApp> start(std::function<bool()> toolkitTray = nullptr) {
        StartupServices services;
        services.demoSuite = [] { return Platform::UserDefaults::inMemory(); };
        services.makeDemoEngine = [this] { return std::make_unique<DemoEngine>(home.path(), 0.01); };
        services.makeDemoFolderSource = [](const std::filesystem::path& root) {
            return std::make_shared<DemoFolderSource>(root, 0.01);
        };
        services.hasFullDiskAccess = [] { return true; };
        services.makeTrayPresence = [this, toolkitTray] {
            return std::make_unique<TrayPresence>(appBus(), toolkitTray, nullptr, quickPoll);
        };
        services.quit = [this] { ++quits; };
        services.home = home.path();
        services.modelHooks.notificationCenter = std::make_shared<TestSupport::RecordingNotificationCenter>();
        services.modelHooks.settleDelay = std::chrono::milliseconds(0);
        services.demoTaskDelay = std::chrono::milliseconds(0);
        auto app = std::make_unique<SpacewrenApp>(LaunchArguments::parse({"spacewren", "--demo"}), services);
        app->showScenes();
        // No background duty: without a tray, closing the window quits.
        app->settings().setAutopilotEnabled(false);
        app->settings().setFillRateAlertGB(0);
        app->settings().setTrashKeepDays(0);
        return app;
    }

    // What the application offers with a tray and without one, and that closing the window never leaves a
    // process with neither a window nor an icon.
    void expectTray(SpacewrenApp& app, bool tray, const char* when) {
        SCOPED_TRACE(when);
        MenuBarExtra& extra = *app.menuBarExtra();
        EXPECT_EQ(app.trayPresence()->isAvailable(), tray);
        EXPECT_EQ(extra.trayIcon() != nullptr && extra.trayIcon()->isVisible(), tray);
        EXPECT_NE(extra.panelAction(), nullptr)
            << "the window's menu offers the panel, with a tray or without";
        // The keyboard's way to the panel: the menu's item opens it, and Tab moves among its controls.
        ASSERT_NE(extra.panelAction(), nullptr);
        extra.panelAction()->trigger();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return extra.panel() != nullptr && QApplication::activeWindow() == extra.panel(); },
            30'000));
        QTest::keyClick(extra.panel(), Qt::Key_Tab);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                QWidget* focus = QApplication::focusWidget();
                return focus != nullptr && extra.panel() != nullptr && extra.panel()->isAncestorOf(focus);
            },
            30'000));
        extra.hidePanel();
        ASSERT_TRUE(QTest::qWaitFor([&] { return extra.panel() == nullptr; }, 30'000));
        SettingsPage page(app.settings(), {});
        EXPECT_EQ(page.alertsSection()->footerLabel()->text(), SettingsPage::closingText(tray, false));
        const int before = quits;
        app.openMainWindow(std::nullopt);
        app.mainWindow()->close();
        EXPECT_EQ(quits, before + (tray ? 0 : 1));
        app.openMainWindow(std::nullopt);
    }
};

TEST_F(TrayPresenceTest, APanelThatStartsAfterTheApplicationGetsTheIcon) {
    ASSERT_FALSE(bus.address().isEmpty());
    auto app = start();
    EXPECT_EQ(app->menuBarExtra()->trayIcon(), nullptr) << "no icon is made before a tray is there";
    expectTray(*app, false, "no panel");

    FakeWatcher panel(bus.address());
    ASSERT_TRUE(panel.start(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->trayPresence()->isAvailable(); }, 30'000));
    MenuBarExtra& extra = *app->menuBarExtra();
    EXPECT_EQ(extra.trayIcon()->toolTip(), MenuBarExtra::toolTip(extra.label()));
    expectTray(*app, true, "the panel came");

    panel.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->trayPresence()->isAvailable(); }, 30'000));
    expectTray(*app, false, "the panel went");
}

TEST_F(TrayPresenceTest, AWatcherCountsOnlyWhileAHostIsRegistered) {
    ASSERT_FALSE(bus.address().isEmpty());
    FakeWatcher panel(bus.address());
    ASSERT_TRUE(panel.start(false));
    auto app = start();
    expectTray(*app, false, "a watcher without a host");

    panel.setHost(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->trayPresence()->isAvailable(); }, 30'000));
    expectTray(*app, true, "the host registered");

    panel.setHost(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->trayPresence()->isAvailable(); }, 30'000));
    expectTray(*app, false, "the host went");

    // The tray goes while the window is closed: nothing would be left to bring it back from.
    panel.setHost(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->trayPresence()->isAvailable(); }, 30'000));
    app->mainWindow()->close();
    const int before = quits;
    panel.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return quits == before + 1; }, 30'000));

    // With a background duty it stays for that duty, as without a tray.
    app->openMainWindow(std::nullopt);
    ASSERT_TRUE(panel.start(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->trayPresence()->isAvailable(); }, 30'000));
    app->settings().setAutopilotEnabled(true);
    app->mainWindow()->close();
    panel.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->trayPresence()->isAvailable(); }, 30'000));
    EXPECT_EQ(quits, before + 1);
}

TEST_F(TrayPresenceTest, AToolkitTrayThatQuitsIsFollowed) {
    ASSERT_FALSE(bus.address().isEmpty());
    auto shown = std::make_shared<bool>(true);
    auto app = start([shown] { return *shown; });
    expectTray(*app, true, "an XEmbed tray");

    *shown = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->trayPresence()->isAvailable(); }, 30'000));
    expectTray(*app, false, "the tray quit");

    *shown = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->trayPresence()->isAvailable(); }, 30'000));
    app->mainWindow()->close();
    const int before = quits;
    *shown = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return quits == before + 1; }, 30'000));
}

TEST_F(TrayPresenceTest, OnX11AWatcherThatComesLaterShowsNoIconOfOursSoItDoesNotCount) {
    ASSERT_FALSE(bus.address().isEmpty());
    // The toolkit was asked with no host there: its icon is of the XEmbed kind, which that panel never shows.
    auto app = start([] { return false; });
    expectTray(*app, false, "no tray");
    FakeWatcher panel(bus.address());
    ASSERT_TRUE(panel.start(true));
    // Read on the owner change and again on the poll, and still no tray.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.reads >= 2; }, 30'000));
    QCoreApplication::processEvents();
    expectTray(*app, false, "a watcher that came late");

    // A watcher there from the start has the toolkit use its kind.
    {
        TrayPresence early(
            QDBusConnection::connectToBus(bus.address(), "early"), [] { return false; }, nullptr, quickPoll);
        ASSERT_TRUE(QTest::qWaitFor([&] { return early.isAvailable(); }, 30'000));
        panel.stop();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !early.isAvailable(); }, 30'000));
    }
    TestSupport::PrivateBus::endConnection("early");
}

TEST_F(TrayPresenceTest, AWatcherAlreadyThereIsSeenOnceItAnswersAndAToolkitTrayCountsToo) {
    ASSERT_FALSE(bus.address().isEmpty());
    FakeWatcher panel(bus.address());
    ASSERT_TRUE(panel.start(true));
    {
        TrayPresence there(appBus(), nullptr);
        EXPECT_FALSE(there.isAvailable()) << "not before the watcher has said it has a host";
        ASSERT_TRUE(QTest::qWaitFor([&] { return there.isAvailable(); }, 30'000));
    }
    panel.stop();

    TrayPresence none(appBus(), [] { return false; });
    EXPECT_EQ(TrayPresence::current(), &none) << "views ask the last one made";
    EXPECT_FALSE(none.isAvailable());
    EXPECT_TRUE(TrayPresence(appBus(), [] { return true; }).isAvailable());
}

TEST_F(TrayPresenceTest, AReadIsTakenEvenWhenThePollComesBeforeItsAnswer) {
    ASSERT_FALSE(bus.address().isEmpty());
    SlowWatcher panel(bus.address(), quickPoll * 10);
    ASSERT_TRUE(panel.start());
    TrayPresence presence(appBus(), nullptr, nullptr, quickPoll);
    ASSERT_TRUE(QTest::qWaitFor([&] { return presence.isAvailable(); }, 30'000))
        << panel.reads << " reads, " << panel.answered << " answered";

    // The host goes without a word: the next answer says so.
    panel.host = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !presence.isAvailable(); }, 30'000))
        << panel.reads << " reads, " << panel.answered << " answered";
}

// The real application on a real X display: the toolkit's icon goes to a StatusNotifierItem panel that was
// there when the icon was made, and a panel that comes later is not taken for a tray at all.
TEST_F(TrayPresenceTest, OnARealX11DisplayOnlyAWatcherThatWasThereGetsTheIcon) {
    ASSERT_FALSE(bus.address().isEmpty());
    TestSupport::VirtualDisplay display;
    if (display.name().isEmpty()) {
        GTEST_SKIP() << "no X display (Xvfb) to run on";
    }
    for (const bool early : {true, false}) {
        SCOPED_TRACE(early ? "a watcher from the start" : "a watcher that comes later");
        FakeWatcher panel(bus.address());
        if (early) {
            ASSERT_TRUE(panel.start(true));
        }
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display.name());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        env.insert("XDG_CONFIG_HOME", QString::fromStdString((home / "config").string()));
        env.insert("XDG_DATA_HOME", QString::fromStdString((home / "data").string()));
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QCoreApplication::applicationDirPath() + "/../Spacewren/spacewren", {"--demo"});
        ASSERT_TRUE(app.waitForStarted(30'000));
        // The application's icon is the only one on the test's bus.
        const auto registered = [&panel] { return !panel.items.isEmpty(); };
        if (early) {
            EXPECT_TRUE(QTest::qWaitFor(registered, 120'000)) << "the icon registers with the watcher";
        } else {
            // Up once its tray presence has asked the bus who owns the watcher's name: the test's own read
            // comes after, when the watcher appears and again on the next poll.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return app.state() != QProcess::Running || display.showsWindow("Spacewren"); },
                120'000));
            ASSERT_EQ(app.state(), QProcess::Running) << app.readAll().toStdString();
            ASSERT_TRUE(panel.start(true));
            ASSERT_TRUE(QTest::qWaitFor([&panel] { return panel.reads >= 2; }, 60'000));
            QTest::qWait(0);
            EXPECT_FALSE(registered()) << "an icon of the other kind never reaches that panel";
        }
        app.kill();
        app.waitForFinished(30'000);
        panel.stop();
    }
}

TEST(MenuBarExtraLabel, TheTooltipSaysWhatTheFigureIsAndTheWarningShowsOnLightAndDarkPanels) {
    const MenuBarLabel low{1'000'000'000, MenuBarLabel::lowSpaceBytesFor(10)};
    EXPECT_EQ(MenuBarExtra::toolTip(low), low.text() + " free");
    EXPECT_EQ(MenuBarExtra::toolTip({59'200'000'000, 0}), formatBytes(59'200'000'000) + " free");

    // Drawn over a white and a black panel, the icon differs plainly from both somewhere.
    const QImage icon = MenuBarExtra::lowSpaceImage(low);
    ASSERT_FALSE(icon.isNull());
    for (const QColor panel : {QColor(Qt::white), QColor(Qt::black)}) {
        QImage shown(icon.size(), QImage::Format_ARGB32);
        shown.fill(panel);
        QPainter painter(&shown);
        painter.drawImage(0, 0, icon);
        painter.end();
        int contrasting = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QColor pixel = shown.pixelColor(x, y);
                const int difference = std::abs(pixel.red() - panel.red()) +
                                       std::abs(pixel.green() - panel.green()) +
                                       std::abs(pixel.blue() - panel.blue());
                contrasting += difference > 300 ? 1 : 0;
            }
        }
        // A white symbol on the white panel had none at all.
        EXPECT_GT(contrasting, shown.width() * shown.height() / 50) << panel.name().toStdString();
    }
}

} // namespace

#include "TrayPresenceTest.moc"
