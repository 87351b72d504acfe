// A quit while a long removal runs never blocks the next start: the ending application answers that start and
// shows its window again, or the start waits for it to end and then starts. A quit while the scan's threads
// are held ends the application all the same.
#include "Spacewren/Desktop/SingleInstance.h"

#include "Support/App/PrivateBus.h"
#include "Support/TempDir.h"

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace Spacewren;

namespace {

// Generous: sanitizer builds on a loaded machine start slowly.
constexpr int budgetMs = 180'000;

bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, budgetMs);
}

class QuitDuringRemoval : public testing::Test {
  protected:
    TestSupport::TempDir dir;
    TestSupport::PrivateBus bus;
    fs::path work = dir / "work";

    void SetUp() override {
        ASSERT_FALSE(bus.address().isEmpty()) << "needs dbus-daemon";
        fs::create_directories(dir / "runtime");
        fs::permissions(dir / "runtime", fs::perms::owner_all);
        prepareTheRemoval();
    }

    // A folder "big" to remove, and nothing of an earlier removal.
    void prepareTheRemoval() const {
        fs::remove_all(work);
        fs::create_directories(work / "home/big");
        for (int index = 0; index < 50; ++index) {
            TestSupport::writeFile(work / "home/big" / std::to_string(index), "x");
        }
    }

    // Everything on the private bus (or none), in the test's own runtime, settings and data folders.
    QProcessEnvironment environment(bool onBus = true) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("XDG_ACTIVATION_TOKEN");
        env.remove("DESKTOP_STARTUP_ID");
        env.remove("SPACEWREN_SCREENSHOT");
        env.insert("DBUS_SESSION_BUS_ADDRESS",
                   onBus ? bus.address() : "unix:path=" + QString::fromStdString((dir / "no-bus").string()));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString((dir / "runtime").string()));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString((dir / "config").string()));
        env.insert("XDG_DATA_HOME", QString::fromStdString((dir / "data").string()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        env.insert("SLOW_REMOVAL_FOLDER", QString::fromStdString(work.string()));
        return env;
    }

    std::unique_ptr<QProcess> start(const QString& program, const QStringList& arguments = {},
                                    bool onBus = true) const {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment(onBus));
        process->start(program, arguments);
        return process;
    }

    // The application in a removal of "big", told to quit by SIGTERM, waiting for the removal.
    std::unique_ptr<QProcess> startQuittingDuringARemoval() {
        auto first = start(QStringLiteral(SLOW_REMOVAL_EXECUTABLE), {"--remove", "big"});
        EXPECT_TRUE(waitFor([&] { return fs::exists(work / "removing"); }))
            << first->readAllStandardError().toStdString();
        first->terminate();
        QByteArray said;
        EXPECT_TRUE(waitFor([&] {
            said += first->readAllStandardError();
            return said.contains("quitting once the cleanup under way has ended");
        })) << said.toStdString();
        EXPECT_TRUE(waitFor([&] { return windowLog().endsWith("hidden\n"); })) << "the window goes at once";
        EXPECT_EQ(first->state(), QProcess::Running);
        return first;
    }

    QString windowLog() const { return QString::fromStdString(TestSupport::readFile(work / "window.log")); }

    void releaseTheRemoval() const { TestSupport::writeFile(work / "release", ""); }

    static bool ended(QProcess& process) {
        return waitFor([&] { return process.state() == QProcess::NotRunning; });
    }
};

TEST_F(QuitDuringRemoval, AStartMeanwhileShowsTheWindowOfTheApplicationThatStaysAndFinishesTheRemoval) {
    const QString gdbus = QStandardPaths::findExecutable("gdbus");
    // From a terminal, and as the desktop's launcher starts an application whose entry is D-Bus activatable.
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<QProcess>()>>> starts{
        {"a terminal", [&] { return start(QStringLiteral(SPACEWREN_EXECUTABLE)); }},
        {"the launcher",
         [&] {
             return start(gdbus, {"call", "--session", "--dest", SingleInstance::busName, "--object-path",
                                  SingleInstance::objectPath, "--method",
                                  "org.freedesktop.Application.Activate", "{}"});
         }},
    };
    for (const auto& [from, startAgain] : starts) {
        SCOPED_TRACE(from);
        if (gdbus.isEmpty() && std::string_view(from) == "the launcher") {
            continue;
        }
        prepareTheRemoval();
        auto first = startQuittingDuringARemoval();

        // The running one answers and shows its window again.
        auto second = startAgain();
        ASSERT_TRUE(ended(*second));
        EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
        ASSERT_TRUE(waitFor([&] { return windowLog().endsWith("shown\n"); })) << windowLog().toStdString();

        releaseTheRemoval();
        ASSERT_TRUE(waitFor([&] { return TestSupport::readFile(work / "removed.log") == "big\n"; }))
            << "the item was removed whole, once";
        EXPECT_FALSE(fs::exists(work / "home/big"));

        // The quit was called off: it still answers, and quits when asked again.
        auto third = start(QStringLiteral(SPACEWREN_EXECUTABLE));
        ASSERT_TRUE(ended(*third));
        EXPECT_EQ(third->exitCode(), 0) << third->readAllStandardError().toStdString();
        EXPECT_EQ(first->state(), QProcess::Running);
        first->terminate();
        ASSERT_TRUE(ended(*first));
        EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(first->exitCode(), 0) << first->readAllStandardError().toStdString();
    }
}

