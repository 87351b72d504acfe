#pragma once

#include "WrenbaseDirect/ProgramSource.h"

namespace WrenbaseDirect {

// Application bundles ("*.app" folders) and what the user's Library folder holds for them. The removable ones
// lie in the Uninstaller's appRoots, the others in its idRoots; their files are the Library entries named
// after the bundle identifier (or a name shaped like one) and the launch agents that start them. The
// Trash takes them.
class BundleSource : public ProgramSource {
  public:
    explicit BundleSource(const Uninstaller& uninstaller) : uninstaller_(uninstaller) {}

    // The bundles of appRoots (depth 2) with a safe identifier; `listed` is neither read nor added to.
    std::vector<InstalledApp> removablePrograms(std::set<std::filesystem::path>& listed) override;
    // The bundles of idRoots (depth 3) with a safe identifier.
    std::vector<InstalledApp> otherPrograms(const std::set<std::filesystem::path>& listed) override;
    // The Library entries of Uninstaller::relatedLocations (and nameLocations for a name shaped like a bundle
    // identifier), then the launch agents that belong to it, in name order.
    std::vector<std::filesystem::path> relatedFiles(const InstalledApp& app) override;
    bool isPreselected(const std::filesystem::path& url) override;
    // Uninstaller::installedBundleIDs of every bundle.
    std::optional<std::set<std::string>> installedIDs() override;
    // Uninstaller::orphanEntries.
    std::vector<Uninstaller::OrphanEntry> orphanEntries() override;
    bool removesForGood(const std::filesystem::path&) override { return false; }
    bool removeForGood(const std::filesystem::path&) override { return false; }

    // The record of a bundle with a safe identifier: the plist's name when it is a safe path component, else
    // the bundle's file name without ".app"; its access date; 0 bytes.
    static std::optional<InstalledApp> installedApp(const std::filesystem::path& bundle,
                                                    const Uninstaller::BundleInfo& info);

  private:
    const Uninstaller& uninstaller_;
};

} // namespace WrenbaseDirect
