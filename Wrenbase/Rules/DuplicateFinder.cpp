#include "Wrenbase/Rules/DuplicateFinder.h"

#include "Platform/DirectoryListing.h"
#include "Platform/FileDescriptor.h"
#include "Platform/FileRead.h"
#include "Platform/IOPolicy.h"
#include "Platform/SHA256.h"
#include "Wrenbase/Cancelled.h"
#include "Wrenbase/Rules/LargestFiles.h"
#include "Wrenbase/Scan/FileIdentity.h"
#include "Wrenbase/TaskGroup.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <unordered_map>
#include <utf8proc.h>

namespace Wrenbase {

namespace {

constexpr unsigned walkMask = STATX_TYPE | STATX_SIZE | STATX_INO | STATX_BTIME | STATX_MTIME | STATX_NLINK;

std::optional<Date> dateOf(const struct statx& info, unsigned bit, const statx_timestamp& stamp) {
    if (!(info.stx_mask & bit)) {
        return std::nullopt;
    }
    return dateFromTimespec(stamp.tv_sec, stamp.tv_nsec);
}

// Opens a file for hashing: only a regular file, never through a final symbolic link, never blocking on a
// FIFO put in its place after the walk, and leaving its access time as it was. With `size`, only a file that
// holds exactly that many bytes now: one grown or shrunk since the walk is not the file that was found.
Platform::FileDescriptor openForReading(const char* path, std::optional<std::int64_t> size) {
    Platform::FileDescriptor file(
        Platform::openForReading(AT_FDCWD, path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    if (file && (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
                 (size && static_cast<std::int64_t>(info.st_size) != *size))) {
        return Platform::FileDescriptor();
    }
    return file;
}

// Whether an open file holds exactly `size` bytes now.
bool hasSize(int fd, std::int64_t size) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && static_cast<std::int64_t>(info.st_size) == size;
}

std::size_t pageSize() {
    static const std::size_t size = [] {
        long page = ::sysconf(_SC_PAGESIZE);
        return page > 0 ? static_cast<std::size_t>(page) : std::size_t{4096};
    }();
    return size;
}

struct FreeBuffer {
    void operator()(unsigned char* buffer) const { std::free(buffer); }
};

// Files of one size read side by side, at most this many open at once: their reads share the thread's buffer.
constexpr std::size_t filesSideBySide = 16;
// Whole contents are read in rounds of this many bytes shared by the files side by side, but at least
// `leastChunk` each. From the page cache, rounds smaller than the full read size cost no time and keep memory
// small; a pair of copies still reads 256 KiB of each at once, the readahead window the kernel gives a file
// read in sequence by default, so that a cold disk is not asked for smaller pieces.
constexpr std::size_t wholeRoundBytes = 524288;
constexpr std::size_t leastChunk = 65536;

std::size_t roundedToPages(std::size_t bytes) {
    return (bytes + pageSize() - 1) / pageSize() * pageSize();
}

// Room in the buffer for one file's sample: its offset's place within a page, then the sample.
std::size_t sampleSlot() {
    return roundedToPages(pageSize() + static_cast<std::size_t>(DuplicateFinder::wholeFileThreshold));
}

// Each file's share of a round of whole contents, in whole pages.
std::size_t wholeChunk(std::size_t files) {
    const std::size_t share = wholeRoundBytes / files / pageSize() * pageSize();
    return std::clamp(share, roundedToPages(leastChunk), DuplicateFinder::readSize);
}

// The reads reuse one buffer per thread, starting on a page: the kernel copies the page cache into it, and on
// some processors that copy runs at half speed when its destination lies at another offset in its page than
// its source. Room for a round of each kind; only what a round uses is ever touched.
std::size_t chunkBufferBytes() {
    return std::max(
        {filesSideBySide * sampleSlot(), filesSideBySide * wholeChunk(filesSideBySide), wholeChunk(1)});
}

unsigned char* chunkBuffer() {
    thread_local std::unique_ptr<unsigned char, FreeBuffer> buffer(
        static_cast<unsigned char*>(std::aligned_alloc(pageSize(), chunkBufferBytes())));
    if (!buffer) {
        throw std::bad_alloc();
    }
    return buffer.get();
}

// Code points of UTF-8 text, or absent when it is not valid UTF-8.
std::optional<std::vector<utf8proc_int32_t>> codePoints(std::string_view text) {
    std::vector<utf8proc_int32_t> points;
    points.reserve(text.size());
    auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    utf8proc_ssize_t position = 0;
    auto size = static_cast<utf8proc_ssize_t>(text.size());
    while (position < size) {
        utf8proc_int32_t point = 0;
        utf8proc_ssize_t length = utf8proc_iterate(bytes + position, size - position, &point);
        if (length <= 0) {
            return std::nullopt;
        }
        points.push_back(point);
        position += length;
    }
    return points;
}

bool isDecimalDigit(utf8proc_int32_t point) {
    return utf8proc_category(point) == UTF8PROC_CATEGORY_ND;
}

// The name ends in " copy", or matches "( copy \d+| \(\d+\)| \d+)$" (the first alternative is covered by the
// last one).
bool isCopyName(const std::vector<utf8proc_int32_t>& name) {
    static constexpr std::u32string_view copySuffix = U" copy";
    std::size_t n = name.size();
    if (n >= copySuffix.size()) {
        bool matches = true;
        for (std::size_t i = 0; i < copySuffix.size(); ++i) {
            if (name[n - copySuffix.size() + i] != static_cast<utf8proc_int32_t>(copySuffix[i])) {
                matches = false;
                break;
            }
        }
        if (matches) {
            return true;
        }
    }
    // " \d+" at the end.
    std::size_t end = n;
    while (end > 0 && isDecimalDigit(name[end - 1])) {
        --end;
    }
    if (end < n && end > 0 && name[end - 1] == ' ') {
        return true;
    }
    // " \(\d+\)" at the end.
    if (n > 0 && name[n - 1] == ')') {
        std::size_t start = n - 1;
        while (start > 0 && isDecimalDigit(name[start - 1])) {
            --start;
        }
        if (start < n - 1 && start >= 2 && name[start - 1] == '(' && name[start - 2] == ' ') {
            return true;
        }
    }
    return false;
}

// Character count in user-perceived characters (grapheme clusters); bytes when the text is not UTF-8.
std::size_t characterCount(std::string_view text) {
    auto points = codePoints(text);
    if (!points) {
        return text.size();
    }
    std::size_t count = 0;
    utf8proc_int32_t state = 0;
    for (std::size_t i = 0; i < points->size(); ++i) {
        if (i == 0 || utf8proc_grapheme_break_stateful((*points)[i - 1], (*points)[i], &state)) {
            ++count;
        }
    }
    return count;
}

// NFC-composed text (UTF-8 byte order is code point order); the bytes themselves when not UTF-8.
std::string composed(const std::string& text) {
    utf8proc_uint8_t* result = utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(text.c_str()));
    if (result == nullptr) {
        return text;
    }
    std::string out(reinterpret_cast<char*>(result));
    std::free(result);
    return out;
}

// The entries that share a digest, two or more each, in digest order; an entry whose digest cannot be taken
// is left out. Nothing after a stop request.
template <class Digest>
DuplicateFinder::DigestGroups groupByDigest(const std::vector<DuplicateFinder::Entry>& entries,
                                            const std::stop_token& token, const Digest& digestOf) {
    std::map<std::string, std::vector<DuplicateFinder::Entry>> byDigest;
    for (const auto& entry : entries) {
        if (token.stop_requested()) {
            return {};
        }
        if (auto digest = digestOf(entry)) {
            byDigest[*digest].push_back(entry);
        }
    }
    DuplicateFinder::DigestGroups groups;
    for (auto& [digest, members] : byDigest) {
        if (members.size() >= 2) {
            groups.emplace_back(digest, std::move(members));
        }
    }
    return groups;
}

using Digest = std::array<unsigned char, 32>;

// The files of a walk, kept compactly: names in one arena, each file's folder as an index into a list of
// folders that each hold their parent's index and their own name. No path is kept whole.
struct FoundFiles {
    struct Folder {
        std::uint32_t parent;
        std::uint32_t name; // offset in `names` of the folder's name followed by "/"; a root's whole path
    };
    struct File {
        std::int64_t size = 0;
        Date created;
        Date modified;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::uint32_t folder = 0;
        std::uint32_t name = 0;
        std::uint8_t flags = 0;
    };
    static constexpr std::uint8_t hasCreated = 1, hasModified = 2, hasInode = 4, linked = 8;
    static constexpr std::uint32_t noParent = UINT32_MAX;

