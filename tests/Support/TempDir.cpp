/*
 * Gives tests a private temporary folder and helpers that fill, date and read what is in it. The
 * constructor and the writing and dating helpers throw when they fail, while the destructor works
 * through error codes and `allocated` reports through a test expectation. Sized files go through
 * `writeFile`, and a tree is dated by calling `setModified` for each item.
 */
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "spacewren-test-XXXXXX").native();
    // mkdtemp replaces the X's inside `pattern` itself, so the string must be writable and holds
    // the real name only after this call.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    // Tests may leave folders without write or search permission behind; give them back before removing.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // `is_directory` follows links and so does chmod, so links are left out; otherwise a link
        // to a folder elsewhere would change that folder's mode. The mode is restored before the
        // iterator steps on, which is when it opens the folder.
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            ::chmod(it->path().c_str(), 0700);
        }
    }
    ::chmod(path_.c_str(), 0700);
    std::filesystem::remove_all(path_, ec);
}

void writeFile(const std::filesystem::path& path, const std::string& contents) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    if (!out) {
        throw std::runtime_error("cannot write " + path.native());
    }
}

void writeFileOfSize(const std::filesystem::path& path, std::size_t size, char fill) {
    writeFile(path, std::string(size, fill));
}

void setModified(const std::filesystem::path& path, Wrenbase::Date date) {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(date.time_since_epoch()).count();
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(ns / 1000000000);
    times[0].tv_nsec = static_cast<long>(ns % 1000000000);
    times[1] = times[0];
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        throw std::runtime_error("cannot set dates of " + path.native());
    }
}

void setModifiedTree(const std::filesystem::path& root, Wrenbase::Date date) {
    // Lists the whole tree before dating anything, so the walk's own reading of folders cannot
    // disturb access dates already set.
    std::vector<std::filesystem::path> items = {root};
    for (auto it = std::filesystem::recursive_directory_iterator(root);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        items.push_back(it->path());
    }
    for (const auto& item : items) {
        setModified(item, date);
    }
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::int64_t allocated(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    // st_blocks counts units of 512 bytes whatever the file system's block size: 8 blocks are 4096
    // bytes.
    return static_cast<std::int64_t>(info.st_blocks) * 512;
}

} // namespace TestSupport
