// The floor the scan is held against: a minimal parallel walk that lists each folder with getdents64 and asks
// statx of every entry, summing allocated bytes as du does (folders' own blocks included, a file with several
// links once, symbolic links and what lies behind mount points not at all). No report, no progress, no
// dates: only what any walk must do. Usage: floor-walk ROOT [--threads N] (default 8, the pass's walking
// tasks per root). Prints "bytes=B seconds=S threads=N".
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Adds up the disk blocks under a root with several threads. main() counts the root itself and
// queues it; each thread in walk() then takes folders from its own stack, has list() read them,
// and passes some to the shared queue when another thread is idle. Sizes gather in one Totals per
// thread, which needs no lock, and are joined once all threads have ended. Files with several
// links are set aside until then, because different threads may meet the same file.
constexpr unsigned kMask = STATX_TYPE | STATX_BLOCKS | STATX_INO | STATX_NLINK;

struct Linked {
    std::uint64_t device;
    std::uint64_t inode;
    std::int64_t bytes;
};

// Folders not yet listed, shared by all threads; a thread keeps its own folders and gives some away only
// while another thread waits for work.
struct Shared {
    std::mutex lock;
    std::condition_variable wake;
    std::vector<std::string> queue;
    // Changed only under the lock. When it equals threads, nobody holds a folder that could bring
    // new work.
    std::size_t waiting = 0;
    std::size_t threads = 0;
    bool done = false;
    // Follows waiting, but is atomic so that busy threads can look at it after each folder without
    // taking the lock.
    std::atomic<std::size_t> hungry{0};
};

struct Totals {
    std::int64_t bytes = 0;
    std::vector<Linked> linked;
};

// The test for "/" avoids a doubled slash: "/" and "usr" give "/usr", "/home" and "a" give
// "/home/a".
std::string child(const std::string& parent, const char* name) {
    std::string path = parent;
    if (path != "/") {
        path.push_back('/');
    }
    path.append(name);
    return path;
}

// Appends the subfolders it finds to folders for the caller to list later. A folder that can't be
// opened adds nothing here; its own blocks were already counted when its parent was listed.
void list(const std::string& path, std::vector<std::string>& folders, Totals& totals, char* buffer,
          std::size_t size) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    for (;;) {
        long filled = ::syscall(SYS_getdents64, fd, buffer, size);
        if (filled <= 0) {
            break;
        }
        for (long pos = 0; pos < filled;) {
            auto* entry = reinterpret_cast<dirent64*>(buffer + pos);
            // Records vary in length, and the step is taken before any continue so that skipped
            // entries still move the loop on.
            pos += entry->d_reclen;
            const char* name = entry->d_name;
            // "." and ".." would lead back to this folder and its parent and count them again.
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) {
                continue;
            }
            struct statx info {};
            if (::statx(fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kMask, &info) != 0 ||
                S_ISLNK(info.stx_mode) || (info.stx_attributes & STATX_ATTR_MOUNT_ROOT)) {
                continue;
            }
            // statx counts in units of 512 bytes whatever the file system's block size: 8 blocks
            // are 4096 bytes.
            const auto bytes = static_cast<std::int64_t>(info.stx_blocks) * 512;
            // Folders are tested before the link count, since on many file systems a folder has
            // several links of its own.
            if (S_ISDIR(info.stx_mode)) {
                totals.bytes += bytes;
                folders.push_back(child(path, name));
            } else if (info.stx_nlink >= 2) {
                totals.linked.push_back(
                    {(std::uint64_t(info.stx_dev_major) << 32) | info.stx_dev_minor, info.stx_ino, bytes});
            } else {
                totals.bytes += bytes;
            }
        }
    }
    ::close(fd);
}

