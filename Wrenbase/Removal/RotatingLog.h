#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>

namespace Wrenbase {

// One file of lines that the application appends to, with one older generation beside it: the deletion log
// and the Trash records are both written through it. Every append opens the file, takes its exclusive
// advisory lock (which also covers the rotation), writes one block and closes it.
//
// Only a regular file of the user's own, with no other name, is written or read. Anything else standing
// under its name (a symbolic link, a FIFO, a socket, another user's file, a hard link to a file elsewhere) is
// set aside under a name of its own, with a line on standard error, and a new file takes its place; nothing
// is written through it and no open waits on it. The lock is waited for at most lockWait: whoever else may
// hold it (another user who opened an old, readable file) cannot stall every writer.
struct RotatingLog {
    std::filesystem::path fileURL;            // the current file
    std::filesystem::path olderGenerationURL; // its one older generation
    std::int64_t rotationSize = 0;            // an append that finds the file larger rotates it first
    mode_t mode = 0600;                       // permissions of a new file; an old one keeps no more
    std::string name;                         // what the file is, in error texts ("the deletion log")
    // The lines of the generation a rotation drops that must outlive it (its text in, the lines to keep
    // out); they start the new current file, at most half a rotation's worth, the newest ones. None when
    // absent.
    std::function<std::string(const std::string& dropped)> carried;

    // How long an append waits for another holder of the lock before it gives up with LogHeld.
    static constexpr std::chrono::seconds lockWait{10};

    // Appends `text` (whole lines, each ended by LF) as one block. A last line that a crash left without its
    // LF is ended first; a block that cannot be written whole is cut back out. Throws std::system_error for
    // the open, lock and write, std::filesystem::filesystem_error when the folder cannot be created or the
    // rotation's rename fails, LogHeld when the lock stays taken for lockWait.
    void append(const std::string& text) const;

    // Opens the current file for appending (creating it and its folder), setting aside whatever is not a
    // regular file of the user's own, and takes its lock; the descriptor refers to the file at the path now.
    // Throws as append does.
    int openLocked() const;

    // The last bytes of a file, starting after the first LF when the file is longer than `maxBytes`. Empty
    // when it is missing or is not a regular file of the user's own. Never waits on a FIFO.
    static std::string readTail(const std::filesystem::path& url, std::size_t maxBytes);

    // The newest whole lines of `text` that fit in `limit` bytes.
    static std::string newestLines(const std::string& text, std::size_t limit);
};

} // namespace Wrenbase
