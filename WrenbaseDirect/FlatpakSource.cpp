/*
 * Lists Flatpak applications, splitting them into the user's own, which can be removed, and the
 * rest, and uninstalls the former through the Flatpak tool. The program lists and installedIDs
 * share one listing, fetched on first use and then kept, so later changes to the installed
 * applications do not show in it. When the listing failed, the program lists are empty but
 * installedIDs is absent. Removal does not use the listing: it recovers the ID from the URL that
 * removablePrograms built.
 */
#include "WrenbaseDirect/FlatpakSource.h"

#include "Platform/URLPaths.h"
#include "Wrenbase/Scan/PathUtils.h"
#include "WrenbaseDirect/ProgramFiles.h"
#include "WrenbaseDirect/RunProcess.h"

#include <unistd.h>

namespace WrenbaseDirect {

namespace fs = std::filesystem;
namespace PathUtils = Wrenbase::PathUtils;
using Flatpak = Uninstaller::Flatpak;

namespace {

// Two outcomes must stay apart: an empty list means there is no tool to run, an absent one that
// the tool ran without success. installedIDs depends on the difference.
std::optional<std::vector<Flatpak>> listFlatpaks(const Uninstaller::Desktop& desktop) {
    if (desktop.flatpak.empty() || ::access(desktop.flatpak.c_str(), X_OK) != 0) {
        return std::vector<Flatpak>{}; // no tool, no Flatpaks
    }
    ProcessOutput result =
        runProcess(desktop.flatpak, {"list", "--app", "--columns=application,name,installation"},
                   desktop.flatpakListLimit);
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
        // If the last line has no newline, end is the text's size, so start moves past it and the
        // loop ends.
        start = end + 1;
        std::size_t first = line.find('\t');
        if (first == std::string::npos) {
            continue;
        }
        // "org.example.App", "Example" and "user", separated by tabs, give the ID, the name and a
        // user installation. Without a second tab the name takes the rest of the line and the
        // installation stays empty, which counts as not the user's.
        std::size_t second = line.find('\t', first + 1);
        Flatpak flatpak;
        flatpak.id = line.substr(0, first);
        flatpak.name =
            line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        std::string installation = second == std::string::npos ? std::string() : line.substr(second + 1);
        while (!installation.empty() && (installation.back() == '\r' || installation.back() == ' ')) {
            installation.pop_back();
        }
        flatpak.user = installation == "user";
        // A header line or anything else that is not an application's ID is skipped.
        if (!Uninstaller::isSafeBundleID(flatpak.id) || !PathUtils::looksLikeBundleID(flatpak.id)) {
            continue;
        }
        // An unsuitable name does not drop the application; its ID, checked just above, stands in.
        if (!Uninstaller::isSafePathComponent(flatpak.name)) {
            flatpak.name = flatpak.id;
        }
        found.push_back(std::move(flatpak));
    }
    return found;
}

} // namespace

const std::optional<std::vector<Flatpak>>& FlatpakSource::listing() {
    // The flag is separate from the value because a failed listing is absent too. Without it, each
    // call after a failure would run the tool again.
    if (!listed_) {
        listing_ = listFlatpaks(uninstaller_.desktop);
        listed_ = true;
    }
    return listing_;
}

std::vector<InstalledApp> FlatpakSource::removablePrograms(std::set<fs::path>& listed) {
    std::vector<InstalledApp> apps;
    if (!listing()) {
        return apps;
    }
    const fs::path deployments = uninstaller_.desktop.userFlatpak() / "app";
    for (const Flatpak& flatpak : *listing()) {
        // A user application without a deployment folder is left out altogether, since
        // otherPrograms skips the user's rows as well.
        if (!flatpak.user || !PathUtils::isFolder(deployments / flatpak.id)) {
            continue;
        }
        InstalledApp app;
        app.bundleID = flatpak.id;
        app.name = flatpak.name;
        app.removedForGood = true; // its tool removes it; nothing of it goes to the Trash
        // The first displayed entry that matches by its own ID or by the Flatpak it names, and has
        // a safe name, wins. If none does, the listing's name stays and no icon is set.
        for (const auto& entry : entries_()) {
            if ((entry.id == flatpak.id || entry.flatpak == flatpak.id) && !entry.hidden &&
                Uninstaller::isSafePathComponent(entry.name)) {
                app.name = entry.name; // in the user's language
                app.icon = entry.icon;
                break;
            }
        }
        // userFlatpakID takes this path apart again to find the ID, so the two must change
        // together.
        app.url = deployments / flatpak.id;
        // Its data folder is what the Flatpak touches when it runs.
        app.lastUsed = ProgramFiles::accessDate(uninstaller_.home / ".var/app" / flatpak.id);
        if (!app.lastUsed) {
            app.lastUsed = ProgramFiles::accessDate(app.url);
        }
        // Stored in resolved form, so a lookup in the set has to resolve its path the same way.
        listed.insert(ProgramFiles::resolved(app.url));
        apps.push_back(std::move(app));
    }
    return apps;
}

