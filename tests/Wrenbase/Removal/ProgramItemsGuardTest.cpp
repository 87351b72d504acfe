// The settings folders' protection on a Linux home: a program's own items there may go with it.
#include "Wrenbase/Removal/SafetyGuard.h"

#include "Support/FakeProviders.h"
#include "Support/TempDir.h"
#include "Wrenbase/Removal/Protections.h"

#include <gtest/gtest.h>

using namespace Wrenbase;
using namespace TestSupport;
namespace fs = std::filesystem;

namespace {

// One item below the home, who is said to own it, and whether the guard must refuse it. The
// defaults describe a program's leftovers with no separate name known; a case overrides them to
// test the name or another kind.
struct ProgramItemCase {
    const char* name;
    std::string path; // below the home
    bool refused;
    // Without an owner nothing can be a program's own, so the item stays protected even if its
    // name looks like an identifier.
    std::optional<std::string> owner;
    // A second name the item may match, for programs whose folder is called after their name and
    // not their identifier.
    std::optional<std::string> ownerName = std::nullopt;
    CleanupKind kind = CleanupKind::appLeftovers;
};

} // namespace

TEST(ProgramItemsGuard, SettingsFoldersLetAProgramsOwnItemsGo) {
    TempDir dir;
    fs::path home = dir / "home";
    // The column says whether the item is refused, so allowed is false; the two names keep the
    // table from reading backwards.
    const bool allowed = false, refused = true;
    // The item's name must match the owner or its name as a whole, letter case aside. An AppImage
    // may carry more after it: Editor-1.2-x86_64.AppImage belongs to Editor, but editor-tools does
    // not. A match is not enough for "qt", which is too short, for shared places such as gtk-3.0
    // and keyrings, for a browser profile, or for the program folders themselves. The item must
    // also lie directly in a program folder, so settings.json inside one is refused.
    const ProgramItemCase cases[] = {
        // Named after the program's identifier or name, directly in a program folder.
        {"settings named by the identifier", ".config/org.example.App", allowed, "org.example.App"},
        {"settings in another letter case", ".config/Editor", allowed, "editor"},
        {"settings named by the program's name", ".config/Inkscape", allowed, "org.inkscape.Inkscape",
         "inkscape"},
        {"data", ".local/share/org.example.App", allowed, "org.example.App"},
        {"state", ".local/state/org.example.App", allowed, "org.example.App"},
        {"an AppImage", ".local/bin/Editor-1.2-x86_64.AppImage", allowed, "Editor"},
        {"an AppImage of a program with a menu entry", ".local/bin/Sketch_2.0.AppImage", allowed,
         "appimagekit-abc-Sketch", "sketch"},
        {"a program file", ".local/bin/tool", allowed, "org.example.Tool", "tool"},
        {"a user Flatpak", ".local/share/flatpak/app/org.example.Flat", allowed, "org.example.Flat"},
        {"a menu entry", ".local/share/applications/org.example.Flat.desktop", allowed, "org.example.Flat"},
        {"an autostart entry", ".config/autostart/org.example.Tool.desktop", allowed, "org.example.Tool"},
        {"a user unit", ".config/systemd/user/org.example.Sync.service", allowed, "org.example.Sync"},
        // Everything else there stays protected.
        {"another program's settings", ".config/other", refused, "org.example.App", "editor"},
        {"a cleaning rule's item", ".local/share/org.example.App", refused, "org.example.App", std::nullopt,
         CleanupKind::appCaches},
        {"no owner", ".config/org.example.App", refused, std::nullopt},
        {"an item inside a program's folder", ".config/org.example.App/settings.json", refused,
         "org.example.App"},
        {"named by the name without it being given", ".config/inkscape", refused, "org.inkscape.Inkscape"},
        {"a name too short to be one program's", ".config/qt", refused, "org.example.Qt", "qt"},
        {"a file that is not an AppImage", ".local/bin/editor-tools", refused, "Editor"},
        {"a program folder itself", ".config/autostart", refused, "autostart", "autostart"},
        {"the menu entries", ".local/share/applications", refused, "applications"},
        {"the Flatpak folder", ".local/share/flatpak", refused, "flatpak", "flatpak"},
        {"shared settings", ".config/gtk-3.0", refused, "gtk-3.0"},
        {"the settings folder itself", ".config", refused, "config"},
        {"elsewhere in ~/.local", ".local/lib/org.example.App", refused, "org.example.App"},
        {"a browser profile named after its owner", ".config/google-chrome", refused, "google-chrome"},
        {"keyrings", ".local/share/keyrings", refused, "keyrings"},
    };
    for (const ProgramItemCase& c : cases) {
        // None of these items is created on disk, so the answers rest on the path and on what the
        // candidate says about itself.
        SafetyGuard guard(home, {}, Protections::active({}), std::make_shared<FakeRunningApps>(),
                          std::make_shared<FakeProcessNames>());
        // Size and rebuild cost are the same for each case; what differs is the path, the kind,
        // the owner and its name.
        CleanupCandidate candidate(home / c.path, 10, c.kind, RebuildCost::irreversible, std::nullopt,
                                   c.owner);
        candidate.ownerName = c.ownerName;
        auto refusal = guard.standingRefusal(candidate);
        // The refusal's code is added to the message when there is one, to show why an item was
        // refused that should have been let go.
        EXPECT_EQ(refusal.has_value(), c.refused) << c.name << (refusal ? ": " + refusal->code() : "");
        if (refusal) {
            // The refusal has to come from the protected folders; any other reason would make the
            // case pass by accident.
            EXPECT_EQ(*refusal, SkipReason::denylisted()) << c.name;
        }
    }
}

