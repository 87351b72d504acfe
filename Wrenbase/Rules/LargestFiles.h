#pragma once

#include "Wrenbase/Date.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace Wrenbase {

// The shared pieces of the large-file searches: the file properties they read, the walk that yields big
// regular files, and the test that a file is visible below a root.
namespace LargestFiles {

// The six properties read for every file (an absent value: the file system did not report it).
struct Values {
    std::optional<std::int64_t> totalFileAllocatedSize;
    std::optional<bool> isRegularFile;
    std::optional<Date> contentAccessDate;
    std::optional<Date> contentModificationDate;
    std::optional<bool> isSymbolicLink;
    std::optional<std::uint64_t> linkCount;
};

// The names of those properties, in the order of Values; built once.
const std::vector<std::string>& resourceKeys();

// Reads exactly the properties of resourceKeys() for the item itself (a final symbolic link is not followed);
// absent when the item cannot be examined.
std::optional<Values> readValues(const std::filesystem::path& url);

using Body =
    std::function<void(const std::filesystem::path& url, std::int64_t allocated, const Values& values)>;

// Walks `root` (hidden items skipped, package contents too when `skipPackages`, unreadable folders passed
// over) and calls `body` for each regular file, not a symbolic link, whose allocated size reaches `minBytes`.
// Throws Cancelled (checked every 512 items) or whatever `body` throws; either ends the walk.
void enumerate(const std::filesystem::path& root, std::int64_t minBytes, bool skipPackages, const Body& body,
               std::stop_token token = {});

// Whether `file` is visible below `root`: neither it nor a folder between them is hidden, and no folder
// between them is a package.
bool isVisible(const std::filesystem::path& file, const std::filesystem::path& root);

// Whether `folder` is a package (a folder shown as one document or application): Linux keeps no package flag,
// so a folder counts as one when its extension is one of the well-known package extensions.
bool isPackage(const std::filesystem::path& folder);
bool hasPackageExtension(std::string_view name);

} // namespace LargestFiles

} // namespace Wrenbase
