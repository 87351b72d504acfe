// The desktop's own programs beside the bundles: AppImages, Flatpaks and desktop entries.
#include "WrenbaseDirect/Uninstaller.h"

#include "Platform/AppImageName.h"
#include "Platform/DesktopEntry.h"
#include "Platform/DirectoryListing.h"
#include "Platform/FileRead.h"
#include "Platform/URLPaths.h"
#include "Wrenbase/Removal/SafetyGuard.h"
#include "Wrenbase/Scan/PathUtils.h"
#include "WrenbaseDirect/RunProcess.h"

#include <algorithm>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace WrenbaseDirect {

namespace fs = std::filesystem;
namespace PathUtils = Wrenbase::PathUtils;

namespace {

// Reads the access time without changing it. A symbolic link gives its own time, not its target's,
// and the lookup does not trigger an automount. A file system may answer without an access time,
// so the returned mask is checked as well; without that check a zero field would pass for a date
// in 1970.
std::optional<Wrenbase::Date> accessDate(const fs::path& path) {
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_ATIME, &info) != 0 ||
        (info.stx_mask & STATX_ATIME) == 0) {
        return std::nullopt;
    }
    return Wrenbase::dateFromTimespec(info.stx_atime.tv_sec, info.stx_atime.tv_nsec);
}

