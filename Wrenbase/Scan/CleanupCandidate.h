#pragma once

#include "Wrenbase/Date.h"
#include "Wrenbase/HashCombine.h"
#include "Wrenbase/Scan/CleanupKind.h"
#include "Wrenbase/Scan/FileKind.h"
#include "Wrenbase/Scan/FileStamp.h"
#include "Wrenbase/Scan/RebuildCost.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Wrenbase {

// One removable item.
struct CleanupCandidate {
    std::string id;            // standardised, symlink-resolved path of url; set by the constructor
    std::filesystem::path url; // the item as its producer gave it
    std::int64_t bytes = 0;    // what removing it frees
    CleanupKind kind = CleanupKind::appCaches;
    RebuildCost cost = RebuildCost::automatic;
    std::optional<Date> lastUsed;
    std::optional<std::string> ownerBundleID;
    bool preselected = false;
    std::optional<std::string> title;
    std::vector<std::filesystem::path> companions; // removed and logged together with it
    std::optional<FileStamp> stamp;
    std::optional<Date> newestChange;
    std::optional<double> minimumIdle; // seconds
    // The reason code of a refusal that every removal would give under the protections and keep list of
    // the scan ("denylisted", "kept", "outsideRoots"): such an item is listed but never ticked or counted.
    std::optional<std::string> refusal;
    // Linux: the owning program's name as its folders carry it, lower-cased ("inkscape" for the program
    // org.inkscape.Inkscape); set by the uninstaller.
    std::optional<std::string> ownerName;
    // What its producer knows the item to be (a folder, an app, a kind of file), for showing an item whose
    // path cannot be read; absent when not reported.
    std::optional<FileKind> fileKind;
    // Linux: the variable that moved the folder it was found in away from its default place
    // ("XDG_CACHE_HOME"): such an item is never preselected and goes only to the Trash. Set with setMovedBy.
    std::optional<std::string> movedBy;

    CleanupCandidate() = default;
    CleanupCandidate(std::filesystem::path url, std::int64_t bytes, CleanupKind kind, RebuildCost cost,
                     std::optional<Date> lastUsed = std::nullopt,
                     std::optional<std::string> ownerBundleID = std::nullopt, bool preselected = false,
                     std::optional<std::string> title = std::nullopt,
                     std::vector<std::filesystem::path> companions = {});

    // Marks it found in a folder `variable` moved: offered, but never ticked by itself, and only ever moved
    // to the Trash. Every finder demotes what it finds in a moved folder through this one rule. An empty
    // variable (a folder at its default place, as Platform::UserFolder::movedBy says it) changes nothing.
    void setMovedBy(std::string variable);

    bool operator==(const CleanupCandidate&) const = default;
};

} // namespace Wrenbase

template <> struct std::hash<Wrenbase::CleanupCandidate> {
    std::size_t operator()(const Wrenbase::CleanupCandidate& c) const noexcept;
};