    std::string names; // each name ends in a NUL
    std::vector<Folder> folders;
    std::vector<File> files;

    std::uint32_t addName(std::string_view name, std::string_view suffix = {}) {
        auto at = static_cast<std::uint32_t>(names.size());
        names.append(name).append(suffix).push_back('\0');
        return at;
    }
    const char* nameAt(std::uint32_t at) const { return names.c_str() + at; }

    // The file's path as the walk met it, written into `out`.
    void pathOf(const File& file, std::string& out) const {
        out.clear();
        std::array<std::uint32_t, 256> chain{};
        std::size_t depth = 0;
        std::vector<std::uint32_t> deeper; // for folders deeper than the chain holds
        for (std::uint32_t folder = file.folder; folder != noParent; folder = folders[folder].parent) {
            if (depth < chain.size()) {
                chain[depth++] = folder;
            } else {
                deeper.push_back(folder);
            }
        }
        for (auto it = deeper.rbegin(); it != deeper.rend(); ++it) {
            out.append(nameAt(folders[*it].name));
        }
        while (depth > 0) {
            out.append(nameAt(folders[chain[--depth]].name));
        }
        out.append(nameAt(file.name));
    }

    DuplicateFinder::Entry entry(const File& file) const {
        std::string path;
        pathOf(file, path);
        DuplicateFinder::Entry entry;
        entry.url = std::filesystem::path(std::move(path));
        entry.size = file.size;
        if (file.flags & hasCreated) {
            entry.created = file.created;
        }
        if (file.flags & hasModified) {
            entry.modified = file.modified;
        }
        entry.stamp =
            FileStamp{(file.flags & hasInode) ? std::optional<std::uint64_t>(file.inode) : std::nullopt,
                      entry.modified};
        entry.isLinked = (file.flags & linked) != 0;
        return entry;
    }
};

// The walk, on several threads: the statx of every item is what it costs, and folders can be read apart. A
// task reads one folder and adds its files in one batch; the walk order (depth first in listing order, each
// folder's contents right after it) is rebuilt afterwards from where each folder stands among its parent's
// files. A folder stays open while folders inside it wait to be read, which are opened relative to it.
class FolderWalk {
  public:
    static constexpr std::size_t threads = 4;

    FolderWalk(FoundFiles& found, std::int64_t minBytes, const std::stop_token& token)
        : found_(found), minBytes_(minBytes), token_(token) {}

