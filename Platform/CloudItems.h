#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The iCloud state of files and the eviction of their local copies. Linux keeps no cloud-backed files: every
// item that can be examined reports that it is no iCloud item, and eviction is not available.
namespace Platform::CloudItems {

// The download states an iCloud item can report.
inline constexpr std::string_view downloadingStatusCurrent = "NSURLUbiquitousItemDownloadingStatusCurrent";
inline constexpr std::string_view downloadingStatusDownloaded =
    "NSURLUbiquitousItemDownloadingStatusDownloaded";
inline constexpr std::string_view downloadingStatusNotDownloaded =
    "NSURLUbiquitousItemDownloadingStatusNotDownloaded";

// The ubiquity values of one item; absent: the file system did not report it.
struct Values {
    std::optional<bool> isUbiquitousItem;
    std::optional<std::string> downloadingStatus;
    std::optional<bool> isUploaded;
    std::optional<bool> isUploading;
    std::optional<bool> hasUnresolvedConflicts;

    bool operator==(const Values&) const = default;
};

// Forgets values read earlier for `url`, so that the next read asks the file system. Nothing is cached here.
void removeCachedValues(const std::filesystem::path& url);

// Reads the values of the item itself (a symbolic link is not followed). Throws std::system_error with the
// system's errno when the item cannot be examined.
Values read(const std::filesystem::path& url);

// Removes the local copy of an iCloud item and keeps the item in iCloud. Throws std::system_error (ENOTSUP)
// here: there is no cloud storage to keep the item.
void evictUbiquitousItem(const std::filesystem::path& url);

} // namespace Platform::CloudItems
