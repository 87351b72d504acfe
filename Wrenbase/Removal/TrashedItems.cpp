#include "Wrenbase/Removal/TrashedItems.h"

#include "Platform/FileDescriptor.h"
#include "Platform/FileWrite.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Wrenbase {

namespace {

constexpr std::size_t readLimit = 4 * TrashedItems::rotationSize;

[[noreturn]] void throwErrno(int code, const std::string& what) {
    throw std::system_error(code != 0 ? code : EIO, std::generic_category(), what);
}

template <typename Number> std::optional<Number> number(std::string_view text) {
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// "TRASH-PATH\tDEVICE\tINODE\tKIND\tBORN" with BORN "-" when unknown.
std::optional<TrashedItem> parseLine(std::string_view line) {
    std::string_view fields[5];
    for (std::size_t i = 0; i < 5; ++i) {
        std::size_t tab = line.find('\t');
        if ((tab == std::string_view::npos) != (i == 4)) {
            return std::nullopt;
        }
        fields[i] = line.substr(0, tab);
        line.remove_prefix(tab == std::string_view::npos ? line.size() : tab + 1);
    }
    auto device = number<std::uint64_t>(fields[1]);
    auto inode = number<std::uint64_t>(fields[2]);
    auto kind = number<std::uint32_t>(fields[3]);
    if (fields[0].empty() || !device || !inode || !kind || *kind == 0) {
        return std::nullopt;
    }
    TrashedItem item{DeletionLog::unescape(fields[0]), *device, *inode, *kind, std::nullopt};
    if (fields[4] != "-") {
        item.bornNanoseconds = number<std::int64_t>(fields[4]);
        if (!item.bornNanoseconds) {
            return std::nullopt;
        }
    }
    return item;
}

void readInto(std::map<std::string, TrashedItem>& items, const std::filesystem::path& url) {
    std::string bytes = DeletionLog::readTail(url, readLimit);
    std::string_view rest(bytes);
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) {
            break; // a line cut short by a crash is no record
        }
        if (auto item = parseLine(rest.substr(0, end))) {
            items.insert_or_assign(item->trashPath, std::move(*item));
        }
        rest.remove_prefix(end + 1);
    }
}

Platform::FileDescriptor openLocked(const std::filesystem::path& url) {
    for (;;) {
        Platform::FileDescriptor fd(::open(url.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
        if (!fd && errno == ENOENT && !url.parent_path().empty()) {
            std::filesystem::create_directories(url.parent_path());
            fd = Platform::FileDescriptor(
                ::open(url.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
        }
        if (!fd) {
            throwErrno(errno, "cannot open the Trash records");
        }
        while (::flock(fd.get(), LOCK_EX) != 0) {
            if (errno != EINTR) {
                throwErrno(errno, "cannot lock the Trash records");
            }
        }
        // Another writer may have rotated the file while we waited for its lock.
        struct stat opened {
        }, atPath{};
        if (::fstat(fd.get(), &opened) == 0 &&
            (::stat(url.c_str(), &atPath) != 0 || atPath.st_dev != opened.st_dev ||
             atPath.st_ino != opened.st_ino)) {
            continue;
        }
        return fd;
    }
}

} // namespace

TrashedItems TrashedItems::beside(const DeletionLog& log) {
    return TrashedItems{log.fileURL.parent_path() / "trashed-items.log"};
}

void TrashedItems::append(const TrashedItem& item) const {
    std::string line = DeletionLog::escape(item.trashPath) + '\t' + std::to_string(item.device) + '\t' +
                       std::to_string(item.inode) + '\t' + std::to_string(item.kind) + '\t' +
                       (item.bornNanoseconds ? std::to_string(*item.bornNanoseconds) : std::string("-")) +
                       '\n';
    Platform::FileDescriptor fd = openLocked(fileURL);
    struct stat info {};
    if (::fstat(fd.get(), &info) == 0 && info.st_size > rotationSize) {
        std::error_code ignored;
        std::filesystem::rename(fileURL, olderGenerationURL(), ignored);
        fd = openLocked(fileURL);
    }
    if (!Platform::writeAll(fd.get(), line)) {
        throwErrno(errno, "cannot write the Trash records");
    }
}

std::map<std::string, TrashedItem> TrashedItems::byTrashPath() const {
    std::map<std::string, TrashedItem> items;
    readInto(items, olderGenerationURL());
    readInto(items, fileURL);
    return items;
}

} // namespace Wrenbase
