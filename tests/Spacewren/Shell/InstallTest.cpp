// `cmake --install` of this build into a temporary prefix, checked by the desktop's own validators.
#include "Support/TempDir.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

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

// The desktop's own library loads the installed entry and starts its program although the prefix's bin folder
// is not on PATH. Without a session bus GIO starts the entry's Exec line itself.
TEST(InstallToAPrefix, TheDesktopLaunchesTheEntryFromAPrefixOffThePath) {
    const QString cmake = QStandardPaths::findExecutable("cmake");
    const QString gio = QStandardPaths::findExecutable("gio");
    if (cmake.isEmpty() || gio.isEmpty()) {
        GTEST_SKIP() << "needs cmake and gio";
    }
    TestSupport::TempDir folder;
    const std::filesystem::path prefix = folder / "my prefix";
    const QString build = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
    const auto [status, output] =
        run(cmake, {"--install", build, "--prefix", QString::fromStdString(prefix.string())});
    ASSERT_EQ(status, 0) << output;
    // The installed program is replaced by one that only says it was started.
    const auto started = folder / "started";
    const auto program = prefix / "bin/spacewren";
    std::filesystem::remove(program);
    TestSupport::writeFile(program, "#!/bin/sh\necho started > '" + started.string() + "'\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);

    QProcess launch;
    launch.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment;
    environment.insert("PATH", "/usr/bin:/bin");
    environment.insert("HOME", QString::fromStdString(folder.path().string()));
    environment.insert("XDG_DATA_HOME", QString::fromStdString((folder / "data").string()));
    environment.insert("XDG_DATA_DIRS", QString::fromStdString((prefix / "share").string()));
    environment.insert("DBUS_SESSION_BUS_ADDRESS",
                       QString::fromStdString("unix:path=" + (folder / "nobus").string()));
    launch.setProcessEnvironment(environment);
    launch.start(gio,
                 {"launch", QString::fromStdString(
                                (prefix / "share/applications/app.spacewren.Spacewren.desktop").string())});
    ASSERT_TRUE(launch.waitForFinished(120'000));
    EXPECT_EQ(launch.exitCode(), 0) << launch.readAll().toStdString();
    for (int i = 0; i < 1200 && !std::filesystem::exists(started); ++i) {
        QThread::msleep(50);
    }
    EXPECT_TRUE(std::filesystem::exists(started)) << "GIO started the installed program";
}

} // namespace
