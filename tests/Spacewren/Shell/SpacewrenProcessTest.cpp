// The real `spacewren` executable, started as a user would start it.
#include "Support/TempDir.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const QString executable = QStringLiteral(SPACEWREN_EXECUTABLE);
// Generous: a sanitizer build on a loaded machine starts slowly.
constexpr int deadlineMs = 180'000;

// An environment whose settings go to `config`, never to the user's.
QProcessEnvironment environment(const TestSupport::TempDir& config) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((config / "config").string()));
    env.insert("XDG_DATA_HOME", QString::fromStdString((config / "data").string()));
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    return env;
}

} // namespace

TEST(SpacewrenProcess, TheDemoShowsItsWindowFinishesItsScanAndQuitsCleanly) {
    TestSupport::TempDir config;
    const std::filesystem::path shot = config / "window.png";
    QProcess app;
    QProcessEnvironment env = environment(config);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Writes the window once the demo's scan has finished, then quits through the event loop.
    env.insert("SPACEWREN_SCREENSHOT", QString::fromStdString(shot.string()));
    app.setProcessEnvironment(env);
    app.start(executable, {"--demo"});
    ASSERT_TRUE(app.waitForStarted());
    ASSERT_TRUE(app.waitForFinished(deadlineMs)) << "the demo never settled";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();

    const QImage window(QString::fromStdString(shot.string()));
    ASSERT_FALSE(window.isNull());
    EXPECT_GE(window.width(), 1120);
    EXPECT_GE(window.height(), 740);
    // The demo wrote nothing of the user's: no settings, no keep list, no deletion log.
    EXPECT_FALSE(std::filesystem::exists(config / "config/spacewren/settings.json"));
    EXPECT_FALSE(std::filesystem::exists(config / "data/Spacewren/keep.json"));
    EXPECT_FALSE(std::filesystem::exists(config / "data/Spacewren/deletions.log"));
}

TEST(SpacewrenProcess, OnADisplayTheWindowAppearsAndSigtermEndsTheApplicationCleanly) {
    const QString xvfbRun = QStandardPaths::findExecutable("xvfb-run");
    const QString xwininfo = QStandardPaths::findExecutable("xwininfo");
    if (xvfbRun.isEmpty() || xwininfo.isEmpty()) {
        GTEST_SKIP() << "needs xvfb-run and xwininfo";
    }
    TestSupport::TempDir config;
    QProcess run;
    QProcessEnvironment env = environment(config);
    env.remove("QT_QPA_PLATFORM");
    env.insert("APP", executable);
    run.setProcessEnvironment(env);
    // On the virtual display: wait for the window named "Spacewren", then ask the application to quit and
    // hand on its exit code; 90 when the window never came, 91 when the application was gone before.
    const QString script = QStringLiteral(R"(
        "$APP" --demo & app=$!
        tries=0
        until xwininfo -root -tree | grep -q '"Spacewren"'; do
          kill -0 $app 2>/dev/null || exit 91
          tries=$((tries + 1))
          if [ $tries -gt 1500 ]; then kill -9 $app; exit 90; fi
          sleep 0.1
        done
        kill -TERM $app
        wait $app
    )");
    run.start(xvfbRun, {"-a", "sh", "-c", script});
    ASSERT_TRUE(run.waitForStarted());
    ASSERT_TRUE(run.waitForFinished(deadlineMs));
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
}
