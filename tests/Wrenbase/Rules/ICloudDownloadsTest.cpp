/*
 * Checks which iCloud files are listed as downloads that could go, when evicting one is refused,
 * and how large files are gathered from ordinary folders. Two table tests start from a fully
 * synced item, apply one change per case and ask listedFile or isSafeToEvict for the verdict. The
 * tests on real files use a temporary folder, whose files are no iCloud items, so find must list
 * nothing and evict must refuse. largeFiles needs no iCloud state: it walks the given folders and
 * ranks what it finds by allocated size.
 */
#include "Wrenbase/Rules/ICloudDownloads.h"
#include "Support/TempDir.h"
#include "Wrenbase/Rules/ICloudDownloadError.h"
#include "Wrenbase/Scan/RealHome.h"

#include <gtest/gtest.h>

using namespace Wrenbase;
using namespace TestSupport;
namespace fs = std::filesystem;
namespace Cloud = Platform::CloudItems;

namespace {

const Date opened = dateFromTimespec(1700000000, 0);

// A downloaded file that iCloud holds in its current version.
Cloud::Values synced() {
    Cloud::Values values;
    values.isUbiquitousItem = true;
    values.downloadingStatus = std::string(Cloud::downloadingStatusCurrent);
    values.isUploaded = true;
    values.isUploading = false;
    values.hasUnresolvedConflicts = false;
    return values;
}

LargestFiles::Values regularFile(std::optional<std::int64_t> size) {
    LargestFiles::Values values;
    values.totalFileAllocatedSize = size;
    values.isRegularFile = true;
    values.isSymbolicLink = false;
    values.contentAccessDate = opened;
    return values;
}

std::vector<std::string> names(const std::vector<CloudFile>& files) {
    std::vector<std::string> result;
    for (const auto& file : files) {
        result.push_back(file.url.filename().native());
    }
    return result;
}

} // namespace

// Unknown values count against a file, except for conflicts: a missing conflict state still lets
// it be listed, while a missing size, iCloud, upload or download state rules it out. The minimum
// is inclusive, so 50,000,000 bytes are listed and 49,999,999 are not.
TEST(ICloudDownloads, WhatFindLists) {
    // The lambdas below read this without capturing it, which compiles only because it is a const
    // integer with a constant initializer.
    const std::int64_t minBytes = 50'000'000;
    struct Case {
        const char* name;
        std::function<void(Cloud::Values&, LargestFiles::Values&)> change;
        bool listed;
    };
    const Case cases[] = {
        {"synced and exactly the minimum", [](auto&, auto&) {}, true},
        {"one byte less", [](auto&, auto& file) { file.totalFileAllocatedSize = minBytes - 1; }, false},
        {"size unknown", [](auto&, auto& file) { file.totalFileAllocatedSize.reset(); }, false},
        {"not a regular file", [](auto&, auto& file) { file.isRegularFile = false; }, false},
        {"no iCloud item", [](auto& cloud, auto&) { cloud.isUbiquitousItem = false; }, false},
        {"iCloud state unknown", [](auto& cloud, auto&) { cloud.isUbiquitousItem.reset(); }, false},
        {"not yet uploaded", [](auto& cloud, auto&) { cloud.isUploaded = false; }, false},
        {"upload state unknown", [](auto& cloud, auto&) { cloud.isUploaded.reset(); }, false},
        {"unresolved conflicts", [](auto& cloud, auto&) { cloud.hasUnresolvedConflicts = true; }, false},
        {"conflict state unknown", [](auto& cloud, auto&) { cloud.hasUnresolvedConflicts.reset(); }, true},
        {"older than the iCloud version",
         [](auto& cloud, auto&) {
             cloud.downloadingStatus = std::string(Cloud::downloadingStatusDownloaded);
         },
         false},
        {"not downloaded",
         [](auto& cloud, auto&) {
             cloud.downloadingStatus = std::string(Cloud::downloadingStatusNotDownloaded);
         },
         false},
        {"download state unknown", [](auto& cloud, auto&) { cloud.downloadingStatus.reset(); }, false},
    };
    for (const auto& c : cases) {
        Cloud::Values cloud = synced();
        LargestFiles::Values file = regularFile(minBytes);
        c.change(cloud, file);
        auto listed = ICloudDownloads::listedFile("/d/movie.mov", file, cloud, minBytes);
        ASSERT_EQ(listed.has_value(), c.listed) << c.name;
        if (listed) {
            EXPECT_EQ(*listed, (CloudFile{"/d/movie.mov", *file.totalFileAllocatedSize, opened})) << c.name;
        }
    }
}

