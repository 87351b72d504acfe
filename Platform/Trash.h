#pragma once

#include "Platform/AnchoredFolder.h"
#include "Platform/UserDatabase.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The freedesktop.org Trash: a "files" folder holding the trashed items and an "info" folder holding one
// "NAME.trashinfo" per item (its original path and the date it was trashed). The user's own Trash lives in
// the data folder of the home; items on other mounts go to "$topdir/.Trash-$uid".
namespace Platform {

// An item could not be moved to the Trash. what() is the text shown to the user; code() the errno of the
// failing step.
class TrashMoveError : public std::runtime_error {
  public:
    TrashMoveError(const std::string& message, int code) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

  private:
    int code_;
};

// The "files" folder of the home Trash of `home`: home/.local/share/Trash/files, or
// $XDG_DATA_HOME/Trash/files when `home` is the user's own home and that variable holds an absolute path.
std::filesystem::path trashFolder(const std::filesystem::path& home);

// Moves the item itself (a symbolic link is moved, never what it points to) into a Trash and returns its path
// in that Trash's "files" folder. Items on the file system of the home Trash of `home` go there; items on
// another mount go to "$topdir/.Trash-$uid" of that mount, created when missing. The .trashinfo is written
// first and removed again when the move fails. Never copies: an item that cannot be renamed into a Trash on
// its own file system stays where it is and TrashMoveError is thrown.
std::filesystem::path moveToTrash(const std::filesystem::path& item, const std::filesystem::path& home);

// The same for the entry `name` of an open folder: the move is made relative to that folder, so nothing
// swapped in above it can redirect the move; `item` names it in messages. With `expected`, an entry that is
// no longer that file or folder is refused (ESTALE) and stays where it is.
std::filesystem::path moveToTrashAt(int folderFd, const std::string& name, const std::filesystem::path& item,
                                    const std::filesystem::path& home,
                                    std::optional<FileIdentity> expected = std::nullopt);

// A Trash folder opened once, never through a symbolic link, for everything done in it afterwards.
struct OpenTrash {
    std::filesystem::path files; // its "files" folder as named, for messages
    FileDescriptor trash;        // the folder that holds "files" and "info"
    FileDescriptor filesFolder;
    FileDescriptor infoFolder; // invalid when the Trash has no "info" folder
};

// A Trash folder was left alone. what() is the text shown to the user.
class TrashFolderRefused : public std::runtime_error {
  public:
    TrashFolderRefused(const std::string& message, int code) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

  private:
    int code_;
};

// Opens the Trash whose "files" folder is `files` ("DATA/Trash/files", "$topdir/.Trash-$uid/files" or
// "$topdir/.Trash/$uid/files"): the folder that holds the Trash is opened as it is, every folder below it
// without following links, and its "info" beside "files" when there is one. Absent when a folder on the way
// is missing. Throws TrashFolderRefused when a step is a symbolic link, not a folder or on another mount;
// when the folder that holds the Trash (or the shared ".Trash") lets someone else rename its entries (another
// user owns it, or others may write in it without the sticky bit); when a shared ".Trash" lacks the sticky
// bit; or when the Trash folder, its "files" or its "info" belongs to another user or others may write in it.
std::optional<OpenTrash> openTrash(const std::filesystem::path& files);

// What the .trashinfo of a trashed item records.
struct TrashInfo {
    std::filesystem::path originalPath; // absolute
    std::optional<std::chrono::system_clock::time_point> deletionDate;

    bool operator==(const TrashInfo&) const = default;
};

// The .trashinfo that belongs to an item in a Trash's "files" folder: ../info/NAME.trashinfo.
std::filesystem::path trashInfoPath(const std::filesystem::path& trashedItem);

// Reads the .trashinfo of a trashed item. Absent when it is missing, unreadable or holds no usable Path; a
// DeletionDate that cannot be read is absent on its own.
std::optional<TrashInfo> readTrashInfo(const std::filesystem::path& trashedItem);

// Removes the .trashinfo of a trashed item (after the item was deleted for good or put back). True when no
// .trashinfo is left, also when there was none; an item outside a "files" folder has none to remove.
bool removeTrashInfo(const std::filesystem::path& trashedItem);

// The same for the item `name` of an opened Trash, relative to its opened folder.
bool removeTrashInfo(const OpenTrash& trash, const std::string& name);

// The .trashinfo of the item `name` of an opened Trash, read relative to its opened folder; `files` names the
// Trash folder for a relative original path.
std::optional<TrashInfo> readTrashInfo(const OpenTrash& trash, const std::string& name);

} // namespace Platform