// The set of listed paths is not needed: the installation flag alone separates these rows from the
// removable ones. An application with a row for each installation can appear in both lists, under
// different URLs.
std::vector<InstalledApp> FlatpakSource::otherPrograms(const std::set<fs::path>&) {
    std::vector<InstalledApp> apps;
    if (!listing()) {
        return apps;
    }
    const auto& folders = uninstaller_.desktop.systemFlatpakFolders;
    // The default also keeps front() from being called on an empty vector, which is undefined.
    const fs::path system = folders.empty() ? fs::path("/var/lib/flatpak/app") : folders.front();
    for (const Flatpak& flatpak : *listing()) {
        if (flatpak.user) {
            continue;
        }
        InstalledApp app;
        app.bundleID = flatpak.id;
        app.name = flatpak.name;
        app.url = system / flatpak.id;
        apps.push_back(std::move(app));
    }
    return apps;
}

// The path is built without looking at the disk, so the folder may not exist.
std::vector<fs::path> FlatpakSource::relatedFiles(const InstalledApp& app) {
    return {uninstaller_.home / ".var/app" / app.bundleID};
}

std::optional<std::set<std::string>> FlatpakSource::installedIDs() {
    if (!listing()) {
        // A partial set would make installed applications look absent, so none is returned even
        // though the folders could still be read.
        return std::nullopt;
    }
    std::set<std::string> ids;
    for (const Flatpak& flatpak : *listing()) {
        ids.insert(flatpak.id);
    }
    for (const auto& entry : entries_()) {
        if (!entry.flatpak.empty()) {
            ids.insert(entry.flatpak);
        }
    }
    // Folder names add applications that neither the listing nor a menu entry mentions, and the
    // set merges duplicates.
    std::vector<fs::path> folders = uninstaller_.desktop.systemFlatpakFolders;
    folders.push_back(uninstaller_.desktop.userFlatpak() / "app");
    for (const fs::path& folder : folders) {
        for (std::string& name : ProgramFiles::childNames(folder)) {
            ids.insert(std::move(name));
        }
    }
    return ids;
}

// Returns the data folders of installed applications too; telling orphans apart is left to the
// caller.
std::vector<Uninstaller::OrphanEntry> FlatpakSource::orphanEntries() {
    std::vector<Uninstaller::OrphanEntry> entries;
    const fs::path folder = uninstaller_.home / ".var/app";
    for (const std::string& name : ProgramFiles::childNames(folder)) {
        entries.push_back({name, folder / name});
    }
    return entries;
}

bool FlatpakSource::removeForGood(const fs::path& url) {
    auto id = userFlatpakID(url);
    return id && uninstall(*id);
}

std::optional<std::string> FlatpakSource::userFlatpakID(const fs::path& url) const {
    const Uninstaller::Desktop& desktop = uninstaller_.desktop;
    const fs::path deployments = desktop.userFlatpak() / "app";
    const fs::path standard = Platform::standardizedPath(url);
    // Only a direct child of the deployment folder qualifies: "app/org.example.App" gives
    // "org.example.App", but a path further inside it has another parent and gives nothing.
    if (desktop.dataFolders.empty() || standard.parent_path() != Platform::standardizedPath(deployments)) {
        return std::nullopt;
    }
    std::string id = standard.filename().native();
    if (!Uninstaller::isSafeBundleID(id) || !PathUtils::looksLikeBundleID(id)) {
        return std::nullopt;
    }
    return id;
}

bool FlatpakSource::uninstall(const std::string& id) const {
    // An ID starting with "-" could be read as an option; the "--" below ends the options as a
    // second guard.
    if (!Uninstaller::isSafeBundleID(id) || id.starts_with("-")) {
        return false;
    }
    const Uninstaller::Desktop& desktop = uninstaller_.desktop;
    // --user confines the removal to the user's installation, and the two flags after it keep the
    // tool from waiting for an answer.
    return runProcess(desktop.flatpak, {"uninstall", "--user", "--noninteractive", "-y", "--", id},
                      desktop.flatpakUninstallLimit)
               .status == 0;
}

} // namespace WrenbaseDirect
