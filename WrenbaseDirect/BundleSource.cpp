/*
 * Turns application bundles into program records and works out which Library entries belong to
 * each. Both listing methods search their own roots and pass every bundle through installedApp(),
 * which drops those that are no application or have an unsafe identifier. The identifier and name
 * it records are what relatedFiles() later builds paths from, so those checks must come first.
 * Nothing is cached: each call looks at the folders again.
 */
#include "WrenbaseDirect/BundleSource.h"

#include "Wrenbase/Scan/PathUtils.h"
#include "WrenbaseDirect/ProgramFiles.h"

namespace WrenbaseDirect {

namespace fs = std::filesystem;
namespace PathUtils = Wrenbase::PathUtils;

std::optional<InstalledApp> BundleSource::installedApp(const fs::path& bundle,
                                                       const Uninstaller::BundleInfo& info) {
    if (info.kind != Uninstaller::BundleInfo::Kind::app || !Uninstaller::isSafeBundleID(info.bundleID)) {
        return std::nullopt;
    }
    InstalledApp app;
    app.bundleID = info.bundleID;
    // The name is checked because relatedFiles() may put it into a path. The fallback for
    // "Foo.app" is "Foo".
    app.name =
        info.name && Uninstaller::isSafePathComponent(*info.name) ? *info.name : bundle.stem().native();
    app.url = bundle;
    app.bytes = 0;
    app.lastUsed = ProgramFiles::accessDate(bundle);
    app.isApple = info.bundleID.starts_with("com.apple.");
    return app;
}

std::vector<InstalledApp> BundleSource::removablePrograms(std::set<fs::path>&) {
    std::vector<InstalledApp> apps;
    for (const fs::path& root : uninstaller_.appRoots) {
        for (const fs::path& bundle : Uninstaller::findApps(root, 2)) {
            if (auto app = installedApp(bundle, Uninstaller::bundleInfo(bundle))) {
                apps.push_back(std::move(*app));
            }
        }
    }
    return apps;
}

std::vector<InstalledApp> BundleSource::otherPrograms(const std::set<fs::path>&) {
    std::vector<InstalledApp> apps;
    for (const fs::path& root : uninstaller_.idRoots) {
        for (const fs::path& bundle : Uninstaller::findApps(root, 3)) {
            if (auto app = installedApp(bundle, Uninstaller::bundleInfo(bundle))) {
                apps.push_back(std::move(*app));
            }
        }
    }
    return apps;
}

std::vector<fs::path> BundleSource::relatedFiles(const InstalledApp& app) {
    const fs::path library = uninstaller_.home / "Library";
    std::vector<fs::path> items;
    for (const auto& location : Uninstaller::relatedLocations) {
        // These paths are built, not looked up: nothing here tells whether they exist. The launch
        // agents below come from a listing of their folder instead.
        items.push_back(library /
                        (std::string(location.prefix) + app.bundleID + std::string(location.suffix)));
    }
    // An ordinary display name is too loose to claim Library entries by, so only one shaped like
    // an identifier is used. One equal to the identifier would add nothing new to search for.
    if (app.name != app.bundleID && PathUtils::looksLikeBundleID(app.name)) {
        for (const auto& location : Uninstaller::nameLocations) {
            items.push_back(library /
                            (std::string(location.prefix) + app.name + std::string(location.suffix)));
        }
    }
    for (const fs::path& agent : Uninstaller::sortedChildren(library / "LaunchAgents")) {
        if (Uninstaller::launchAgentBelongs(agent, app)) {
            items.push_back(agent);
        }
    }
    return items;
}

bool BundleSource::isPreselected(const fs::path& url) {
    return Uninstaller::isPreselectedLeftover(url, uninstaller_.home / "Library");
}

std::optional<std::set<std::string>> BundleSource::installedIDs() {
    // Takes the identifiers from allApps(), not only from the removable programs, so that a bundle
    // outside appRoots can still count as installed.
    return uninstaller_.installedBundleIDs(uninstaller_.allApps());
}

std::vector<Uninstaller::OrphanEntry> BundleSource::orphanEntries() {
    return uninstaller_.orphanEntries();
}

} // namespace WrenbaseDirect
