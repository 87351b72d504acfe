/*
 * Follows desktop entries from their files to the decision whether they name an installed program.
 * DesktopEntry::read parses one file, desktopEntries gathers the entries of several data folders
 * under their IDs, and an entry then works out from its Exec= line which arguments and which
 * program it starts. Language keys and search folders are handed in by the caller, so the tests
 * need neither the machine's locale nor its PATH. An entry can also be filled in by hand, which is
 * how the Exec= and TryExec= tables use it.
 */
#include "Platform/DesktopEntry.h"

#include "Support/FakeTool.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

using namespace TestSupport;
using Platform::DesktopEntry;
namespace fs = std::filesystem;

namespace {

// Reduces entries to their IDs, so one comparison checks both which were found and in what order.
std::vector<std::string> ids(const std::vector<DesktopEntry>& entries) {
    std::vector<std::string> result;
    for (const auto& entry : entries) {
        result.push_back(entry.id);
    }
    return result;
}

} // namespace

TEST(DesktopEntryFile, ReadsTheFirstGroupAndRefusesWhatIsNoEntry) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string contents;
        std::optional<std::string> shownName; // absent: not an entry
    };
    // All are read with the language keys de_CH, then de. The order of the keys decides, not the
    // order in the file: Name[de_CH] wins although Name[de] stands before it, and Name[fr] is
    // passed over for the plain Name. The binary text needs its length spelled out, as a string
    // made from the bare literal would end at the first NUL; its 8 bytes are the 7 written and the
    // literal's own NUL. The literal is split because E would otherwise be read as another hex
    // digit of \x7f.
    const std::vector<Case> cases = {
        {"plain", "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %F\n", "Editor"},
        {"localized",
         "[Desktop Entry]\nType=Application\nName=Editor\nName[de]=Bearbeiter\nName[de_CH]=Schribi\n",
         "Schribi"},
        {"other language", "[Desktop Entry]\nType=Application\nName=Editor\nName[fr]=Éditeur\n", "Editor"},
        {"comments and blanks", "# made by hand\n\n[Desktop Entry]\n# a name\nType=Application\nName=Notes\n",
         "Notes"},
        {"escapes", "[Desktop Entry]\nType=Application\nName=Two\\sWords\n", "Two Words"},
        {"later group ignored",
         "[Desktop Entry]\nType=Application\nName=Main\n[Desktop Action new]\nName=Other\n", "Main"},
        {"no name", "[Desktop Entry]\nType=Application\nExec=x\n", std::nullopt},
        {"no type", "[Desktop Entry]\nName=Typeless\n", std::nullopt},
        {"wrong first group", "[Something]\nType=Application\nName=X\n[Desktop Entry]\nName=Y\n",
         std::nullopt},
        {"binary",
         std::string("\x7f"
                     "ELF\0\0\x01",
                     8),
         std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        const fs::path file = dir / (std::string(c.name) + ".desktop");
        writeFile(file, c.contents);
        auto entry = DesktopEntry::read(file, "id", {"de_CH", "de"});
        // Stops the test on a mismatch, since the name check below reads both optionals.
        ASSERT_EQ(entry.has_value(), c.shownName.has_value()) << c.name;
        if (entry) {
            EXPECT_EQ(entry->name, *c.shownName) << c.name;
        }
    }
    EXPECT_FALSE(DesktopEntry::read(dir / "missing.desktop", "id", {}));
}

