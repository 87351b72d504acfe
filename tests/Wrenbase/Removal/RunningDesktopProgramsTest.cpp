/*
 * Checks that running processes are matched to desktop entries, using a process table laid out
 * like /proc in a temporary folder, so the result does not depend on what the machine runs.
 * Entries and per-pid folders must be written first, because both are looked up on disk. The same
 * data then goes through the platform function, which reports a pid with each ID, and through
 * WorkspaceRunningApps, which reduces it to a set of IDs. Missing input has to give an empty
 * result.
 */
#include "Platform/RunningApplications.h"
#include "Support/TempDir.h"
#include "Wrenbase/Removal/WorkspaceRunningApps.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace TestSupport;
namespace fs = std::filesystem;

namespace {

// Stops right after "Name=", so each body passed to entry() must begin with the name and then add
// its other keys on new lines.
const std::string app = "[Desktop Entry]\nType=Application\nName=";

// A stand-in process table of the user's processes: what each runs, its Flatpak info and environment.
struct DesktopTable {
    // Must stay the first member, because table and data are initialised from it in declaration
    // order.
    TempDir dir;
    fs::path table = dir / "proc";
    fs::path data = dir / "share";

    void process(int pid, const fs::path& executable, const std::string& flatpakInfo = {},
                 const std::string& environment = {}) {
        const fs::path folder = table / std::to_string(pid);
        fs::create_directories(folder);
        // The link's target need not exist, so paths such as /app/bin/unknown can be used without
        // creating them.
        fs::create_symlink(executable, folder / "exe");
        if (!flatpakInfo.empty()) {
            writeFile(folder / "root/.flatpak-info", flatpakInfo);
        }
        if (!environment.empty()) {
            writeFile(folder / "environ", environment);
        }
    }
    void entry(const std::string& id, const std::string& body) {
        writeFile(data / "applications" / (id + ".desktop"), app + body);
    }
};

} // namespace

TEST(RunningDesktopPrograms, ProgramsFlatpaksAndAppImagesAreNamedByTheirDesktopID) {
    DesktopTable fake;
    const fs::path editor = fake.dir / "opt/editor/editor";
    const fs::path image = fake.dir / "Applications/Notes.AppImage";
    writeFile(editor, "");
    writeFile(image, "");
    fake.entry("org.example.Editor", "Editor\nExec=" + editor.native() + " %F\n");
    fake.entry("org.example.Flat",
               "Flat\nExec=/usr/bin/flatpak run org.example.Flat\nX-Flatpak=org.example.Flat\n");
    fake.entry("notes", "Notes\nExec=\"" + image.native() + "\"\n");
    fake.entry("shell-thing", "Shell Thing\nExec=sh -c 'true'\n");
    // Shares the editor's Exec but is hidden, so pid 10 must still resolve to org.example.Editor.
    fake.entry("gone", "Gone\nExec=" + editor.native() + "\nHidden=true\n");

    fake.process(10, editor);
    fake.process(11, "/usr/bin/bwrap-child", "[Application]\nname=org.example.Flat\nruntime=x\n");
    // Has no desktop entry, so the name under [Application] is itself the expected ID.
    fake.process(12, "/app/bin/unknown", "[Instance]\nx=1\n[Application]\nname=org.example.NoEntry\n");
    // The explicit length 17 keeps the embedded null: 7 characters of HOME=/h, the null, then 9 of
    // APPIMAGE=.
    fake.process(13, "/tmp/.mount_NotesXyz/usr/bin/notes", {},
                 std::string("HOME=/h\0APPIMAGE=", 17) + image.native() + std::string("\0", 1));
    // Matches the Exec program of shell-thing, yet a shell must not be reported as that entry.
    fake.process(14, "/bin/sh");
    // Outside an image's mount the environment is not read.
    fake.process(15, "/usr/bin/other", {}, std::string("APPIMAGE=", 9) + image.native());

    auto entries = Platform::desktopEntries({fake.data}, {});
    std::map<int, std::string> found;
    for (const auto& program : Platform::runningDesktopPrograms(entries, {"/bin", "/usr/bin"}, fake.table)) {
        found[program.processIdentifier] = program.bundleIdentifier.value_or("(none)");
    }
    EXPECT_EQ(found, (std::map<int, std::string>{{10, "org.example.Editor"},
                                                 {11, "org.example.Flat"},
                                                 {12, "org.example.NoEntry"},
                                                 {13, "notes"}}));

    Wrenbase::WorkspaceRunningApps workspace(fake.table, {fake.data}, {"/bin", "/usr/bin"});
    EXPECT_EQ(
        workspace.runningBundleIDs(),
        (std::set<std::string>{"notes", "org.example.Editor", "org.example.Flat", "org.example.NoEntry"}));
}

TEST(RunningDesktopPrograms, AnUnreadableTableOrNoEntriesFindNothing) {
    TempDir dir;
    EXPECT_TRUE(Platform::runningDesktopPrograms({}, {}, dir / "missing").empty());
    // The data folder exists but holds no applications folder, which must also count as no
    // entries.
    EXPECT_TRUE(Wrenbase::WorkspaceRunningApps(dir / "missing", std::vector<fs::path>{dir.path()},
                                               std::vector<fs::path>{})
                    .runningBundleIDs()
                    .empty());
}
