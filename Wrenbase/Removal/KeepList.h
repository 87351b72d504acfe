#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace Wrenbase {

// The file "keep.json" that stores the user's keep list: a JSON array of path texts.
struct KeepList {
    std::filesystem::path fileURL;

    // The file holds something other than a JSON array of strings, or a path cannot be written as JSON.
    class FormatError : public std::runtime_error {
      public:
        using std::runtime_error::runtime_error;
    };

    explicit KeepList(std::filesystem::path fileURL) : fileURL(std::move(fileURL)) {}

    // The stored list; empty when there is no file. A file that cannot be read or decoded is copied to
    // "keep.json.broken" beside it (replacing an older copy) and its error thrown (std::system_error or
    // FormatError); the file itself stays as it is.
    std::vector<std::string> load() const;

    // Replaces the stored list atomically, creating the folder when missing. A current file that does not
    // decode is first copied to "keep.json.broken"; when that copy fails, nothing is written and the copy's
    // error is thrown. Throws std::system_error, std::filesystem::filesystem_error or FormatError.
    void save(const std::vector<std::string>& paths) const;

    // "keep.json.broken" in the folder of fileURL.
    std::filesystem::path brokenURL() const { return fileURL.parent_path() / "keep.json.broken"; }

    bool operator==(const KeepList&) const = default;
};

} // namespace Wrenbase