    void run(const std::vector<std::filesystem::path>& roots) {
        roots_ = &roots;
        for (std::uint32_t i = 0; i < roots.size(); ++i) {
            // A root's name is its path as given, ending in "/".
            const std::string& path = roots[i].native();
            found_.folders.push_back(
                {FoundFiles::noParent, found_.addName(path, path.ends_with('/') ? "" : "/")});
            nodes_.push_back({});
        }
        for (std::uint32_t i = static_cast<std::uint32_t>(roots.size()); i-- > 0;) {
            stack_.push_back({nullptr, i, i});
        }
        std::vector<std::thread> helpers;
        for (std::size_t i = 1; i < threads; ++i) {
            helpers.emplace_back([this] { work(); });
        }
        work();
        for (auto& helper : helpers) {
            helper.join();
        }
        if (error_) {
            std::rethrow_exception(error_);
        }
        putInWalkOrder(static_cast<std::uint32_t>(roots.size()));
    }

  private:
    struct Task {
        std::shared_ptr<const Platform::DirectoryListing> parent; // null for a root
        std::uint32_t entry;                                      // in the parent's listing, or the root
        std::uint32_t node;
    };
    // Where a folder's files and the folders inside it stand in the walk.
    struct Node {
        std::uint32_t before = 0; // how many of the parent's files come before this folder
        std::uint32_t firstFile = 0;
        std::uint32_t fileCount = 0;
        std::uint32_t firstChild = 0; // the folders inside were made together, in listing order
        std::uint32_t childCount = 0;
    };
    // What one folder adds, gathered before taking the lock.
    struct Batch {
        std::string names;
        std::vector<FoundFiles::File> files; // names relative to `names`
        struct Child {
            std::uint32_t entry;
            std::uint32_t before;
            std::uint32_t name;
        };
        std::vector<Child> children;
    };

    void work() {
        Batch batch;
        std::unique_lock lock(mutex_);
        for (;;) {
            if (stack_.empty()) {
                if (busy_ == 0) {
                    wake_.notify_all();
                    return;
                }
                wake_.wait(lock);
                continue;
            }
            Task task = std::move(stack_.back());
            stack_.pop_back();
            ++busy_;
            lock.unlock();
            std::shared_ptr<const Platform::DirectoryListing> listing;
            bool listed = false;
            try {
                if (!failed_ && !token_.stop_requested()) {
                    listed = read(task, batch, listing);
                }
            } catch (...) {
                std::lock_guard failing(mutex_);
                fail();
            }
            task.parent.reset();
            lock.lock();
            try {
                if (listed) {
                    commit(task.node, listing, batch);
                }
            } catch (...) {
                fail();
            }
            --busy_;
            if (!stack_.empty() || busy_ == 0) {
                wake_.notify_all();
            }
        }
    }

    // Keeps the first error and stops the walk. Under the lock.
    void fail() {
        if (!error_) {
            error_ = std::current_exception();
        }
        failed_ = true;
    }

    // Reads one folder into `batch`; false when it cannot be opened. `keep` is the open folder when folders
    // inside it are to be read.
    bool read(const Task& task, Batch& batch, std::shared_ptr<const Platform::DirectoryListing>& keep) const {
        batch.names.clear();
        batch.files.clear();
        batch.children.clear();
        Platform::DirectoryListing::Options options;
        options.skipsHiddenFiles = true;
        auto listing =
            task.parent ? std::make_shared<const Platform::DirectoryListing>(
                              *task.parent, task.parent->entries()[task.entry].name, options)
                        : std::make_shared<const Platform::DirectoryListing>((*roots_)[task.entry], options);
        if (!listing->isOpen()) {
            return false;
        }
        const int folder = listing->descriptor();
        const auto& skipped = DuplicateFinder::skippedFolderNames();
        const auto& entries = listing->entries();
        for (std::uint32_t k = 0; k < entries.size(); ++k) {
            if (token_.stop_requested()) {
                break;
            }
            const std::string& name = entries[k].name;
            struct statx info {};
            if (::statx(folder, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, walkMask | STATX_TYPE,
                        &info) != 0 ||
                !(info.stx_mask & STATX_TYPE)) {
                continue;
            }
            const unsigned type = IFTODT(info.stx_mode);
            if (type == DT_DIR) {
                struct stat git {};
                std::string gitPath = name + "/.git";
                if (skipped.contains(name) || LargestFiles::hasPackageExtension(name) ||
                    ::fstatat(folder, gitPath.c_str(), &git, 0) == 0) {
                    continue;
                }
                auto at = static_cast<std::uint32_t>(batch.names.size());
                batch.names.append(name).append("/").push_back('\0');
                batch.children.push_back({k, static_cast<std::uint32_t>(batch.files.size()), at});
                continue;
            }
            if (type != DT_REG || !(info.stx_mask & STATX_SIZE) ||
                static_cast<std::int64_t>(info.stx_size) < minBytes_) {
                continue;
            }
            // Linux keeps no cloud placeholders, so every file counts as downloaded and current.
            FoundFiles::File file;
            file.size = static_cast<std::int64_t>(info.stx_size);
            file.name = static_cast<std::uint32_t>(batch.names.size());
            batch.names.append(name).push_back('\0');
            if (auto created = dateOf(info, STATX_BTIME, info.stx_btime)) {
                file.created = *created;
                file.flags |= FoundFiles::hasCreated;
            }
            if (auto modified = dateOf(info, STATX_MTIME, info.stx_mtime)) {
                file.modified = *modified;
                file.flags |= FoundFiles::hasModified;
            }
            if (info.stx_mask & STATX_INO) {
                file.device = makedev(info.stx_dev_major, info.stx_dev_minor);
                file.inode = info.stx_ino;
                file.flags |= FoundFiles::hasInode;
            }
            if ((info.stx_mask & STATX_NLINK) && info.stx_nlink >= 2) {
                file.flags |= FoundFiles::linked;
            }
            batch.files.push_back(file);
        }
        if (!batch.children.empty()) {
            keep = std::move(listing);
        }
        return true;
    }

