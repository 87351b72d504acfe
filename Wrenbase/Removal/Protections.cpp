/*
 * Holds the built-in table of protected folders and answers two questions about it: which rules
 * are in force for a given set of switched-off ids, and whether a rule names a folder outside the
 * macOS-only places. Each row is made through one helper, the finished table is kept for the life
 * of the process, and the rules in force are copied out of it. Patterns stay plain text
 * throughout: "~" and "*" are neither expanded nor looked up on disk here, so callers receive them
 * as written.
 */
#include "Wrenbase/Removal/Protections.h"

#include "Wrenbase/Localized.h"

#include <string_view>

namespace Wrenbase {

namespace Protections {

namespace {

using Group = Protection::Group;

// Four rows hand this and the next constant to localized: systemCaches, finderCache,
// environmentsInCaches and ideCaches.
constexpr const char* titleComment = "Protected folder group title";
constexpr const char* detailComment = "Why a protected folder group is protected";

// Makes one table row, with defaults for the exceptions that few rows need. Arguments are
// positional and two bools stand side by side, so swapping locked and allowsOwnedFiles would still
// compile. The loginItems row ends in "false, true": it can be switched off, and owned files may
// go. A row that needs only the last exception must spell out those before it, as configs does
// with "false, false, {}, true".
Protection rule(std::string id, Group group, std::string title, std::string detail,
                std::vector<std::string> paths, bool locked, bool allowsOwnedFiles = false,
                std::set<CleanupKind> allowedKinds = {}, bool allowsOwnedPrograms = false) {
    // The fields are filled by position, so this list must follow the declaration order in
    // Protection. Two neighbouring bools exchanged in the struct would exchange their meaning here
    // without a compile error. The strings, paths and kinds arrive by value and are moved on, so
    // they are not copied a second time.
    return Protection{std::move(id),      group,  std::move(title), std::move(detail),
                      std::move(paths),   locked, allowsOwnedFiles, std::move(allowedKinds),
                      allowsOwnedPrograms};
}

// Builds the rules sorted by group, in the order the groups are declared. Linux and macOS patterns
// share a row, so the table is the same on both systems. An id must stay stable and unique because
// active compares it with the switched-off ones: after a rename, an old id no longer matches and
// the rule is in force again, while an id used twice would switch off both rows together.
std::vector<Protection> buildTable() {
    // Patterns of different rows may nest, so switching off one row need not free its paths. With
    // codex off, "~/.config/opencode" still lies under "~/.config" from configs; with configs off,
    // "~/.local/share/Trash" is still named by the locked trash row. Some rows name just a
    // subfolder: "~/.cache/pypoetry/virtualenvs" is listed, the rest of "~/.cache/pypoetry" is
    // not. A closing star stands for a name prefix, so "~/.cache/JetBrains*" is meant to cover
    // every item in "~/.cache" whose name starts with JetBrains.
    return {
        rule("system", Group::system, localized("macOS system folders", ""),
             localized("The operating system itself.", ""),
             {"/System", "/usr", "/bin", "/sbin",
              // Linux
              "/etc", "/lib", "/lib32", "/lib64", "/boot"},
             true),
        rule("keychains", Group::system, localized("Keychains and keys", ""),
             localized("Saved passwords, certificates, SSH and GPG keys.", ""),
             {"~/Library/Keychains", "~/.ssh", "~/.gnupg",
              // Linux
              "~/.local/share/keyrings", "~/.pki", "~/.local/share/kwalletd", "~/.password-store"},
             true),
        rule("trash", Group::system, localized("The Trash itself", ""),
             localized("Emptied only from the Trash page, after you confirm.", ""),
             {"~/.Trash",
              // Linux: the whole freedesktop Trash, its records included
              "~/.local/share/Trash"},
             true),
        rule("loginItems", Group::system, localized("Login items and background helpers", ""),
             localized("Removing them stops apps and settings that start with your Mac.", ""),
             {"~/Library/LaunchAgents",
              // Linux: autostart entries, user services and the saved session
              "~/.config/autostart", "~/.config/systemd/user", "~/.cache/sessions"},
             false, true),
        rule("preferences", Group::system, localized("Preferences, fonts and printers", ""),
             localized("App settings, installed fonts and printer setup.", ""),
             {"~/Library/Preferences", "~/Library/Fonts", "~/Library/Printers", "~/.MacOSX",
              // Linux
              "~/.config/dconf", "~/.local/share/fonts", "~/.fonts", "~/.cups"},
             false, true),
        rule("systemCaches", Group::system, localized("Font, Spotlight and iCloud caches", titleComment),
             localized("macOS needs them for fonts, search and iCloud sync; they don't rebuild cleanly.",
                       detailComment),
             {"~/Library/Caches/com.apple.FontRegistry*", "~/Library/Caches/com.apple.spotlight*",
              "~/Library/Caches/Spotlight*", "~/Library/Caches/CloudKit*",
              // Linux: the desktop search index
              "~/.cache/tracker*", "~/.cache/localsearch*"},
             true),
        rule("finderCache", Group::system, localized("Finder cache", titleComment),
             localized("Finder keeps folder views and previews here.", detailComment),
             {"~/Library/Caches/com.apple.finder"}, false),
        rule("mail", Group::personal, localized("Mail, Messages and Calendars", ""),
             localized("Your mail, chats, attachments and calendars.", ""),
             {"~/Library/Mail", "~/Library/Messages", "~/Library/Calendars",
              // Linux: Thunderbird and Evolution, whose cache holds offline changes not yet sent
              "~/.thunderbird", "~/.icedove", "~/.local/share/evolution", "~/.config/evolution",
              "~/.cache/evolution", "~/.local/share/geary"},
             false),
        rule("icloud", Group::personal, localized("iCloud Drive and cloud folders", ""),
             localized("Files synced with iCloud, Dropbox, Google Drive or OneDrive. Removing one here "
                       "removes it everywhere.",
                       ""),
             {"~/Library/Mobile Documents", "~/Library/CloudStorage",
              // Linux
              "~/Dropbox", "~/.dropbox", "~/Nextcloud", "~/ownCloud", "~/OneDrive", "~/pCloudDrive",
              "~/MEGA"},
             false),
        rule("sharedData", Group::personal, localized("Shared app data", ""),
             localized("Data apps share with their extensions: password managers, Office, chat apps.", ""),
             {"~/Library/Group Containers"}, false),
        rule("iosBackups", Group::personal, localized("iPhone and iPad backups", ""),
             localized("The only copy of a device backup may live here.", ""),
             {"~/Library/Application Support/MobileSync"}, false, false, {CleanupKind::deviceBackup}),
        rule("audio", Group::personal, localized("Audio plug-ins and sound libraries", ""),
             localized("Instruments and effects for Logic, GarageBand and other music apps.", ""),
             {"~/Library/Audio", "~/Music/Audio Music Apps",
              // Linux plug-in folders
              "~/.lv2", "~/.vst", "~/.vst3", "~/.clap", "~/.ladspa", "~/.lxvst", "~/.dssi"},
             false),
        // The product's name is not translated.
        rule("claude", Group::aiTools, "Claude",
             localized("Chats, project memory and settings of Claude and Claude Code.", ""),
             {"~/.claude", "~/.local/share/claude", "~/Library/Application Support/Claude",
              // Linux
              "~/.config/Claude"},
             false),
        rule("codex", Group::aiTools, localized("Codex, Cursor, Gemini and other agents", ""),
             localized("Session history, rules and settings of coding agents.", ""),
             {"~/.codex", "~/.cursor", "~/.gemini", "~/.continue", "~/.opencode", "~/.local/share/opencode",
              "~/.config/opencode", "~/Library/Application Support/Cursor/User",
              // Linux
              "~/.config/Cursor/User"},
             false),
        rule("localModels", Group::aiTools, localized("Local AI models", ""),
             localized("Ollama keys and LM Studio and Hugging Face settings. Models go only when you pick "
                       "them yourself.",
                       ""),
             {"~/.ollama", "~/.lmstudio", "~/.cache/huggingface"}, false),
        rule("xcodeArchives", Group::developer, localized("Xcode Archives", ""),
             localized("Builds you shipped. You need them to read crash reports.", ""),
             {"~/Library/Developer/Xcode/Archives"}, false),
        rule("toolchains", Group::developer, localized("Installed toolchains", ""),
             localized("Language versions from rustup, nvm, pyenv, asdf, mise and SDKMAN.", ""),
             {"~/.rustup", "~/.nvm", "~/.pyenv", "~/.asdf", "~/.volta", "~/.sdkman", "~/.local/share/mise"},
             false),
        rule("packageStores", Group::developer, localized("Linked package stores", ""),
             localized("The pnpm store is linked into your projects; removing it breaks them.", ""),
             {"~/Library/pnpm",
              // Linux
              "~/.local/share/pnpm"},
             false),
        rule("installedInCaches", Group::developer, localized("Tools installed into Caches", ""),
             localized(
                 "Cypress and Playwright keep their browsers in Caches; removing them breaks test runs.", ""),
             {"~/Library/Caches/Cypress", "~/Library/Caches/ms-playwright", "~/Library/Caches/camoufox",
              // Linux
              "~/.cache/Cypress", "~/.cache/ms-playwright", "~/.cache/camoufox"},
             false),
        rule("environmentsInCaches", Group::developer,
             localized("Environments and models kept in Caches", titleComment),
             localized("Poetry and R environments, pnpm dlx tools, kitty, and llama.cpp and Buzz models; "
                       "removing them breaks those tools.",
                       detailComment),
             {"~/Library/Caches/kitty", "~/Library/Caches/pypoetry/virtualenvs",
              "~/Library/Caches/org.R-project.R/R/renv", "~/Library/Caches/pnpm/dlx",
              "~/Library/Caches/llama.cpp", "~/Library/Caches/Buzz",
              // Linux
              "~/.cache/kitty", "~/.cache/pypoetry/virtualenvs", "~/.cache/R/renv", "~/.cache/pnpm/dlx",
              "~/.cache/llama.cpp", "~/.cache/Buzz"},
             true),
        rule("ideCaches", Group::developer, localized("JetBrains indexes and tldr pages", titleComment),
             localized("JetBrains IDEs take a long time to index your projects again.", detailComment),
             {"~/Library/Caches/JetBrains*", "~/Library/Caches/com.jetbrains.toolbox*",
              "~/Library/Caches/tealdeer",
              // Linux
              "~/.cache/JetBrains*", "~/.cache/tealdeer"},
             false),
        rule("containers", Group::developer, localized("Docker, OrbStack and Colima disks", ""),
             localized("Images and volumes live in one disk file. Clean them from the tool itself.", ""),
             {"~/Library/Containers/com.docker.docker", "~/.orbstack", "~/.colima",
              // Linux: Podman and rootless Docker storage, Docker Desktop's disks
              "~/.local/share/containers", "~/.local/share/docker", "~/.docker/desktop"},
             false),
        rule("configs", Group::developer, localized("Settings folders", ""),
             localized("~/.config, ~/.local and editor settings for VS Code and JetBrains IDEs.", ""),
             {"~/.config", "~/.local", "~/Library/Application Support/Code/User",
              "~/Library/Application Support/JetBrains"},
             false, false, {},
             // Linux: as owned preferences may go, so may a program's own settings, data and files here
             // when it is uninstalled or gone.
             true),
        rule("browserProfiles", Group::browsers, localized("Browser profiles", ""),
             localized("Logins, history, bookmarks and extensions. Browser caches are still cleaned.", ""),
             {"~/Library/Application Support/Google/Chrome", "~/Library/Safari",
              "~/Library/Application Support/Firefox", "~/Library/Application Support/Mozilla",
              "~/Library/Application Support/zen", "~/Library/Application Support/Arc",
              "~/Library/Application Support/BraveSoftware", "~/Library/Application Support/Microsoft Edge",
              // Linux, Flatpak and Snap
              "~/.mozilla", "~/.zen", "~/.librewolf", "~/.waterfox", "~/.floorp", "~/.config/google-chrome",
              "~/.config/google-chrome-beta", "~/.config/google-chrome-unstable", "~/.config/chromium",
              "~/.config/BraveSoftware", "~/.config/microsoft-edge", "~/.config/microsoft-edge-beta",
              "~/.config/vivaldi", "~/.config/opera", "~/.var/app/org.mozilla.firefox/.mozilla",
              "~/.var/app/com.google.Chrome/config/google-chrome",
              "~/.var/app/org.chromium.Chromium/config/chromium",
              "~/.var/app/com.brave.Browser/config/BraveSoftware", "~/snap/firefox/common/.mozilla",
              "~/snap/chromium/common/chromium"},
             false),
    };
}

} // namespace

// The whole table, locked and optional rules alike. Titles and details are localized during the
// first call and then kept, so a later change of language does not reach them, whereas
// title(Group) asks for its text on each call. Callers share one constant vector by reference; it
// lives until the program's statics are destroyed.
const std::vector<Protection>& all() {
    // A function-local static is built exactly once even when several threads arrive together.
    static const std::vector<Protection> table = buildTable();
    return table;
}

// The rules in force, in table order. An empty set gives the whole table, and an id that belongs
// to no rule has no effect. The result holds copies, so a caller may keep or change it without
// touching the shared table.
std::vector<Protection> active(const std::set<std::string>& disabled) {
    std::vector<Protection> rules;
    for (const auto& rule : all()) {
        // A locked rule passes before its id is looked up, so listing it in the set changes
        // nothing: with "trash" and "mail" disabled, mail is dropped and trash stays. With every
        // id disabled, five rules remain: system, keychains, trash, systemCaches and
        // environmentsInCaches.
        if (rule.locked || !disabled.contains(rule.id)) {
            rules.push_back(rule);
        }
    }
    return rules;
}

// Tells whether at least one of the rule's patterns lies outside the macOS-only places. It looks
// at the pattern text alone: neither the running platform, nor the folder's existence, nor locked
// plays a part, so a rule gives the same answer everywhere. Patterns must still start with "~",
// because one already expanded to a real home folder would match none of the home entries below
// and would count as a place here.
bool guardsAPlaceHere(const Protection& rule) {
    // The places only the other system has.
    static constexpr std::string_view elsewhere[] = {"~/Library", "/System", "~/.Trash", "~/.MacOSX",
                                                     "~/Music/Audio Music Apps"};
    // True when the pattern is one of the listed places or lies inside one. A new macOS-only
    // folder outside these places has to be added to the list, or a rule naming it will count as
    // guarding something here.
    auto otherSystems = [](std::string_view path) {
        for (std::string_view place : elsewhere) {
            // The prefix must end at a component boundary. "~/Library" has 9 characters, so
            // "~/Library/Mail" matches through the slash at index 9, while "~/LibraryOld" has
            // another character there and does not. The size is compared first because an equal
            // length, as with "~/.Trash", leaves no character at that index to read.
            if (path.starts_with(place) && (path.size() == place.size() || path[place.size()] == '/')) {
                return true;
            }
        }
        return false;
    };
    for (const std::string& path : rule.paths) {
        // One pattern outside the list is enough. For keychains, "~/Library/Keychains" is passed
        // over and "~/.ssh" then gives true. In a mixed row the macOS patterns stay in the rule;
        // nothing is filtered out of it.
        if (!otherSystems(path)) {
            return true;
        }
    }
    // Reached when every pattern is macOS-only, as for sharedData with its single "~/Library/Group
    // Containers", and also for a rule without patterns.
    return false;
}

} // namespace Protections

} // namespace Wrenbase
