// The real `spacewren` executable, started as a user would start it.
#include "Support/App/VirtualDisplay.h"
#include "Support/TempDir.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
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
    const QString xwininfo = QStandardPaths::findExecutable("xwininfo");
    // A display of the test's own: xvfb-run -a picks its number by looking, and tests run side by side.
    TestSupport::VirtualDisplay display;
    if (display.name().isEmpty() || xwininfo.isEmpty()) {
        GTEST_SKIP() << "needs Xvfb and xwininfo";
    }
    TestSupport::TempDir config;
    QProcess run;
    QProcessEnvironment env = environment(config);
    env.remove("QT_QPA_PLATFORM");
    env.insert("DISPLAY", display.name());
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
    run.start("sh", {"-c", script});
    ASSERT_TRUE(run.waitForStarted());
    ASSERT_TRUE(run.waitForFinished(deadlineMs));
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
}

// A screen reader on the desktop: the real accessibility bus (at-spi2-core) of a private session on a
// virtual display, and a client that asks the application, over that bus, for every object of the first
// onboarding step, its name, role, state and children. Each question has a minute to be answered: the
// budget only tells a hang from an answer.
TEST(SpacewrenProcess, AScreenReaderWalksTheFirstOnboardingStepOverTheAccessibilityBus) {
    const QString sessionRun = QStandardPaths::findExecutable("dbus-run-session");
    const QString gdbus = QStandardPaths::findExecutable("gdbus");
    TestSupport::VirtualDisplay display;
    if (display.name().isEmpty() || sessionRun.isEmpty() || gdbus.isEmpty() ||
        !std::filesystem::exists("/usr/share/dbus-1/services/org.a11y.Bus.service")) {
        GTEST_SKIP() << "needs Xvfb, dbus-run-session, gdbus and at-spi2-core";
    }
    TestSupport::TempDir config;
    const std::filesystem::path runtime = config / "runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    QProcess run;
    QProcessEnvironment env = environment(config);
    env.remove("QT_QPA_PLATFORM");
    env.insert("DISPLAY", display.name());
    // The bus's socket goes here, not into a folder other sessions share.
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
    env.insert("APP", executable);
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::SeparateChannels);
    // Prints one line per object: its depth, role and name. 92: a question went unanswered; 93: the
    // application never came onto the bus; 94: it was gone before the walk ended.
    const QString script = QStringLiteral(R"script(
        ask() { gdbus call --timeout 60 "$@"; }
        ask --session --dest org.a11y.Bus --object-path /org/a11y/bus \
          --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null || exit 95
        "$APP" --demo --onboarding-step=welcome >/dev/null 2>"$HOME_LOG" & app=$!
        bus=$(ask --session --dest org.a11y.Bus --object-path /org/a11y/bus --method org.a11y.Bus.GetAddress \
          | sed "s/^('\(.*\)',)$/\1/")
        on() { ask --address "$bus" --dest "$name" --object-path "$1" --method "$2" "${@:3}"; }
        name=
        tries=0
        until [ -n "$name" ]; do
          kill -0 $app 2>/dev/null || exit 94
          tries=$((tries + 1))
          if [ $tries -gt 1500 ]; then kill -9 $app; exit 93; fi
          sleep 0.1
          name=$(ask --address "$bus" --dest org.a11y.atspi.Registry \
            --object-path /org/a11y/atspi/accessible/root --method org.a11y.atspi.Accessible.GetChildren \
            | grep -o "':1\.[0-9]*'" | head -n 1 | tr -d "'")
        done
        # The window is there once the application object has a child.
        tries=0
        until [ "$(on /org/a11y/atspi/accessible/root org.freedesktop.DBus.Properties.Get \
                  org.a11y.atspi.Accessible ChildCount)" != "(<0>,)" ]; do
          tries=$((tries + 1))
          if [ $tries -gt 1500 ]; then kill -9 $app; exit 93; fi
          sleep 0.1
        done
        walk() {
          local path=$1 depth=$2 role label count children child
          role=$(on "$path" org.a11y.atspi.Accessible.GetRoleName) || return 92
          label=$(on "$path" org.freedesktop.DBus.Properties.Get org.a11y.atspi.Accessible Name) || return 92
          on "$path" org.a11y.atspi.Accessible.GetState >/dev/null || return 92
          on "$path" org.a11y.atspi.Accessible.GetIndexInParent >/dev/null || return 92
          count=$(on "$path" org.freedesktop.DBus.Properties.Get org.a11y.atspi.Accessible ChildCount) ||
            return 92
          count=$(echo "$count" | tr -dc '0-9')
          echo "$depth|$role|$label"
          children=$(on "$path" org.a11y.atspi.Accessible.GetChildren) || return 92
          for ((i = 0; i < count; i++)); do
            on "$path" org.a11y.atspi.Accessible.GetChildAtIndex $i >/dev/null || return 92
          done
          for child in $(echo "$children" | grep -o "'/org/a11y/atspi/accessible/[0-9]*'" | tr -d "'"); do
            walk "$child" $((depth + 1)) || return $?
          done
        }
        walk /org/a11y/atspi/accessible/root 0 || { code=$?; kill -9 $app; exit $code; }
        kill -0 $app 2>/dev/null || exit 94
        kill -TERM $app
        wait $app
    )script");
    env.insert("HOME_LOG", QString::fromStdString((config / "app.log").string()));
    run.setProcessEnvironment(env);
    run.start(sessionRun, {"--", "bash", "-c", script});
    ASSERT_TRUE(run.waitForStarted());
    ASSERT_TRUE(run.waitForFinished(600'000)) << "the walk never ended";
    const QString tree = QString::fromUtf8(run.readAllStandardOutput());
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << tree.toStdString() << run.readAllStandardError().toStdString();
    // The first step's texts and buttons were reached; each feature is one item, read once.
    EXPECT_TRUE(tree.contains(QStringLiteral("Everything in one bar"))) << tree.toStdString();
    EXPECT_TRUE(tree.contains(QStringLiteral("|('push button',)|(<'Continue'>,)"))) << tree.toStdString();
    const QStringList lines = tree.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const auto feature = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
        return line.endsWith(QStringLiteral("|(<'Everything in one bar'>,)"));
    });
    ASSERT_NE(feature, lines.end()) << tree.toStdString();
    ASSERT_NE(feature + 1, lines.end());
    EXPECT_LE((feature + 1)->section(QLatin1Char('|'), 0, 0).toInt(),
              feature->section(QLatin1Char('|'), 0, 0).toInt())
        << "the feature's labels and glyph are not offered again under it";
}
