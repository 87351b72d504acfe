#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Wrenbase {

// Reads git's index file (versions 2 to 4) as far as the paths of its entries go.
namespace GitIndex {

// The largest index file that is read at all; a real repository's index stays well below it.
inline constexpr std::size_t sizeLimit = 64 * 1024 * 1024;
// The most that the paths of any index may take once expanded.
inline constexpr std::size_t expansionCeiling = 64 * 1024 * 1024;

// The most that the paths of an index of `fileSize` bytes may take once expanded: a few times the file (each
// entry holds at least 62 bytes besides its path), never more than the ceiling, so a hostile index costs
// little.
std::size_t expansionLimit(std::size_t fileSize);

// The entry paths, as byte strings relative to the work tree, in index order; absent when the bytes are not
// an index of a known version or end inside an entry. Extensions and the checksum are not read. Version 4
// shares each path's prefix with the one before, so a small file can stand for far longer paths: once the
// expanded paths (one byte more per entry) pass `limit` bytes, the index counts as unusable (absent).
std::optional<std::vector<std::string>> trackedPaths(std::string_view bytes, std::size_t limit);
// The same within the limit for the file's size.
std::optional<std::vector<std::string>> trackedPaths(std::string_view bytes);

} // namespace GitIndex

} // namespace Wrenbase
