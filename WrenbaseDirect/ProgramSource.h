#pragma once

#include "Platform/DesktopEntry.h"
#include "WrenbaseDirect/InstalledApp.h"
#include "WrenbaseDirect/Uninstaller.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace WrenbaseDirect {

// The desktop entries of the Uninstaller's data folders, read once on first use and shared by the sources
// made for one question.
using DesktopEntries = std::function<const std::vector<Platform::DesktopEntry>&()>;

// One way programs are installed: application bundles, AppImages, Flatpaks or desktop entries. It tells
// which programs it holds, which files of a program it knows besides the program itself, what counts as
// installed when leftovers are searched, and how its programs are removed. The Uninstaller asks every source
// in a fixed order and composes the answers. A source is made for one question and then dropped; it may keep
// what it read (the Flatpak tool's listing) for that time.
class ProgramSource {
  public:
    virtual ~ProgramSource() = default;

    // The programs the user may remove, unsized. `listed` holds the resolved paths of the programs the
    // sources before this one gave: a program found there is skipped, and each one given is added.
    virtual std::vector<InstalledApp> removablePrograms(std::set<std::filesystem::path>& listed) = 0;
    // Its programs that are never offered for removal (the system's, the administrator's) but are another
    // copy of a program all the same. `listed` holds every source's removable programs.
    virtual std::vector<InstalledApp> otherPrograms(const std::set<std::filesystem::path>& listed) = 0;
    // The files of `app` this source knows besides the program itself, unfiltered. Asked for every program,
    // whichever source found it: a program installed one way keeps its files where another way would too.
    virtual std::vector<std::filesystem::path> relatedFiles(const InstalledApp& app) = 0;
    // Whether one of its related files is offered ticked (the system rebuilds it).
    virtual bool isPreselected(const std::filesystem::path& url) = 0;
    // The identifiers that count as installed when leftovers are searched; absent when what is installed
    // cannot be told, and then no leftover is offered at all.
    virtual std::optional<std::set<std::string>> installedIDs() = 0;
    // The entries named after identifiers where leftovers of removed programs are looked for, in order.
    virtual std::vector<Uninstaller::OrphanEntry> orphanEntries() = 0;
    // Whether the program at `url` is removed for good by the source's own tool rather than moved to the
    // Trash.
    virtual bool removesForGood(const std::filesystem::path& url) = 0;
    // Removes it with that tool; whether the tool reported success.
    virtual bool removeForGood(const std::filesystem::path& url) = 0;
};

} // namespace WrenbaseDirect
