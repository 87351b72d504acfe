/*
 * Runs the uninstaller against a made-up Linux home and checks which programs it lists, which
 * files it offers with each and which leftovers it finds. Each test builds a LinuxHome, writes
 * AppImages, menu entries and Flatpak folders into it, and then queries its uninstaller, whose
 * folders and flatpak tool all point below one temporary folder. The results are flattened to
 * strings, so one comparison covers content, order and ticks. A Flatpak has two halves that a test
 * sets up separately: the tool's listing, given to the constructor, and the deployed folder,
 * written by userFlatpak().
 */
#include "Support/FakeTool.h"
#include "Support/TempDir.h"
#include "WrenbaseDirect/BundleFixtures.h"
#include "WrenbaseDirect/Uninstaller.h"

#include <gtest/gtest.h>

using namespace TestSupport;
using Wrenbase::CleanupCandidate;
using WrenbaseDirect::InstalledApp;
using WrenbaseDirect::Uninstaller;
namespace fs = std::filesystem;

namespace {

// 31 days are 2,678,400 seconds, just past the default orphanMinAge of 2'592'000 in
// BundleFixtures.h. Data written by a test is too fresh to be a leftover until it is given this
// time.
const Wrenbase::Date untouched = std::chrono::system_clock::now() - std::chrono::hours(24 * 31);
// Ends in an open Name= line, so whatever is appended has to begin with the program's name.
const std::string app = "[Desktop Entry]\nType=Application\nName=";

// A Linux home with the system's folders beside it, and a fake flatpak tool that lists `flatpaks` (lines of
// "ID<TAB>Name<TAB>installation") and records what it is asked to uninstall.
struct LinuxHome {
    // Members are initialised in the order they are declared, and all the paths below derive from
    // this one, so it has to stay first.
    TempDir dir;
    fs::path home = dir / "home";
    fs::path userData = home / ".local/share";
    fs::path system = dir / "usr/share";
    fs::path calls = dir / "flatpak.calls";
    Uninstaller uninstaller = TestSupport::uninstaller(dir / "home", {}, {});

    // The text of `flatpaks` lands inside a single-quoted printf in a shell script. Tests
    // therefore write \\t and \\n, which printf expands, and a quote or a percent sign in it would
    // break the listing. A nonempty `listing` replaces the printf with a shell command of its own,
    // and `flatpaks` is then ignored.
    explicit LinuxHome(const std::string& flatpaks = "", const std::string& listing = "") {
        fs::create_directories(home);
        // The user's own data folder has to be first: a test below replaces front() to move it.
        uninstaller.desktop.dataFolders = {userData, system, userData / "flatpak/exports/share"};
        uninstaller.desktop.appImageFolders = {home / "Applications", home / ".local/bin",
                                               home / "Downloads"};
        uninstaller.desktop.pathFolders = {dir / "bin"};
        uninstaller.desktop.systemFlatpakFolders = {dir / "var/flatpak/app"};
        // Kept small because one test has a tool that sleeps for 30 seconds and expects the
        // listing to be given up.
        uninstaller.desktop.flatpakListLimit = 1;
        // Every call appends its arguments to the calls file before anything else. On uninstall,
        // the sixth argument is the ID, counted in "uninstall --user --noninteractive -y -- ID",
        // and its deployment folder is deleted as the real tool would do. A change in the order of
        // the arguments breaks this script too.
        uninstaller.desktop.flatpak =
            writeFakeTool(dir / "flatpak", "echo \"$@\" >> '" + calls.native() +
                                               "'\n"
                                               "case \"$1\" in\n"
                                               "list) " +
                                               (listing.empty() ? "printf '" + flatpaks + "'" : listing) +
                                               " ;;\n"
                                               "uninstall) rm -rf '" +
                                               (userData / "flatpak/app").native() +
                                               "'/\"$6\" ;;\n"
                                               "esac\n");
    }
    // The body starts with the name and may go on with further lines: "Viewer\nExec=viewer"
    // becomes Name=Viewer followed by the Exec line.
    void entry(const fs::path& data, const std::string& id, const std::string& body) {
        writeFile(data / "applications" / (id + ".desktop"), app + body);
    }
    // Writes the deployed files only. The program is listed when the tool names the same ID as
    // well.
    void userFlatpak(const std::string& id) {
        writeFileOfSize(userData / "flatpak/app" / id / "current/files/bin", 3000);
    }
};

// Keeps only the last part of the path, since the temporary folder differs from run to run, and
// notes whether a size was found but not how large it is.
std::vector<std::string> describe(const std::vector<InstalledApp>& apps) {
    std::vector<std::string> lines;
    for (const InstalledApp& a : apps) {
        lines.push_back(a.bundleID + " | " + a.name + " | " + a.url.filename().native() +
                        (a.bytes > 0 ? " | sized" : ""));
    }
    return lines;
}

// A trailing " +" marks a candidate that is ticked from the start.
std::vector<std::string> relative(const std::vector<CleanupCandidate>& candidates, const fs::path& home) {
    std::vector<std::string> lines;
    for (const CleanupCandidate& c : candidates) {
        lines.push_back(c.url.lexically_relative(home).native() + (c.preselected ? " +" : ""));
    }
    return lines;
}

} // namespace

