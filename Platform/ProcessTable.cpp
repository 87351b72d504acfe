/*
 * Answers questions about processes from a folder holding one numerically named subfolder per
 * process. Nothing is cached: each call reads the table again, so a process may end between being
 * listed and being queried. The queries therefore each report absence on their own instead of
 * relying on an earlier listing.
 */
#include "Platform/ProcessTable.h"

#include "Platform/DirectoryListing.h"
#include "Platform/FileRead.h"

#include <charconv>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

std::optional<pid_t> parsePid(std::string_view name) {
    // Requiring a leading 1 to 9 drops names such as "self", and also "-5" and "007", which
    // from_chars would accept.
    if (name.empty() || name.front() < '1' || name.front() > '9') {
        return std::nullopt;
    }
    pid_t pid = 0;
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    // Parsing stops at the first non-digit, so "12ab" is caught by the end check; a number too
    // large for pid_t is caught by the error.
    if (error != std::errc() || end != name.data() + name.size() || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

std::filesystem::path entry(const std::filesystem::path& table, pid_t pid) {
    return table / std::to_string(pid);
}

} // namespace

std::optional<std::vector<pid_t>> processIdentifiers(const std::filesystem::path& table) {
    DirectoryListing listing(table);
    if (!listing.isOpen()) {
        return std::nullopt;
    }
    std::vector<pid_t> pids;
    for (const auto& item : listing.entries()) {
        if (auto pid = parsePid(item.name)) {
            pids.push_back(*pid);
        }
    }
    return pids;
}

std::optional<std::string> processCommandName(const std::filesystem::path& table, pid_t pid) {
    // The kernel's entry is at most 16 bytes; a stand-in table gets some room beyond that.
    auto bytes = readRegularFile(entry(table, pid) / "comm", 4096);
    if (!bytes) {
        return std::nullopt;
    }
    auto zero = bytes->find('\0');
    if (zero != std::string::npos) {
        bytes->resize(zero);
    }
    // The entry ends with one line feed; a name may itself hold line feeds.
    if (!bytes->empty() && bytes->back() == '\n') {
        // Just one is removed: "ab\n\n" becomes "ab\n".
        bytes->pop_back();
    }
    return bytes;
}

std::optional<std::filesystem::path> processExecutable(const std::filesystem::path& table, pid_t pid) {
    std::error_code ec;
    // Reads the link's own text without requiring that the target exists; the error_code overload
    // turns a failed read into absence instead of an exception.
    auto target = std::filesystem::read_symlink(entry(table, pid) / "exe", ec);
    if (ec || target.empty()) {
        return std::nullopt;
    }
    return target;
}

std::optional<uid_t> processOwner(const std::filesystem::path& table, pid_t pid) {
    struct stat info {};
    // The owner of the process's folder is taken as the user.
    if (::stat(entry(table, pid).c_str(), &info) != 0) {
        return std::nullopt;
    }
    return info.st_uid;
}

} // namespace Platform