// A menu or autostart entry that starts the program is its own, whatever the entry is called.
TEST(ProgramItemsGuard, EntriesThatStartTheProgram) {
    // The entries are real files here, because their contents and not their names have to show
    // whose they are.
    TempDir dir;
    const fs::path home = dir / "home";
    const fs::path appImage = home / "Applications/Editor-2.1.0-x86_64.AppImage";
    writeFile(appImage, "x");
    // Name=Editor stands in every entry, the refused ones too, so a matching Name line proves
    // nothing by itself.
    const std::string entry = "[Desktop Entry]\nType=Application\nName=Editor\n";
    const fs::path applications = home / ".local/share/applications";
    // The path is quoted and followed by the field code %U; both have to be set aside before it
    // can be compared.
    writeFile(applications / "appimagekit_0f3a-Editor.desktop",
              entry + "Exec=\"" + appImage.native() + "\" %U\n");
    // Exec gives no hint of the program here; the path in TryExec is what ties the entry to it.
    writeFile(applications / "appimagekit_77c1-Tried.desktop",
              entry + "Exec=launch\nTryExec=" + appImage.native() + "\n");
    // This entry starts another AppImage, so it stays protected although its Name line says
    // Editor.
    writeFile(applications / "appimagekit_9b2d-Other.desktop",
              entry + "Exec=" + (home / "Applications/Other-1.0.AppImage").native() + "\n");
    // The program is not the first word of the command: env and its option -u X come before the
    // path and must be looked past.
    writeFile(home / ".config/autostart/editor-tray.desktop",
              entry + "Exec=env -u X " + appImage.native() + "\n");
    // The Exec line points at the same AppImage as the allowed entries, so the folder alone makes
    // the difference.
    writeFile(home / ".local/share/editor-notes.desktop", entry + "Exec=" + appImage.native() + "\n");
    const std::pair<const char*, bool> cases[] = {
        {".local/share/applications/appimagekit_0f3a-Editor.desktop", false},
        {".local/share/applications/appimagekit_77c1-Tried.desktop", false},
        {".local/share/applications/appimagekit_9b2d-Other.desktop", true},
        {".config/autostart/editor-tray.desktop", false},
        {".local/share/editor-notes.desktop", true}, // not in an entry folder
    };
    SafetyGuard guard(home, {}, Protections::active({}), std::make_shared<FakeRunningApps>(),
                      std::make_shared<FakeProcessNames>());
    for (const auto& [path, refused] : cases) {
        // The owner "editor" equals none of the five file names: "editor-tray", for one, has more
        // after it. An entry that is let go therefore owes it to the command inside.
        CleanupCandidate candidate(home / path, 10, CleanupKind::appLeftovers, RebuildCost::irreversible,
                                   std::nullopt, "editor");
        candidate.ownerName = "Editor";
        EXPECT_EQ(guard.standingRefusal(candidate).has_value(), refused) << path;
    }
}