TEST(DesktopPrograms, TheUninstallerListsWhatTheUserCanRemoveWithoutAnAdministrator) {
    // Only the first row leads to a program. Shared belongs to the system installation, Missing
    // has no deployed folder, and the last row is the tool's column header, which must not be
    // taken for a Flatpak.
    LinuxHome linux_("org.example.Flat\\tFlat Notes\\tuser\\norg.example.Shared\\tShared\\tsystem\\n"
                     "org.example.Missing\\tMissing\\tuser\\nApplication ID\\tName\\tInstallation\\n");
    const fs::path& home = linux_.home;
    // The version and architecture are cut from the file name, which leaves "Editor" as both ID
    // and name.
    writeFileOfSize(home / "Applications/Editor-2.1.0-x86_64.AppImage", 4000);
    // The suffix counts in lower case too.
    writeFileOfSize(home / "Downloads/notes.appimage", 4000);
    writeFileOfSize(home / ".local/bin/Named.AppImage", 4000);
    // The entry's Exec points at the AppImage, so the two become one program, with the entry's ID
    // and name in place of those from the file name.
    linux_.entry(linux_.userData, "appimagekit-named",
                 "Named Tool\nExec=" + (home / ".local/bin/Named.AppImage").native());
    // Neither a folder with the suffix nor a file without it is an AppImage.
    fs::create_directories(home / "Applications/Folder.AppImage");
    writeFile(home / "Applications/readme.txt", "x");
    linux_.userFlatpak("org.example.Flat");
    linux_.entry(linux_.userData / "flatpak/exports/share", "org.example.Flat",
                 "Flat\nName[de]=Flache Notizen\nX-Flatpak=org.example.Flat\n");
    // The user's own program in the home, and entries that are not the user's to remove.
    writeFakeTool(home / "opt/tool/run", "exit 0\n");
    // The %F placeholder is not part of the program's path, so the listed file is plain "run".
    linux_.entry(linux_.userData, "tool", "Home Tool\nExec=" + (home / "opt/tool/run").native() + " %F");
    // It starts the same program as the entry above, but NoDisplay keeps it off the list.
    linux_.entry(linux_.userData, "hidden-tool",
                 "Hidden\nExec=" + (home / "opt/tool/run").native() + "\nNoDisplay=true");
    writeFakeTool(linux_.dir / "bin/systemtool", "exit 0\n");
    // The entry lies in the user's folder, but its command resolves through pathFolders to a file
    // outside the home, so it is not listed.
    linux_.entry(linux_.userData, "systemtool", "System Tool\nExec=systemtool");
    linux_.entry(linux_.system, "org.example.System", "System App\nExec=systemtool");
    // Picks the Name[de] line, so the Flatpak appears as "Flache Notizen" and not as "Flat Notes"
    // from the tool or "Flat" from its entry.
    linux_.uninstaller.desktop.languages = {"de"};

    // The order follows the shown names, not the IDs: "Flache Notizen" sorts by its F although its
    // ID starts with org.
    EXPECT_EQ(describe(linux_.uninstaller.installedApps()),
              (std::vector<std::string>{
                  "Editor | Editor | Editor-2.1.0-x86_64.AppImage | sized",
                  "org.example.Flat | Flache Notizen | org.example.Flat | sized",
                  "tool | Home Tool | run | sized",
                  "appimagekit-named | Named Tool | Named.AppImage | sized",
                  "notes | notes | notes.appimage | sized",
              }));
}