    // Adds a folder's batch and queues the folders inside it, the first on top. Under the lock.
    void commit(std::uint32_t node, const std::shared_ptr<const Platform::DirectoryListing>& listing,
                const Batch& batch) {
        auto base = static_cast<std::uint32_t>(found_.names.size());
        found_.names.append(batch.names);
        nodes_[node].firstFile = static_cast<std::uint32_t>(found_.files.size());
        nodes_[node].fileCount = static_cast<std::uint32_t>(batch.files.size());
        for (FoundFiles::File file : batch.files) {
            file.folder = node;
            file.name += base;
            found_.files.push_back(file);
        }
        nodes_[node].firstChild = static_cast<std::uint32_t>(found_.folders.size());
        nodes_[node].childCount = static_cast<std::uint32_t>(batch.children.size());
        for (const auto& child : batch.children) {
            found_.folders.push_back({node, base + child.name});
            nodes_.push_back({child.before});
        }
        for (std::size_t k = batch.children.size(); k-- > 0;) {
            stack_.push_back(
                {listing, batch.children[k].entry, nodes_[node].firstChild + static_cast<std::uint32_t>(k)});
        }
    }

    // Sorts the files into walk order: each root in turn, depth first.
    void putInWalkOrder(std::uint32_t rootCount) {
        std::vector<std::uint32_t> rank(found_.files.size());
        struct Frame {
            std::uint32_t node, file, child;
        };
        std::vector<Frame> frames;
        std::uint32_t next = 0;
        for (std::uint32_t root = 0; root < rootCount; ++root) {
            frames.push_back({root, 0, 0});
            while (!frames.empty()) {
                Frame& frame = frames.back();
                const Node& node = nodes_[frame.node];
                if (frame.child < node.childCount &&
                    nodes_[node.firstChild + frame.child].before <= frame.file) {
                    std::uint32_t child = node.firstChild + frame.child++;
                    frames.push_back({child, 0, 0});
                } else if (frame.file < node.fileCount) {
                    rank[node.firstFile + frame.file++] = next++;
                } else {
                    frames.pop_back();
                }
            }
        }
        std::vector<Node>().swap(nodes_);
        for (std::uint32_t i = 0; i < rank.size(); ++i) {
            while (rank[i] != i) {
                std::uint32_t j = rank[i];
                std::swap(found_.files[i], found_.files[j]);
                std::swap(rank[i], rank[j]);
            }
        }
    }

    FoundFiles& found_;
    const std::int64_t minBytes_;
    const std::stop_token& token_;
    const std::vector<std::filesystem::path>* roots_ = nullptr;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Task> stack_; // under mutex_, as are found_ and nodes_ while the walk runs
    std::vector<Node> nodes_;
    std::size_t busy_ = 0;
    std::atomic<bool> failed_ = false;
    std::exception_ptr error_;
};

// The walk: files of at least `minBytes`, each file once (the first link or root that reaches it).
FoundFiles walkRoots(const std::vector<std::filesystem::path>& roots, std::int64_t minBytes,
                     const std::stop_token& token) {
    FoundFiles found;
    FolderWalk(found, minBytes, token).run(roots);
    // Another link of a file already listed, or the same file reached through a second root, is left out:
    // the first in walk order stays. Sorting indices costs less than a set of every identity.
    std::vector<std::uint32_t> order(found.files.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    auto identity = [&found](std::uint32_t i) {
        const auto& file = found.files[i];
        return std::tuple(file.device, file.inode, i);
    };
    std::erase_if(order,
                  [&found](std::uint32_t i) { return !(found.files[i].flags & FoundFiles::hasInode); });
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return identity(a) < identity(b); });
    std::vector<bool> repeated(found.files.size());
    for (std::size_t k = 1; k < order.size(); ++k) {
        const auto& before = found.files[order[k - 1]];
        const auto& file = found.files[order[k]];
        if (before.device == file.device && before.inode == file.inode) {
            repeated[order[k]] = true;
        }
    }
    std::vector<std::uint32_t>().swap(order);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < found.files.size(); ++i) {
        if (!repeated[i]) {
            found.files[kept++] = found.files[i];
        }
    }
    found.files.resize(kept);
    return found;
}

// What is read of each file of a size bucket.
enum class Reading {
    samples, // the three samples, or the whole file when it is small
    whole,   // the whole contents, from a file that keeps its size throughout
};

