#pragma once

#include "Wrenbase/Date.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace Wrenbase {

// Has anything in a tree changed since a cutoff? Bounded by an item limit; reads attributes only, never opens
// a file and never follows a symbolic link. Every failure answers "not idle". Stateless and synchronous; no
// cancellation check (the limit bounds the cost).
namespace IdleCheck {

// Set by a walk's error callback; the walk reads it once the enumeration has ended.
struct Failure {
    bool happened = false;
};

// True when no examined item below `root` (and the root itself when `examineRoot`) has a content modification
// date strictly later than `cutoff`, the walk ended without an error and visited at most `limit` items.
// Folders whose name is in `notEntered` count as one item each; neither their date nor their contents are
// examined. Other mounted volumes inside the tree are entered like any folder: something in use there keeps
// the tree busy.
bool isIdle(const std::filesystem::path& root, Date cutoff, std::int64_t limit,
            const std::set<std::string>& notEntered, bool examineRoot);

// The allocated bytes of the regular files of an idle tree (the root's own date is always examined); absent
// when something changed after `cutoff`, the limit was passed or attributes could not be read. Another
// mounted volume inside the tree is not entered: its own date counts, its contents neither count nor add.
std::optional<std::int64_t> idleSize(const std::filesystem::path& root, Date cutoff, std::int64_t limit);

} // namespace IdleCheck

} // namespace Wrenbase