// An entry that names no installed program is none; its ID still counts as installed for the leftovers.
TEST(DesktopPrograms, EntriesWithoutAnInstalledProgramAreNoPrograms) {
    LinuxHome linux_;
    writeFakeTool(linux_.dir / "bin/viewer", "exit 0\n");
    linux_.entry(linux_.system, "org.example.Viewer", "Viewer\nExec=viewer");
    // Without Exec there is nothing to start. The next entry has no Exec either, but
    // DBusActivatable makes it a program, and its own desktop file then stands in as the path.
    linux_.entry(linux_.system, "org.example.NoExec", "No Exec");
    linux_.entry(linux_.system, "org.example.Bus", "Bus\nDBusActivatable=true");
    // TryExec decides even when Exec can be found: tried-viewer is not in the bin folder, so this
    // entry drops out, while the next one names an existing file and stays.
    linux_.entry(linux_.system, "org.example.Tried", "Tried\nExec=viewer\nTryExec=tried-viewer");
    linux_.entry(linux_.system, "org.example.TriedHere", "Tried Here\nExec=viewer\nTryExec=viewer");
    writeFakeTool(linux_.home / "opt/run", "exit 0\n");
    // The same rule for an absolute TryExec path.
    linux_.entry(linux_.userData, "home-tool",
                 "Home\nExec=" + (linux_.home / "opt/run").native() + "\nTryExec=/opt/gone/run");

    EXPECT_EQ(describe(linux_.uninstaller.desktopPrograms(std::nullopt)),
              (std::vector<std::string>{"org.example.Bus | Bus | org.example.Bus.desktop",
                                        "org.example.TriedHere | Tried Here | viewer",
                                        "org.example.Viewer | Viewer | viewer"}));
    // The result may hold no value, so it is checked before it is dereferenced in the loop.
    const auto installed = linux_.uninstaller.installedProgramIDs();
    ASSERT_TRUE(installed);
    for (const char* id : {"org.example.NoExec", "org.example.Tried", "home-tool"}) {
        EXPECT_TRUE(installed->contains(id)) << id;
    }
}

TEST(DesktopPrograms, AProgramCarriesItsEntrysIconAndAFlatpakIsRemovedForGood) {
    LinuxHome linux_("org.example.Flat\\tFlat\\tuser\\n");
    const fs::path& home = linux_.home;
    linux_.userFlatpak("org.example.Flat");
    linux_.entry(linux_.userData / "flatpak/exports/share", "org.example.Flat",
                 "Flat\nIcon=org.example.Flat\nX-Flatpak=org.example.Flat\n");
    writeFileOfSize(home / ".local/bin/Named.AppImage", 4000);
    linux_.entry(linux_.userData, "appimagekit-named",
                 "Named\nIcon=/opt/named/icon.png\nExec=" + (home / ".local/bin/Named.AppImage").native());
    // No menu entry points at this AppImage, so its icon stays empty.
    writeFileOfSize(home / "Applications/Plain-1.0.AppImage", 4000);
    std::vector<std::string> found;
    for (const InstalledApp& a : linux_.uninstaller.installedApps()) {
        found.push_back(a.name + " | " + a.icon + (a.removedForGood ? " | for good" : ""));
    }
    // Icons are passed on as written, whether a theme name or a path. Only the Flatpak is marked
    // as removed for good.
    EXPECT_EQ(found, (std::vector<std::string>{"Flat | org.example.Flat | for good",
                                               "Named | /opt/named/icon.png", "Plain | "}));
}

