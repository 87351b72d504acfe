#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Wrenbase {

// What empties and measures the Trash: the Finder's automation on macOS (FinderTrash), the freedesktop.org
// Trash folders on Linux (FreedesktopTrash). Both calls block until the work is done or the automation gives
// up, so they are never made on the main thread. A refused automation throws
// TrashError::automationDenied, a failing script TrashError::scriptFailed; any other error counts as a
// failure too.
class FinderTrashing {
  public:
    virtual ~FinderTrashing() = default;

    // What an emptying tells beyond its success.
    struct Emptied {
        std::optional<std::int64_t> bytes; // the allocated bytes deleted, when the automation tells them
        // What stays in the Trash and why, one text each: a Trash folder left alone, an item kept whole.
        std::vector<std::string> leftAlone;
        // The Trash folders emptied, when the automation tells them (none existed: empty).
        std::optional<std::vector<std::filesystem::path>> actedOn;

        bool operator==(const Emptied&) const = default;
    };

    // Returns only when the Finder emptied the Trash.
    virtual Emptied emptyTrash() = 0;
    // The size of the Trash in bytes, as the Finder reports it.
    virtual std::int64_t trashSize() = 0;

    // A measure of the Trash that may leave out what cannot be read, and says so.
    struct Measured {
        std::int64_t bytes = 0;
        bool partial = false; // part of the Trash could not be read and is not counted

        bool operator==(const Measured&) const = default;
    };
    // The Trash's size with whether part of it was left out; the Finder's is whole.
    virtual Measured measureTrash() { return {trashSize(), false}; }
    // What emptying would leave in the Trash and why (a Trash folder left alone, an item kept whole), one
    // text each, told before emptying. The Finder tells none.
    virtual std::vector<std::string> foldersLeftAlone() { return {}; }
};

} // namespace Wrenbase