TEST(DesktopEntryFile, ExecArgumentsAndTheProgramTheyStart) {
    TempDir dir;
    const fs::path tool = writeFakeTool(dir / "bin/editor", "exit 0\n");
    struct Case {
        std::string exec;
        std::vector<std::string> arguments;
        std::optional<fs::path> program;
    };
    // Field codes such as %F are dropped, and %% turns into % in a single pass, so "%%f" ends as
    // "%f" and is not taken for a code. arguments() keeps env and its options, while program()
    // looks past them: "-u X" uses up the next word, "-uX" does not, and "-iC /srv" does so for
    // its last letter. The word after -S is itself a command line. A bare name is searched for in
    // the given folders; an absolute path is tidied as text and need not exist; any other path
    // gives no program.
    const std::vector<Case> cases = {
        {"editor %F", {"editor"}, tool},
        {"\"/opt/My Editor/run\" --new %u", {"/opt/My Editor/run", "--new"}, fs::path("/opt/My Editor/run")},
        // env's options and their values are skipped as env itself reads them.
        {"env GDK_BACKEND=x11 -u X editor", {"env", "GDK_BACKEND=x11", "-u", "X", "editor"}, tool},
        {"env -uX -i editor", {"env", "-uX", "-i", "editor"}, tool},
        {"env --chdir /srv editor", {"env", "--chdir", "/srv", "editor"}, tool},
        {"env --chdir=/srv --unset=X editor", {"env", "--chdir=/srv", "--unset=X", "editor"}, tool},
        {"env -iC /srv -- editor", {"env", "-iC", "/srv", "--", "editor"}, tool},
        {"env -S \"editor --new\"", {"env", "-S", "editor --new"}, tool},
        {"env -u", {"env", "-u"}, std::nullopt},
        {"env A=1", {"env", "A=1"}, std::nullopt},
        {"/usr/bin/env A=1 /opt/a/../b/run",
         {"/usr/bin/env", "A=1", "/opt/a/../b/run"},
         fs::path("/opt/b/run")},
        {"missing-tool", {"missing-tool"}, std::nullopt},
        {"./relative", {"./relative"}, std::nullopt},
        {"run 100%% %%f", {"run", "100%", "%f"}, std::nullopt},
        {"", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        DesktopEntry entry;
        entry.exec = c.exec;
        EXPECT_EQ(entry.arguments(), c.arguments) << c.exec;
        EXPECT_EQ(entry.program({dir / "bin"}), c.program) << c.exec;
    }
}

// As the menus decide: Exec= (or D-Bus activation) and an installed TryExec= program.
TEST(DesktopEntryFile, WhetherAnEntryNamesAnInstalledProgram) {
    TempDir dir;
    const fs::path tool = writeFakeTool(dir / "bin/editor", "exit 0\n");
    writeFile(dir / "bin/notes", "not executable");
    struct Case {
        const char* name;
        std::string exec;
        std::string tryExec;
        bool dbus;
        bool installed;
    };
    // Two conditions must both hold. There has to be an Exec= line or D-Bus activation, and a
    // TryExec= that is given has to lead to an executable file. So "editor" with TryExec "notes"
    // fails although editor itself is installed, and D-Bus activation does not make up for a
    // missing TryExec program.
    const Case cases[] = {
        {"Exec only", "editor %F", "", false, true},
        {"no Exec", "", "", false, false},
        {"no Exec, D-Bus activated", "", "", true, true},
        {"TryExec on the path", "editor", "editor", false, true},
        {"TryExec by its path", "editor", tool.native(), false, true},
        {"TryExec missing", "editor", "missing-editor", false, false},
        {"TryExec not executable", "editor", "notes", false, false},
        {"TryExec missing, D-Bus activated", "", "/opt/none/run", true, false},
    };
    for (const Case& c : cases) {
        DesktopEntry entry;
        entry.exec = c.exec;
        entry.tryExec = c.tryExec;
        entry.dbusActivatable = c.dbus;
        EXPECT_EQ(entry.namesInstalledProgram({dir / "bin"}), c.installed) << c.name;
    }
    // The cases set the flag by hand; here it is read from a file, which counts as an entry even
    // without Exec=.
    writeFile(dir / "e.desktop", "[Desktop Entry]\nType=Application\nName=E\nDBusActivatable=true\n");
    EXPECT_TRUE(DesktopEntry::read(dir / "e.desktop", "e", {})->dbusActivatable);
}

TEST(DesktopEntryFile, EntriesAreFoundOncePerIDTheFirstFolderDeciding) {
    TempDir dir;
    const fs::path user = dir / "user";
    const fs::path system = dir / "system";
    const std::string app = "[Desktop Entry]\nType=Application\nName=";
    writeFile(user / "applications/org.example.Editor.desktop", app + "Mine\n");
    writeFile(system / "applications/org.example.Editor.desktop", app + "System\n");
    // Hidden by the user: the system's entry stays hidden too.
    writeFile(user / "applications/org.example.Gone.desktop", app + "Gone\nHidden=true\n");
    writeFile(system / "applications/org.example.Gone.desktop", app + "Gone\n");
    // A broken entry hides the ID without being listed.
    writeFile(user / "applications/org.example.Broken.desktop", "garbage");
    writeFile(system / "applications/org.example.Broken.desktop", app + "Broken\n");
    // The subfolder becomes part of the ID: kde/konsole.desktop is kde-konsole.
    writeFile(system / "applications/kde/konsole.desktop", app + "Konsole\nNoDisplay=true\n");
    writeFile(system / "applications/readme.txt", "not an entry");
    // "..desktop" names no program: its ID would be the folder above.
    writeFile(system / "applications/..desktop", app + "Dots\n");
    // A Flatpak's export is a link into its deployment.
    writeFile(dir / "deploy/org.example.Flat.desktop", app + "Flat\nX-Flatpak=org.example.Flat\n");
    fs::create_directories(system / "applications");
    fs::create_symlink(dir / "deploy/org.example.Flat.desktop",
                       system / "applications/org.example.Flat.desktop");

    // The user's folder comes first and so wins for a shared ID; a folder that does not exist is
    // passed over.
    auto entries = Platform::desktopEntries({user, system, dir / "missing"}, {});
    // The entries come sorted by ID, which the indexes below count on.
    EXPECT_EQ(ids(entries), (std::vector<std::string>{"kde-konsole", "org.example.Editor", "org.example.Flat",
                                                      "org.example.Gone"}));
    EXPECT_EQ(entries[1].name, "Mine");
    EXPECT_TRUE(entries[0].noDisplay);
    EXPECT_EQ(entries[2].flatpak, "org.example.Flat");
    // A hidden entry is still listed, so a caller has to look at the flag.
    EXPECT_TRUE(entries[3].hidden);
    // The broken entry's ID appears here, since its file takes the ID even though it cannot be
    // read as an entry.
    EXPECT_EQ(Platform::desktopEntryIDs({user, system}),
              (std::vector<std::string>{"kde-konsole", "org.example.Broken", "org.example.Editor",
                                        "org.example.Flat", "org.example.Gone"}));
}

TEST(DesktopEntryFile, LocaleKeysFromMostToLeastSpecific) {
    struct Case {
        const char* locale;
        std::vector<std::string> keys;
    };
    // The encoding is dropped, then the keys go from country and modifier, to country, to
    // modifier, to the bare language. C and POSIX give no keys, which leaves the unlocalised
    // values.
    const std::vector<Case> cases = {
        {"de_CH.UTF-8@euro", {"de_CH@euro", "de_CH", "de@euro", "de"}},
        {"pt_BR.UTF-8", {"pt_BR", "pt"}},
        {"fr", {"fr"}},
        {"C.UTF-8", {}},
        {"POSIX", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Platform::localeKeys(c.locale), c.keys) << c.locale;
    }
}