// Digests of files of one size, read side by side over the same byte ranges. Files whose bytes agreed so far
// share one SHA-256 computation, and a file that parts from the others goes on from a copy of their state:
// each digest is still the SHA-256 of that file's own bytes, but the copies of one contents are hashed once.
// Absent where a file cannot be opened or read, or (whole contents) does not hold `size` bytes throughout.
// Absent as a whole after a stop request while whole contents are read. At most `filesSideBySide` paths.
// With `onlyShared` (the paths are every file that could match), a file whose bytes have parted from all the
// others is read no further and gets no digest: it can be in no group, and only a digest collision could
// put it in one. With `keysOnly` as well, nothing is hashed: what each file gets is a key that the files
// whose bytes all agreed share, since the comparison already told what a digest would.
std::optional<std::vector<std::optional<Digest>>>
digestsSideBySide(std::span<const std::string> paths, std::int64_t size, Reading reading,
                  const std::stop_token& token, bool onlyShared = false, bool keysOnly = false) {
    struct File {
        Platform::FileDescriptor descriptor;
        std::size_t share = 0;             // the computation this file's bytes have gone into
        const unsigned char* at = nullptr; // this round's bytes
        std::size_t bytes = 0;
    };
    const std::size_t count = paths.size();
    if (count == 0 || count > filesSideBySide) {
        return std::vector<std::optional<Digest>>(count);
    }
    std::vector<File> files(count);
    for (std::size_t i = 0; i < count; ++i) {
        files[i].descriptor = openForReading(paths[i].c_str(), size);
    }
    std::vector<std::unique_ptr<Platform::SHA256>> shares;
    shares.push_back(std::make_unique<Platform::SHA256>());
    unsigned char* buffer = chunkBuffer();

    // Reads one range of every file still in the race into its slot, then splits the computations where files
    // that shared one disagree, and feeds each computation the bytes of its files.
    struct Leader {
        std::size_t file; // the first of this round's files to go into its computation
        std::size_t from; // the computation that file came from
    };
    std::vector<Leader> leaders;
    std::vector<std::size_t> holders; // files per computation
    auto round = [&](std::int64_t offset, std::size_t length, std::size_t slot, bool mustFill) {
        for (std::size_t i = 0; i < count; ++i) {
            File& file = files[i];
            if (!file.descriptor) {
                continue;
            }
            // At the same place within a page as in the file, so that the copy runs page to page.
            unsigned char* into = buffer + i * slot + static_cast<std::size_t>(offset) % pageSize();
            const ssize_t n =
                Platform::readFully(file.descriptor.get(), into, length, static_cast<off_t>(offset));
            if (n <= 0 || (mustFill && static_cast<std::size_t>(n) != length)) {
                file.descriptor = Platform::FileDescriptor();
                continue;
            }
            file.at = into;
            file.bytes = static_cast<std::size_t>(n);
        }
        leaders.clear();
        for (std::size_t i = 0; i < count; ++i) {
            File& file = files[i];
            if (!file.descriptor) {
                continue;
            }
            const std::size_t from = file.share;
            auto same = std::find_if(leaders.begin(), leaders.end(), [&](const Leader& leader) {
                const File& other = files[leader.file];
                return leader.from == from && other.bytes == file.bytes &&
                       std::memcmp(other.at, file.at, file.bytes) == 0;
            });
            if (same != leaders.end()) {
                file.share = files[same->file].share;
                continue;
            }
            // The first file of a computation keeps it; one that parts from it takes a copy made before
            // this round's bytes go in.
            if (std::any_of(leaders.begin(), leaders.end(),
                            [from](const Leader& l) { return l.from == from; })) {
                shares.push_back(std::make_unique<Platform::SHA256>(*shares[from]));
                file.share = shares.size() - 1;
            }
            leaders.push_back({i, from});
        }
        if (onlyShared) {
            holders.assign(shares.size(), 0);
            for (const File& file : files) {
                holders[file.share] += file.descriptor ? 1 : 0;
            }
            for (File& file : files) {
                if (file.descriptor && holders[file.share] == 1) {
                    file.descriptor = Platform::FileDescriptor();
                }
            }
        }
        for (const Leader& leader : leaders) {
            const File& file = files[leader.file];
            if (file.descriptor && !keysOnly) {
                shares[file.share]->update(file.at, file.bytes);
            }
        }
    };
    auto anyLeft = [&files] {
        return std::any_of(files.begin(), files.end(),
                           [](const File& file) { return bool(file.descriptor); });
    };

    if (reading == Reading::samples) {
        const bool whole = size <= DuplicateFinder::wholeFileThreshold;
        const std::array<std::int64_t, 3> offsets = {0, size / 2 - 8192,
                                                     size - DuplicateFinder::sampleLength};
        const std::int64_t length = whole ? size : DuplicateFinder::sampleLength;
        if (length <= 0) {
            return std::vector<std::optional<Digest>>(count);
        }
        for (std::int64_t offset : std::span(offsets).first(whole ? 1 : offsets.size())) {
            round(offset, static_cast<std::size_t>(length), sampleSlot(), false);
        }
    } else {
        if (token.stop_requested()) {
            return std::nullopt;
        }
        for (const File& file : files) {
            if (file.descriptor) {
                ::posix_fadvise(file.descriptor.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
            }
        }
        const std::size_t chunk = wholeChunk(count);
        // A file that keeps growing is read no further than the size it had; a shorter one fails its read.
        for (std::int64_t offset = 0; offset < size; offset += static_cast<std::int64_t>(chunk)) {
            const auto length = static_cast<std::size_t>(
                std::min<std::int64_t>(size - offset, static_cast<std::int64_t>(chunk)));
            round(offset, length, chunk, true);
            if (token.stop_requested()) {
                return std::nullopt;
            }
            if (!anyLeft()) {
                break;
            }
        }
        // Longer now: not the file that was found.
        for (File& file : files) {
            if (file.descriptor && !hasSize(file.descriptor.get(), size)) {
                file.descriptor = Platform::FileDescriptor();
            }
        }
    }

    std::vector<std::optional<Digest>> finished(shares.size());
    std::vector<std::optional<Digest>> digests(count);
    for (std::size_t i = 0; i < count; ++i) {
        const File& file = files[i];
        if (file.descriptor) {
            if (!finished[file.share]) {
                if (keysOnly) {
                    Digest key{};
                    std::memcpy(key.data(), &file.share, sizeof file.share);
                    finished[file.share] = key;
                } else {
                    finished[file.share] = shares[file.share]->finalize();
                }
            }
            digests[i] = finished[file.share];
        }
    }
    return digests;
}

// The digests of the members (or, for samples read all at once, their keys), sorted (members of one digest
// in their order): a run of two or more is a group. Empty after a stop request.
template <class PathOf>
std::vector<std::pair<Digest, std::uint32_t>> digestsOf(std::span<const std::uint32_t> members,
                                                        std::int64_t size, Reading reading,
                                                        const std::stop_token& token, const PathOf& pathOf) {
    std::vector<std::pair<Digest, std::uint32_t>> digests;
    digests.reserve(members.size());
    std::array<std::string, filesSideBySide> paths;
    for (std::size_t start = 0; start < members.size(); start += filesSideBySide) {
        if (token.stop_requested()) {
            return {};
        }
        const auto batch = members.subspan(start, std::min(filesSideBySide, members.size() - start));
        for (std::size_t k = 0; k < batch.size(); ++k) {
            pathOf(batch[k], paths[k]);
        }
        // A set read all at once: a file that parts from every other needs no digest. Its samples only sort
        // the set, so where they are not the whole file they are compared, not hashed.
        const bool together = members.size() <= filesSideBySide;
        const bool sampled = reading == Reading::samples && size > DuplicateFinder::wholeFileThreshold;
        const bool onlyShared = together && (reading == Reading::whole || sampled);
        auto found = digestsSideBySide(std::span(paths).first(batch.size()), size, reading, token, onlyShared,
                                       together && sampled);
        if (!found) {
            return {};
        }
        for (std::size_t k = 0; k < batch.size(); ++k) {
            if ((*found)[k]) {
                digests.emplace_back(*(*found)[k], batch[k]);
            }
        }
    }
    std::stable_sort(digests.begin(), digests.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return digests;
}

// Calls `each` with (digest, members) for each run of two or more equal digests, in digest order.
template <class Each>
void forEachRun(const std::vector<std::pair<Digest, std::uint32_t>>& digests, const Each& each) {
    std::vector<std::uint32_t> run;
    for (std::size_t start = 0; start < digests.size();) {
        std::size_t end = start + 1;
        while (end < digests.size() && digests[end].first == digests[start].first) {
            ++end;
        }
        if (end - start >= 2) {
            run.clear();
            for (std::size_t k = start; k < end; ++k) {
                run.push_back(digests[k].second);
            }
            if (!each(digests[start].first, std::span<const std::uint32_t>(run))) {
                return;
            }
        }
        start = end;
    }
}

// One size bucket, as indices into `files`: the sampled digests, the whole-content digests where the samples
// do not cover the file, the check that nothing changed, then the groups. Members are turned into entries
// only once they are in a group. `pathOf(member, out)` writes a member's path; `entryOf(member)` makes its
// entry.
template <class PathOf, class EntryOf>
std::vector<DuplicateGroup> bucketGroups(std::span<const std::uint32_t> bucket, std::int64_t size,
                                         const std::stop_token& token, const PathOf& pathOf,
                                         const EntryOf& entryOf) {
    std::vector<DuplicateGroup> groups;
    if (bucket.size() < 2) {
        return groups;
    }
    auto partial = digestsOf(bucket, size, Reading::samples, token, pathOf);
    auto finish = [&](const Digest& digest, std::span<const std::uint32_t> members) {
        std::vector<DuplicateFinder::Entry> kept;
        for (std::uint32_t member : members) {
            DuplicateFinder::Entry entry = entryOf(member);
            if (DuplicateFinder::isUnchanged(entry)) {
                kept.push_back(std::move(entry));
            }
        }
        if (kept.size() >= 2) {
            std::stable_sort(kept.begin(), kept.end(), DuplicateFinder::keeperOrder);
            groups.push_back(DuplicateFinder::makeGroup(DuplicateFinder::hexString(digest), size, kept));
        }
        return true;
    };
    forEachRun(partial, [&](const Digest& digest, std::span<const std::uint32_t> members) {
        if (token.stop_requested()) {
            return false;
        }
        if (size <= DuplicateFinder::wholeFileThreshold) {
            return finish(digest, members); // the samples were the whole file
        }
        auto full = digestsOf(members, size, Reading::whole, token, pathOf);
        forEachRun(full, finish);
        return true;
    });
    return groups;
}

} // namespace

const std::unordered_set<std::string>& DuplicateFinder::skippedFolderNames() {
    static const std::unordered_set<std::string> names = {
        "node_modules", ".build", "DerivedData", "Pods", "target", ".venv", "venv", "vendor", "site-packages",
    };
    return names;
}

std::vector<DuplicateGroup> DuplicateFinder::findGroups(std::stop_token token) const {
    // Cloud placeholders must fail to read rather than download; the policy stays for the whole process.
    Platform::setiopolicy_np(Platform::IOPOL_TYPE_VFS_MATERIALIZE_DATALESS_FILES,
                             Platform::IOPOL_SCOPE_PROCESS, Platform::IOPOL_MATERIALIZE_DATALESS_FILES_OFF);

    const FoundFiles found = walkRoots(roots, minBytes, token);

    // Buckets of equal size as runs of one list of indices: the entries themselves are neither copied nor
    // moved.
    std::vector<std::uint32_t> order;
    order.reserve(found.files.size());
    for (std::uint32_t i = 0; i < found.files.size(); ++i) {
        order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&found](std::uint32_t a, std::uint32_t b) {
        return found.files[a].size < found.files[b].size;
    });
    std::vector<std::span<const std::uint32_t>> buckets;
    for (std::size_t start = 0; start < order.size();) {
        std::size_t end = start + 1;
        while (end < order.size() && found.files[order[end]].size == found.files[order[start]].size) {
            ++end;
        }
        if (end - start >= 2) {
            buckets.emplace_back(order.data() + start, end - start);
        }
        start = end;
    }
    // The bucket order carries no meaning; the biggest work first keeps the four readers busy to the end.
    std::stable_sort(buckets.begin(), buckets.end(), [&found](const auto& a, const auto& b) {
        auto work = [&found](std::span<const std::uint32_t> bucket) {
            return static_cast<double>(found.files[bucket.front()].size) * static_cast<double>(bucket.size());
        };
        return work(a) > work(b);
    });

    std::mutex mutex;
    std::vector<DuplicateGroup> groups;
    {
        TaskGroup tasks(bucketsInFlight, token);
        for (const auto& bucket : buckets) {
            if (token.stop_requested()) {
                break;
            }
            tasks.add([bucket, &found, &mutex, &groups](std::stop_token childToken) {
                std::vector<DuplicateGroup> done = bucketGroups(
                    bucket, found.files[bucket.front()].size, childToken,
                    [&found](std::uint32_t i, std::string& path) { found.pathOf(found.files[i], path); },
                    [&found](std::uint32_t i) { return found.entry(found.files[i]); });
                std::lock_guard lock(mutex);
                for (auto& group : done) {
                    groups.push_back(std::move(group));
                }
            });
        }
        try {
            tasks.wait();
        } catch (const Cancelled&) {
            // A stopped search returns what it completed.
        }
    }

    std::erase_if(groups, [](const DuplicateGroup& group) { return group.reclaimableBytes() <= 0; });
    std::stable_sort(groups.begin(), groups.end(), [](const DuplicateGroup& a, const DuplicateGroup& b) {
        return a.reclaimableBytes() > b.reclaimableBytes();
    });
    return groups;
}

