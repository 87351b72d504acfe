// AppImages without a menu entry and snaps among the running programs.
#include "Platform/RunningApplications.h"
#include "Support/TempDir.h"
#include "Wrenbase/Removal/WorkspaceRunningApps.h"

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

using namespace TestSupport;
namespace fs = std::filesystem;

namespace {

// A real program under another name: a copy of sleep, so that the process's executable is that file.
fs::path sleeper(const fs::path& at) {
    // Copied rather than linked, because /proc/<pid>/exe resolves symlinks and would show the
    // original sleep. The copy fails if the target exists, so each call needs its own path.
    fs::create_directories(at.parent_path());
    fs::copy_file("/bin/sleep", at);
    fs::permissions(at, fs::perms::owner_all);
    return at;
}

// A child running `program` with only `environment`, ended when the test ends.
struct RunningChild {
    // Stays 0 until a spawn succeeds. The destructor relies on this, since kill with pid 0 would
    // signal the test's whole process group.
    pid_t pid = 0;

    RunningChild(const fs::path& program, const std::vector<std::string>& environment) {
        // The child sleeps for 30 seconds at most, which bounds how long the checks may take. The
        // casts are needed because posix_spawn takes non-const pointers, though it does not modify
        // the strings.
        std::vector<char*> arguments = {const_cast<char*>(program.c_str()), const_cast<char*>("30"), nullptr};
        std::vector<char*> variables;
        for (const std::string& variable : environment) {
            variables.push_back(const_cast<char*>(variable.c_str()));
        }
        // Both arrays must end in a null pointer, so an empty environment still passes one
        // element.
        variables.push_back(nullptr);
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, arguments.data(), variables.data()),
                  0);
    }
    ~RunningChild() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// Keeps just the test's own children, because the real /proc also lists whatever else the machine
// is running.
std::map<pid_t, std::string> identified(const std::vector<Platform::RunningApplication>& programs,
                                        const std::set<pid_t>& children) {
    std::map<pid_t, std::string> found;
    for (const auto& program : programs) {
        if (children.contains(program.processIdentifier)) {
            found[program.processIdentifier] = program.bundleIdentifier.value_or("(none)");
        }
    }
    return found;
}

} // namespace

TEST(RunningImagesAndSnaps, RealProcessesOfAppImagesAndSnapsAreRunningPrograms) {
    TempDir dir;
    const fs::path data = dir / "share";
    const fs::path notes = dir / "Applications/Notes-3.1.AppImage";
    writeFile(notes, "");
    writeFile(data / "applications/spotify_spotify.desktop",
              "[Desktop Entry]\nType=Application\nName=Spotify\nExec=env BAMF_DESKTOP_FILE_HINT=x "
              "/snap/bin/spotify %U\n");

    // With neither an entry nor an environment, the ID comes from the file name:
    // Sketch-2.0-x86_64.AppImage gives Sketch, without version and architecture.
    RunningChild image(sleeper(dir / "Applications/Sketch-2.0-x86_64.AppImage"), {});
    // The executable lies under a .mount_ folder, so APPIMAGE is believed and Notes-3.1.AppImage
    // gives Notes.
    RunningChild mounted(sleeper(dir / "tmp/.mount_NotesAb/usr/bin/notes"), {"APPIMAGE=" + notes.native()});
    // The path says nothing about a snap here; SNAP_NAME=spotify leads to the ID spotify_spotify,
    // the name of the entry written above.
    RunningChild snap(sleeper(dir / "base/usr/bin/player"), {"SNAP_NAME=spotify"});
    // A program merely started from an image's terminal is not the image.
    RunningChild started(sleeper(dir / "bin/shell"), {"APPIMAGE=" + notes.native()});
    // Spaces and capitals do not form a valid snap name, so this child must be left out.
    RunningChild unnamed(sleeper(dir / "bin/other"), {"SNAP_NAME=Not A Snap"});

    auto entries = Platform::desktopEntries({data}, {});
    EXPECT_EQ(identified(Platform::runningDesktopPrograms(entries, {dir / "bin"}, "/proc"),
                         {image.pid, mounted.pid, snap.pid, started.pid, unnamed.pid}),
              (std::map<pid_t, std::string>{
                  {image.pid, "Sketch"}, {mounted.pid, "Notes"}, {snap.pid, "spotify_spotify"}}));

    std::set<std::string> running =
        Wrenbase::WorkspaceRunningApps("/proc", {data}, {dir / "bin"}).runningBundleIDs();
    // Checks membership rather than equality, since other programs on the machine may be in the
    // set too.
    for (const char* id : {"Sketch", "Notes", "spotify_spotify"}) {
        EXPECT_TRUE(running.contains(id)) << id;
    }
}

TEST(RunningImagesAndSnaps, ASnapIsKnownByTheFolderItRunsFrom) {
    TempDir dir;
    const fs::path table = dir / "proc";
    // Pid 20 alone has the form /snap/<name>/<revision>/... with a valid name. Pid 21 has no
    // revision folder, 22 has a capital in the name, and 23 lies outside /snap. No environ file is
    // written, so the path has to be enough.
    const std::pair<int, fs::path> processes[] = {
        {20, "/snap/firefox/4173/usr/lib/firefox/firefox"},
        {21, "/snap/bin/firefox"},
        {22, "/snap/Firefox/1/firefox"},
        {23, "/usr/lib/snapd/snap-confine"},
    };
    for (const auto& [pid, executable] : processes) {
        fs::create_directories(table / std::to_string(pid));
        fs::create_symlink(executable, table / std::to_string(pid) / "exe");
    }
    std::map<pid_t, std::string> found;
    for (const auto& program : Platform::runningDesktopPrograms({}, {}, table)) {
        found[program.processIdentifier] = program.bundleIdentifier.value_or("(none)");
        EXPECT_TRUE(program.bundleURL.empty()) << "no entry names it";
    }
    // The ID has the same doubled form as a snap's desktop entry, although the list of entries is
    // empty.
    EXPECT_EQ(found, (std::map<pid_t, std::string>{{20, "firefox_firefox"}}));
}
