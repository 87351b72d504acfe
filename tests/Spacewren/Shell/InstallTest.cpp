// `cmake --install` of this build into a temporary prefix, checked by the desktop's own validators.
#include "Support/TempDir.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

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
    TestSupport::TempDir prefix;
    // The test runs from the build tree's tests folder.
    const QString build = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
    const auto [status, output] =
        run(cmake, {"--install", build, "--prefix", QString::fromStdString(prefix.path().string())});
    ASSERT_EQ(status, 0) << output;

    const auto desktop = prefix / "share/applications/app.spacewren.Spacewren.desktop";
    const auto metainfo = prefix / "share/metainfo/app.spacewren.Spacewren.metainfo.xml";
    const auto service = prefix / "share/dbus-1/services/app.spacewren.Spacewren.service";
    EXPECT_TRUE(std::filesystem::is_regular_file(prefix / "bin/spacewren"));
    EXPECT_TRUE(std::filesystem::is_regular_file(
        prefix / "share/icons/hicolor/scalable/apps/app.spacewren.Spacewren.svg"));
    ASSERT_TRUE(std::filesystem::is_regular_file(desktop));
    ASSERT_TRUE(std::filesystem::is_regular_file(metainfo));
    // The bus starts the executable of this install.
    EXPECT_NE(TestSupport::readFile(service).find("Exec=" + (prefix / "bin/spacewren").string() + "\n"),
              std::string::npos);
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

} // namespace