// An item must be uploaded, current and free of known conflicts, and must not be uploading. An
// unknown isUploading passes while an unknown isUploaded does not: the first only reports
// activity, the second is the evidence that iCloud has the file.
TEST(ICloudDownloads, WhatMayBeEvicted) {
    struct Case {
        const char* name;
        std::function<void(Cloud::Values&)> change;
        bool safe;
    };
    const Case cases[] = {
        {"synced", [](auto&) {}, true},
        {"still uploading", [](auto& cloud) { cloud.isUploading = true; }, false},
        {"upload progress unknown", [](auto& cloud) { cloud.isUploading.reset(); }, true},
        {"not yet uploaded", [](auto& cloud) { cloud.isUploaded = false; }, false},
        {"upload state unknown", [](auto& cloud) { cloud.isUploaded.reset(); }, false},
        {"unresolved conflicts", [](auto& cloud) { cloud.hasUnresolvedConflicts = true; }, false},
        {"conflict state unknown", [](auto& cloud) { cloud.hasUnresolvedConflicts.reset(); }, true},
        {"older than the iCloud version",
         [](auto& cloud) { cloud.downloadingStatus = std::string(Cloud::downloadingStatusDownloaded); },
         false},
        {"no iCloud item", [](auto& cloud) { cloud = Cloud::Values{}; }, false},
    };
    for (const auto& c : cases) {
        Cloud::Values cloud = synced();
        c.change(cloud);
        EXPECT_EQ(ICloudDownloads::isSafeToEvict(cloud), c.safe) << c.name;
    }
}

// This system keeps no cloud-backed files: nothing is listed and nothing is evicted.
TEST(ICloudDownloads, LocalFilesAreNeitherListedNorEvicted) {
    TempDir dir;
    const fs::path root = dir / "Library/Mobile Documents";
    writeFileOfSize(root / "com~apple~CloudDocs/movie.mov", 256 * 1024);
    // The file is far above the minimum of 4096 bytes, so its size can't be what keeps it off the
    // list. A missing root gives an empty list too, not an error.
    EXPECT_TRUE(ICloudDownloads(root, 4096).find().empty());
    EXPECT_TRUE(ICloudDownloads(dir / "missing", 0).find().empty());

    const fs::path movie = root / "com~apple~CloudDocs/movie.mov";
    // evict is given a path outside this root and a file smaller than this minimum; the error
    // expected is still the one about iCloud state.
    ICloudDownloads downloads(ICloudDownloads::defaultRoot(), 50'000'000);
    try {
        downloads.evict(movie);
        FAIL() << "evicted";
    } catch (const ICloudDownloadError& error) {
        EXPECT_EQ(error, ICloudDownloadError::notSafeInICloud("movie.mov"));
        EXPECT_STREQ(error.what(), "movie.mov isn't fully saved in iCloud yet, so its download was kept.");
    }
    EXPECT_EQ(allocated(movie), 256 * 1024); // left untouched
    // A state that cannot be read is the read's own error, not a refusal.
    EXPECT_THROW(downloads.evict(root / "gone.mov"), std::system_error);
}

TEST(ICloudDownloads, ErrorsCompareByName) {
    EXPECT_EQ(ICloudDownloadError::notSafeInICloud("a"), ICloudDownloadError::notSafeInICloud("a"));
    EXPECT_NE(ICloudDownloadError::notSafeInICloud("a"), ICloudDownloadError::notSafeInICloud("b"));
    EXPECT_EQ(ICloudDownloadError::notSafeInICloud("a").kind(), ICloudDownloadError::Kind::notSafeInICloud);
}

