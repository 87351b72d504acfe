#pragma once

#include "Wrenbase/Scan/FolderEntry.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

namespace Spacewren {

// Folder sizes in allocated bytes, by path.
using FolderSizes = std::unordered_map<std::string, std::int64_t>;

// Where the folder map gets its listings and measurements. Both operations block and are called off the main
// thread, several at once: an implementation's own state is locked.
class FolderSource {
  public:
    virtual ~FolderSource() = default;

    // The folder's children in the order they are to be measured; absent when the folder itself cannot be
    // listed (an empty list is a readable, empty folder). Never throws.
    virtual std::optional<std::vector<Wrenbase::FolderEntry>>
    listFolder(const std::filesystem::path& url) const = 0;

    // Sizes of the folder at `url` and of folders below it, the folder's own path among them when it could be
    // measured; empty when it could not. Folders in `known` need not be walked again. Stops early, returning
    // nothing, once `token` asks it to. Never throws.
    virtual FolderSizes measureChildren(const std::filesystem::path& url, const FolderSizes& known,
                                        std::stop_token token = {}) const = 0;

    // Told on the main thread of what the application changed: an item gone with `bytes`, lowering every
    // folder above it; a folder (or an item back in place) grown or shrunk by `delta`, with every folder
    // above it. A source that reads the disk sees the change there and needs neither.
    virtual void noteRemoved(const std::filesystem::path& /*url*/, std::int64_t /*bytes*/) const {}
    virtual void noteResized(const std::filesystem::path& /*url*/, std::int64_t /*delta*/) const {}
};

} // namespace Spacewren
