#pragma once

#include "WrenbaseDirect/ProgramSource.h"

namespace WrenbaseDirect {

// Programs the desktop's menu entries start (".desktop" files in the "applications" folder of each data
// folder). The user's own entries for programs in the home (unpacked archives, scripts) are the user's to
// remove, to the Trash; every other displayed entry is the system's. It also knows the files any program of
// the desktop keeps, however it was installed: folders in ".config", ".cache", ".local/share" and
// ".local/state" named by its identifier or name, and the menu entries, autostart entries and systemd user
// units that start it.
class DesktopEntrySource : public ProgramSource {
  public:
    DesktopEntrySource(const Uninstaller& uninstaller, DesktopEntries entries)
        : uninstaller_(uninstaller), entries_(std::move(entries)) {}

    // The user's displayed entries (first data folder) with a safe ID and name, not a Flatpak's, whose
    // installed program is a file in the home outside the user's Flatpak folder. The url is the program file.
    std::vector<InstalledApp> removablePrograms(std::set<std::filesystem::path>& listed) override;
    // Every other displayed entry naming an installed program, not a Flatpak's; the url is its program, or
    // the entry file when it names none (a D-Bus activated program).
    std::vector<InstalledApp> otherPrograms(const std::set<std::filesystem::path>& listed) override;
    std::vector<std::filesystem::path> relatedFiles(const InstalledApp& app) override;
    // Inside the user's ".cache" or ".local/state", or a menu entry in the user's "applications" folder.
    bool isPreselected(const std::filesystem::path& url) override;
    // Every entry's ID, the names of the system's autostart entries and systemd user units, and the IDs of
    // GSettings schemas, D-Bus services and AppStream records. Never absent.
    std::optional<std::set<std::string>> installedIDs() override;
    // The children of home + ".config", ".cache", ".local/share" and ".local/state", in that order.
    std::vector<Uninstaller::OrphanEntry> orphanEntries() override;
    bool removesForGood(const std::filesystem::path&) override { return false; }
    bool removeForGood(const std::filesystem::path&) override { return false; }

    // Whether a desktop entry or unit file starts the app: named after its identifier, or its program is the
    // app's file or lies inside its folder.
    bool startsApp(const std::filesystem::path& file, const InstalledApp& app) const;

  private:
    const Uninstaller& uninstaller_;
    DesktopEntries entries_;
};

} // namespace WrenbaseDirect
