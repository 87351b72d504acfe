#pragma once

#include "WrenbaseDirect/ProgramSource.h"

namespace WrenbaseDirect {

// Flatpaks, as the Flatpak tool lists them. The user's own (deployed below the user's Flatpak folder) are
// the user's to remove, for good, by "flatpak uninstall --user"; those installed for every user are not.
// Their files are their data folders in ".var/app"; what counts as installed is every Flatpak listed or
// deployed and every one a desktop entry starts.
class FlatpakSource : public ProgramSource {
  public:
    // Asks the tool on first use.
    FlatpakSource(const Uninstaller& uninstaller, DesktopEntries entries)
        : uninstaller_(uninstaller), entries_(std::move(entries)) {}
    // With a listing already taken (Uninstaller::flatpaks).
    FlatpakSource(const Uninstaller& uninstaller, DesktopEntries entries,
                  std::optional<std::vector<Uninstaller::Flatpak>> listing)
        : uninstaller_(uninstaller), entries_(std::move(entries)), listing_(std::move(listing)),
          listed_(true) {}

    // The user's Flatpaks that are deployed, named in the user's language by their desktop entry. The url is
    // the deployment folder; removedForGood is set.
    std::vector<InstalledApp> removablePrograms(std::set<std::filesystem::path>& listed) override;
    // The Flatpaks for every user, at the first system Flatpak folder.
    std::vector<InstalledApp> otherPrograms(const std::set<std::filesystem::path>& listed) override;
    // Its data folder, home + ".var/app/" + ID.
    std::vector<std::filesystem::path> relatedFiles(const InstalledApp& app) override;
    bool isPreselected(const std::filesystem::path&) override { return false; }
    // Absent when the tool fails.
    std::optional<std::set<std::string>> installedIDs() override;
    // The children of home + ".var/app".
    std::vector<Uninstaller::OrphanEntry> orphanEntries() override;
    // A user's Flatpak: its deployment folder.
    bool removesForGood(const std::filesystem::path& url) override { return userFlatpakID(url).has_value(); }
    bool removeForGood(const std::filesystem::path& url) override;

    // What the tool lists; empty when it is not installed, absent when it fails, hangs or prints nothing
    // usable though it ran.
    const std::optional<std::vector<Uninstaller::Flatpak>>& listing();
    // The ID of the user's Flatpak whose deployment folder `url` is.
    std::optional<std::string> userFlatpakID(const std::filesystem::path& url) const;
    // Runs "flatpak uninstall --user" for one application; whether the tool reported success.
    bool uninstall(const std::string& id) const;

  private:
    const Uninstaller& uninstaller_;
    DesktopEntries entries_;
    std::optional<std::vector<Uninstaller::Flatpak>> listing_;
    bool listed_ = false;
};

} // namespace WrenbaseDirect
