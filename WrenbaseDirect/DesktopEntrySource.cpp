/*
 * Treats desktop entries as the record of installed programs and finds the files those programs
 * keep in the user's folders. Entries whose program lies in the home folder become removable, and
 * the remaining visible ones are listed as other programs; the shared set of resolved paths keeps
 * one program from appearing in both, so removablePrograms() has to fill it before otherPrograms()
 * reads it. For a chosen program, relatedFiles() matches folder names and asks startsApp() about
 * each starter file, and isPreselected() then judges single paths. installedIDs() and
 * orphanEntries() gather the two sides for a search for leftovers: what is installed and what lies
 * in the folders.
 */
#include "WrenbaseDirect/DesktopEntrySource.h"

#include "Platform/FileRead.h"
#include "Wrenbase/Removal/SafetyGuard.h"
#include "Wrenbase/Scan/PathUtils.h"
#include "WrenbaseDirect/ProgramFiles.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace WrenbaseDirect {

namespace fs = std::filesystem;
namespace PathUtils = Wrenbase::PathUtils;

namespace {

// The user's folders that hold an application's own entries, by name, and whether they are rebuilt.
struct UserFolder {
    // Relative to the home folder, and compared with nothing but its direct children.
    std::string_view folder;
    // True for folders whose content is suggested for removal by isPreselected(); settings and
    // data are left for the user to choose.
    bool preselected;
};
constexpr std::array<UserFolder, 4> userFolders = {{
    {".config", false},
    {".cache", true},
    {".local/share", false},
    {".local/state", true},
}};

// Where installed programs register themselves besides their menu entries.
const std::vector<fs::path>& systemStarterFolders() {
    static const std::vector<fs::path> folders = {"/usr/lib/systemd/user", "/etc/systemd/user",
                                                  "/etc/xdg/autostart"};
    return folders;
}

// The program a systemd unit's ExecStart= runs, its prefixes ("-", "@", "+", "!", ":") left out.
std::optional<fs::path> unitProgram(const fs::path& file) {
    auto text = Platform::readRegularFile(ProgramFiles::resolved(file), 1 << 20);
    if (!text) {
        return std::nullopt;
    }
    std::size_t start = 0;
    while (start < text->size()) {
        // A last line without a newline ends at the end of the text; start then lies past the end
        // and the loop stops.
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos) {
            end = text->size();
        }
        std::string_view line(text->data() + start, end - start);
        start = end + 1;
        if (!line.starts_with("ExecStart=")) {
            continue;
        }
        // 10 is the length of "ExecStart=".
        line.remove_prefix(10);
        while (!line.empty() && std::string_view("-@+!: \t").find(line.front()) != std::string_view::npos) {
            line.remove_prefix(1);
        }
        // "ExecStart=-/usr/bin/sync --daemon" has become "/usr/bin/sync --daemon" here and gives
        // "/usr/bin/sync". Without arguments find_first_of answers npos and the whole rest is
        // taken.
        std::string_view program = line.substr(0, line.find_first_of(" \t"));
        if (program.starts_with('/')) {
            return fs::path(program).lexically_normal();
        }
        // The first ExecStart= line decides. A program without a leading slash gives no answer, as
        // there is no path to compare with the application's.
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::vector<InstalledApp> DesktopEntrySource::removablePrograms(std::set<fs::path>& listed) {
    const Uninstaller::Desktop& desktop = uninstaller_.desktop;
    std::vector<InstalledApp> apps;
    // Must come before front() below, which is undefined on an empty list.
    if (desktop.dataFolders.empty()) {
        return apps;
    }
    const auto homeComponents = PathUtils::canonicalComponents(uninstaller_.home);
    const auto flatpakComponents = PathUtils::canonicalComponents(desktop.userFlatpak());
    const fs::path userApplications = desktop.dataFolders.front() / "applications";
    for (const auto& entry : entries_()) {
        // Only entries in the user's own applications folder count here. Identifier and name must
        // both be safe, since relatedFiles() and the record use them; otherPrograms() is less
        // strict about the name.
        if (entry.hidden || entry.noDisplay || entry.type != "Application" || !entry.flatpak.empty() ||
            !PathUtils::isInside(entry.file, userApplications, false) ||
            !Uninstaller::isSafeBundleID(entry.id) || !Uninstaller::isSafePathComponent(entry.name) ||
            !entry.namesInstalledProgram(desktop.pathFolders)) {
            continue;
        }
        auto program = entry.program(desktop.pathFolders);
        if (!program || !ProgramFiles::isRegularFile(*program)) {
            continue;
        }
        // The resolved path is compared, listed and recorded alike, so two entries that reach one
        // program by different paths are seen as the same.
        const fs::path real = ProgramFiles::resolved(*program);
        auto components = PathUtils::canonicalComponents(real);
        // The program must lie in the home folder but not in the user's Flatpak folder. The
        // insertion stands last so that a rejected program is not marked as listed, which would
        // hide it from otherPrograms() too; a second entry for the same program fails the
        // insertion and is skipped.
        if (!PathUtils::isInside(components, homeComponents, false) ||
            PathUtils::isInside(components, flatpakComponents, false) || !listed.insert(real).second) {
            continue;
        }
        InstalledApp app;
        app.bundleID = entry.id;
        app.name = entry.name;
        app.icon = entry.icon;
        app.url = real;
        app.lastUsed = ProgramFiles::accessDate(real);
        apps.push_back(std::move(app));
    }
    return apps;
}

std::vector<InstalledApp> DesktopEntrySource::otherPrograms(const std::set<fs::path>& listed) {
    const Uninstaller::Desktop& desktop = uninstaller_.desktop;
    std::vector<InstalledApp> apps;
    for (const auto& entry : entries_()) {
        // A Flatpak's exported entry is that Flatpak, given by its own source. An entry that names no
        // installed program (no Exec=, a missing TryExec= program) is no installed program, as in the menus.
        if (entry.hidden || entry.noDisplay || entry.type != "Application" || !entry.flatpak.empty() ||
            !Uninstaller::isSafeBundleID(entry.id) || !entry.namesInstalledProgram(desktop.pathFolders)) {
            continue;
        }
        auto program = entry.program(desktop.pathFolders);
        // An entry whose program cannot be told is still an installed program, so the entry file
        // stands in for its location.
        const fs::path url = program ? ProgramFiles::resolved(*program) : entry.file;
        if (listed.contains(url)) {
            continue; // the same program as a removable one
        }
        InstalledApp app;
        app.bundleID = entry.id;
        // An unsafe name is replaced by the identifier rather than dropping the program, so that
        // it still counts among the others.
        app.name = Uninstaller::isSafePathComponent(entry.name) ? entry.name : entry.id;
        app.url = url;
        apps.push_back(std::move(app));
    }
    return apps;
}

bool DesktopEntrySource::startsApp(const fs::path& file, const InstalledApp& app) const {
    const Uninstaller::Desktop& desktop = uninstaller_.desktop;
    const std::string name = file.filename().native();
    // The dot keeps longer identifiers apart: for "org.example.Sync", the file
    // "org.example.Sync.service" matches and "org.example.Sync2.service" does not. The size check
    // asks for something after the dot.
    if (name.starts_with(app.bundleID + ".") && name.size() > app.bundleID.size() + 1) {
        return true;
    }
    std::optional<fs::path> program;
    if (name.ends_with(".desktop")) {
        if (auto entry = Platform::DesktopEntry::read(file, "", desktop.languages)) {
            // The field is empty for entries that are no Flatpak's, so an empty identifier would
            // otherwise match all of those.
            if (!app.bundleID.empty() && entry->flatpak == app.bundleID) {
                return true;
            }
            program = entry->program(desktop.pathFolders);
        }
    } else {
        // Any file not ending in ".desktop" is read as a systemd unit; one without a usable
        // ExecStart= line gives no program and so does not match.
        program = unitProgram(file);
    }
    if (!program || !program->is_absolute()) {
        return false;
    }
    // Both sides are resolved, so a starter that names the program through a link can still match
    // the recorded location.
    return PathUtils::isInside(ProgramFiles::resolved(*program), ProgramFiles::resolved(app.url), true);
}

std::vector<fs::path> DesktopEntrySource::relatedFiles(const InstalledApp& app) {
    const fs::path& home = uninstaller_.home;
    std::vector<fs::path> items;
    // The identifier and the name are prepared once, outside the loops; each child name is folded
    // the same way before it is compared.
    const std::string folded = PathUtils::foldedName(app.bundleID);
    const std::string normalized = Uninstaller::normalizedAppName(app.name);
    for (const UserFolder& row : userFolders) {
        const fs::path folder = home / row.folder;
        // Folders are named by the identifier or the program's name in any letter case ("Code", "inkscape").
        for (const std::string& child : ProgramFiles::childNames(folder)) {
            const std::string childFolded = PathUtils::foldedName(child);
            const auto& shared = Wrenbase::SafetyGuard::sharedProgramFolderNames;
            // Checked before any match, so a program whose name equals that of a folder shared by
            // several programs cannot claim that folder.
            if (std::find(shared.begin(), shared.end(), childFolded) != shared.end()) {
                continue;
            }
            // The name needs at least 3 characters after normalizing, because a shorter one would
            // too easily hit a stranger's folder. The identifier has no such limit.
            if (childFolded == folded || (normalized.size() >= 3 && childFolded == normalized)) {
                items.push_back(folder / child);
            }
        }
    }
    // Menu entries that start it, then its autostart entries and systemd user units.
    const auto& dataFolders = uninstaller_.desktop.dataFolders;
    // Without data folders the usual place under the home folder is searched. The autostart and
    // systemd folders lie inside ".config", but the loop above compares only its direct children
    // and does not look into them.
    const std::vector<fs::path> starters = {
        dataFolders.empty() ? home / ".local/share/applications" : dataFolders.front() / "applications",
        home / ".config/autostart",
        home / ".config/systemd/user",
    };
    for (const fs::path& folder : starters) {
        for (const std::string& child : ProgramFiles::childNames(folder)) {
            const fs::path file = folder / child;
            // The file type is tested first, so startsApp() is not asked to read folders, such as
            // the ".wants" folders systemd keeps beside its units.
            if (ProgramFiles::isRegularFile(file) && startsApp(file, app)) {
                items.push_back(file);
            }
        }
    }
    return items;
}

// With home as "/home/u", "/home/u/.cache/foo" is preselected by its folder and
// "/home/u/.config/foo" is not. An autostart entry in ".config" is not either, since the last test
// accepts ".desktop" files only from the applications folder.
bool DesktopEntrySource::isPreselected(const fs::path& url) {
    auto components = PathUtils::canonicalComponents(url);
    for (const UserFolder& row : userFolders) {
        if (row.preselected &&
            PathUtils::isInside(components, PathUtils::canonicalComponents(uninstaller_.home / row.folder),
                                false)) {
            return true;
        }
    }
    // A menu entry of a removed program only starts nothing.
    const auto& dataFolders = uninstaller_.desktop.dataFolders;
    return !dataFolders.empty() && url.extension() == ".desktop" &&
           PathUtils::isInside(components,
                               PathUtils::canonicalComponents(dataFolders.front() / "applications"), false);
}

// Collects generously, since an identifier missing here could make an installed program's files
// look like leftovers. The set may hold names that are no application's, and duplicates from
// several places fall together.
std::optional<std::set<std::string>> DesktopEntrySource::installedIDs() {
    const auto& dataFolders = uninstaller_.desktop.dataFolders;
    std::set<std::string> ids;
    for (const std::string& id : Platform::desktopEntryIDs(dataFolders)) {
        ids.insert(id);
    }
    // Units and autostart entries of installed programs: "org.example.Sync.service",
    // "org.example.Sync@.service".
    for (const fs::path& folder : systemStarterFolders()) {
        for (const std::string& name : ProgramFiles::childNames(folder)) {
            // Cuts the last extension; a name without a dot stays whole, because rfind then
            // answers npos. A name whose only dot comes first leaves an empty identifier, which is
            // skipped below.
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
        // Removes the whole suffix, not just the last extension: "org.example.App.gschema.xml"
        // gives "org.example.App", where cutting at the last dot would leave
        // "org.example.App.gschema". Names with another ending give nothing.
        return name.ends_with(suffix) ? std::optional(name.substr(0, name.size() - suffix.size()))
                                      : std::nullopt;
    };
    // Goes through all data folders, not only the user's first one, so programs installed for the
    // whole system are covered too.
    for (const fs::path& data : dataFolders) {
        for (const std::string& name : ProgramFiles::childNames(data / "glib-2.0/schemas")) {
            if (auto id = strip(name, ".gschema.xml")) {
                ids.insert(*id);
            }
        }
        for (const std::string& name : ProgramFiles::childNames(data / "dbus-1/services")) {
            if (auto id = strip(name, ".service")) {
                ids.insert(*id);
            }
        }
        for (const std::string& name : ProgramFiles::childNames(data / "metainfo")) {
            // A name can end in only one of the two, so each file adds at most one identifier.
            for (std::string_view suffix : {".metainfo.xml", ".appdata.xml"}) {
                if (auto id = strip(name, suffix)) {
                    ids.insert(*id);
                }
            }
        }
    }
    return ids;
}

// Returns every child as a candidate, without comparing it with installedIDs() or the shared
// folder names; the caller has to sort out what is still in use.
std::vector<Uninstaller::OrphanEntry> DesktopEntrySource::orphanEntries() {
    std::vector<Uninstaller::OrphanEntry> entries;
    // The same four folders as in userFolders: a folder added to one list is not picked up by the
    // other.
    for (std::string_view folder : {".config", ".cache", ".local/share", ".local/state"}) {
        const fs::path parent = uninstaller_.home / folder;
        for (const std::string& name : ProgramFiles::childNames(parent)) {
            entries.push_back({name, parent / name});
        }
    }
    return entries;
}

} // namespace WrenbaseDirect
