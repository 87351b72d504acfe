// Autopilot, due, with a login environment that names the home as the cache, temporary and state folder: the
// home's documents are neither offered nor touched. The real model and engine run in a process of their own
// whose user database gives the user a sandbox home, in a private mount namespace.
#include "Spacewren/Model/AppModel.h"
#include "Spacewren/Services/LiveEngine.h"

#include "Support/App/RecordingNotificationCenter.h"
#include "Support/ChildProcess.h"
#include "Support/TempDir.h"

#include "Platform/UserDatabase.h"
#include "Platform/UserDefaults.h"
#include "WrenbaseDirect/TempFilesFinder.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace Spacewren;
namespace fs = std::filesystem;

namespace {

const char* const documents[] = {
    "Documents/report.odt", "Documents/meeting-notes.log", "Pictures/holiday.jpg", "Videos/wedding.mkv",
    "archive.tar.gz",       ".gnupg/trustdb.log",          ".ssh/logs/agent",      "Projects/logs/build"};

std::string contentsOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The run inside the sandbox: the home is the user database's, the variables are the caller's.
void runAutopilotInSandbox(const fs::path& home) {
    ASSERT_EQ(Platform::userHome(), home);
    ASSERT_EQ(std::getenv("XDG_CACHE_HOME"), home.native());
    const fs::path support = home.parent_path() / "support";
    Platform::UserDefaults defaults = Platform::UserDefaults::inMemory();
    AppSettings settings(
        defaults, [] { return std::vector<std::string>{}; }, [](const std::vector<std::string>&) {}, home);
    settings.setAutopilotEnabled(true);
    settings.setAutopilotIdleHours(1);
    settings.setAutopilotEveryHours(1);
    settings.setAutopilotLowSpaceGB(1000);
    settings.setAutopilotDeveloper(true);

    LiveEngine::Environment environment;
    environment.home = home;
    environment.volume = home;
    environment.applicationFolder = support;
    environment.registry = WrenbaseDirect::AppRegistry::inert();
    environment.appRoots = std::vector<fs::path>{};
    environment.idRoots = std::vector<fs::path>{};
    // The user's own temporary and cache folders as the reader gives them; the machine's shared folders are
    // not this test's to touch.
    environment.tempRoots = std::vector<WrenbaseDirect::TempFilesFinder::Root>{};
    for (auto& root : WrenbaseDirect::TempFilesFinder::defaultRoots()) {
        if (!WrenbaseDirect::TempFilesFinder::isSharedFolder(root.url)) {
            environment.tempRoots->push_back(std::move(root));
        }
    }
    LiveEngine engine(settings, environment);

    AppModel::Hooks hooks;
    hooks.notificationCenter = std::make_shared<TestSupport::RecordingNotificationCenter>();
    hooks.home = home;
    hooks.applicationSupportDirectory = support;
    hooks.settleDelay = std::chrono::milliseconds(0);
    AppModel model(engine, settings, nullptr, hooks);
    ASSERT_TRUE(model.autopilotIsDue());
    // Everything the run ever offers, before Autopilot takes its share of it.
    std::vector<fs::path> offered;
    QObject::connect(&model, &AppModel::candidatesChanged, [&] {
        for (const auto& candidate : model.candidates()) {
            offered.push_back(candidate.url);
        }
    });
    model.startAutopilot();
    // The run ends by recording when it ran, whether it found anything or not.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return settings.autopilotLastRun().has_value() && !model.isAutopilotRunning(); }, 240'000))
        << "Autopilot did not run";
    EXPECT_NE(std::find(offered.begin(), offered.end(), home / ".cache/editor"), offered.end());
    // The ordinary cache in the default cache folder was idle and rebuilds itself: Autopilot took it.
    EXPECT_FALSE(fs::exists(home / ".cache/editor"));

    for (const fs::path& url : offered) {
        for (const char* document : documents) {
            const fs::path mine = home / document;
            const std::string path = url.native();
            EXPECT_FALSE(mine.native().starts_with(path + "/") || mine == url ||
                         path.starts_with((home / fs::path(document).begin()->native()).native()))
                << "offered: " << path;
        }
        EXPECT_NE(url, home);
    }
    const std::string log = contentsOf(support / "deletions.log");
    for (const char* document : documents) {
        EXPECT_EQ(contentsOf(home / document), std::string(1'500'000, 'x')) << document;
        EXPECT_EQ(log.find((home / fs::path(document).begin()->native()).native() + "\t"), std::string::npos);
    }
}

} // namespace

TEST(AppModelEnvironment, AutopilotLeavesTheDocumentsAloneWhenTheVariablesNameTheHome) {
    if (const char* sandbox = std::getenv("SPACEWREN_SANDBOX_HOME")) {
        runAutopilotInSandbox(sandbox);
        return;
    }
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a private mount namespace with its own user database needs root";
    }
    TestSupport::TempDir dir;
    const fs::path home = dir / "home";
    for (const char* document : documents) {
        TestSupport::writeFileOfSize(home / document, 1'500'000);
    }
    TestSupport::writeFileOfSize(home / ".cache/editor/blob", 1'500'000);
    TestSupport::setModifiedTree(home, std::chrono::system_clock::now() - std::chrono::hours(24 * 90));
    {
        std::ofstream passwd(dir / "passwd");
        passwd << TestSupport::passwdWithHome(::getuid(), home);
    }
    const std::string command =
        "unshare -m sh -c 'mount --make-rprivate / && mount --bind " + (dir / "passwd").native() +
        " /etc/passwd && exec env SPACEWREN_SANDBOX_HOME=" + home.native() +
        " XDG_CACHE_HOME=" + home.native() + " TMPDIR=" + home.native() + " XDG_STATE_HOME=" + home.native() +
        " QT_QPA_PLATFORM=offscreen /proc/" + std::to_string(::getpid()) +
        "/exe --gtest_filter=AppModelEnvironment.*' 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, got);
    }
    const int status = ::pclose(pipe);
    if (output.find("[  PASSED  ] 1 test") == std::string::npos &&
        (output.find("unshare failed") != std::string::npos || output.find("mount:") != std::string::npos)) {
        GTEST_SKIP() << "no private mount namespace here: " << output;
    }
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    // Nothing was taken from the home's documents, whatever the run inside said.
    for (const char* document : documents) {
        EXPECT_TRUE(fs::exists(home / document)) << document;
    }
}
