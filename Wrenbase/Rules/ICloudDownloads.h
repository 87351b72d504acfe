#pragma once

#include "Platform/CloudItems.h"
#include "Wrenbase/Rules/CloudFile.h"
#include "Wrenbase/Rules/LargestFiles.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <vector>

namespace Wrenbase {

// The large downloaded files of iCloud Drive whose local copies can go because iCloud holds the same version,
// their eviction, and the largest files of a few folders (Messages attachments, Mail downloads).
struct ICloudDownloads {
    std::filesystem::path root; // the folder searched by find()
    std::int64_t minBytes = 0;  // the smallest size find() lists

    ICloudDownloads(std::filesystem::path root, std::int64_t minBytes);

    // "Library/Mobile Documents" in the user's real home folder.
    static std::filesystem::path defaultRoot();

    // The downloaded, fully synchronised files below `root` of at least `minBytes`, largest first. Hidden
    // items and package contents are skipped. Never fails: what cannot be read is left out.
    std::vector<CloudFile> find() const;

    // Removes the local copy of one file after reading its iCloud state afresh. Throws std::system_error when
    // the state cannot be read, ICloudDownloadError::notSafeInICloud when iCloud does not hold the current
    // version (the file is left alone), and the eviction's own error.
    void evict(const std::filesystem::path& url) const;

    // The largest files below `folders` (package contents included, hidden items skipped) of at least
    // `minBytes`, largest first, at most `maxCount`. A folder whose walk stops (on cancellation) keeps what
    // it found so far and the next folder is walked. Never fails.
    static std::vector<CloudFile> largeFiles(const std::vector<std::filesystem::path>& folders,
                                             std::int64_t minBytes, std::size_t maxCount,
                                             std::stop_token token = {});

    // The listing of one file by find(), from its file and iCloud values: absent unless it is a regular file
    // of known size of at least `minBytes` whose current version is uploaded and free of conflicts.
    static std::optional<CloudFile> listedFile(const std::filesystem::path& url,
                                               const LargestFiles::Values& values,
                                               const Platform::CloudItems::Values& cloud,
                                               std::int64_t minBytes);

    // Whether iCloud holds the current version of a file whose local copy is about to go.
    static bool isSafeToEvict(const Platform::CloudItems::Values& cloud);
};

} // namespace Wrenbase