// Runs until the whole tree is listed. Listing happens outside the lock, which is held only to
// take or give folders.
void walk(Shared& shared, Totals& totals) {
    constexpr std::size_t kBuffer = 32768;
    std::vector<char> buffer(kBuffer);
    std::vector<std::string> mine;
    for (;;) {
        if (mine.empty()) {
            std::unique_lock lock(shared.lock);
            ++shared.waiting;
            shared.hungry.fetch_add(1);
            while (shared.queue.empty() && !shared.done) {
                // The last thread to run dry finds the queue empty and all others waiting, so the
                // walk is over and it wakes them to leave.
                if (shared.waiting == shared.threads) {
                    shared.done = true;
                    shared.wake.notify_all();
                    break;
                }
                // Waiting releases the lock. The loop tests again on waking because another thread
                // may have emptied the queue first.
                shared.wake.wait(lock);
            }
            shared.hungry.fetch_sub(1);
            --shared.waiting;
            if (shared.done && shared.queue.empty()) {
                return;
            }
            mine.push_back(std::move(shared.queue.back()));
            shared.queue.pop_back();
        }
        // Taking from the back goes depth first, which leaves the folders found earliest at the
        // front for giving away.
        std::string path = std::move(mine.back());
        mine.pop_back();
        list(path, mine, totals, buffer.data(), kBuffer);
        // At least one folder stays here: of 5, 2 are given and 3 kept. The relaxed read may be
        // slightly stale, which only shifts when work is shared, not the result.
        if (mine.size() > 1 && shared.hungry.load(std::memory_order_relaxed) > 0) {
            // Give away the folders nearest the root: the largest pieces of work.
            std::size_t give = mine.size() / 2;
            std::lock_guard lock(shared.lock);
            shared.queue.insert(shared.queue.end(), std::make_move_iterator(mine.begin()),
                                std::make_move_iterator(mine.begin() + static_cast<long>(give)));
            mine.erase(mine.begin(), mine.begin() + static_cast<long>(give));
            shared.wake.notify_all();
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: floor-walk ROOT [--threads N]\n");
        return 2;
    }
    std::string root = argv[1];
    while (root.size() > 1 && root.back() == '/') {
        root.pop_back();
    }
    std::size_t threads = 8;
    if (argc > 3 && std::strcmp(argv[2], "--threads") == 0) {
        // Zero, a negative number or a word that isn't a number becomes 1 thread.
        threads = std::max(1L, std::strtol(argv[3], nullptr, 10));
    }

    auto start = std::chrono::steady_clock::now();
    std::int64_t bytes = 0;
    struct statx info {};
    // If this fails, info stays zeroed, the folder test below is false and the total printed is 0.
    if (::statx(AT_FDCWD, root.c_str(), AT_SYMLINK_NOFOLLOW, kMask, &info) == 0 && !S_ISLNK(info.stx_mode)) {
        bytes = static_cast<std::int64_t>(info.stx_blocks) * 512;
    }
    Shared shared;
    shared.threads = threads;
    // Sized before the threads start and not resized, so each thread's reference to its element
    // stays valid.
    std::vector<Totals> totals(threads);
    if (S_ISDIR(info.stx_mode)) {
        shared.queue.push_back(root);
        std::vector<std::thread> crew;
        for (std::size_t i = 0; i < threads; ++i) {
            crew.emplace_back([&shared, &totals, i] { walk(shared, totals[i]); });
        }
        for (auto& thread : crew) {
            thread.join();
        }
    }
    std::vector<Linked> linked;
    for (Totals& part : totals) {
        bytes += part.bytes;
        linked.insert(linked.end(), part.linked.begin(), part.linked.end());
    }
    // Sorting puts all links to one file side by side, so the loop below need only compare
    // neighbours.
    std::sort(linked.begin(), linked.end(), [](const Linked& a, const Linked& b) {
        return a.device != b.device ? a.device < b.device : a.inode < b.inode;
    });
    for (std::size_t i = 0; i < linked.size(); ++i) {
        if (i == 0 || linked[i].device != linked[i - 1].device || linked[i].inode != linked[i - 1].inode) {
            // Only the first of each run counts: three links to a file of 4096 bytes add 4096, not
            // 12288.
            bytes += linked[i].bytes;
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("bytes=%lld seconds=%.3f threads=%zu\n", static_cast<long long>(bytes), seconds, threads);
    return 0;
}