TEST(DesktopPrograms, AFlatpakToolThatFailsOrHangsHidesFlatpaksAndEveryLeftover) {
    struct Case {
        const char* name;
        std::string listing;
    };
    // With exec the sleep takes the place of the shell, so ending the tool's process ends the
    // sleep as well and leaves no child behind.
    const std::vector<Case> cases = {
        {"fails", "exit 3"},
        {"hangs", "exec sleep 30"},
    };
    for (const auto& c : cases) {
        LinuxHome linux_("", c.listing);
        linux_.userFlatpak("org.example.Flat");
        writeFileOfSize(linux_.home / "Applications/Editor.AppImage", 100);
        // Old enough and unowned, so it would be offered if the installed Flatpaks were known. The
        // second half of this test shows that with the same data.
        writeFileOfSize(linux_.home / ".var/app/org.example.Gone/data", 100);
        setModifiedTree(linux_.home / ".var/app/org.example.Gone", untouched);
        // No value means that the Flatpaks are unknown, which differs from an empty list.
        EXPECT_FALSE(linux_.uninstaller.flatpaks()) << c.name;
        // AppImages do not depend on the tool and are still listed.
        EXPECT_EQ(describe(linux_.uninstaller.installedApps()),
                  (std::vector<std::string>{"Editor | Editor | Editor.AppImage | sized"}))
            << c.name;
        // While the installed Flatpaks are unknown, any old folder could belong to one of them, so
        // nothing is offered.
        EXPECT_TRUE(linux_.uninstaller.orphans({}).empty()) << c.name;
    }
    // Without the tool there are no Flatpaks, and the leftovers are still searched.
    LinuxHome none;
    none.uninstaller.desktop.flatpak = (none.dir / "no-flatpak").native();
    writeFileOfSize(none.home / ".var/app/org.example.Gone/data", 100);
    setModifiedTree(none.home / ".var/app/org.example.Gone", untouched);
    // A tool that does not exist gives a known, empty list, and that is enough for the search for
    // leftovers to go ahead.
    EXPECT_EQ(none.uninstaller.flatpaks(), std::vector<Uninstaller::Flatpak>{});
    EXPECT_EQ(none.uninstaller.orphans({}).size(), 1u);
}

TEST(DesktopPrograms, AFlatpaksCandidatesAreItsDataSettingsCachesAndStarters) {
    LinuxHome linux_("org.example.Flat\\tFlat Notes\\tuser\\n");
    const fs::path& home = linux_.home;
    linux_.userFlatpak("org.example.Flat");
    writeFile(home / ".var/app/org.example.Flat/config/settings", "x");
    writeFile(home / ".config/org.example.Flat/a", "x");
    // Folders are matched by the shown name as well as by the ID, and the cache folder on the next
    // line shows that case does not matter.
    writeFile(home / ".config/Flat Notes/a", "x");
    writeFile(home / ".cache/flat notes/a", "x");
    writeFile(home / ".local/state/org.example.Flat/log", "x");
    writeFile(home / ".local/share/org.example.Flat.other/a", "x"); // another program's
    writeFile(home / ".config/autostart/org.example.Flat.desktop",
              app + "Flat\nX-Flatpak=org.example.Flat\n");
    writeFile(home / ".config/autostart/other.desktop", app + "Other\nExec=/usr/bin/other\n");
    // Matched by its file name alone, as its command has nothing to do with the Flatpak.
    writeFile(home / ".config/systemd/user/org.example.Flat.service", "[Service]\nExecStart=/usr/bin/x\n");
    // The opposite case: the name says nothing, but the command runs a file inside the deployment.
    // The leading "-", a systemd prefix, and the argument after the path must not hide that.
    writeFile(home / ".config/systemd/user/sync.service",
              "[Service]\nExecStart=-" +
                  (home / ".local/share/flatpak/app/org.example.Flat/current/files/bin").native() +
                  " --sync\n");
    writeFile(home / ".config/systemd/user/unrelated.service", "[Service]\nExecStart=/usr/bin/sync\n");

    auto apps = linux_.uninstaller.installedApps();
    ASSERT_EQ(apps.size(), 1u);
    // The deployment, cache and state are ticked. Data, settings and the files that start the
    // program are only offered, so removing them takes a choice by the user.
    EXPECT_EQ(relative(linux_.uninstaller.candidates(apps[0]), home),
              (std::vector<std::string>{
                  ".local/share/flatpak/app/org.example.Flat +",
                  ".var/app/org.example.Flat",
                  ".config/Flat Notes",
                  ".config/org.example.Flat",
                  ".cache/flat notes +",
                  ".local/state/org.example.Flat +",
                  ".config/autostart/org.example.Flat.desktop",
                  ".config/systemd/user/org.example.Flat.service",
                  ".config/systemd/user/sync.service",
              }));
}