std::vector<DuplicateFinder::Entry>
DuplicateFinder::collectEntries(const std::vector<std::filesystem::path>& roots, std::int64_t minBytes,
                                std::stop_token token) {
    const FoundFiles found = walkRoots(roots, minBytes, token);
    std::vector<Entry> entries;
    entries.reserve(found.files.size());
    for (const auto& file : found.files) {
        entries.push_back(found.entry(file));
    }
    return entries;
}

std::vector<DuplicateGroup> DuplicateFinder::groupsInBucket(const std::vector<Entry>& entries,
                                                            std::stop_token token) {
    if (entries.size() < 2) {
        return {};
    }
    std::vector<std::uint32_t> members(entries.size());
    for (std::uint32_t i = 0; i < members.size(); ++i) {
        members[i] = i;
    }
    return bucketGroups(
        members, entries.front().size, token,
        [&entries](std::uint32_t i, std::string& path) { path = entries[i].url.native(); },
        [&entries](std::uint32_t i) { return entries[i]; });
}

std::optional<std::string> DuplicateFinder::partialDigest(const std::filesystem::path& url,
                                                          std::int64_t size) {
    auto digests = digestsSideBySide(std::span(&url.native(), 1), size, Reading::samples, {});
    return digests && digests->front() ? std::optional(hexString(*digests->front())) : std::nullopt;
}

