#pragma once

#include "Wrenbase/Removal/DeletionLogEntry.h"
#include "Wrenbase/Removal/RotatingLog.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Wrenbase {

// The append-only record of everything the application removed, moved, evicted, emptied or put back: one
// tab-separated line per entry in "deletions.log", with one older generation "deletions.1.log" beside it.
// Holds no state: every append opens, locks, writes and closes; copies are interchangeable.
struct DeletionLog {
    std::filesystem::path fileURL; // the current log file

    // The current file is rotated when an append finds it larger than this.
    static constexpr std::int64_t rotationSize = 2 * 1024 * 1024;
    // Byte counts read back outside 0...maximumBytes mark a line as damaged.
    static constexpr std::int64_t maximumBytes = std::int64_t(1) << 50;

    // Touches no file.
    explicit DeletionLog(std::filesystem::path fileURL) : fileURL(std::move(fileURL)) {}

    // Writes the entries in order as one block under an exclusive lock that also covers rotation
    // (RotatingLog: never through a link or into anything but a regular file of the user's own). An empty
    // list does nothing. Throws std::system_error (std::filesystem::filesystem_error for folder creation and
    // rotation); a batch that fails to write is taken back out of the file.
    void append(const std::vector<DeletionLogEntry>& entries) const;

    // At most `limit` of the newest readable entries, newest first; the older generation counts as older
    // than the whole current file. Never fails: missing files read as empty, damaged lines are skipped. Paths
    // and trash paths keep their bytes (a name need not be UTF-8); invalid UTF-8 in the other fields is
    // replaced by U+FFFD.
    std::vector<DeletionLogEntry> recent(std::int64_t limit) const;

    // One entry as one line, LF included.
    static std::string encodeLine(const DeletionLogEntry& entry);
    // The last bytes of a file, starting after the first LF when the file is longer than `maxBytes`; empty
    // unless it is a regular file of the user's own.
    static std::string readTail(const std::filesystem::path& url, std::size_t maxBytes);
    // Opens the current file for appending (creating it and its folder) and takes its exclusive lock; the
    // returned descriptor refers to the file that is at the path. Throws std::system_error.
    int openLocked() const;
    // Writes backslash, TAB, LF and CR of a path, trash path or reason field as "\\", "\t", "\n", "\r".
    static std::string escape(std::string_view field);
    // Reverses the escaping of path, trash path and reason fields.
    static std::string unescape(std::string_view field);

    // The older generation: "deletions.1.log" in the folder of fileURL.
    std::filesystem::path olderGenerationURL() const { return fileURL.parent_path() / "deletions.1.log"; }
    // The file as its one writer sees it.
    RotatingLog file() const;

    bool operator==(const DeletionLog&) const = default;
};

} // namespace Wrenbase
