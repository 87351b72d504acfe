#include "Wrenbase/Removal/KeepList.h"

#include "Platform/FileDescriptor.h"
#include "Platform/FileRead.h"
#include "Platform/FileWrite.h"
#include "Wrenbase/Scan/PathUtils.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Wrenbase {

namespace {

namespace fs = std::filesystem;

// A keep list is a few hundred paths; anything far larger is not one of ours.
constexpr off_t sizeLimit = 64 * 1024 * 1024;

[[noreturn]] void throwSystemError(int code, const std::string& what) {
    throw std::system_error(code != 0 ? code : EIO, std::generic_category(), what);
}

// The whole file, or the system's error. A FIFO or device at the path never blocks the caller.
std::string readWhole(const fs::path& path) {
    Platform::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file) {
        throwSystemError(errno, "cannot open " + path.native());
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        throwSystemError(errno, "cannot examine " + path.native());
    }
    if (S_ISDIR(info.st_mode) || !S_ISREG(info.st_mode) || info.st_size > sizeLimit) {
        throwSystemError(S_ISDIR(info.st_mode)    ? EISDIR
                         : !S_ISREG(info.st_mode) ? EINVAL
                                                  : EFBIG,
                         "cannot read " + path.native());
    }
    std::optional<std::string> bytes = Platform::readToEnd(file.get(), static_cast<std::size_t>(sizeLimit),
                                                           static_cast<std::size_t>(info.st_size));
    if (!bytes) {
        throwSystemError(errno, "cannot read " + path.native());
    }
    if (bytes->size() > static_cast<std::size_t>(sizeLimit)) {
        throwSystemError(EFBIG, "cannot read " + path.native());
    }
    return std::move(*bytes);
}

std::vector<std::string> decode(const std::string& bytes) {
    // The JSON reader takes a NUL byte for the end of its input and would ignore whatever follows it; no
    // valid list holds one (inside a string it must be escaped), so a file with one does not decode.
    if (bytes.find('\0') != std::string::npos) {
        throw KeepList::FormatError("the keep list is not a JSON array of strings");
    }
    auto json = nlohmann::json::parse(bytes, nullptr, false);
    if (json.is_discarded() || !json.is_array()) {
        throw KeepList::FormatError("the keep list is not a JSON array of strings");
    }
    std::vector<std::string> paths;
    paths.reserve(json.size());
    for (const auto& element : json) {
        if (!element.is_string()) {
            throw KeepList::FormatError("the keep list is not a JSON array of strings");
        }
        paths.push_back(element.get<std::string>());
    }
    return paths;
}

std::string encode(const std::vector<std::string>& paths) {
    std::string compact;
    try {
        compact = nlohmann::json(paths).dump();
    } catch (const nlohmann::json::exception& error) {
        throw KeepList::FormatError(std::string("a kept path cannot be written as JSON: ") + error.what());
    }
    // The file's writer escapes every forward slash; "/" occurs only inside the strings of this array.
    std::string out;
    out.reserve(compact.size() + compact.size() / 8);
    for (char c : compact) {
        if (c == '/') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

// Replaces the copy beside the list with the current file's bytes; throws when the copy fails.
void copyToBroken(const fs::path& from, const fs::path& to) {
    std::error_code ignored;
    fs::remove(to, ignored);
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

void writeAtomically(const fs::path& target, const std::string& bytes) {
    std::string pattern = (target.parent_path() / (".keep.json.XXXXXX")).native();
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        throwSystemError(errno, "cannot create a temporary file beside " + target.native());
    }
    auto fail = [&](int code, const std::string& what) {
        ::close(fd);
        ::unlink(pattern.c_str());
        throwSystemError(code, what);
    };
    if (::fchmod(fd, 0644) != 0) {
        fail(errno, "cannot set the permissions of " + pattern);
    }
    if (!Platform::writeAll(fd, bytes)) {
        fail(errno, "cannot write " + pattern);
    }
    if (::fsync(fd) != 0) {
        fail(errno, "cannot write " + pattern);
    }
    if (::close(fd) != 0) {
        int code = errno;
        ::unlink(pattern.c_str());
        throwSystemError(code, "cannot write " + pattern);
    }
    if (::rename(pattern.c_str(), target.c_str()) != 0) {
        int code = errno;
        ::unlink(pattern.c_str());
        throwSystemError(code, "cannot replace " + target.native());
    }
}

} // namespace

std::vector<std::string> KeepList::load() const {
    if (!PathUtils::entryExists(fileURL)) {
        return {};
    }
    try {
        return decode(readWhole(fileURL));
    } catch (const std::exception&) {
        // Keep the unreadable list's bytes where the next save cannot overwrite them.
        try {
            copyToBroken(fileURL, brokenURL());
        } catch (const std::exception&) {
        }
        throw;
    }
}

void KeepList::save(const std::vector<std::string>& paths) const {
    if (!fileURL.parent_path().empty()) {
        fs::create_directories(fileURL.parent_path());
    }
    std::string bytes = encode(paths);
    // A list that does not decode is replaced only once its bytes are safe in the copy beside it.
    if (PathUtils::entryExists(fileURL)) {
        bool readable = true;
        try {
            decode(readWhole(fileURL));
        } catch (const std::exception&) {
            readable = false;
        }
        if (!readable) {
            copyToBroken(fileURL, brokenURL());
        }
    }
    writeAtomically(fileURL, bytes);
}

} // namespace Wrenbase