// The ranking mixes the folders: data (100 KiB) and photo.heic (40 KiB) come from the first, and
// report.pdf (60 KiB) from the last falls between them. The 200 KiB hidden file would rank first
// if it counted, and the missing folder is passed over without an error.
TEST(ICloudDownloads, LargeFilesOfSeveralFolders) {
    TempDir dir;
    const fs::path messages = dir / "Messages/Attachments";
    const fs::path mail = dir / "Mail Downloads";
    writeFileOfSize(messages / "a1/photo.heic", 40 * 1024);
    writeFileOfSize(messages / "a2/Clip.mov/Contents/data", 100 * 1024); // package contents count here
    writeFileOfSize(messages / ".hidden.mov", 200 * 1024);
    writeFileOfSize(messages / "small.txt", 4096);
    writeFileOfSize(mail / "report.pdf", 60 * 1024);
    writeFileOfSize(mail / "exact.zip", 16 * 1024);
    fs::create_symlink(mail / "report.pdf", mail / "link.pdf");
    setModified(mail / "report.pdf", opened);
    // Measured rather than written as a number, because the blocks a file takes depend on the file
    // system. exact.zip then sits right on the limit: listed at minimum, dropped at minimum + 1.
    const std::int64_t minimum = allocated(mail / "exact.zip");
    const std::vector<fs::path> folders = {messages, dir / "missing", mail};

    auto files = ICloudDownloads::largeFiles(folders, minimum, 10);
    EXPECT_EQ(names(files), (std::vector<std::string>{"data", "report.pdf", "photo.heic", "exact.zip"}));
    EXPECT_EQ(files[1], (CloudFile{mail / "report.pdf", allocated(mail / "report.pdf"), opened}));

    struct Case {
        std::size_t maxCount;
        std::vector<std::string> expected;
    };
    // The cap cuts the merged ranking, not each folder's: with 3, exact.zip, the smallest of the
    // four, falls away.
    const Case cases[] = {{0, {}}, {1, {"data"}}, {3, {"data", "report.pdf", "photo.heic"}}};
    for (const auto& c : cases) {
        EXPECT_EQ(names(ICloudDownloads::largeFiles(folders, minimum, c.maxCount)), c.expected) << c.maxCount;
    }
    EXPECT_EQ(names(ICloudDownloads::largeFiles(folders, minimum + 1, 10)),
              (std::vector<std::string>{"data", "report.pdf", "photo.heic"}));
}

TEST(ICloudDownloads, AStoppedWalkKeepsWhatItFoundAndGoesOn) {
    TempDir dir;
    writeFileOfSize(dir / "before/one.bin", 64 * 1024);
    // 600 files exceed the 512 items between two checks, so this walk does meet the stop. They are
    // empty and below the minimum of 8192, so the result doesn't depend on how many were seen.
    for (int i = 0; i < 600; ++i) {
        writeFile(dir / "many" / ("f" + std::to_string(i)), "");
    }
    writeFileOfSize(dir / "after/two.bin", 32 * 1024);
    std::stop_source stop;
    stop.request_stop();
    // Small folders end before the walk's first check (every 512 items); the big one stops there.
    auto files = ICloudDownloads::largeFiles({dir / "before", dir / "many", dir / "after"}, 8192, 10,
                                             stop.get_token());
    EXPECT_EQ(names(files), (std::vector<std::string>{"one.bin", "two.bin"}));
}

TEST(ICloudDownloads, DefaultRootIsInTheRealHome) {
    EXPECT_EQ(ICloudDownloads::defaultRoot(), RealHome::url() / "Library/Mobile Documents");
}

TEST(CloudFile, EqualityAndHashCoverEveryField) {
    const CloudFile base{"/f", 10, opened};
    std::hash<CloudFile> hash;
    EXPECT_EQ(base, CloudFile(base));
    EXPECT_EQ(hash(base), hash(CloudFile(base)));
    // Each value differs from base in one field, so an equality or hash that skipped that field
    // would fail here. Unequal values may share a hash in general; expecting these not to is
    // stricter than what std::hash asks.
    for (const CloudFile& other :
         {CloudFile{"/g", 10, opened}, CloudFile{"/f", 11, opened}, CloudFile{"/f", 10, std::nullopt}}) {
        EXPECT_NE(other, base);
        EXPECT_NE(hash(other), hash(base));
    }
    EXPECT_EQ(base.id(), "/f");
}
