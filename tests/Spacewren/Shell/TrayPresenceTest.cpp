// The tray icon follows the desktop's tray as panels come and go, and closing the window goes by the tray
// that is there at that moment.
#include "Spacewren/Desktop/TrayPresence.h"
#include "Spacewren/Demo/DemoEngine.h"
#include "Spacewren/Demo/DemoFolderSource.h"
#include "Spacewren/Services/ByteText.h"
#include "Spacewren/Shell/MenuBarExtra.h"
#include "Spacewren/Shell/SpacewrenApp.h"

#include "Support/App/PrivateBus.h"
#include "Support/App/RecordingNotificationCenter.h"
#include "Support/TempDir.h"

#include <QAction>
#include <QDBusConnection>
#include <QPainter>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

using namespace Spacewren;

namespace {

// A panel's StatusNotifierWatcher: a connection of its own on the test's bus that owns the watcher's name
// while the panel runs.
class FakePanel {
  public:
    explicit FakePanel(const QString& address) : address_(address) {}
    ~FakePanel() { stop(); }

    bool start() {
        QDBusConnection connection = QDBusConnection::connectToBus(address_, name_);
        return connection.registerService(QString::fromLatin1(TrayPresence::watcherName));
    }
    void stop() { QDBusConnection::disconnectFromBus(name_); }

  private:
    QString address_;
    QString name_ = QStringLiteral("panel");
};

class TrayPresenceTest : public testing::Test {
  protected:
    TestSupport::PrivateBus bus;
    TestSupport::TempDir home;
    int quits = 0;

    QDBusConnection appBus() { return QDBusConnection::connectToBus(bus.address(), "application"); }

    void TearDown() override { QDBusConnection::disconnectFromBus("application"); }

    std::unique_ptr<SpacewrenApp> start() {
        StartupServices services;
        services.demoSuite = [] { return Platform::UserDefaults::inMemory(); };
        services.makeDemoEngine = [this] { return std::make_unique<DemoEngine>(home.path(), 0.01); };
        services.makeDemoFolderSource = [](const std::filesystem::path& root) {
            return std::make_shared<DemoFolderSource>(root, 0.01);
        };
        services.hasFullDiskAccess = [] { return true; };
        services.makeTrayPresence = [this] { return std::make_unique<TrayPresence>(appBus(), nullptr); };
        services.quit = [this] { ++quits; };
        services.home = home.path();
        services.modelHooks.notificationCenter = std::make_shared<TestSupport::RecordingNotificationCenter>();
        services.modelHooks.settleDelay = std::chrono::milliseconds(0);
        services.demoTaskDelay = std::chrono::milliseconds(0);
        auto app = std::make_unique<SpacewrenApp>(LaunchArguments::parse({"spacewren", "--demo"}), services);
        app->showScenes();
        return app;
    }
};

TEST_F(TrayPresenceTest, APanelThatStartsAfterTheApplicationGetsTheIcon) {
    ASSERT_FALSE(bus.address().isEmpty());
    auto app = start();
    // No background duty: without a tray, closing the window quits.
    app->settings().setAutopilotEnabled(false);
    app->settings().setFillRateAlertGB(0);
    app->settings().setTrashKeepDays(0);
    MenuBarExtra& extra = *app->menuBarExtra();
    EXPECT_FALSE(app->trayPresence()->isAvailable());
    EXPECT_EQ(extra.trayIcon(), nullptr) << "no icon is made before a tray is there";
    ASSERT_NE(extra.panelAction(), nullptr) << "without a tray the window's menu offers the panel";

    app->mainWindow()->close();
    EXPECT_EQ(quits, 1);
    app->openMainWindow(std::nullopt);

    FakePanel panel(bus.address());
    ASSERT_TRUE(panel.start());
    QTRY_VERIFY_WITH_TIMEOUT(extra.trayIcon() && extra.trayIcon()->isVisible(), 30'000);
    EXPECT_EQ(extra.trayIcon()->toolTip(), MenuBarExtra::toolTip(extra.label()));
    EXPECT_TRUE(app->trayPresence()->isAvailable());
    EXPECT_EQ(extra.panelAction(), nullptr) << "the tray has the panel now";
    app->mainWindow()->close();
    EXPECT_EQ(quits, 1) << "with a tray the application stays";

    // The panel goes: the icon goes with it and closing quits again.
    app->openMainWindow(std::nullopt);
    panel.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!extra.trayIcon()->isVisible(), 30'000);
    EXPECT_NE(extra.panelAction(), nullptr);
    app->mainWindow()->close();
    EXPECT_EQ(quits, 2);
}

TEST_F(TrayPresenceTest, AWatcherAlreadyThereIsSeenAtOnceAndAToolkitTrayCountsToo) {
    ASSERT_FALSE(bus.address().isEmpty());
    FakePanel panel(bus.address());
    ASSERT_TRUE(panel.start());
    EXPECT_TRUE(TrayPresence(appBus(), nullptr).isAvailable());
    panel.stop();

    TrayPresence none(appBus(), [] { return false; });
    EXPECT_EQ(TrayPresence::current(), &none) << "views ask the last one made";
    EXPECT_FALSE(none.isAvailable());
    EXPECT_TRUE(TrayPresence(appBus(), [] { return true; }).isAvailable());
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