// A data folder a variable moved is searched for the user's menu entries, but the entries found there are
// never ticked by themselves and go only to the Trash; the same entry in the default place stays ticked.
TEST(DesktopPrograms, AMenuEntryInAMovedDataFolderIsOfferedButNeverTicked) {
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "moved" : "default");
        LinuxHome linux_;
        const fs::path& home = linux_.home;
        const fs::path data = moved ? home / "Projects" : linux_.userData;
        // Replaces only the user's folder; the system and Flatpak folders stay as they were.
        linux_.uninstaller.desktop.dataFolders.front() = data;
        // An empty string stands for the default place.
        linux_.uninstaller.desktop.dataMovedBy = moved ? "XDG_DATA_HOME" : "";
        writeFakeTool(home / "opt/tool/run", "exit 0\n");
        linux_.entry(data, "org.example.Tool", "Home Tool\nExec=" + (home / "opt/tool/run").native());
        writeFile(home / ".cache/org.example.Tool/blob", "x");

        auto apps = linux_.uninstaller.installedApps();
        ASSERT_EQ(apps.size(), 1u);
        const std::vector<CleanupCandidate> candidates = linux_.uninstaller.candidates(apps[0]);
        EXPECT_EQ(
            relative(candidates, home),
            (std::vector<std::string>{"opt/tool/run +", ".cache/org.example.Tool +",
                                      data.lexically_relative(home).native() +
                                          "/applications/org.example.Tool.desktop" + (moved ? "" : " +")}));
        for (const CleanupCandidate& c : candidates) {
            // The slash keeps a neighbour such as Projects2 from counting as inside Projects.
            const bool inData = c.url.native().starts_with(data.native() + "/");
            // Only candidates inside the moved folder name the variable. The program and its cache
            // lie elsewhere and carry none, even when the folder has moved.
            EXPECT_EQ(c.movedBy, moved && inData ? std::optional<std::string>("XDG_DATA_HOME") : std::nullopt)
                << c.url;
        }
    }
}

TEST(DesktopPrograms, AnotherInstalledCopyKeepsTheSettings) {
    LinuxHome linux_;
    const fs::path& home = linux_.home;
    // The ID and name are "Editor", which would match the settings folder below regardless of
    // case.
    writeFileOfSize(home / "Applications/Editor-3.0.AppImage", 100);
    writeFile(home / ".config/editor/settings", "x");
    // The system's Editor shares the settings folder.
    linux_.entry(linux_.system, "org.example.Editor", "Editor\nExec=/usr/bin/editor");
    auto apps = linux_.uninstaller.installedApps();
    ASSERT_EQ(apps.size(), 1u);
    // The settings are left out altogether, not merely left unticked, because removing them would
    // also hit the other Editor.
    EXPECT_EQ(relative(linux_.uninstaller.candidates(apps[0]), home),
              (std::vector<std::string>{"Applications/Editor-3.0.AppImage +"}));
}

