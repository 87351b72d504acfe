// One file-scanner pass over a tree, the way the scan walks a category root: folder depth 3 and large files
// from 100 MB. Prints "files=N bytes=B folders=F seconds=S"; the seconds are those of the pass alone.
// With --pass-only the files and folders are not counted afterwards (they print as "-"), so that a timed
// run of the whole program measures the pass and nothing else.
#include "Wrenbase/Scan/FileScanner.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// Counts what the pass saw without timing it: files (anything but folders and links) and folders, not
// following links or crossing into other file systems.
void countTree(const std::filesystem::path& root, long long& files, long long& folders) {
    namespace fs = std::filesystem;
    std::error_code ec;
    folders = 1;
    files = 0;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        auto status = it->symlink_status(ec);
        if (ec) {
            break;
        }
        if (fs::is_directory(status)) {
            ++folders;
        } else if (!fs::is_symlink(status)) {
            ++files;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: scan-bench ROOT [--pass-only]\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const bool passOnly = argc > 2 && std::strcmp(argv[2], "--pass-only") == 0;

    Wrenbase::FileScanner scanner{std::chrono::milliseconds(50)};
    auto start = std::chrono::steady_clock::now();
    Wrenbase::ScanReport report = scanner.runPass({root}, {}, 100'000'000, 3, {}, {});
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto found = report.sizes.find(root);
    long long bytes = found == report.sizes.end() ? 0 : static_cast<long long>(found->second);

    if (passOnly) {
        std::printf("files=- bytes=%lld folders=- seconds=%.3f\n", bytes, seconds);
        return 0;
    }
    long long files = 0;
    long long folders = 0;
    countTree(root, files, folders);
    std::printf("files=%lld bytes=%lld folders=%lld seconds=%.3f\n", files, bytes, folders, seconds);
    return 0;
}
