#include "Wrenbase/Scan/FileScanner.h"

#include "Platform/AttributeList.h"
#include "Platform/ThreadPriority.h"
#include "Wrenbase/Cancelled.h"
#include "Wrenbase/Scan/BulkListing.h"
#include "Wrenbase/Scan/FileIdentity.h"
#include "Wrenbase/Scan/LinkTable.h"
#include "Wrenbase/Scan/PrivateSize.h"
#include "Wrenbase/Scan/WalkCrew.h"
#include "Wrenbase/Scan/WalkerPool.h"

#include <algorithm>
#include <atomic>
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
constexpr std::size_t kWalkingTasksPerRoot = 8;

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

// A walking task's listing buffer, taken from those kept by earlier tasks and kept again when the task ends.
// A buffer this large is mapped by itself, and unmapping it halts every thread of the process for a TLB
// shootdown, one unmapping after another: the tasks of a pass all end at once, so freeing their buffers made
// a tail to every pass. As many are kept as ever walked at once, up to a bound.
class ListingBuffer {
  public:
    ListingBuffer() {
        {
            std::lock_guard guard(shelf().lock);
            if (!shelf().kept.empty()) {
                memory_ = std::move(shelf().kept.back());
                shelf().kept.pop_back();
            }
        }
        if (!memory_) {
            memory_ = std::make_unique_for_overwrite<unsigned char[]>(kBufferSize);
        }
    }
    ~ListingBuffer() {
        std::lock_guard guard(shelf().lock);
        if (shelf().kept.size() < kKept) {
            shelf().kept.push_back(std::move(memory_));
        }
    }
    ListingBuffer(const ListingBuffer&) = delete;
    ListingBuffer& operator=(const ListingBuffer&) = delete;

    unsigned char* get() const { return memory_.get(); }

  private:
    static constexpr std::size_t kKept = kRootsAtOnce * kWalkingTasksPerRoot;
    struct Shelf {
        std::mutex lock;
        std::vector<std::unique_ptr<unsigned char[]>> kept;
    };
    // Never destroyed, as the walker pool is not: the process's end frees it.
    static Shelf& shelf() {
        static Shelf* const kept = new Shelf;
        return *kept;
    }

    std::unique_ptr<unsigned char[]> memory_;
};

} // namespace

struct FileScanner::Subfolder {
    std::string path;
    std::optional<Date> modified;
    std::int64_t allocated = 0; // the folder's own blocks, which count in its size as du counts them
};

namespace {

// The listing request: the block-sharing facts only where freeable bytes are used, that is inside a tracked
// folder and for the tracked files of a folder.
Platform::attrlist listingRequest(bool facts) {
    Platform::attrlist list;
    list.commonattr = Platform::ATTR_CMN_RETURNED_ATTRS | Platform::ATTR_CMN_NAME |
                      Platform::ATTR_CMN_OBJTYPE | Platform::ATTR_CMN_MODTIME | Platform::ATTR_CMN_FILEID;
    list.dirattr = Platform::ATTR_DIR_MOUNTSTATUS | Platform::ATTR_DIR_ALLOCSIZE;
    list.fileattr = Platform::ATTR_FILE_LINKCOUNT | Platform::ATTR_FILE_ALLOCSIZE;
    list.forkattr = facts ? Platform::ATTR_CMNEXT_EXT_FLAGS : 0;
    return list;
}

} // namespace

struct FileScanner::State {
    std::int64_t bytes = 0;
    std::chrono::steady_clock::time_point lastEmit;
    std::unordered_set<FileIdentity> files; // a file with several links counts once per pass in progress
    std::unordered_map<std::string, std::int64_t> tracked;
    std::unordered_map<std::string, Date> newest;
    std::map<std::filesystem::path, std::int64_t> largeFiles;
    std::int64_t denied = 0;
    std::set<std::filesystem::path> unreadableRoots;
};

