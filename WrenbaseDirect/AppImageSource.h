#pragma once

#include "WrenbaseDirect/ProgramSource.h"

namespace WrenbaseDirect {

// AppImages: single program files in the Uninstaller's desktop.appImageFolders (not their subfolders). Each
// is the user's to remove and goes to the Trash. Its files in the user's folders are found as any desktop
// program's are (DesktopEntrySource); it names no leftovers of its own.
class AppImageSource : public ProgramSource {
  public:
    AppImageSource(const Uninstaller& uninstaller, DesktopEntries entries)
        : uninstaller_(uninstaller), entries_(std::move(entries)) {}

    // Every AppImage file, named by the desktop entry that starts it when there is one with a safe ID, else
    // by its file name (Platform::appImageName).
    std::vector<InstalledApp> removablePrograms(std::set<std::filesystem::path>& listed) override;
    std::vector<InstalledApp> otherPrograms(const std::set<std::filesystem::path>&) override { return {}; }
    std::vector<std::filesystem::path> relatedFiles(const InstalledApp&) override { return {}; }
    bool isPreselected(const std::filesystem::path&) override { return false; }
    std::optional<std::set<std::string>> installedIDs() override { return std::set<std::string>(); }
    std::vector<Uninstaller::OrphanEntry> orphanEntries() override { return {}; }
    bool removesForGood(const std::filesystem::path&) override { return false; }
    bool removeForGood(const std::filesystem::path&) override { return false; }

  private:
    const Uninstaller& uninstaller_;
    DesktopEntries entries_;
};

} // namespace WrenbaseDirect
