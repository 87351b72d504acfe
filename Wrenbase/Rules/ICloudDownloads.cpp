/*
 * Lists large local copies of iCloud files and removes single ones on request. Searching joins the
 * file values from a folder walk with the cloud state read for each file, and listedFile decides
 * on both. Eviction does not rely on that earlier result: it reads the state afresh and applies
 * its own, stricter test. A separate listing of large files in given folders uses the same walk
 * and sorting but no cloud state.
 */
#include "Wrenbase/Rules/ICloudDownloads.h"

#include "Wrenbase/Rules/ICloudDownloadError.h"
#include "Wrenbase/Scan/RealHome.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace Wrenbase {

namespace {

bool isCurrent(const Platform::CloudItems::Values& cloud) {
    return cloud.downloadingStatus == Platform::CloudItems::downloadingStatusCurrent;
}

// Stable, so files of equal size stay in the order in which the walk found them.
void sortLargestFirst(std::vector<CloudFile>& files) {
    std::stable_sort(files.begin(), files.end(),
                     [](const CloudFile& a, const CloudFile& b) { return a.bytes > b.bytes; });
}

} // namespace

ICloudDownloads::ICloudDownloads(std::filesystem::path root, std::int64_t minBytes)
    : root(std::move(root)), minBytes(minBytes) {}

std::filesystem::path ICloudDownloads::defaultRoot() {
    return RealHome::url() / "Library/Mobile Documents";
}

// An upload in progress is not looked at here, though isSafeToEvict refuses it, so a listed file
// can still be turned down by evict.
std::optional<CloudFile> ICloudDownloads::listedFile(const std::filesystem::path& url,
                                                     const LargestFiles::Values& values,
                                                     const Platform::CloudItems::Values& cloud,
                                                     std::int64_t minBytes) {
    // An unknown conflict state counts as none, an unknown upload state as not uploaded.
    bool keep = values.isRegularFile.value_or(false) && cloud.isUbiquitousItem.value_or(false) &&
                isCurrent(cloud) && cloud.isUploaded.value_or(false) &&
                !cloud.hasUnresolvedConflicts.value_or(false) && values.totalFileAllocatedSize.has_value() &&
                *values.totalFileAllocatedSize >= minBytes;
    if (!keep) {
        return std::nullopt;
    }
    return CloudFile{url, *values.totalFileAllocatedSize, values.contentAccessDate};
}

// Missing values lean both ways: an unknown item or upload state refuses the eviction, while an
// unknown conflict or uploading state does not block it.
bool ICloudDownloads::isSafeToEvict(const Platform::CloudItems::Values& cloud) {
    return cloud.isUbiquitousItem.value_or(false) && cloud.isUploaded.value_or(false) &&
           !cloud.isUploading.value_or(false) && !cloud.hasUnresolvedConflicts.value_or(false) &&
           isCurrent(cloud);
}

std::vector<CloudFile> ICloudDownloads::find() const {
    std::vector<CloudFile> files;
    LargestFiles::enumerate(
        root, minBytes, /*skipPackages*/ true,
        [&](const std::filesystem::path& url, std::int64_t, const LargestFiles::Values& values) {
            Platform::CloudItems::Values cloud;
            try {
                cloud = Platform::CloudItems::read(url);
            } catch (const std::system_error&) {
                // Leaves out only this file; the walk goes on with the next.
                return;
            }
            if (auto file = listedFile(url, values, cloud, minBytes)) {
                files.push_back(std::move(*file));
            }
        });
    sortLargestFirst(files);
    return files;
}

void ICloudDownloads::evict(const std::filesystem::path& url) const {
    // The list may be old: the state is read again right before the local copy goes.
    Platform::CloudItems::removeCachedValues(url);
    Platform::CloudItems::Values cloud = Platform::CloudItems::read(url);
    if (!isSafeToEvict(cloud)) {
        // For "/a/b.txt/" filename() is empty, so the name comes from the parent path "/a/b.txt".
        std::filesystem::path name = url.filename();
        if (name.empty()) {
            name = url.parent_path().filename(); // a URL written with a trailing slash
        }
        throw ICloudDownloadError::notSafeInICloud(name.native());
    }
    // Reached only when the fresh state passed the test; errors from here go to the caller.
    Platform::CloudItems::evictUbiquitousItem(url);
}

std::vector<CloudFile> ICloudDownloads::largeFiles(const std::vector<std::filesystem::path>& folders,
                                                   std::int64_t minBytes, std::size_t maxCount,
                                                   std::stop_token token) {
    std::vector<CloudFile> files;
    for (const auto& folder : folders) {
        // The try block sits inside the loop so that a failed or cancelled walk ends only its own
        // folder. Files already appended stay, since the callback writes straight into the shared
        // list.
        try {
            LargestFiles::enumerate(
                folder, minBytes, /*skipPackages*/ false,
                [&](const std::filesystem::path& url, std::int64_t allocated,
                    const LargestFiles::Values& values) {
                    files.push_back(CloudFile{url, allocated, values.contentAccessDate});
                },
                token);
        } catch (const std::exception&) {
            // What this folder gave so far stays.
        }
    }
    sortLargestFirst(files);
    // The check matters because resize would otherwise pad a shorter list with empty entries. It
    // follows the sort, so the smallest files are the ones cut.
    if (files.size() > maxCount) {
        files.resize(maxCount);
    }
    return files;
}

} // namespace Wrenbase