struct FileScanner::Pass {
    mutable std::mutex lock;
    mutable State state; // only under `lock`
    const std::unordered_set<std::string>& tracking;
    std::unordered_set<std::string> trackedParents;
    std::unordered_set<std::string_view> trackedViews; // the tracked paths, for lookups without a copy
    std::optional<std::int64_t> largeFileMin;
    int folderDepth = 0;
    const std::unordered_map<std::string, std::int64_t>& knownFolders;
    const Progress& progress;
    std::chrono::steady_clock::duration progressInterval;
    std::size_t walkingTasks = kWalkingTasksPerRoot;

    bool tracks() const { return !tracking.empty(); }
    bool isTracked(const std::string& path) const { return tracks() && tracking.contains(path); }
    bool isTrackedParent(const std::string& path) const { return tracks() && trackedParents.contains(path); }
    // Folders whose sizes the report carries, or whose tallies a tracked path needs.
    bool hasFigure(int level, bool tracked) const { return level == 0 || tracked || level <= folderDepth; }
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

// One folder on a walking task's stack. `tally` holds what this task counted of it (files with one link
// and known folders), `bytes` its running sum (every file record, whatever its links).
struct FileScanner::Folder {
    std::string path;
    int level = 0; // below the root, which has level 0
    std::int64_t bytes = 0;
    Tally tally;
    // Subfolders still to walk: the owning task takes them from the back, other tasks from the front, where
    // the folders nearest the root lie.
    std::vector<FileScanner::Subfolder> pending;
    std::size_t givenAway = 0; // pending[0, givenAway) went to other tasks
    bool tracked = false;
    bool facts = false; // inside a tracked folder: listed with the block-sharing facts
    bool piece = false; // where a task's walk began: the root, or a folder taken from another task

    bool hasPending() const { return pending.size() > givenAway; }
};

namespace {

// Lets the figures be found by a view of a path, without a copy of it.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
        return std::hash<std::string_view>{}(text);
    }
};

} // namespace

// What the pieces of a root's walk found for one folder, summed by its path.
struct FileScanner::Figure {
    Tally tally;
    std::int64_t bytes = 0; // the running sum; tracked subfolders inside add their counted bytes
    int level = 0;
    bool tracked = false;

    using Map = std::unordered_map<std::string, Figure, TextHash, std::equal_to<>>;

    static void addTo(Map& figures, const std::string& folder, int level, bool tracked, const Tally& tally,
                      std::int64_t bytes) {
        Figure& figure = figures[folder];
        figure.level = level;
        figure.tracked = tracked;
        figure.tally.add(tally);
        figure.bytes += bytes;
    }
    // Adds another task's figures of the same root.
    static void merge(Map& into, Map&& from) {
        if (into.empty()) {
            into = std::move(from);
            return;
        }
        for (auto& [path, figure] : from) {
            addTo(into, path, figure.level, figure.tracked, figure.tally, figure.bytes);
        }
    }
};

// One walking task's stack, which the other tasks of its root take folders from.
struct FileScanner::Lane {
    std::mutex lock; // guards the shape of `stack` and the pending lists; the owner alone changes the rest
    std::vector<Folder> stack;
};

// One root of a pass: its walking tasks and, once they end, what they found.
struct FileScanner::Root {
    const Pass* pass = nullptr;
    std::size_t index = 0;
    std::string path; // the real path
    std::unique_ptr<WalkCrew> crew;
    std::vector<std::unique_ptr<Lane>> lanes;
    WalkerPool::Group* group = nullptr; // the helping tasks, while they run

    std::mutex lock; // each task adds its links under it as it ends
    bool isFile = false;
    Figure::Map figures;
    // Each walking task's figures, left in its own place as it ends so that tasks ending together do not
    // queue for a lock; summed into `figures` once they all have ended.
    std::vector<Figure::Map> laneFigures;
    std::vector<LinkTable> links; // each walking task's, as it ends

    void mergeLaneFigures() {
        for (Figure::Map& lane : laneFigures) {
            Figure::merge(figures, std::move(lane));
        }
        laneFigures.clear();
    }

