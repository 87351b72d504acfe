#pragma once

// A demo session of the whole application in the test's process, its settings and support files in
// temporary folders.
#include "Spacewren/Shell/SpacewrenApp.h"

#include "Spacewren/Demo/DemoEngine.h"
#include "Spacewren/Demo/DemoFolderSource.h"
#include "Spacewren/Demo/DemoTesting.h"
#include "Spacewren/Design/PixelDissolve.h"
#include "Spacewren/Shell/MainView.h"
#include "Spacewren/Shell/MainWindow.h"

#include "Support/App/RecordingNotificationCenter.h"
#include "Support/TempDir.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace Spacewren {

class DemoSession : public ::testing::Test {
  protected:
    TestSupport::TempDir home;
    TestSupport::TempDir support;

    StartupServices services() {
        StartupServices services;
        services.demoSuite = [this]() -> std::optional<Platform::UserDefaults> {
            return Platform::UserDefaults(home / "config/demo.json");
        };
        services.standardDefaults = [this] { return Platform::UserDefaults(home / "config/settings.json"); };
        services.applicationFolder = [this] { return support.path(); };
        services.makeLiveEngine = [](AppSettings&) -> std::unique_ptr<DiskEngine> { return nullptr; };
        services.makeDemoEngine = [this]() -> std::unique_ptr<DiskEngine> {
            return std::make_unique<DemoEngine>(home.path(), 0.02);
        };
        services.makeDemoFolderSource = [](const std::filesystem::path& home) {
            return std::make_shared<DemoFolderSource>(home, 0.02);
        };
        services.hasFullDiskAccess = [] { return true; };
        services.startUpdater = []() -> SoftwareUpdater* { return nullptr; };
        services.home = home.path();
        services.modelHooks.notificationCenter = std::make_shared<TestSupport::RecordingNotificationCenter>();
        services.modelHooks.settleDelay = std::chrono::milliseconds(0);
        services.demoTaskDelay = std::chrono::milliseconds(0);
        services.autoplayTrashDelay = std::chrono::milliseconds(0);
        return services;
    }

    static LaunchArguments arguments(QStringList list) {
        list.prepend(QStringLiteral("spacewren"));
        return LaunchArguments::parse(list);
    }

    // Opens `section` and lets its entrance and any fade run to their end.
    static void visit(SpacewrenApp& app, AppSection section) {
        app.model().select(section);
        QTest::qWait(700);
    }

    // The demo with its window shown and its first scan done.
    std::unique_ptr<SpacewrenApp> start() {
        auto app = std::make_unique<SpacewrenApp>(arguments({"--demo"}), services());
        app->showScenes();
        app->model().startScan();
        EXPECT_TRUE(
            TestSupport::waitUntil([&] { return app->model().hasScanned() && !app->model().isScanning(); }));
        return app;
    }

    // Opens `section` and waits until its page stands alone and visible, its entrance over.
    static void open(SpacewrenApp& app, AppSection section) {
        visit(app, section);
        MainView& view = app.mainWindow()->mainView();
        EXPECT_TRUE(TestSupport::waitUntil([&] {
            return view.pageSection() == section && view.page() != nullptr && view.page()->isVisible() &&
                   view.findChildren<PixelDissolve*>().isEmpty();
        }));
    }
};

} // namespace Spacewren