DuplicateFinder::DigestGroups DuplicateFinder::groupByPartialDigest(const std::vector<Entry>& entries,
                                                                    std::int64_t size,
                                                                    std::stop_token token) {
    return groupByDigest(entries, token,
                         [size](const Entry& entry) { return partialDigest(entry.url, size); });
}

std::optional<std::string> DuplicateFinder::fullDigest(const std::filesystem::path& url,
                                                       std::stop_token token,
                                                       std::optional<std::int64_t> size) {
    if (!size) {
        struct stat info {};
        if (::lstat(url.c_str(), &info) != 0) {
            return std::nullopt;
        }
        size = static_cast<std::int64_t>(info.st_size);
    }
    auto digests = digestsSideBySide(std::span(&url.native(), 1), *size, Reading::whole, token);
    return digests && digests->front() ? std::optional(hexString(*digests->front())) : std::nullopt;
}

DuplicateFinder::DigestGroups DuplicateFinder::groupByFullDigest(const std::vector<Entry>& entries,
                                                                 std::stop_token token) {
    return groupByDigest(entries, token,
                         [&token](const Entry& entry) { return fullDigest(entry.url, token, entry.size); });
}

bool DuplicateFinder::isUnchanged(const Entry& entry) {
    if (!entry.stamp) {
        return false;
    }
    std::optional<FileStamp> current = FileStamp::read(entry.url);
    return current && *current == *entry.stamp;
}

std::string DuplicateFinder::hexString(const std::array<unsigned char, 32>& digest) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(64);
    for (unsigned char byte : digest) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0xf]);
    }
    return text;
}