    void addFigure(const std::string& folder, int level, bool tracked, const Tally& tally,
                   std::int64_t bytes) {
        Figure::addTo(figures, folder, level, tracked, tally, bytes);
    }
};

// Files not yet added to the pass and the folder being read (the progress path). Only a file with several
// links needs the pass's shared set, so the others are kept as one sum rather than one by one.
struct FileScanner::Batch {
    struct Linked {
        FileIdentity identity;
        std::int64_t allocated = 0;
    };
    std::size_t files = 0;
    std::int64_t unlinked = 0; // bytes of the records with one link
    std::vector<Linked> linked;
    std::string path;

    Batch() { linked.reserve(kBatchLimit); }
    std::size_t size() const { return files; }
    void add(const std::optional<FileIdentity>& identity, std::int64_t allocated) {
        ++files;
        if (identity) {
            linked.push_back({*identity, allocated});
        } else {
            unlinked += allocated;
        }
    }
    void clear() {
        files = 0;
        unlinked = 0;
        linked.clear();
    }
};

// What one walking task owns while it reads folders.
struct FileScanner::Walk {
    using FileRecord = File;
    const Pass& pass;
    Root& root;
    Lane& lane;
    std::size_t laneIndex;
    unsigned char* buffer;
    std::stop_token token;
    Batch batch;
    std::size_t entries = 0;
    std::vector<FileScanner::Subfolder> subfolders; // of the folder just listed
    Figure::Map figures;
    LinkTable links;

    Walk(const Pass& pass, Root& root, std::size_t laneIndex, unsigned char* buffer, std::stop_token token)
        : pass(pass), root(root), lane(*root.lanes[laneIndex]), laneIndex(laneIndex), buffer(buffer),
          token(std::move(token)) {}

    void addFigure(const std::string& folder, int level, bool tracked, const Tally& tally,
                   std::int64_t bytes) {
        Figure::addTo(figures, folder, level, tracked, tally, bytes);
    }
};

