#include "Wrenbase/Scan/FileScanner.h"

#include "Platform/AttributeList.h"
#include "Wrenbase/Cancelled.h"
#include "Wrenbase/Scan/BulkListing.h"
#include "Wrenbase/Scan/FileIdentity.h"
#include "Wrenbase/Scan/PrivateSize.h"
#include "Wrenbase/TaskGroup.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace Wrenbase {

namespace {

constexpr std::size_t kBufferSize = 262144;
constexpr std::size_t kBatchLimit = 256;
constexpr std::size_t kCancelEvery = 512;
constexpr std::size_t kRootsAtOnce = 4;
constexpr std::size_t kChildWalksPerRoot = 8;

// The path of a URL: as given, without trailing slashes.
std::string urlPath(const std::filesystem::path& url) {
    std::string text = url.native();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

std::string childPath(const std::string& parent, const char* name) {
    std::string path;
    std::size_t length = std::strlen(name);
    path.reserve(parent.size() + 1 + length);
    if (parent != "/") {
        path.append(parent);
    }
    path.push_back('/');
    path.append(name, length);
    return path;
}

std::string parentPath(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

void takeLater(std::optional<Date>& into, const std::optional<Date>& other) {
    if (other && (!into || *other > *into)) {
        into = other;
    }
}

// Closes a folder however its reading ends.
struct FolderHandle {
    int fd;
    explicit FolderHandle(int fd) : fd(fd) {}
    ~FolderHandle() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
};

std::unique_ptr<unsigned char[]> listingBuffer() {
    return std::make_unique_for_overwrite<unsigned char[]>(kBufferSize);
}

struct Subfolder {
    std::string path;
    std::optional<Date> modified;
};

} // namespace

struct FileScanner::State {
    std::int64_t bytes = 0;
    std::chrono::steady_clock::time_point lastEmit;
    std::unordered_set<FileIdentity> files; // a file with several links counts once per pass
    std::unordered_map<std::string, std::int64_t> tracked;
    std::unordered_map<std::string, Date> newest;
    std::map<std::filesystem::path, std::int64_t> largeFiles;
    std::int64_t denied = 0;
    std::set<std::filesystem::path> unreadableRoots;
    std::unordered_map<std::string, std::int64_t> folders;
};

struct FileScanner::Pass {
    mutable std::mutex lock;
    mutable State state; // only under `lock`
    const std::unordered_set<std::string>& tracking;
    std::unordered_set<std::string> trackedParents;
    std::optional<std::int64_t> largeFileMin;
    int folderDepth = 0;
    const std::unordered_map<std::string, std::int64_t>& knownFolders;
    const Progress& progress;
    std::chrono::steady_clock::duration progressInterval;

    bool tracks() const { return !tracking.empty(); }
    bool isTracked(const std::string& path) const { return tracks() && tracking.contains(path); }

    // The one listing request of the pass: extended flags only when clones matter.
    Platform::attrlist request() const {
        Platform::attrlist list;
        list.commonattr = Platform::ATTR_CMN_RETURNED_ATTRS | Platform::ATTR_CMN_NAME |
                          Platform::ATTR_CMN_OBJTYPE | Platform::ATTR_CMN_MODTIME | Platform::ATTR_CMN_FILEID;
        list.dirattr = Platform::ATTR_DIR_MOUNTSTATUS;
        list.fileattr = Platform::ATTR_FILE_LINKCOUNT | Platform::ATTR_FILE_ALLOCSIZE;
        list.forkattr = tracks() ? Platform::ATTR_CMNEXT_EXT_FLAGS : 0;
        return list;
    }
    std::uint64_t options() const { return tracks() ? Platform::FSOPT_ATTR_CMN_EXTENDED : 0; }
};

struct FileScanner::Tally {
    std::int64_t bytes = 0;
    std::int64_t freeable = 0;
    std::optional<Date> newest;

    void add(const Tally& other) {
        bytes += other.bytes;
        freeable += other.freeable;
        takeLater(newest, other.newest);
    }
};

struct FileScanner::File {
    std::int64_t allocated = 0;
    std::int64_t freeable = 0;
    std::optional<FileIdentity> linkedID;
    std::optional<Date> modified;
};

struct FileScanner::Folder {
    std::string path;
    int level = 0;
    std::int64_t bytes = 0;
    std::vector<std::string> pending;
};

// Files not yet added to the pass, as parallel lists, and the folder being read (the progress path).
struct FileScanner::Batch {
    std::vector<std::optional<FileIdentity>> linked;
    std::vector<std::int64_t> allocated;
    std::vector<std::int64_t> freeable;
    std::string path;

    Batch() {
        linked.reserve(kBatchLimit);
        allocated.reserve(kBatchLimit);
        freeable.reserve(kBatchLimit);
    }
    std::size_t size() const { return allocated.size(); }
    void clear() {
        linked.clear();
        allocated.clear();
        freeable.clear();
    }
};

// What one walking task owns while it reads folders.
struct FileScanner::Walk {
    using FileRecord = File;
    const Pass& pass;
    unsigned char* buffer;
    const std::stop_token& token;
    int baseLevel = 0;
    Tally tally;
    Batch batch;
    std::vector<Folder> stack;
    std::size_t entries = 0;
    std::vector<Subfolder> subfolders; // of the folder just listed
};

namespace {

// Lists one open-able folder into the walk: applies the file rules to its files and collects its subfolders
// (mount points and symbolic links left out). Returns 0, or the error number when the open or the first
// listing call failed. `onFile` receives each file record; `folderBytes` grows by every file's allocated
// size.
template <typename Walk, typename OnFile>
int listFolder(const std::string& path, Walk& walk, std::int64_t& folderBytes, OnFile onFile) {
    walk.subfolders.clear();
    FolderHandle folder(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd < 0) {
        return errno == 0 ? EIO : errno;
    }
    // The folder's device, read only once a file with several links needs it.
    std::optional<std::uint64_t> device;
    auto folderDevice = [&] {
        if (!device) {
            struct stat info {};
            device = ::fstat(folder.fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_dev) : 0;
        }
        return *device;
    };
    Platform::attrlist request = walk.pass.request();
    const std::uint64_t options = walk.pass.options();
    const bool tracks = walk.pass.tracks();
    std::span<const unsigned char> buffer(walk.buffer, kBufferSize);

    for (bool first = true;; first = false) {
        int count = Platform::getattrlistbulk(folder.fd, &request, walk.buffer, kBufferSize, options);
        if (count < 0) {
            return first ? (errno == 0 ? EIO : errno) : 0;
        }
        if (count == 0) {
            return 0;
        }
        std::size_t position = 0;
        for (int i = 0; i < count; ++i) {
            if (position + 4 > kBufferSize) {
                break;
            }
            std::uint32_t length = 0;
            std::memcpy(&length, walk.buffer + position, sizeof(length));
            if (length < 4 || length > kBufferSize - position) {
                break; // a malformed record ends this reply
            }
            auto entry = BulkListing::decode(position + 4, buffer);
            position += length;
            if (entry) {
                if (entry->type == Platform::VDIR) {
                    if (!entry->isMountPoint) {
                        walk.subfolders.push_back({childPath(path, entry->name), entry->modified});
                    }
                } else if (entry->type != Platform::VLNK) {
                    takeLater(walk.tally.newest, entry->modified);
                    typename Walk::FileRecord file;
                    file.allocated = entry->allocated;
                    file.modified = entry->modified;
                    if (entry->linkCount >= 2) {
                        file.linkedID = FileIdentity{folderDevice(), entry->fileID};
                        file.freeable = 0;
                    } else {
                        file.freeable = entry->allocated;
                        if (tracks) {
                            if (entry->extendedFlags & Platform::EF_SHARES_ALL_BLOCKS) {
                                file.freeable = 0;
                            } else if (entry->extendedFlags & Platform::EF_MAY_SHARE_BLOCKS) {
                                Platform::attrlist privateRequest;
                                privateRequest.forkattr = Platform::ATTR_CMNEXT_PRIVATESIZE;
                                unsigned char reply[16] = {};
                                if (Platform::getattrlistat(
                                        folder.fd, entry->name, &privateRequest, reply, sizeof(reply),
                                        Platform::FSOPT_NOFOLLOW | Platform::FSOPT_ATTR_CMN_EXTENDED) == 0) {
                                    std::uint32_t replyLength = 0;
                                    std::memcpy(&replyLength, reply, sizeof(replyLength));
                                    if (replyLength >= 12) {
                                        std::memcpy(&file.freeable, reply + 4, sizeof(file.freeable));
                                    }
                                }
                            }
                        }
                    }
                    folderBytes += file.allocated;
                    onFile(entry->name, file);
                }
            }
            ++walk.entries;
            if (walk.entries % kCancelEvery == 0 && walk.token.stop_requested()) {
                throw Cancelled(); // the folder closes on the way out; the buffer's owner frees it
            }
        }
    }
}

} // namespace

std::string FileScanner::realPath(const std::filesystem::path& url) {
    std::string path = urlPath(url);
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        std::string result(resolved);
        std::free(resolved);
        return result;
    }
    return path;
}

void FileScanner::recordFile(State& state, const std::string& fullPath, bool large, bool tracked,
                             const File& file) {
    if (large) {
        state.largeFiles.insert_or_assign(std::filesystem::path(fullPath), file.allocated);
    }
    if (tracked) {
        state.tracked.insert_or_assign(fullPath, file.freeable);
        if (file.modified) {
            state.newest.insert_or_assign(fullPath, *file.modified);
        } else {
            state.newest.erase(fullPath);
        }
    }
}

FileScanner::Tally FileScanner::flushBatch(Batch& batch, const Pass& pass) const {
    Tally tally;
    if (batch.size() == 0) {
        return tally;
    }
    bool report = false;
    std::int64_t reportBytes = 0;
    {
        std::lock_guard guard(pass.lock);
        State& state = pass.state;
        for (std::size_t i = 0; i < batch.size(); ++i) {
            if (!batch.linked[i] || state.files.insert(*batch.linked[i]).second) {
                tally.bytes += batch.allocated[i];
                tally.freeable += batch.freeable[i];
            }
        }
        state.bytes += tally.bytes;
        auto now = std::chrono::steady_clock::now();
        if (now - state.lastEmit >= pass.progressInterval) {
            state.lastEmit = now;
            report = true;
            reportBytes = state.bytes;
        }
    }
    batch.clear();
    if (report && pass.progress) {
        pass.progress(batch.path, reportBytes);
    }
    return tally;
}

void FileScanner::takeFile(Walk& walk, const std::string& folder, bool trackedParent, const char* name,
                           const File& file) const {
    const Pass& pass = walk.pass;
    bool large = pass.largeFileMin && file.allocated >= *pass.largeFileMin;
    if (large || trackedParent) {
        std::string full = childPath(folder, name);
        bool tracked = trackedParent && pass.tracking.contains(full);
        if (large || tracked) {
            std::lock_guard guard(pass.lock);
            recordFile(pass.state, full, large, tracked, file);
        }
    }
    walk.batch.linked.push_back(file.linkedID);
    walk.batch.allocated.push_back(file.allocated);
    walk.batch.freeable.push_back(file.freeable);
    if (walk.batch.size() >= kBatchLimit) {
        walk.tally.add(flushBatch(walk.batch, pass));
    }
}

void FileScanner::readFolder(const std::string& path, int level, Walk& walk) const {
    const Pass& pass = walk.pass;
    walk.batch.path = path;
    const bool trackedParent = pass.tracks() && pass.trackedParents.contains(path);
    Folder folder{path, level, 0, {}};

    int error = listFolder(path, walk, folder.bytes, [&](const char* name, const File& file) {
        takeFile(walk, path, trackedParent, name, file);
    });
    if (error == EPERM || error == EACCES) {
        std::lock_guard guard(pass.lock);
        pass.state.denied += 1;
    }

    // The folder is closed and the buffer free again: handle the subfolders in listing order.
    std::vector<Subfolder> subfolders = std::move(walk.subfolders);
    walk.subfolders.clear();
    for (Subfolder& sub : subfolders) {
        if (auto known = pass.knownFolders.find(sub.path); known != pass.knownFolders.end()) {
            folder.bytes += known->second;
            walk.tally.bytes += known->second;
            walk.tally.freeable += known->second;
        } else if (pass.isTracked(sub.path)) {
            walk.tally.add(flushBatch(walk.batch, pass));
            const int absolute = walk.baseLevel + level + 1;
            Tally inner = walkSubtree(sub.path, absolute, pass, walk.buffer, walk.token);
            takeLater(inner.newest, sub.modified);
            {
                std::lock_guard guard(pass.lock);
                pass.state.tracked.insert_or_assign(sub.path, inner.freeable);
                if (inner.newest) {
                    pass.state.newest.insert_or_assign(sub.path, *inner.newest);
                } else {
                    pass.state.newest.erase(sub.path);
                }
                if (pass.folderDepth >= absolute) {
                    pass.state.folders.insert_or_assign(sub.path, inner.bytes);
                }
            }
            walk.tally.add(inner);
            folder.bytes += inner.bytes;
            walk.batch.path = path;
        } else {
            takeLater(walk.tally.newest, sub.modified);
            folder.pending.push_back(std::move(sub.path));
        }
    }
    walk.stack.push_back(std::move(folder));
}

FileScanner::Tally FileScanner::walkSubtree(const std::string& path, int baseLevel, const Pass& pass,
                                            unsigned char* buffer, const std::stop_token& token) const {
    Walk walk{pass, buffer, token, baseLevel, {}, {}, {}, 0, {}};
    std::vector<std::pair<std::string, std::int64_t>> recorded;
    readFolder(path, 0, walk);
    while (!walk.stack.empty()) {
        Folder& top = walk.stack.back();
        if (!top.pending.empty()) {
            std::string next = std::move(top.pending.back());
            top.pending.pop_back();
            const int level = top.level + 1;
            readFolder(next, level, walk); // may move the stack: `top` is not used after this
            continue;
        }
        Folder done = std::move(top);
        walk.stack.pop_back();
        if (baseLevel < pass.folderDepth && done.level > 0 && baseLevel + done.level <= pass.folderDepth) {
            recorded.emplace_back(std::move(done.path), done.bytes);
        }
        if (!walk.stack.empty()) {
            walk.stack.back().bytes += done.bytes;
        }
    }
    walk.tally.add(flushBatch(walk.batch, pass));
    if (!recorded.empty()) {
        std::lock_guard guard(pass.lock);
        for (auto& [folderPath, bytes] : recorded) {
            pass.state.folders.insert_or_assign(std::move(folderPath), bytes);
        }
    }
    return walk.tally;
}

FileScanner::Tally FileScanner::walkChild(const std::string& path, std::optional<Date> modified,
                                          const Pass& pass, std::stop_token token) const {
    Tally tally;
    {
        auto buffer = listingBuffer();
        tally = walkSubtree(path, 1, pass, buffer.get(), token);
    }
    takeLater(tally.newest, modified);
    if (pass.isTracked(path) || pass.folderDepth > 0) {
        std::lock_guard guard(pass.lock);
        if (pass.isTracked(path)) {
            pass.state.tracked.insert_or_assign(path, tally.freeable);
            if (tally.newest) {
                pass.state.newest.insert_or_assign(path, *tally.newest);
            } else {
                pass.state.newest.erase(path);
            }
        }
        if (pass.folderDepth > 0) {
            pass.state.folders.insert_or_assign(path, tally.bytes);
        }
    }
    return tally;
}

std::int64_t FileScanner::tallyFolder(const std::filesystem::path& root, const Pass& pass,
                                      std::stop_token token) const {
    checkCancellation(token);
    const std::string rootPath = urlPath(root);
    struct statx info {};
    if (rootPath.empty() ||
        ::statx(AT_FDCWD, rootPath.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                STATX_TYPE | STATX_MTIME | STATX_INO | STATX_NLINK | STATX_BLOCKS, &info) != 0 ||
        (info.stx_mask & STATX_TYPE) == 0 || S_ISLNK(info.stx_mode)) {
        return 0;
    }
    Tally tally;
    if (info.stx_mask & STATX_MTIME) {
        tally.newest = dateFromTimespec(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
    }
    const std::string real = realPath(root);

    if (!S_ISDIR(info.stx_mode)) {
        File file;
        file.allocated =
            (info.stx_mask & STATX_BLOCKS) ? static_cast<std::int64_t>(info.stx_blocks) * 512 : 0;
        file.modified = tally.newest;
        if ((info.stx_mask & STATX_NLINK) && info.stx_nlink >= 2) {
            file.linkedID = FileIdentity{makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino};
            file.freeable = 0;
        } else {
            file.freeable = file.allocated;
            if (pass.tracks()) {
                if (auto privateBytes = PrivateSize::read(rootPath.c_str())) {
                    file.freeable = *privateBytes;
                }
            }
        }
        const bool large = pass.largeFileMin && file.allocated >= *pass.largeFileMin;
        const bool tracked = pass.isTracked(real);
        if (large || tracked) {
            std::lock_guard guard(pass.lock);
            recordFile(pass.state, real, large, tracked, file);
        }
        Batch batch;
        batch.path = real;
        batch.linked.push_back(file.linkedID);
        batch.allocated.push_back(file.allocated);
        batch.freeable.push_back(file.freeable);
        tally.add(flushBatch(batch, pass));
        if (tracked) {
            std::lock_guard guard(pass.lock);
            pass.state.tracked.insert_or_assign(real, tally.freeable);
            if (tally.newest) {
                pass.state.newest.insert_or_assign(real, *tally.newest);
            } else {
                pass.state.newest.erase(real);
            }
        }
        return tally.bytes;
    }

    // A folder: list it here, then walk its subfolders at most 8 at a time.
    std::vector<Subfolder> subfolders;
    {
        auto buffer = listingBuffer();
        Walk walk{pass, buffer.get(), token, 0, tally, {}, {}, 0, {}};
        walk.batch.path = real;
        const bool trackedParent = pass.tracks() && pass.trackedParents.contains(real);
        std::int64_t folderBytes = 0;
        int error = listFolder(real, walk, folderBytes, [&](const char* name, const File& file) {
            takeFile(walk, real, trackedParent, name, file);
        });
        if (error != 0) {
            std::lock_guard guard(pass.lock);
            pass.state.unreadableRoots.insert(root);
            return 0;
        }
        for (Subfolder& sub : walk.subfolders) {
            if (auto known = pass.knownFolders.find(sub.path); known != pass.knownFolders.end()) {
                walk.tally.bytes += known->second;
                walk.tally.freeable += known->second;
            } else {
                subfolders.push_back(std::move(sub));
            }
        }
        walk.tally.add(flushBatch(walk.batch, pass));
        tally = walk.tally;
    }

    if (!subfolders.empty()) {
        std::vector<Tally> tallies(subfolders.size());
        TaskGroup group(kChildWalksPerRoot, token);
        for (std::size_t i = 0; i < subfolders.size(); ++i) {
            group.add([this, &subfolders, &tallies, &pass, i](std::stop_token childToken) {
                tallies[i] = walkChild(subfolders[i].path, subfolders[i].modified, pass, childToken);
            });
        }
        group.wait();
        for (const Tally& child : tallies) {
            tally.add(child);
        }
    }

    if (pass.isTracked(real) || pass.folderDepth > 0) {
        std::lock_guard guard(pass.lock);
        if (pass.isTracked(real)) {
            pass.state.tracked.insert_or_assign(real, tally.freeable);
            if (tally.newest) {
                pass.state.newest.insert_or_assign(real, *tally.newest);
            } else {
                pass.state.newest.erase(real);
            }
        }
        if (pass.folderDepth > 0) {
            pass.state.folders.insert_or_assign(rootPath, tally.bytes);
        }
    }
    return tally.bytes;
}

ScanReport FileScanner::runPass(const std::vector<std::filesystem::path>& roots,
                                const std::unordered_set<std::string>& tracking,
                                std::optional<std::int64_t> largeFileMin, int folderDepth,
                                const std::unordered_map<std::string, std::int64_t>& knownFolders,
                                const Progress& progress, std::stop_token token) const {
    Pass pass{{}, {}, tracking, {}, largeFileMin, folderDepth, knownFolders, progress, progressInterval};
    pass.state.lastEmit = std::chrono::steady_clock::now() - progressInterval;
    for (const std::string& path : tracking) {
        pass.trackedParents.insert(parentPath(path));
    }

    ScanReport report;
    for (std::size_t start = 0; start < roots.size(); start += kRootsAtOnce) {
        checkCancellation(token);
        const std::size_t count = std::min(kRootsAtOnce, roots.size() - start);
        std::vector<std::int64_t> sizes(count, 0);
        {
            TaskGroup group(kRootsAtOnce, token);
            for (std::size_t i = 0; i < count; ++i) {
                group.add([this, &roots, &sizes, &pass, start, i](std::stop_token rootToken) {
                    sizes[i] = tallyFolder(roots[start + i], pass, rootToken);
                });
            }
            group.wait();
        }
        for (std::size_t i = 0; i < count; ++i) {
            report.sizes.insert_or_assign(roots[start + i], sizes[i]);
        }
    }
    checkCancellation(token);

    std::lock_guard guard(pass.lock);
    report.tracked = std::move(pass.state.tracked);
    report.newest = std::move(pass.state.newest);
    report.largeFiles = std::move(pass.state.largeFiles);
    report.deniedDirectories = pass.state.denied;
    report.unreadableRoots = std::move(pass.state.unreadableRoots);
    report.folders = std::move(pass.state.folders);
    return report;
}

std::int64_t FileScanner::size(const std::filesystem::path& url, std::stop_token token) const {
    ScanReport report = runPass({url}, {}, std::nullopt, 0, {}, {}, std::move(token));
    auto found = report.sizes.find(url);
    return found == report.sizes.end() ? 0 : found->second;
}

std::map<std::filesystem::path, std::int64_t>
FileScanner::rootSizes(const std::vector<std::filesystem::path>& roots, const Progress& progress,
                       std::stop_token token) const {
    return runPass(roots, {}, std::nullopt, 0, {}, progress, std::move(token)).sizes;
}

std::map<std::filesystem::path, std::int64_t>
FileScanner::itemSizes(const std::vector<std::filesystem::path>& urls, std::stop_token token) const {
    std::map<std::filesystem::path, std::string> realPaths;
    std::unordered_set<std::string> tracking;
    for (const auto& url : urls) {
        if (!realPaths.contains(url)) {
            std::string real = realPath(url);
            tracking.insert(real);
            realPaths.emplace(url, std::move(real));
        }
    }
    ScanReport report = runPass(urls, tracking, std::nullopt, 0, {}, {}, std::move(token));
    std::map<std::filesystem::path, std::int64_t> result;
    for (const auto& [url, real] : realPaths) {
        std::int64_t bytes = 0;
        if (auto tracked = report.tracked.find(real); tracked != report.tracked.end()) {
            bytes = tracked->second;
        } else if (auto sized = report.sizes.find(url); sized != report.sizes.end()) {
            bytes = sized->second;
        }
        result.emplace(url, bytes);
    }
    return result;
}

std::vector<CleanupCandidate> FileScanner::measure(const std::vector<CleanupCandidate>& candidates,
                                                   const ScanReport& known, Date now,
                                                   std::stop_token token) const {
    // Each candidate's paths (its URL, then its companions) with their real paths.
    std::vector<std::vector<std::pair<std::filesystem::path, std::string>>> pairs;
    pairs.reserve(candidates.size());
    std::vector<std::filesystem::path> roots;
    std::unordered_set<std::string> tracking;
    for (const CleanupCandidate& candidate : candidates) {
        auto& own = pairs.emplace_back();
        own.emplace_back(candidate.url, realPath(candidate.url));
        for (const auto& companion : candidate.companions) {
            own.emplace_back(companion, realPath(companion));
        }
        for (const auto& [url, real] : own) {
            if (!known.tracked.contains(real)) {
                roots.push_back(url);
                tracking.insert(real);
            }
        }
    }
    ScanReport fresh;
    if (!roots.empty()) {
        fresh = runPass(roots, tracking, std::nullopt, 0, {}, {}, std::move(token));
    }

    std::vector<CleanupCandidate> result;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        CleanupCandidate candidate = candidates[i];
        candidate.bytes = 0;
        candidate.newestChange.reset();
        for (const auto& [url, real] : pairs[i]) {
            if (auto hit = known.tracked.find(real); hit != known.tracked.end()) {
                candidate.bytes += hit->second;
            } else if (auto tracked = fresh.tracked.find(real); tracked != fresh.tracked.end()) {
                candidate.bytes += tracked->second;
            } else if (auto sized = fresh.sizes.find(url); sized != fresh.sizes.end()) {
                candidate.bytes += sized->second;
            }
            std::optional<Date> date;
            if (auto hit = known.newest.find(real); hit != known.newest.end()) {
                date = hit->second;
            } else if (auto found = fresh.newest.find(real); found != fresh.newest.end()) {
                date = found->second;
            }
            takeLater(candidate.newestChange, date);
        }
        if (candidate.bytes <= 0) {
            continue;
        }
        if (!candidate.lastUsed) {
            candidate.lastUsed = candidate.newestChange;
        }
        if (candidate.minimumIdle) {
            if (!candidate.newestChange) {
                continue;
            }
            Seconds idle(Platform::secondsBetween(*candidate.newestChange, now));
            if (idle.count() < *candidate.minimumIdle) {
                continue;
            }
        }
        result.push_back(std::move(candidate));
    }
    return result;
}

} // namespace Wrenbase
