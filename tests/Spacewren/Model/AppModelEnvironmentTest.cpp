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

// One due Autopilot run of the live model and engine over `home`, with the caller's variables, writing its
// log to `support`; answers every candidate the run's scan offered, before Autopilot took its share.
std::vector<Wrenbase::CleanupCandidate> runDueAutopilot(const fs::path& home, const fs::path& support) {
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
    std::vector<Wrenbase::CleanupCandidate> offered;
    EXPECT_TRUE(model.autopilotIsDue());
    QObject::connect(&model, &AppModel::candidatesChanged, [&] {
        for (const auto& candidate : model.candidates()) {
            offered.push_back(candidate);
        }
    });
    model.startAutopilot();
    // The run ends by recording when it ran, whether it found anything or not.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return settings.autopilotLastRun().has_value() && !model.isAutopilotRunning(); }, 240'000))
        << "Autopilot did not run";
    return offered;
}

// The run inside the sandbox: the home is the user database's, the variables are the caller's.
void runAutopilotInSandbox(const fs::path& home) {
    ASSERT_EQ(Platform::userHome(), home);
    ASSERT_EQ(std::getenv("XDG_CACHE_HOME"), home.native());
    const fs::path support = home.parent_path() / "support";
    std::vector<fs::path> offered;
    for (const auto& candidate : runDueAutopilot(home, support)) {
        offered.push_back(candidate.url);
    }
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

// Runs one test of this executable again in a private mount namespace whose user database gives the user
// `home`, with SPACEWREN_SANDBOX_HOME and `variables` set; answers its exit status and output.
std::pair<int, std::string> runInSandbox(const fs::path& dir, const fs::path& home,
                                         const std::vector<std::pair<std::string, fs::path>>& variables,
                                         const std::string& test) {
    {
        std::ofstream passwd(dir / "passwd");
        passwd << TestSupport::passwdWithHome(::getuid(), home);
    }
    std::string assignments;
    for (const auto& [name, value] : variables) {
        assignments += " " + name + "=" + value.native();
    }
    const std::string command = "unshare -m sh -c 'mount --make-rprivate / && mount --bind " +
                                (dir / "passwd").native() +
                                " /etc/passwd && exec env SPACEWREN_SANDBOX_HOME=" + home.native() +
                                assignments + " QT_QPA_PLATFORM=offscreen /proc/" +
                                std::to_string(::getpid()) + "/exe --gtest_filter=" + test + "' 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {-1, "popen failed"};
    }
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, got);
    }
    return {::pclose(pipe), output};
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
    const auto [status, output] =
        runInSandbox(dir.path(), home, {{"XDG_CACHE_HOME", home}, {"TMPDIR", home}, {"XDG_STATE_HOME", home}},
                     "AppModelEnvironment.AutopilotLeavesTheDocumentsAloneWhenTheVariablesNameTheHome");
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

namespace {

// A home as a user with projects, a Flatpak app's data, a mail profile and keys has it.
const char* const projectsHome[] = {"Projects/thesis/main.tex",
                                    "Projects/thesis/.git/HEAD",
                                    "Projects/thesis/.git/objects/ab/cdef",
                                    "Projects/thesis/logs/build.log",
                                    "Projects/webapp/src/app.js",
                                    "Projects/webapp/server.log",
                                    "Projects/webapp/.git/config",
                                    "src/kernel/Makefile",
                                    "src/kernel/.git/HEAD",
                                    ".var/app/org.example.App/data/db",
                                    ".thunderbird/profile/mail.log",
                                    ".ssh/id_ed25519",
                                    "Documents/report.odt",
                                    "Pictures/holiday.jpg"};

// Every entry of the home with its kind, size and contents, in one text.
std::string manifest(const fs::path& home) {
    std::vector<std::string> lines;
    for (auto it = fs::recursive_directory_iterator(home); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), home);
        if (it->is_symlink()) {
            lines.push_back(relative.native() + " link");
        } else if (it->is_directory()) {
            lines.push_back(relative.native() + "/");
        } else {
            const std::string contents = contentsOf(it->path());
            lines.push_back(relative.native() + " " + std::to_string(contents.size()) + " " +
                            std::to_string(std::hash<std::string>{}(contents)));
        }
    }
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// Inside the sandbox, with the cache, temporary and state folders all set to ~/Projects: the projects are
// offered, so the scan looked there, but nothing of them is preselected or deleted at once, and Autopilot
// removes nothing.
void runHostileAutopilotInSandbox(const fs::path& home) {
    ASSERT_EQ(Platform::userHome(), home);
    ASSERT_EQ(std::getenv("XDG_CACHE_HOME"), (home / "Projects").native());
    const fs::path support = home.parent_path() / "support";
    const std::vector<Wrenbase::CleanupCandidate> offered = runDueAutopilot(home, support);
    bool thesis = false;
    for (const auto& candidate : offered) {
        if (candidate.url.native().starts_with((home / "Projects").native() + "/")) {
            EXPECT_TRUE(candidate.movedBy) << candidate.url;
            EXPECT_FALSE(candidate.preselected) << candidate.url;
            EXPECT_TRUE(AppModel::goesOnlyToTrash(candidate)) << candidate.url;
        }
        thesis = thesis || candidate.url == home / "Projects/thesis";
    }
    EXPECT_TRUE(thesis) << "the moved cache folder was not searched";
    EXPECT_EQ(contentsOf(support / "deletions.log"), "");
}

} // namespace

// Autopilot due, with the cache, temporary and state folders named ~/Projects at once: the home is exactly as
// it was afterwards.
TEST(AppModelEnvironment, AutopilotLeavesTheHomeAsItWasWhenTheVariablesNameAProjectsFolder) {
    if (const char* sandbox = std::getenv("SPACEWREN_SANDBOX_HOME")) {
        runHostileAutopilotInSandbox(sandbox);
        return;
    }
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a private mount namespace with its own user database needs root";
    }
    TestSupport::TempDir dir;
    const fs::path home = dir / "home";
    for (const char* file : projectsHome) {
        TestSupport::writeFileOfSize(home / file, 1'500'000);
    }
    TestSupport::setModifiedTree(home, std::chrono::system_clock::now() - std::chrono::hours(24 * 90));
    ::chmod(home.c_str(), 0700);
    // A session has its runtime folder; without one the toolkit would make one in the temporary folder.
    fs::create_directory(dir / "run");
    ::chmod((dir / "run").c_str(), 0700);
    const std::string before = manifest(home);
    const fs::path projects = home / "Projects";
    const auto [status, output] =
        runInSandbox(dir.path(), home,
                     {{"XDG_CACHE_HOME", projects},
                      {"TMPDIR", projects},
                      {"XDG_STATE_HOME", projects},
                      {"XDG_RUNTIME_DIR", dir / "run"}},
                     "AppModelEnvironment.AutopilotLeavesTheHomeAsItWasWhenTheVariablesNameAProjectsFolder");
    if (output.find("[  PASSED  ] 1 test") == std::string::npos &&
        (output.find("unshare failed") != std::string::npos || output.find("mount:") != std::string::npos)) {
        GTEST_SKIP() << "no private mount namespace here: " << output;
    }
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    // Each moved variable was reported, once.
    for (const char* variable : {"XDG_CACHE_HOME", "TMPDIR", "XDG_STATE_HOME"}) {
        EXPECT_NE(
            output.find(std::string("spacewren: ") + variable + "=\"" + projects.native() + "\" is searched"),
            std::string::npos)
            << output;
    }
    EXPECT_EQ(manifest(home), before);
}