namespace {

// Lists one open-able folder: applies the file rules to its files and collects its subfolders (mount points
// and symbolic links left out) into the walk. Returns 0, or the error number when the open or the first
// listing call failed. `onFile` receives each file's name and record; `newest` takes the files' dates.
template <typename Walk, typename OnFile>
int listFolder(const std::string& path, bool facts, Walk& walk, std::optional<Date>& newest, OnFile onFile) {
    walk.subfolders.clear();
    FolderHandle folder(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd < 0) {
        return errno == 0 ? EIO : errno;
    }
    // The folder's device, read only once a file with several links needs it: a btrfs subvolume has a
    // device of its own without being a mount point, so the root's would not do.
    std::optional<std::uint64_t> device;
    auto folderDevice = [&] {
        if (!device) {
            struct stat info {};
            device = ::fstat(folder.fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_dev) : 0;
        }
        return *device;
    };
    Platform::attrlist request = listingRequest(facts);
    const std::uint64_t options = facts ? Platform::FSOPT_ATTR_CMN_EXTENDED : 0;
    std::span<const unsigned char> buffer(walk.buffer, kBufferSize);

    for (bool first = true;; first = false) {
        Platform::giveWayToMainThread(); // holds no lock here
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
                        walk.subfolders.push_back(
                            {childPath(path, entry->name), entry->modified, entry->allocated});
                    }
                } else if (entry->type != Platform::VLNK) {
                    takeLater(newest, entry->modified);
                    typename Walk::FileRecord file;
                    file.allocated = entry->allocated;
                    file.modified = entry->modified;
                    if (entry->linkCount >= 2) {
                        file.linkedID = FileIdentity{folderDevice(), entry->fileID};
                        file.freeable = 0;
                    } else {
                        file.freeable = entry->allocated;
                        if (facts) {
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

void FileScanner::flushBatch(Batch& batch, const Pass& pass) const {
    if (batch.size() == 0) {
        return;
    }
    bool report = false;
    std::int64_t reportBytes = 0;
    {
        std::lock_guard guard(pass.lock);
        State& state = pass.state;
        state.bytes += batch.unlinked;
        for (const Batch::Linked& file : batch.linked) {
            if (state.files.insert(file.identity).second) {
                state.bytes += file.allocated;
            }
        }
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
}

void FileScanner::takeFile(Walk& walk, Folder& folder, bool trackedParent, const char* name,
                           const File& file) const {
    const Pass& pass = walk.pass;
    bool large = pass.largeFileMin && file.allocated >= *pass.largeFileMin;
    if (large || trackedParent) {
        std::string full = childPath(folder.path, name);
        bool tracked = trackedParent && pass.tracking.contains(full);
        if (large || tracked) {
            std::lock_guard guard(pass.lock);
            recordFile(pass.state, full, large, tracked, file);
        }
    }
    if (file.linkedID) {
        walk.links.add(*file.linkedID, file.allocated, folder.path, name,
                       static_cast<std::uint32_t>(walk.root.index), folder.level);
    }
    folder.bytes += file.allocated;
    if (!file.linkedID) {
        folder.tally.bytes += file.allocated;
        folder.tally.freeable += file.freeable;
    }
    walk.batch.add(file.linkedID, file.allocated);
    if (walk.batch.size() >= kBatchLimit) {
        flushBatch(walk.batch, pass);
    }
}

int FileScanner::readFolder(Subfolder&& listed, int level, bool facts, bool piece, Walk& walk) const {
    const Pass& pass = walk.pass;
    walk.batch.path = listed.path;
    Folder folder;
    folder.path = std::move(listed.path);
    folder.level = level;
    folder.tally.newest = listed.modified;
    // The folder's own blocks count in its size, as du counts them; what removing it frees stays its
    // files' bytes, so that an empty folder frees nothing.
    folder.bytes = listed.allocated;
    folder.tally.bytes = listed.allocated;
    if (listed.allocated > 0) {
        walk.batch.add(std::nullopt, listed.allocated);
    }
    folder.tracked = pass.isTracked(folder.path);
    folder.facts = facts || folder.tracked;
    folder.piece = piece;
    const bool trackedParent = pass.isTrackedParent(folder.path);

    int error = listFolder(
        folder.path, folder.facts || trackedParent, walk, folder.tally.newest,
        [&](const char* name, const File& file) { takeFile(walk, folder, trackedParent, name, file); });
    if (level > 0 && (error == EPERM || error == EACCES)) {
        std::lock_guard guard(pass.lock);
        pass.state.denied += 1;
    }
    // The folder is closed and the buffer free again.
    for (Subfolder& sub : walk.subfolders) {
        if (auto known = pass.knownFolders.find(sub.path); known != pass.knownFolders.end()) {
            folder.bytes += known->second;
            folder.tally.bytes += known->second;
            folder.tally.freeable += known->second;
        } else {
            folder.pending.push_back(std::move(sub));
        }
    }
    walk.subfolders.clear();
    const bool offers = folder.pending.size() > 1;
    {
        std::lock_guard guard(walk.lane.lock);
        walk.lane.stack.push_back(std::move(folder));
    }
    if (offers && walk.root.crew->offer()) {
        startWalker(walk.root);
    }
    return error;
}

void FileScanner::finishFolder(Folder& done, Walk& walk) const {
    const Pass& pass = walk.pass;
    if (pass.hasFigure(done.level, done.tracked)) {
        walk.addFigure(done.path, done.level, done.tracked, done.tally, done.bytes);
    }
    const std::int64_t counted = done.tracked ? done.tally.bytes : done.bytes;
    if (!done.piece) {
        // Its parent lies just below it on this task's stack.
        Folder& parent = walk.lane.stack.back();
        parent.tally.add(done.tally);
        parent.bytes += counted;
        return;
    }
    // A piece's folders above it were walked elsewhere: its figures join theirs by path.
    bool throughTracked = done.tracked;
    std::string path = done.path;
    for (int level = done.level - 1; level >= 0; --level) {
        path = parentPath(path);
        const bool tracked = pass.isTracked(path);
        if (pass.hasFigure(level, tracked)) {
            walk.addFigure(path, level, tracked, done.tally, throughTracked ? done.tally.bytes : done.bytes);
        }
        throughTracked = throughTracked || tracked;
    }
}

bool FileScanner::takeWork(Walk& walk) const {
    Root& root = walk.root;
    const std::size_t count = root.lanes.size();
    for (std::size_t step = 1; step < count; ++step) {
        Lane& other = *root.lanes[(walk.laneIndex + step) % count];
        Subfolder sub;
        int level = 0;
        bool facts = false;
        {
            std::lock_guard guard(other.lock);
            auto bottom = std::find_if(other.stack.begin(), other.stack.end(),
                                       [](const Folder& folder) { return folder.hasPending(); });
            if (bottom == other.stack.end()) {
                continue;
            }
            sub = std::move(bottom->pending[bottom->givenAway++]);
            level = bottom->level + 1;
            facts = bottom->facts;
            root.crew->found();
        }
        readFolder(std::move(sub), level, facts, true, walk);
        return true;
    }
    return false;
}

void FileScanner::walkPieces(Root& root, std::size_t laneIndex, unsigned char* buffer,
                             std::stop_token token) const {
    const Pass& pass = *root.pass;
    Walk walk(pass, root, laneIndex, buffer, std::move(token));
    std::vector<Folder>& stack = walk.lane.stack;
    const std::function<bool()> search = [&] { return takeWork(walk); };
    do {
        // Depth first: the owner takes the last pending subfolder of the top folder.
        while (!stack.empty()) {
            Folder& top = stack.back(); // only this task changes the stack's shape
            std::optional<Subfolder> next;
            {
                std::lock_guard guard(walk.lane.lock);
                if (top.hasPending()) {
                    next = std::move(top.pending.back());
                    top.pending.pop_back();
                }
            }
            if (next) {
                readFolder(std::move(*next), top.level + 1, top.facts, false, walk);
                continue;
            }
            Folder done;
            {
                std::lock_guard guard(walk.lane.lock);
                done = std::move(stack.back());
                stack.pop_back();
            }
            finishFolder(done, walk);
        }
    } while (root.crew->seek(search, walk.token));
    flushBatch(walk.batch, pass);

    root.laneFigures[laneIndex] = std::move(walk.figures);
    std::lock_guard guard(root.lock);
    root.links.push_back(std::move(walk.links));
}

void FileScanner::startWalker(Root& root) const {
    if (root.group == nullptr) {
        return;
    }
    if (auto lane = root.crew->enlist()) {
        root.group->add([this, &root, index = *lane](std::stop_token token) {
            root.crew->join();
            ListingBuffer buffer;
            walkPieces(root, index, buffer.get(), std::move(token));
        });
    }
}

void FileScanner::tallyFolder(const std::filesystem::path& rootURL, std::size_t index, Root& root,
                              const Pass& pass, std::stop_token token) const {
    checkCancellation(token);
    const std::string rootPath = urlPath(rootURL);
    struct statx info {};
    if (rootPath.empty() ||
        ::statx(AT_FDCWD, rootPath.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                STATX_TYPE | STATX_MTIME | STATX_INO | STATX_NLINK | STATX_BLOCKS, &info) != 0 ||
        (info.stx_mask & STATX_TYPE) == 0 || S_ISLNK(info.stx_mode)) {
        return;
    }
    std::optional<Date> modified;
    if (info.stx_mask & STATX_MTIME) {
        modified = dateFromTimespec(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
    }
    root.pass = &pass;
    root.index = index;
    root.path = realPath(rootURL);
    const bool tracked = pass.isTracked(root.path);

    if (!S_ISDIR(info.stx_mode)) {
        File file;
        file.allocated =
            (info.stx_mask & STATX_BLOCKS) ? static_cast<std::int64_t>(info.stx_blocks) * 512 : 0;
        file.modified = modified;
        if ((info.stx_mask & STATX_NLINK) && info.stx_nlink >= 2) {
            file.linkedID = FileIdentity{makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino};
            file.freeable = 0;
        } else {
            file.freeable = file.allocated;
            if (tracked) {
                if (auto privateBytes = PrivateSize::read(rootPath.c_str())) {
                    file.freeable = *privateBytes;
                }
            }
        }
        const bool large = pass.largeFileMin && file.allocated >= *pass.largeFileMin;
        if (large || tracked) {
            std::lock_guard guard(pass.lock);
            recordFile(pass.state, root.path, large, tracked, file);
        }
        Batch batch;
        batch.path = root.path;
        batch.add(file.linkedID, file.allocated);
        flushBatch(batch, pass);
        Tally tally;
        tally.newest = modified;
        if (file.linkedID) {
            root.links.emplace_back().add(*file.linkedID, file.allocated, root.path, nullptr,
                                          static_cast<std::uint32_t>(index), -1);
        } else {
            tally.bytes = file.allocated;
            tally.freeable = file.freeable;
        }
        root.isFile = true;
        root.addFigure(root.path, 0, tracked, tally, tally.bytes);
        return;
    }

    // A folder: its listing starts the first task's stack; the other tasks take their folders from there.
    const std::size_t tasks = pass.walkingTasks;
    root.crew = std::make_unique<WalkCrew>(tasks);
    for (std::size_t i = 0; i < tasks; ++i) {
        root.lanes.push_back(std::make_unique<Lane>());
    }
    root.laneFigures.resize(tasks);
    root.crew->enlist();
    root.crew->join();
    ListingBuffer buffer;
    Walk first(pass, root, 0, buffer.get(), token);
    const std::int64_t own =
        (info.stx_mask & STATX_BLOCKS) ? static_cast<std::int64_t>(info.stx_blocks) * 512 : 0;
    if (readFolder({root.path, modified, own}, 0, false, true, first) != 0) {
        std::lock_guard guard(pass.lock);
        pass.state.unreadableRoots.insert(rootURL);
        root.lanes.front()->stack.clear();
        return;
    }
    flushBatch(first.batch, pass);
    root.links.push_back(std::move(first.links));
    const std::size_t subfolders = root.lanes.front()->stack.back().pending.size();
    if (subfolders == 0) {
        walkPieces(root, 0, buffer.get(), token);
        root.mergeLaneFigures();
        return;
    }
    WalkerPool::Group group(tasks - 1, token);
    root.group = &group;
    for (std::size_t i = 1; i < std::min(tasks, subfolders); ++i) {
        startWalker(root);
    }
    try {
        walkPieces(root, 0, buffer.get(), group.token());
    } catch (...) {
        group.cancel();
        throw;
    }
    group.wait();
    root.group = nullptr;
    root.mergeLaneFigures();
}

void FileScanner::creditLink(Root& root, const LinkTable& table, const LinkTable::Link& link,
                             const Pass& pass) {
    // Links are credited from several threads at once: the figures are only found here, never added, and
    // their counts grow atomically.
    auto credit = [&link](std::int64_t& into) {
        std::atomic_ref<std::int64_t>(into).fetch_add(link.allocated, std::memory_order_relaxed);
    };
    if (link.level < 0) {
        if (auto figure = root.figures.find(root.path); figure != root.figures.end()) {
            credit(figure->second.tally.bytes);
        }
        return;
    }
    if (!pass.tracks()) {
        // Without tracked folders only the root and its direct subfolders take the link: each is found from
        // the holding folder's path at once, not by walking up it level by level.
        std::string_view path = table.folder(link);
        if (link.level >= 1 && pass.hasFigure(1, false)) {
            const std::size_t start = root.path == "/" ? 1 : root.path.size() + 1;
            if (auto figure = root.figures.find(path.substr(0, path.find('/', start)));
                figure != root.figures.end()) {
                credit(figure->second.tally.bytes);
            }
        }
        if (auto figure = root.figures.find(root.path); figure != root.figures.end()) {
            credit(figure->second.tally.bytes);
        }
        return;
    }
    // Folders that count bytes (the root, its subfolders, tracked folders) take the link; running sums
    // already hold every link, except below a tracked folder, which gave them its counted bytes instead.
    bool throughTracked = false;
    std::string_view path = table.folder(link);
    for (int level = link.level; level >= 0; --level) {
        const bool tracked = pass.tracks() && pass.trackedViews.contains(path);
        const bool counts = level <= 1 || tracked;
        if ((counts || throughTracked) && pass.hasFigure(level, tracked)) {
            if (auto figure = root.figures.find(path); figure != root.figures.end()) {
                credit(counts ? figure->second.tally.bytes : figure->second.bytes);
            }
        }
        throughTracked = throughTracked || tracked;
        const std::size_t slash = path.rfind('/');
        path = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash == 0 ? 1 : slash);
    }
}

ScanReport FileScanner::runPass(const std::vector<std::filesystem::path>& roots,
                                const std::unordered_set<std::string>& tracking,
                                std::optional<std::int64_t> largeFileMin, int folderDepth,
                                const std::unordered_map<std::string, std::int64_t>& knownFolders,
                                const Progress& progress, std::stop_token token) const {
    Pass pass{{}, {}, tracking, {}, {}, largeFileMin, folderDepth, knownFolders, progress, progressInterval};
    pass.walkingTasks = OneWalkingTask::active() ? 1 : kWalkingTasksPerRoot;
    pass.state.lastEmit = std::chrono::steady_clock::now() - progressInterval;
    for (const std::string& path : tracking) {
        pass.trackedParents.insert(parentPath(path));
        pass.trackedViews.insert(path);
    }

    std::vector<Root> walked(roots.size());
    for (std::size_t start = 0; start < roots.size(); start += kRootsAtOnce) {
        checkCancellation(token);
        const std::size_t count = std::min(kRootsAtOnce, roots.size() - start);
        WalkerPool::Group group(kRootsAtOnce, token);
        for (std::size_t i = start; i < start + count; ++i) {
            group.add([this, &roots, &walked, &pass, i](std::stop_token rootToken) {
                tallyFolder(roots[i], i, walked[i], pass, rootToken);
            });
        }
        group.wait();
    }
    checkCancellation(token);

    // Each file with several links counts where its counting link lies, resolved in parallel; past the last
    // cancellation point, so this runs to its end.
    std::vector<const LinkTable*> tables;
    for (const Root& root : walked) {
        for (const LinkTable& table : root.links) {
            tables.push_back(&table);
        }
    }
    LinkTable::countOnce(tables,
                         [&walked, &pass](const LinkTable& table, const LinkTable::Link& link) {
                             creditLink(walked[link.root], table, link, pass);
                         },
                         {});

    ScanReport report;
    std::lock_guard guard(pass.lock);
    report.tracked = std::move(pass.state.tracked);
    report.newest = std::move(pass.state.newest);
    report.largeFiles = std::move(pass.state.largeFiles);
    report.deniedDirectories = pass.state.denied;
    report.unreadableRoots = std::move(pass.state.unreadableRoots);
    // Root by root in the given order, so that a folder under two roots gets the later root's figures.
    for (std::size_t i = 0; i < roots.size(); ++i) {
        const Root& root = walked[i];
        auto own = root.figures.find(root.path);
        report.sizes.insert_or_assign(roots[i], own == root.figures.end() ? 0 : own->second.tally.bytes);
        for (const auto& [path, figure] : root.figures) {
            if (figure.tracked) {
                report.tracked.insert_or_assign(path, figure.tally.freeable);
                if (figure.tally.newest) {
                    report.newest.insert_or_assign(path, *figure.tally.newest);
                } else {
                    report.newest.erase(path);
                }
            }
            if (root.isFile || folderDepth <= 0) {
                continue;
            }
            if (figure.level == 0) {
                report.folders.insert_or_assign(urlPath(roots[i]), figure.tally.bytes);
            } else if (figure.level <= folderDepth) {
                const bool counted = figure.level == 1 || figure.tracked;
                report.folders.insert_or_assign(path, counted ? figure.tally.bytes : figure.bytes);
            }
        }
    }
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
