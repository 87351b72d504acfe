#pragma once

#include "Wrenbase/Date.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

// A fresh folder under the system's temporary folder, removed with everything in it when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& relative) const { return path_ / relative; }

  private:
    std::filesystem::path path_;
};

// Writes `contents` to `path`, creating parent folders.
void writeFile(const std::filesystem::path& path, const std::string& contents);
// Writes a file of `size` bytes of data (not sparse), creating parent folders.
void writeFileOfSize(const std::filesystem::path& path, std::size_t size, char fill = 'x');
// Sets access and modification dates of the item itself (links not followed).
void setModified(const std::filesystem::path& path, Wrenbase::Date date);
// Dates `root` and every item below it (links themselves, not their targets).
void setModifiedTree(const std::filesystem::path& root, Wrenbase::Date date);

// The whole contents of a file; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);
// The names in a folder, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& folder);
// The bytes allocated to the item itself (links not followed), as du counts them; a missing item fails the
// test.
std::int64_t allocated(const std::filesystem::path& path);

} // namespace TestSupport