// Follows links, so a link to a regular file counts, while a folder, a device or a dangling link
// does not.
bool isRegularFile(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The common form in which programs are compared, so that a link and its target count as one.
// canonical() needs an existing path; for anything else the path is only tidied as text, and its
// links stay unresolved.
fs::path resolved(const fs::path& path) {
    std::error_code error;
    fs::path real = fs::canonical(path, error);
    return error ? path.lexically_normal() : real;
}

// The program a systemd unit's ExecStart= runs, its prefixes ("-", "@", "+", "!", ":") left out.
std::optional<fs::path> unitProgram(const fs::path& file) {
    // A unit is often a link to a file elsewhere, so its target is what gets read.
    auto text = Platform::readRegularFile(resolved(file), 1 << 20);
    if (!text) {
        return std::nullopt;
    }
    std::size_t start = 0;
    while (start < text->size()) {
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos) {
            end = text->size();
        }
        std::string_view line(text->data() + start, end - start);
        start = end + 1;
        // The first line that begins with "ExecStart=" decides: the function returns there whether
        // or not the program is usable. A file without such a line, for example a timer, gives
        // nothing.
        if (!line.starts_with("ExecStart=")) {
            continue;
        }
        // Ten is the length of "ExecStart=". From "ExecStart=-/opt/draw/bin/draw --sync" this
        // leaves "-/opt/draw/bin/draw --sync", the loop drops the "-", and the text up to the
        // first blank is "/opt/draw/bin/draw".
        line.remove_prefix(10);
        while (!line.empty() && std::string_view("-@+!: \t").find(line.front()) != std::string_view::npos) {
            line.remove_prefix(1);
        }
        std::string_view program = line.substr(0, line.find_first_of(" \t"));
        // A bare name such as "draw" gives nothing, because only an absolute path can be compared
        // with an application's place.
        if (program.starts_with('/')) {
            return fs::path(program).lexically_normal();
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::vector<std::string> childNames(const fs::path& folder) {
    Platform::DirectoryListing listing(folder);
    std::vector<std::string> names;
    for (const auto& entry : listing.entries()) {
        names.push_back(entry.name);
    }
    // A folder is listed in no dependable order; sorting by bytes keeps the results the same from
    // one run to the next.
    std::sort(names.begin(), names.end());
    return names;
}

// The user's folders that hold an application's own entries, by name, and whether they are rebuilt.
struct UserFolder {
    std::string_view folder;
    bool preselected;
};
// desktopRelatedFiles searches these folders and isPreselectedDesktopLeftover reads the flag.
// desktopOrphanEntries names the same four folders in a list of its own, so a change here has to
// be repeated there.
constexpr std::array<UserFolder, 4> userFolders = {{
    {".config", false},
    {".cache", true},
    {".local/share", false},
    {".local/state", true},
}};

// Where installed programs register themselves besides their menu entries.
const std::vector<fs::path>& systemStarterFolders() {
    // Built once, on the first call; the language makes that initialization safe when several
    // threads arrive together.
    static const std::vector<fs::path> folders = {"/usr/lib/systemd/user", "/etc/systemd/user",
                                                  "/etc/xdg/autostart"};
    return folders;
}

} // namespace

// Decides by place alone. With the data folder at ".local/share", "~/.cache/draw" is preselected
// and "~/.config/draw" is not. "~/.local/share/applications/draw.desktop" fails the loop, since
// the row for ".local/share" is false, but passes the menu entry test after it.
bool Uninstaller::isPreselectedDesktopLeftover(const fs::path& url) const {
    auto components = PathUtils::canonicalComponents(url);
    for (const UserFolder& row : userFolders) {
        if (row.preselected &&
            PathUtils::isInside(components, PathUtils::canonicalComponents(home / row.folder), false)) {
            return true;
        }
    }
    // A menu entry of a removed program only starts nothing.
    return !desktop.dataFolders.empty() && url.extension() == ".desktop" &&
           PathUtils::isInside(components,
                               PathUtils::canonicalComponents(desktop.dataFolders.front() / "applications"),
                               false);
}

fs::path Uninstaller::Desktop::userFlatpak() const {
    return dataFolders.empty() ? fs::path() : dataFolders.front() / "flatpak";
}

std::optional<std::vector<Uninstaller::Flatpak>> Uninstaller::flatpaks() const {
    if (desktop.flatpak.empty() || ::access(desktop.flatpak.c_str(), X_OK) != 0) {
        return std::vector<Flatpak>{}; // no tool, no Flatpaks
    }
    ProcessOutput result =
        runProcess(desktop.flatpak, {"list", "--app", "--columns=application,name,installation"},
                   desktop.flatpakListLimit);
    // A failure must stay distinct from an empty list. installedProgramIDs passes it on as "cannot
    // be told"; with an empty list instead, the data of installed Flatpaks could be taken for
    // leftovers.
    if (result.status != 0) {
        return std::nullopt;
    }
    std::vector<Flatpak> found;
    std::size_t start = 0;
    const std::string& text = result.output;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // The columns are separated by tabs: "org.example.Draw", "Draw", "user". A line without a
        // tab is no record. With a single tab the rest of the line is the name, the installation
        // stays empty, and the Flatpak counts as one for all users.
        std::size_t first = line.find('\t');
        if (first == std::string::npos) {
            continue;
        }
        std::size_t second = line.find('\t', first + 1);
        Flatpak flatpak;
        flatpak.id = line.substr(0, first);
        flatpak.name =
            line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        std::string installation = second == std::string::npos ? std::string() : line.substr(second + 1);
        // The comparison with "user" below is exact, so trailing blanks or a carriage return would
        // turn a user's Flatpak into a system one.
        while (!installation.empty() && (installation.back() == '\r' || installation.back() == ' ')) {
            installation.pop_back();
        }
        flatpak.user = installation == "user";
        // A header line or anything else that is not an application's ID is skipped.
        if (!isSafeBundleID(flatpak.id) || !PathUtils::looksLikeBundleID(flatpak.id)) {
            continue;
        }
        // A name such as "Draw/Paint" cannot serve as one file name, so the ID, already checked
        // above, stands in for it.
        if (!isSafePathComponent(flatpak.name)) {
            flatpak.name = flatpak.id;
        }
        found.push_back(std::move(flatpak));
    }
    return found;
}

// Works in three passes: AppImages, the user's Flatpaks, then the user's menu entries. They share
// the set of resolved paths already listed, so the earliest pass to find a program describes it.
// When the Flatpak listing is absent, only the second pass is left out.
std::vector<InstalledApp>
Uninstaller::removablePrograms(const std::optional<std::vector<Flatpak>>& flatpaks) const {
    std::vector<InstalledApp> apps;
    const auto entries = Platform::desktopEntries(desktop.dataFolders, desktop.languages);
    // The entry that starts each program, to name AppImages and skip programs listed otherwise.
    std::map<fs::path, const Platform::DesktopEntry*> byProgram;
    for (const auto& entry : entries) {
        if (entry.hidden || entry.type != "Application") {
            continue;
        }
        if (auto program = entry.program(desktop.pathFolders)) {
            // When several entries start one program, emplace keeps the first. The map points into
            // `entries`, which must therefore stay alive and unchanged until the AppImages are
            // done.
            byProgram.emplace(resolved(*program), &entry);
        }
    }
    std::set<fs::path> listed;

    for (const fs::path& folder : desktop.appImageFolders) {
        for (const std::string& name : childNames(folder)) {
            const fs::path file = folder / name;
            // The insertion has to come last in this condition. It marks the path as listed, so
            // doing it before the other tests would also mark ordinary files in these folders, and
            // the menu entry pass below would then drop their programs. It also skips an AppImage
            // that is reached a second time through a link.
            if (!Platform::isAppImageName(name) || !isRegularFile(file) ||
                !listed.insert(resolved(file)).second) {
                continue;
            }
            InstalledApp app;
            auto entry = byProgram.find(resolved(file));
            // A menu entry gives the better identity, because its ID, name and icon are the
            // program's own. Without a usable one, the name comes from the file and the identifier
            // from that name.
            if (entry != byProgram.end() && isSafeBundleID(entry->second->id)) {
                app.bundleID = entry->second->id;
                app.name = entry->second->name;
                app.icon = entry->second->icon;
            } else {
                app.name = Platform::appImageName(file);
                app.bundleID = Platform::identifierFromName(app.name);
            }
            // Falls back to the file name without its last extension: "Draw.AppImage" becomes
            // "Draw". What still lacks a usable identifier or name after that is left out.
            if (!isSafePathComponent(app.name)) {
                app.name = file.stem().native();
            }
            if (!isSafeBundleID(app.bundleID) || !isSafePathComponent(app.name)) {
                continue;
            }
            // The path as found in the folder, not the resolved one, so a link is listed as the
            // link.
            app.url = file;
            app.lastUsed = accessDate(file);
            apps.push_back(std::move(app));
        }
    }

    if (flatpaks) {
        const fs::path deployments = desktop.userFlatpak() / "app";
        for (const Flatpak& flatpak : *flatpaks) {
            // A Flatpak for all users is left to desktopPrograms. One the tool lists for this user
            // still needs its deployment folder, since that folder becomes the application's url.
            if (!flatpak.user || !PathUtils::isFolder(deployments / flatpak.id)) {
                continue;
            }
            InstalledApp app;
            app.bundleID = flatpak.id;
            app.name = flatpak.name;
            app.removedForGood = true; // its tool removes it; nothing of it goes to the Trash
            for (const auto& entry : entries) {
                // Either the entry's own ID or the Flatpak it names may match. The first match
                // that is not hidden wins; with none, the name from the tool's listing stays.
                if ((entry.id == flatpak.id || entry.flatpak == flatpak.id) && !entry.hidden &&
                    isSafePathComponent(entry.name)) {
                    app.name = entry.name; // in the user's language
                    app.icon = entry.icon;
                    break;
                }
            }
            // userFlatpakID reads the ID back from the last component of this path, so the url
            // must remain the deployment folder plus the ID.
            app.url = deployments / flatpak.id;
            // Its data folder is what the Flatpak touches when it runs.
            app.lastUsed = accessDate(home / ".var/app" / flatpak.id);
            // A Flatpak that has no data folder yet is dated by its deployment folder instead.
            if (!app.lastUsed) {
                app.lastUsed = accessDate(app.url);
            }
            listed.insert(resolved(app.url));
            apps.push_back(std::move(app));
        }
    }

    // The user's own menu entries for programs in the home (unpacked archives, scripts).
    if (!desktop.dataFolders.empty()) {
        const auto homeComponents = PathUtils::canonicalComponents(home);
        const auto flatpakComponents = PathUtils::canonicalComponents(desktop.userFlatpak());
        const fs::path userApplications = desktop.dataFolders.front() / "applications";
        for (const auto& entry : entries) {
            // Only displayed entries in the user's own "applications" folder qualify. Entries that
            // belong to a Flatpak are excluded here because the pass above handles those.
            if (entry.hidden || entry.noDisplay || entry.type != "Application" || !entry.flatpak.empty() ||
                !PathUtils::isInside(entry.file, userApplications, false) || !isSafeBundleID(entry.id) ||
                !isSafePathComponent(entry.name) || !entry.namesInstalledProgram(desktop.pathFolders)) {
                continue;
            }
            auto program = entry.program(desktop.pathFolders);
            if (!program || !isRegularFile(*program)) {
                continue;
            }
            const fs::path real = resolved(*program);
            auto components = PathUtils::canonicalComponents(real);
            // The resolved path is tested, so an entry that points to a link in the home whose
            // target lies in "/usr" is not removable. Programs inside the user's Flatpak folder
            // belong to the Flatpak tool. The insertion again comes last and turns away an
            // AppImage that the first pass already listed under its own menu entry.
            if (!PathUtils::isInside(components, homeComponents, false) ||
                PathUtils::isInside(components, flatpakComponents, false) || !listed.insert(real).second) {
                continue;
            }
            InstalledApp app;
            app.bundleID = entry.id;
            app.name = entry.name;
            app.icon = entry.icon;
            app.url = real;
            app.lastUsed = accessDate(real);
            apps.push_back(std::move(app));
        }
    }
    return apps;
}

std::vector<InstalledApp>
Uninstaller::desktopPrograms(const std::optional<std::vector<Flatpak>>& flatpaks) const {
    // The removable programs come first because the rest is checked against them. Their urls are
    // resolved again below, since an AppImage keeps the path it was found under.
    std::vector<InstalledApp> apps = removablePrograms(flatpaks);
    std::set<fs::path> listed;
    for (const InstalledApp& app : apps) {
        listed.insert(resolved(app.url));
    }
    if (flatpaks) {
        for (const Flatpak& flatpak : *flatpaks) {
            if (flatpak.user) {
                continue;
            }
            InstalledApp app;
            app.bundleID = flatpak.id;
            app.name = flatpak.name;
            // The place is put together from the first system folder and the ID; whether it exists
            // is not checked.
            app.url = (desktop.systemFlatpakFolders.empty() ? fs::path("/var/lib/flatpak/app")
                                                            : desktop.systemFlatpakFolders.front()) /
                      flatpak.id;
            apps.push_back(std::move(app));
        }
    }
    for (const auto& entry : Platform::desktopEntries(desktop.dataFolders, desktop.languages)) {
        // A Flatpak's exported entry is that Flatpak, listed above or by the tool. An entry that names no
        // installed program (no Exec=, a missing TryExec= program) is no installed program, as in the menus.
        if (entry.hidden || entry.noDisplay || entry.type != "Application" || !entry.flatpak.empty() ||
            !isSafeBundleID(entry.id) || !entry.namesInstalledProgram(desktop.pathFolders)) {
            continue;
        }
        auto program = entry.program(desktop.pathFolders);
        // An entry whose program cannot be determined is represented by its own menu file, so that
        // it still has a url.
        const fs::path url = program ? resolved(*program) : entry.file;
        // The set holds just the removable programs and does not grow in this loop, so two menu
        // entries that start the same system program are both listed.
        if (listed.contains(url)) {
            continue; // the same program as a removable one
        }
        InstalledApp app;
        app.bundleID = entry.id;
        app.name = isSafePathComponent(entry.name) ? entry.name : entry.id;
        app.url = url;
        apps.push_back(std::move(app));
    }
    return apps;
}

std::optional<std::string> Uninstaller::userFlatpakID(const fs::path& url) const {
    const fs::path deployments = desktop.userFlatpak() / "app";
    const fs::path standard = Platform::standardizedPath(url);
    // The url must lie directly in the deployments folder: "flatpak/app/org.example.Draw" gives
    // "org.example.Draw", while a path deeper inside that folder gives nothing. Without data
    // folders there is no user's Flatpak folder to compare with.
    if (desktop.dataFolders.empty() || standard.parent_path() != Platform::standardizedPath(deployments)) {
        return std::nullopt;
    }
    std::string id = standard.filename().native();
    if (!isSafeBundleID(id) || !PathUtils::looksLikeBundleID(id)) {
        return std::nullopt;
    }
    return id;
}

bool Uninstaller::uninstallFlatpak(const std::string& id) const {
    // isSafeBundleID allows "-" in any position, so an ID that starts with one, and could be read
    // as an option, is refused separately. The "--" below ends the options for the same reason.
    if (!isSafeBundleID(id) || id.starts_with("-")) {
        return false;
    }
    // "--user" keeps the removal to this user's installation, and the two switches after it keep
    // the tool from waiting for an answer.
    return runProcess(desktop.flatpak, {"uninstall", "--user", "--noninteractive", "-y", "--", id},
                      desktop.flatpakUninstallLimit)
               .status == 0;
}

// Goes from the cheapest evidence to the dearest: the file's name, then the Flatpak its entry
// names, then the program it starts.
bool Uninstaller::startsApp(const fs::path& file, const InstalledApp& app) const {
    const std::string name = file.filename().native();
    // The dot matters: for "org.example.Draw" both "org.example.Draw.desktop" and
    // "org.example.Draw.Sync.service" match, but "org.example.Drawing.desktop" does not. The
    // length test asks for something after the dot.
    if (name.starts_with(app.bundleID + ".") && name.size() > app.bundleID.size() + 1) {
        return true;
    }
    std::optional<fs::path> program;
    if (name.ends_with(".desktop")) {
        if (auto entry = Platform::DesktopEntry::read(file, "", desktop.languages)) {
            if (!app.bundleID.empty() && entry->flatpak == app.bundleID) {
                return true;
            }
            program = entry->program(desktop.pathFolders);
        }
    } else {
        // Whatever is not a desktop entry is read as a systemd unit. A timer or socket has no
        // ExecStart= line and so can match by its name alone.
        program = unitProgram(file);
    }
    if (!program || !program->is_absolute()) {
        return false;
    }
    // Both sides are resolved, so a starter that goes through a link in "~/.local/bin" still leads
    // to the application.
    return PathUtils::isInside(resolved(*program), resolved(app.url), true);
}

std::vector<fs::path> Uninstaller::desktopRelatedFiles(const InstalledApp& app) const {
    std::vector<fs::path> items;
    const std::string folded = PathUtils::foldedName(app.bundleID);
    const std::string normalized = normalizedAppName(app.name);
    // Added without looking whether it exists, unlike the paths below, which come from folder
    // listings.
    items.push_back(home / ".var/app" / app.bundleID);
    for (const UserFolder& row : userFolders) {
        const fs::path folder = home / row.folder;
        // Folders are named by the identifier or the program's name in any letter case ("Code", "inkscape").
        for (const std::string& child : childNames(folder)) {
            const std::string childFolded = PathUtils::foldedName(child);
            const auto& shared = Wrenbase::SafetyGuard::sharedProgramFolderNames;
            // A folder that several programs share must not go along with one of them, even when
            // its name equals this application's.
            if (std::find(shared.begin(), shared.end(), childFolded) != shared.end()) {
                continue;
            }
            // The identifier may have any length, but a name needs at least three bytes, because a
            // shorter one matches unrelated folders too easily. The name has lost its edition
            // suffix: "Draw Beta" is compared as "draw" and finds "~/.config/Draw".
            if (childFolded == folded || (normalized.size() >= 3 && childFolded == normalized)) {
                items.push_back(folder / child);
            }
        }
    }
    // Menu entries that start it, then its autostart entries and systemd user units.
    const std::vector<fs::path> starters = {
        desktop.dataFolders.empty() ? home / ".local/share/applications"
                                    : desktop.dataFolders.front() / "applications",
        home / ".config/autostart",
        home / ".config/systemd/user",
    };
    for (const fs::path& folder : starters) {
        for (const std::string& child : childNames(folder)) {
            const fs::path file = folder / child;
            // Subfolders such as "default.target.wants" are passed over. A linked unit is judged
            // by its target, but the path added is that of the link.
            if (isRegularFile(file) && startsApp(file, app)) {
                items.push_back(file);
            }
        }
    }
    return items;
}

// Gives the raw children, neither filtered by age nor compared with what is installed. The names
// keep their case and have no suffix removed.
std::vector<Uninstaller::OrphanEntry> Uninstaller::desktopOrphanEntries() const {
    std::vector<OrphanEntry> entries;
    for (std::string_view folder : {".var/app", ".config", ".cache", ".local/share", ".local/state"}) {
        for (const std::string& name : childNames(home / folder)) {
            entries.push_back({name, home / folder / name});
        }
    }
    return entries;
}

// Collects generously from many places: an identifier too many merely hides a leftover, while one
// too few could offer the data of an installed program for removal.
std::optional<std::set<std::string>> Uninstaller::installedProgramIDs() const {
    auto listed = flatpaks();
    if (!listed) {
        return std::nullopt;
    }
    std::set<std::string> ids;
    for (const Flatpak& flatpak : *listed) {
        ids.insert(flatpak.id);
    }
    for (const std::string& id : Platform::desktopEntryIDs(desktop.dataFolders)) {
        ids.insert(id);
    }
    // No languages are passed, because only the Flatpak each entry names is used here, not its
    // display name.
    for (const auto& entry : Platform::desktopEntries(desktop.dataFolders, {})) {
        if (!entry.flatpak.empty()) {
            ids.insert(entry.flatpak);
        }
    }
    // The folders are read in addition to the listing: flatpaks() gives an empty list when the
    // tool is not installed, and the applications still deployed on disk must count even then.
    std::vector<fs::path> flatpakFolders = desktop.systemFlatpakFolders;
    flatpakFolders.push_back(desktop.userFlatpak() / "app");
    for (const fs::path& folder : flatpakFolders) {
        for (std::string& name : childNames(folder)) {
            ids.insert(std::move(name));
        }
    }
    // Units and autostart entries of installed programs: "org.example.Sync.service",
    // "org.example.Sync@.service".
    for (const fs::path& folder : systemStarterFolders()) {
        for (const std::string& name : childNames(folder)) {
            // Cuts at the last dot, so "org.example.Sync@.service" becomes "org.example.Sync@" and
            // then loses its "@". A name without a dot is kept whole, and one whose only dot comes
            // first leaves nothing and is dropped.
            std::string id = name.substr(0, name.rfind('.'));
            if (id.ends_with("@")) {
                id.pop_back();
            }
            if (!id.empty()) {
                ids.insert(id);
            }
        }
    }
    // What installed programs register under their identifiers besides menu entries.
    auto strip = [](const std::string& name, std::string_view suffix) {
        return name.ends_with(suffix) ? std::optional(name.substr(0, name.size() - suffix.size()))
                                      : std::nullopt;
    };
    for (const fs::path& data : desktop.dataFolders) {
        for (const std::string& name : childNames(data / "glib-2.0/schemas")) {
            // "org.example.Draw.gschema.xml" yields "org.example.Draw"; files with another ending
            // in these folders are ignored.
            if (auto id = strip(name, ".gschema.xml")) {
                ids.insert(*id);
            }
        }
        for (const std::string& name : childNames(data / "dbus-1/services")) {
            if (auto id = strip(name, ".service")) {
                ids.insert(*id);
            }
        }
        for (const std::string& name : childNames(data / "metainfo")) {
            // AppStream files occur under both endings, and a name can match just one of them.
            for (std::string_view suffix : {".metainfo.xml", ".appdata.xml"}) {
                if (auto id = strip(name, suffix)) {
                    ids.insert(*id);
                }
            }
        }
    }
    return ids;
}

std::set<std::string> Uninstaller::pathExecutables() const {
    // A name found in several folders of the search path is kept once.
    std::set<std::string> names;
    for (const fs::path& folder : desktop.pathFolders) {
        for (std::string& name : childNames(folder)) {
            names.insert(std::move(name));
        }
    }
    return names;
}

} // namespace WrenbaseDirect