TEST(DesktopPrograms, LeftoversAreReverseDomainEntriesOfNoInstalledProgram) {
    LinuxHome linux_("org.example.Flat\\tFlat\\tuser\\norg.example.SystemFlat\\tSystem Flat\\tsystem\\n");
    const fs::path& home = linux_.home;
    linux_.userFlatpak("org.example.Flat");
    linux_.entry(linux_.system, "org.example.System", "System\nExec=/usr/bin/system");
    linux_.entry(linux_.system, "org.example.Hidden", "Hidden\nHidden=true");
    writeFile(linux_.system / "glib-2.0/schemas/org.example.Schema.gschema.xml", "<schemalist/>");
    // The service's ID is longer than the folder name it protects: org.example.Daemon.Worker keeps
    // org.example.Daemon from being offered.
    writeFile(linux_.system / "dbus-1/services/org.example.Daemon.Worker.service", "[D-BUS Service]\n");
    writeFakeTool(linux_.dir / "bin/com.example.tool", "exit 0\n");
    const std::vector<fs::path> entries = {
        home / ".var/app/org.example.Gone",       // an uninstalled Flatpak's data: offered
        home / ".var/app/org.example.Flat",       // installed for the user
        home / ".var/app/org.example.SystemFlat", // installed for everyone
        home / ".cache/org.example.System",       // a system program's cache
        home / ".cache/org.example.Hidden",       // a hidden entry still is an installed program
        home / ".config/org.example.Schema",      // its settings schema is installed
        home / ".config/org.example.Daemon",      // a service of it is installed
        home / ".local/state/com.example.tool",   // an executable of that name is on the PATH
        home / ".local/share/org.example.Gone2",  // offered
        home / ".config/com.example.sshkeys",     // an excluded word
        home / ".config/gone-program",            // a plain name is never a leftover
        home / ".cache/org.example.Flat.helper",  // the installed Flatpak's helper
    };
    // The time is set after the data is written, since writing would make the folder look recently
    // used. With every entry equally old, only its name and place decide whether it is offered.
    for (const fs::path& entry : entries) {
        writeFileOfSize(entry / "data", 2000);
        setModifiedTree(entry, untouched);
    }
    std::vector<std::string> offered;
    for (const CleanupCandidate& c : linux_.uninstaller.orphans({})) {
        offered.push_back(c.url.lexically_relative(home).native() + " by " + c.ownerBundleID.value_or(""));
        // A leftover is matched by name only, so it is not ticked in advance.
        EXPECT_FALSE(c.preselected);
    }
    EXPECT_EQ(offered, (std::vector<std::string>{".var/app/org.example.Gone by org.example.Gone",
                                                 ".local/share/org.example.Gone2 by org.example.Gone2"}));
}

TEST(DesktopPrograms, OnlyTheUsersFlatpaksAreUninstalledByTheTool) {
    LinuxHome linux_;
    linux_.userFlatpak("org.example.Flat");
    const fs::path deployment = linux_.userData / "flatpak/app/org.example.Flat";
    // Only the deployment folder itself yields an ID. A path inside it or one in the system's
    // installation gives none.
    EXPECT_EQ(linux_.uninstaller.userFlatpakID(deployment), "org.example.Flat");
    EXPECT_EQ(linux_.uninstaller.userFlatpakID(deployment / "current"), std::nullopt);
    EXPECT_EQ(linux_.uninstaller.userFlatpakID(linux_.dir / "var/flatpak/app/org.example.Flat"),
              std::nullopt);
    // A name that starts with a dash could be read as an option by the tool, so it is not accepted
    // as an ID.
    EXPECT_EQ(linux_.uninstaller.userFlatpakID(linux_.userData / "flatpak/app/-rf"), std::nullopt);
    // The fake tool deletes the folder, so the next check shows that the ID arrived as the sixth
    // argument.
    EXPECT_TRUE(linux_.uninstaller.uninstallFlatpak("org.example.Flat"));
    EXPECT_FALSE(fs::exists(deployment));
    // The file holds every call made, so this also shows that none of the steps above asked for a
    // listing. The "--" ends the options ahead of the ID.
    EXPECT_EQ(readFile(linux_.calls), "uninstall --user --noninteractive -y -- org.example.Flat\n");
}
