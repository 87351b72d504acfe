#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Wrenbase {

// Reads git's index file (versions 2 to 4) as far as the paths of its entries go.
namespace GitIndex {

// The entry paths, as byte strings relative to the work tree, in index order; absent when the bytes are not
// an index of a known version or end inside an entry. Extensions and the checksum are not read.
std::optional<std::vector<std::string>> trackedPaths(std::string_view bytes);

} // namespace GitIndex

} // namespace Wrenbase