bool DuplicateFinder::keeperOrder(const Entry& a, const Entry& b) {
    int penaltyA = penalty(a.url);
    int penaltyB = penalty(b.url);
    if (penaltyA != penaltyB) {
        return penaltyA < penaltyB;
    }
    Date createdA = a.created.value_or(Date::max());
    Date createdB = b.created.value_or(Date::max());
    if (createdA != createdB) {
        return createdA < createdB;
    }
    std::size_t lengthA = characterCount(a.url.native());
    std::size_t lengthB = characterCount(b.url.native());
    if (lengthA != lengthB) {
        return lengthA < lengthB;
    }
    return composed(a.url.native()) < composed(b.url.native());
}

int DuplicateFinder::penalty(const std::filesystem::path& url) {
    int result = 0;
    for (const auto& component : url) {
        if (component.native() == "Downloads") {
            result += 2;
            break;
        }
    }
    std::string stem = url.stem().native();
    auto points = codePoints(stem);
    std::vector<utf8proc_int32_t> name;
    if (points) {
        name.reserve(points->size());
        for (auto point : *points) {
            name.push_back(utf8proc_tolower(point));
        }
    } else {
        for (unsigned char byte : stem) {
            name.push_back(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte);
        }
    }
    if (isCopyName(name)) {
        result += 1;
    }
    return result;
}

std::vector<std::int64_t>
DuplicateFinder::baseReclaimable(const std::vector<Entry>& entries,
                                 const std::vector<std::optional<PrivateSize::Clone>>& clones,
                                 std::int64_t size) {
    std::vector<std::int64_t> values;
    values.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].isLinked) {
            values.push_back(0); // removing one of several hard links frees nothing
        } else if (i < clones.size() && clones[i]) {
            values.push_back(clones[i]->privateBytes);
        } else if (auto own = PrivateSize::read(entries[i].url.c_str())) {
            values.push_back(*own);
        } else {
            // A file system without clones reports no private size: every block is the file's own, so its
            // allocated size is what removing it frees, as for every other item removed and logged.
            const std::optional<LargestFiles::Values> read = LargestFiles::readValues(entries[i].url);
            values.push_back(read ? read->totalFileAllocatedSize.value_or(size) : size);
        }
    }
    return values;
}

std::vector<std::int64_t>
DuplicateFinder::reclaimable(const std::vector<Entry>& entries,
                             const std::vector<std::optional<PrivateSize::Clone>>& clones,
                             std::int64_t size) {
    std::vector<std::int64_t> values = baseReclaimable(entries, clones, size);
    const std::size_t n = entries.size();
    if (n < 2) {
        return values;
    }
    // Copies that are complete clones of one another, by clone identifier, in keeper order.
    std::map<std::uint64_t, std::vector<std::size_t>> families;
    for (std::size_t i = 1; i < n && i < clones.size(); ++i) {
        const auto& facts = clones[i];
        if (facts && facts->sharesAll && facts->refCount >= 2) {
            families[facts->id].push_back(i);
        }
    }
    const std::optional<PrivateSize::Clone>& keeper = clones.empty() ? std::nullopt : clones[0];
    for (const auto& [id, members] : families) {
        if (keeper && keeper->sharesAll && keeper->id == id) {
            continue; // clones of the kept copy free only their private bytes
        }
        auto m = static_cast<std::int64_t>(members.size());
        if (clones[members.front()]->refCount != static_cast<std::uint32_t>(m)) {
            continue; // files outside the group share those blocks too
        }
        for (std::size_t index : members) {
            values[index] = size / m;
        }
        values[members.front()] += size % m;
    }
    return values;
}

DuplicateGroup DuplicateFinder::makeGroup(const std::string& digest, std::int64_t size,
                                          const std::vector<Entry>& entries) {
    std::vector<std::optional<PrivateSize::Clone>> clones;
    clones.reserve(entries.size());
    for (const auto& entry : entries) {
        clones.push_back(entry.isLinked ? std::nullopt : cloneFacts(entry.url));
    }
    std::vector<std::int64_t> values = reclaimable(entries, clones, size);
    DuplicateGroup group;
    group.id = digest;
    group.size = size;
    group.files.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        group.files.push_back(DuplicateFile{entries[i].url, entries[i].created, entries[i].modified,
                                            values[i], entries[i].stamp});
    }
    return group;
}

std::optional<PrivateSize::Clone> DuplicateFinder::cloneFacts(const std::filesystem::path& url) {
    Platform::attrlist attributes;
    attributes.bitmapcount = Platform::ATTR_BIT_MAP_COUNT;
    attributes.commonattr = Platform::ATTR_CMN_RETURNED_ATTRS;
    constexpr Platform::attrgroup_t wanted = Platform::ATTR_CMNEXT_PRIVATESIZE |
                                             Platform::ATTR_CMNEXT_CLONEID | Platform::ATTR_CMNEXT_EXT_FLAGS |
                                             Platform::ATTR_CMNEXT_CLONE_REFCNT;
    attributes.forkattr = wanted;
    std::vector<unsigned char> buffer(52, 0);
    if (PrivateSize::getAttributes(url.c_str(), attributes, buffer) != 0 || buffer.size() < 52) {
        return std::nullopt;
    }
    auto load = [&buffer]<typename T>(std::size_t offset, T& value) {
        std::memcpy(&value, buffer.data() + offset, sizeof(T));
    };
    Platform::attrgroup_t returned = 0;
    load(20, returned);
    if ((returned & wanted) != wanted) {
        return std::nullopt;
    }
    PrivateSize::Clone facts;
    std::uint64_t flags = 0;
    load(24, facts.privateBytes);
    load(32, facts.id);
    load(40, flags);
    load(48, facts.refCount);
    facts.sharesAll = (flags & Platform::EF_SHARES_ALL_BLOCKS) != 0;
    return facts;
}

} // namespace Wrenbase
