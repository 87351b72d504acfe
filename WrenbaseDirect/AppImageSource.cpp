/*
 * Lists the AppImage files lying directly in the configured folders as removable programs. Desktop
 * entries are first indexed by the resolved program they start, then each file is looked up there
 * for its identifier, name and icon, with the file name as fallback.
 */
#include "WrenbaseDirect/AppImageSource.h"

#include "Platform/AppImageName.h"
#include "WrenbaseDirect/ProgramFiles.h"

#include <map>

namespace WrenbaseDirect {

namespace fs = std::filesystem;

std::vector<InstalledApp> AppImageSource::removablePrograms(std::set<fs::path>& listed) {
    const Uninstaller::Desktop& desktop = uninstaller_.desktop;
    // The entry that starts each program names the AppImage.
    std::map<fs::path, const Platform::DesktopEntry*> byProgram;
    for (const auto& entry : entries_()) {
        if (entry.hidden || entry.type != "Application") {
            continue;
        }
        if (auto program = entry.program(desktop.pathFolders)) {
            // emplace keeps the first entry when several start the same program.
            byProgram.emplace(ProgramFiles::resolved(*program), &entry);
        }
    }
    std::vector<InstalledApp> apps;
    for (const fs::path& folder : desktop.appImageFolders) {
        for (const std::string& name : ProgramFiles::childNames(folder)) {
            const fs::path file = folder / name;
            // The insertion comes last, so only real AppImage files are marked as listed, and a
            // file reached through two folders gives one record.
            if (!Platform::isAppImageName(name) || !ProgramFiles::isRegularFile(file) ||
                !listed.insert(ProgramFiles::resolved(file)).second) {
                continue;
            }
            InstalledApp app;
            auto entry = byProgram.find(ProgramFiles::resolved(file));
            if (entry != byProgram.end() && Uninstaller::isSafeBundleID(entry->second->id)) {
                app.bundleID = entry->second->id;
                app.name = entry->second->name;
                app.icon = entry->second->icon;
            } else {
                app.name = Platform::appImageName(file);
                app.bundleID = Platform::identifierFromName(app.name);
            }
            if (!Uninstaller::isSafePathComponent(app.name)) {
                // An unsafe name gives way to the file name without its last extension:
                // "Foo.AppImage" becomes "Foo". The identifier chosen above stays as it is.
                app.name = file.stem().native();
            }
            if (!Uninstaller::isSafeBundleID(app.bundleID) || !Uninstaller::isSafePathComponent(app.name)) {
                continue;
            }
            app.url = file;
            app.lastUsed = ProgramFiles::accessDate(file);
            apps.push_back(std::move(app));
        }
    }
    return apps;
}

} // namespace WrenbaseDirect