TEST_F(QuitDuringRemoval, WithNoStartMeanwhileTheApplicationEndsOnceTheRemovalHas) {
    auto first = startQuittingDuringARemoval();
    releaseTheRemoval();
    ASSERT_TRUE(ended(*first));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0) << first->readAllStandardError().toStdString();
    EXPECT_EQ(TestSupport::readFile(work / "removed.log"), "big\n") << "the removal ran to its end first";
    EXPECT_FALSE(fs::exists(work / "home/big"));
    EXPECT_FALSE(windowLog().contains("hidden\nshown")) << windowLog().toStdString();
}

// A thread of the scan that never comes back (one the system gives no core) holds neither the process nor its
// lock: the quit waits for it a while only.
TEST_F(QuitDuringRemoval, AQuitWhileTheScansThreadIsHeldEndsTheApplicationAndFreesItsLock) {
    for (const bool onBus : {true, false}) {
        SCOPED_TRACE(onBus ? "on the bus" : "without a bus");
        fs::remove(work / "scanning");
        auto held = start(QStringLiteral(SLOW_REMOVAL_EXECUTABLE), {"--hold-scan"}, onBus);
        ASSERT_TRUE(waitFor([&] { return fs::exists(work / "scanning"); }))
            << held->readAllStandardError().toStdString();
        held->terminate();
        ASSERT_TRUE(ended(*held)) << "still waiting for the held thread";
        EXPECT_EQ(held->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(held->exitCode(), 0) << held->readAllStandardError().toStdString();

        // The next start becomes the application at once rather than waiting for a lock.
        const QString name = onBus ? QStringLiteral("next on the bus") : QStringLiteral("next without a bus");
        {
            SingleInstance next(QDBusConnection::connectToBus(
                                    onBus ? bus.address() : "unix:path=/nonexistent/spacewren-bus", name),
                                QString::fromStdString((dir / "runtime").string()));
            bool waited = false;
            QObject::connect(&next, &SingleInstance::waiting, [&] { waited = true; });
            EXPECT_EQ(next.claim(QString()), SingleInstance::Claim::first);
            EXPECT_FALSE(waited);
        }
        QDBusConnection::disconnectFromBus(name);
    }
}

// The last moments of an application: its name and socket given up, its lock still held while it finishes.
TEST_F(QuitDuringRemoval, AStartWhileTheLockIsHeldByAnApplicationThatEndsWaitsAndThenStarts) {
    const QString folder = QString::fromStdString((dir / "runtime").string());
    for (const bool onBus : {true, false}) {
        SCOPED_TRACE(onBus ? "on the bus" : "without a bus");
        auto ending = std::make_unique<SingleInstance>(
            QDBusConnection::connectToBus(onBus ? bus.address() : "unix:path=/nonexistent/spacewren-bus",
                                          "ending"),
            folder);
        ASSERT_EQ(ending->claim(QString()), SingleInstance::Claim::first);
        ending->release();

        auto second = start(QStringLiteral(SPACEWREN_EXECUTABLE), {}, onBus);
        QByteArray said;
        ASSERT_TRUE(waitFor([&] {
            said += second->readAllStandardError();
            return said.contains("waiting up to");
        })) << said.toStdString();
        EXPECT_EQ(second->state(), QProcess::Running);

        // Until the waiting start takes the lock, a start now could as well become the application.
        const fs::path socket = dir / "runtime/app.spacewren.Spacewren.socket";
        EXPECT_FALSE(fs::exists(socket)) << "given up with the name";
        ending.reset();
        QDBusConnection::disconnectFromBus("ending");
        ASSERT_TRUE(waitFor([&] { return fs::exists(socket); }))
            << "the waiting start listens once it holds the lock";
        // The waiting start became the application: the next one hands over to it.
        auto third = start(QStringLiteral(SPACEWREN_EXECUTABLE), {}, onBus);
        ASSERT_TRUE(ended(*third)) << "a second application";
        EXPECT_EQ(third->exitCode(), 0) << third->readAllStandardError().toStdString();
        second->terminate();
        ASSERT_TRUE(ended(*second));
        EXPECT_EQ(second->exitCode(), 0) << (said + second->readAllStandardError()).toStdString();
    }
}

} // namespace
