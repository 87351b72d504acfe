// A running program of the desktop protects its cache, and the reason names it as the menus do.
#include "Spacewren/Model/RemovalReasonText.h"

#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"
#include "Wrenbase/Removal/SafetyGuard.h"
#include "Wrenbase/Removal/WorkspaceRunningApps.h"

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace TestSupport;
using namespace Wrenbase;
namespace fs = std::filesystem;

// POSIX leaves this declaration to the program; it hands the test's environment on to the child.
extern char** environ;

namespace {

// Reports no process names, so a refusal has to come from the running applications the guard is
// given, not from a name match.
struct NoProcesses : ProcessNamesProviding {
    std::set<std::string> processNames() const override { return {}; }
};

// A real program copied into the test's folder, so that its executable is the one its entry names.
struct RunningCopy {
    // Stays -1 when there is no child. The destructor must not pass that on, since kill() with -1
    // signals every process the user may signal.
    pid_t pid = -1;
    explicit RunningCopy(const fs::path& program) {
        std::string path = program.native();
        std::string seconds = "60";
        // The argument list needs writable strings and a closing null. The copied program sleeps
        // 60 seconds, so it ends by itself even if the destructor never runs.
        char* arguments[] = {path.data(), seconds.data(), nullptr};
        // posix_spawn() returns an error number, and the pid is unspecified after a failure, so it
        // is set back.
        if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, arguments, environ) != 0) {
            pid = -1;
        }
    }
    ~RunningCopy() {
        // The wait after the kill reaps the child, which would otherwise remain as a zombie.
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

} // namespace

TEST(RunningProgramReason, ARunningProgramsCacheIsRefusedAndTheReasonShowsItsName) {
    TempDir dir;
    const fs::path home = dir / "home";
    const fs::path data = dir / "share";
    const fs::path program = dir / "opt/editor/fake-editor";
    fs::create_directories(program.parent_path());
    fs::copy_file("/bin/sleep", program);
    fs::permissions(program, fs::perms::owner_all);
    // Exec names the copied program, which ties the running process to this entry. The German name
    // differs from the plain one, so the last check can tell which was used.
    writeFile(data / "applications/org.example.FakeEditor.desktop",
              "[Desktop Entry]\nType=Application\nName=Fake Editor\nName[de]=Falscher Editor\nExec=" +
                  program.native() + " %U\n");
    const fs::path cache = home / ".cache/org.example.FakeEditor";
    writeFile(cache / "blob", "x");
    CleanupCandidate candidate(cache, 1, CleanupKind::appLeftovers, RebuildCost::irreversible, std::nullopt,
                               "org.example.FakeEditor", false);

    // Reads the real process table but only the test's own application entries.
    auto running =
        std::make_shared<WorkspaceRunningApps>("/proc", std::vector<fs::path>{data}, std::vector<fs::path>{});
    SafetyGuard guard(home, {}, {}, running, std::make_shared<NoProcesses>());
    // The control: the same candidate is allowed before the child starts, so the later refusal is
    // due to the child.
    EXPECT_EQ(guard.partition({candidate}).allowed.size(), 1u) << "nothing runs yet";

    RunningCopy child(program);
    ASSERT_GT(child.pid, 0);
    // The child has replaced itself with the program once its executable is the copy.
    for (int i = 0; i < 200 && fs::read_symlink("/proc/" + std::to_string(child.pid) + "/exe") != program;
         ++i) {
        // At most 200 rounds of 10 ms, about two seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    auto verdict = guard.partition({candidate});
    ASSERT_EQ(verdict.skipped.size(), 1u);
    // The identifier arrives in lower case while the entry's file name has capitals, so finding
    // the name below must not depend on case.
    EXPECT_EQ(verdict.skipped[0].reason, SkipReason::ownerRunning("org.example.fakeeditor"));

    // No lookup is passed to removalReasonText(), so the name is found through these variables.
    // The data home points to a folder that was never created, which keeps the user's own entries
    // out.
    ScopedEnvironment dataDirs("XDG_DATA_DIRS", data.c_str());
    ScopedEnvironment language("LC_ALL", "de_DE.UTF-8");
    ScopedEnvironment dataHome("XDG_DATA_HOME", (dir / "empty").c_str());
    EXPECT_EQ(Spacewren::removalReasonText(verdict.skipped[0].reason.code())->toStdString(),
              "Skipped: Falscher Editor is running");
}
