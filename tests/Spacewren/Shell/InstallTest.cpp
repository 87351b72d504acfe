// `cmake --install` of this build into a temporary prefix, checked by the desktop's own validators.
#include "Support/TempDir.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs a program to its end; its exit code, and its output for the failure message.
std::pair<int, std::string> run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(300'000)) {
        return {-1, "did not finish"};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAll().toStdString()};
}

TEST(InstallToAPrefix, PutsTheExecutableALauncherEntryItsIconAndValidMetainfo) {
    const QString cmake = QStandardPaths::findExecutable("cmake");
    if (cmake.isEmpty()) {
        GTEST_SKIP() << "needs cmake";
    }
    TestSupport::TempDir folder;
    // A prefix whose bin folder is on no PATH, with a name that the Exec keys must quote.
    const std::filesystem::path prefix = folder / "my prefix";
    // The test runs from the build tree's tests folder.
    const QString build = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
    const auto [status, output] =
        run(cmake, {"--install", build, "--prefix", QString::fromStdString(prefix.string())});
    ASSERT_EQ(status, 0) << output;

    const auto desktop = prefix / "share/applications/app.spacewren.Spacewren.desktop";
    const auto metainfo = prefix / "share/metainfo/app.spacewren.Spacewren.metainfo.xml";
    const auto service = prefix / "share/dbus-1/services/app.spacewren.Spacewren.service";
    EXPECT_TRUE(std::filesystem::is_regular_file(prefix / "bin/spacewren"));
    EXPECT_TRUE(std::filesystem::is_regular_file(
        prefix / "share/icons/hicolor/scalable/apps/app.spacewren.Spacewren.svg"));
    ASSERT_TRUE(std::filesystem::is_regular_file(desktop));
    ASSERT_TRUE(std::filesystem::is_regular_file(metainfo));
    // The bus and the launcher start the executable of this install, by its full path.
    const std::string program = "\"" + (prefix / "bin/spacewren").string() + "\"";
    EXPECT_NE(TestSupport::readFile(service).find("\nExec=" + program + "\n"), std::string::npos);
    EXPECT_NE(TestSupport::readFile(desktop).find("\nExec=" + program + "\n"), std::string::npos);
    EXPECT_NE(TestSupport::readFile(desktop).find("Icon=app.spacewren.Spacewren\n"), std::string::npos);

    const QString desktopValidator = QStandardPaths::findExecutable("desktop-file-validate");
    const QString appstream = QStandardPaths::findExecutable("appstreamcli");
    if (desktopValidator.isEmpty() || appstream.isEmpty()) {
        GTEST_SKIP() << "needs desktop-file-validate and appstreamcli (scripts/setup installs them)";
    }
    const auto [desktopStatus, desktopOutput] =
        run(desktopValidator, {QString::fromStdString(desktop.string())});
    EXPECT_EQ(desktopStatus, 0) << desktopOutput;
    EXPECT_EQ(desktopOutput, "");
    const auto [metaStatus, metaOutput] =
        run(appstream, {"validate", "--no-net", QString::fromStdString(metainfo.string())});
    EXPECT_EQ(metaStatus, 0) << metaOutput;
}

// Waits for `file` to hold a whole line; its text.
std::string lineOf(const std::filesystem::path& file) {
    const auto line = [&file] {
        return std::filesystem::exists(file) ? TestSupport::readFile(file) : std::string();
    };
    return QTest::qWaitFor([&] { return line().find('\n') != std::string::npos; }, 60'000) ? line()
                                                                                           : std::string();
}

// The installed launcher and bus service start the installed program although the prefix's bin folder is not
// on PATH: the desktop's own library (GIO) loads the entry and runs its Exec line, and the session bus starts
// the program its service file names.
TEST(InstallToAPrefix, TheDesktopAndTheBusStartTheInstalledProgramFromAPrefixOffThePath) {
    const QString cmake = QStandardPaths::findExecutable("cmake");
    const QString gio = QStandardPaths::findExecutable("gio");
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    const QString send = QStandardPaths::findExecutable("dbus-send");
    if (cmake.isEmpty() || gio.isEmpty() || daemon.isEmpty() || send.isEmpty()) {
        GTEST_SKIP() << "needs cmake, gio, dbus-daemon and dbus-send";
    }
    TestSupport::TempDir folder;
    const std::filesystem::path prefix = folder / "my prefix";
    const QString build = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
    const auto [status, output] =
        run(cmake, {"--install", build, "--prefix", QString::fromStdString(prefix.string())});
    ASSERT_EQ(status, 0) << output;
    // The installed program is replaced by one that only notes that it ran, and the bus that started it if
    // one did.
    const auto started = folder / "started";
    const auto program = prefix / "bin/spacewren";
    std::filesystem::remove(program);
    TestSupport::writeFile(program,
                           "#!/bin/sh\necho \"bus=$DBUS_STARTER_ADDRESS\" > '" + started.string() + "'\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    QProcessEnvironment environment;
    environment.insert("PATH", "/usr/bin:/bin");
    environment.insert("HOME", QString::fromStdString(folder.path().string()));
    environment.insert("XDG_DATA_HOME", QString::fromStdString((folder / "data").string()));
    environment.insert("XDG_DATA_DIRS", QString::fromStdString((prefix / "share").string()));

    {
        SCOPED_TRACE("GIO without a session bus");
        QProcess launch;
        launch.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment noBus = environment;
        noBus.insert("DBUS_SESSION_BUS_ADDRESS",
                     QString::fromStdString("unix:path=" + (folder / "nobus").string()));
        launch.setProcessEnvironment(noBus);
        launch.start(
            gio, {"launch", QString::fromStdString(
                                (prefix / "share/applications/app.spacewren.Spacewren.desktop").string())});
        ASSERT_TRUE(launch.waitForFinished(120'000));
        EXPECT_EQ(launch.exitCode(), 0) << launch.readAll().toStdString();
        EXPECT_EQ(lineOf(started), "bus=\n");
    }
    {
        SCOPED_TRACE("the session bus");
        std::filesystem::remove(started);
        // A session bus that knows only this install's services.
        const auto socket = folder / "bus";
        TestSupport::writeFile(
            folder / "bus.conf",
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
            "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:path=" +
                socket.string() + "</listen><servicedir>" + (prefix / "share/dbus-1/services").string() +
                "</servicedir><policy context=\"default\"><allow send_destination=\"*\"/><allow "
                "receive_sender=\"*\"/>"
                "<allow own=\"*\"/></policy></busconfig>\n");
        QProcess bus;
        bus.start(daemon, {"--config-file=" + QString::fromStdString((folder / "bus.conf").string()),
                           "--nofork", "--print-address"});
        ASSERT_TRUE(bus.waitForReadyRead(60'000)) << bus.readAllStandardError().toStdString();
        QProcess start;
        QProcessEnvironment withBus = environment;
        withBus.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString("unix:path=" + socket.string()));
        start.setProcessEnvironment(withBus);
        start.start(send, {"--session", "--print-reply", "--dest=org.freedesktop.DBus",
                           "/org/freedesktop/DBus", "org.freedesktop.DBus.StartServiceByName",
                           "string:app.spacewren.Spacewren", "uint32:0"});
        EXPECT_EQ(lineOf(started).rfind("bus=unix:path=" + socket.string(), 0), 0U)
            << bus.readAllStandardError().toStdString();
        // The stand-in never takes its name, so the bus would wait for it in vain.
        start.kill();
        start.waitForFinished(30'000);
        bus.terminate();
        bus.waitForFinished(30'000);
    }
}

} // namespace
